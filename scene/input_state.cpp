// The game's input words, rebuilt once per application step from the raw keys and mouse.
#include "scene/input_state.h"

#include <cstring>

#include "graphics/input.h"

int32_t gInputState[kInputWordCount] = {};

namespace {

constexpr int32_t kLeft = 0, kRight = 1, kMiddle = 2;

}  // namespace

void UpdateInputState(int32_t reset) {
  int32_t* w = gInputState;
  if (reset != 0) {
    std::memset(gInputState, 0, sizeof gInputState);
    return;
  }
  KeyState& k = gKeyState;
  // 1. Decide held, the latched wheel value and the pointer.
  const bool decideHeld = k.held[kKeyEnter] != 0 || IsMouseButtonHeldInScreen(kLeft) != 0;
  const int32_t wheel = GetWheelDelta();
  GetMouseClamped(&w[kInputPointerX], &w[kInputPointerY]);
  // 2. Alt+Enter switches the screen mode: no reader of this frame sees that Enter.
  if (k.trigger[kKeyEnter] != 0 && k.held[kKeyAlt] != 0) {
    k.trigger[kKeyEnter] = 0;
    k.repeat[kKeyEnter] = 0;
  }
  // 3. The direct words.
  w[kInputDecideRepeat] = k.repeat[kKeyEnter] != 0 || IsMouseButtonRepeatInScreen(kLeft) != 0;
  w[kInputDecide] = k.trigger[kKeyEnter] != 0 || IsMouseButtonPressedInScreen(kLeft) != 0;
  w[kInputCancel] =
      k.trigger[kKeyEsc] != 0 || k.trigger[kKeyBackSpace] != 0 || IsMouseButtonPressedInScreen(kRight) != 0;
  w[kInputReserved] = 0;
  w[kInputSkipHeld] = k.held[kKeyCtrl] != 0 || IsMouseButtonHeldInScreen(kMiddle) != 0;
  w[kInputSkipToggle] = k.trigger[kKeyShift] != 0;
  w[kInputHide] = k.trigger[kKeySpace] != 0;
  // 4. End and Home, not while decide is held.
  w[kInputEnd] = k.trigger[kKeyEnd] != 0 && !decideHeld;
  w[kInputHome] = k.trigger[kKeyHome] != 0 && !decideHeld;
  // 5. The wheel, or Page Up and Down repeating when it did not move; not while decide is held.
  if (wheel != 0) {
    w[kInputWheelUp] = wheel > 0 && !decideHeld;
    w[kInputWheelDown] = wheel < 0 && !decideHeld;
  } else {
    w[kInputWheelUp] = k.repeat[kKeyPageUp] != 0 && !decideHeld;
    w[kInputWheelDown] = k.repeat[kKeyPageDown] != 0 && !decideHeld;
  }
  // 6. Conflicts, in this order.
  if (w[kInputDecide] && w[kInputCancel]) w[kInputDecide] = 0;
  if (w[kInputDecide] || w[kInputCancel]) {
    w[kInputSkipHeld] = 0;
    w[kInputSkipToggle] = 0;
  }
  if (w[kInputEnd] && w[kInputHome]) w[kInputEnd] = 0;
  if (w[kInputWheelUp] && w[kInputWheelDown]) w[kInputWheelDown] = 0;
  // 7. Arrows and digits.
  w[kInputUp] = k.repeat[kKeyUp];
  w[kInputDown] = k.repeat[kKeyDown];
  w[kInputLeft] = k.repeat[kKeyLeft];
  w[kInputRight] = k.repeat[kKeyRight];
  for (int32_t d = 0; d < 10; ++d) {
    w[kInputDigit0 + d] = k.trigger[kKeyDigit0 + d] != 0 || k.trigger[kKeyPad0 + d] != 0;
  }
}

int32_t IsDecidePressed() { return gInputState[kInputDecide]; }
