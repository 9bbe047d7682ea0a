// The game's input words: once per application step the raw keys and mouse (gKeyState,
// gMouseState) become the 27 words of gInputState that every screen reads instead of the keys:
// decide, cancel, skip, hide the window, scroll, digits and the pointer. Main thread only.
#pragma once
#include <cstdint>

// Word indexes of gInputState. Every word is 0 or 1 except the pointer, which is in logical pixels
// clamped to the 1280 x 720 screen.
enum InputWord : int32_t {
  kInputDecide = 0,        // Enter pressed (not with Alt), or left button pressed inside the screen
  kInputDecideRepeat = 1,  // Enter or the left button repeating
  kInputCancel = 2,        // Esc or BackSpace pressed, or right button pressed inside the screen
  kInputReserved = 3,      // always 0
  kInputSkipHeld = 4,      // Ctrl held, or middle button held inside the screen
  kInputSkipToggle = 5,    // Shift pressed
  kInputHide = 6,          // Space pressed
  kInputUp = 7,            // the four arrows' repeat state
  kInputDown = 8,
  kInputLeft = 9,
  kInputRight = 10,
  kInputEnd = 11,          // End pressed
  kInputHome = 12,         // Home pressed
  kInputWheelUp = 13,      // wheel away from the player, or Page Up repeating without wheel motion
  kInputWheelDown = 14,    // wheel towards the player, or Page Down repeating
  kInputDigit0 = 15,       // digits 0..9 at kInputDigit0 + d, main row or keypad
  kInputPointerX = 25,
  kInputPointerY = 26,
  kInputWordCount = 27,
};

extern int32_t gInputState[kInputWordCount];

// reset nonzero sets all 27 words to 0; 0 rebuilds them from this frame's gKeyState and
// gMouseState (after UpdateMouse and UpdateInput of the same step).
void UpdateInputState(int32_t reset);
// The decide word.
int32_t IsDecidePressed();
