// The 27 input words as one table of keys, buttons and wheel → words, the reset, the pointer, and
// the Alt+Enter press taken away from later readers of the frame.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "graphics/input.h"
#include "scene/input_state.h"
#include "support/fake_input.h"

namespace {

using kvtest::ScopedFakeInput;

// Feeds held keys, a cursor and wheel turns through the fake input, then compares the words that
// UpdateInputState leaves in gInputState. Each frame runs ScopedFakeInput::Frame first and
// UpdateInputState after it, because the words are worked out from the key state of that frame. A
// table covers most of the mapping, and separate tests cover the swallowed Alt+Enter, the pointer
// limits, the reset and clicks near the window's edges.
struct Case {
  const char* name;
  std::vector<int> held;     // virtual keys and buttons held from the first frame
  int32_t frames;            // updates with that input
  int32_t wheel;             // raw wheel delta before the last update
  std::map<int32_t, int32_t> words;  // the words set after the last update; every other is 0
};

TEST(InputState, InputsToWords) {
  // Held inputs show the timing: Page Up sets its word on frame 1, not on frame 2, and again on
  // frame 16. Combined inputs show precedence: with click, Esc and Ctrl together, cancel replaces
  // decide and skip stays 0, yet the decide repeat word is still set.
  const Case cases[] = {
      {"Enter", {plat::VK_RETURN}, 1, 0, {{kInputDecide, 1}, {kInputDecideRepeat, 1}}},
      {"Enter held", {plat::VK_RETURN}, 2, 0, {}},
      {"Alt+Enter", {plat::VK_MENU, plat::VK_RETURN}, 1, 0, {}},
      {"click", {plat::VK_LBUTTON}, 1, 0, {{kInputDecide, 1}, {kInputDecideRepeat, 1}}},
      {"click + Esc + Ctrl", {plat::VK_LBUTTON, plat::VK_ESCAPE, plat::VK_CONTROL}, 1, 0,
       {{kInputCancel, 1}, {kInputDecideRepeat, 1}}},
      {"BackSpace", {plat::VK_BACK}, 1, 0, {{kInputCancel, 1}}},
      {"right click", {plat::VK_RBUTTON}, 1, 0, {{kInputCancel, 1}}},
      {"Ctrl held", {plat::VK_CONTROL}, 3, 0, {{kInputSkipHeld, 1}}},
      {"middle held", {plat::VK_MBUTTON}, 3, 0, {{kInputSkipHeld, 1}}},
      {"Shift + Space", {plat::VK_SHIFT, plat::VK_SPACE}, 1, 0, {{kInputSkipToggle, 1}, {kInputHide, 1}}},
      {"Enter + Shift", {plat::VK_RETURN, plat::VK_SHIFT}, 1, 0, {{kInputDecide, 1}, {kInputDecideRepeat, 1}}},
      {"left held + wheel", {plat::VK_LBUTTON}, 2, 120, {}},
      {"wheel up", {}, 1, 120, {{kInputWheelUp, 1}}},
      {"wheel down", {}, 1, -240, {{kInputWheelDown, 1}}},
      {"wheel beats Page Down", {plat::VK_NEXT}, 1, 120, {{kInputWheelUp, 1}}},
      {"Page Up 1", {plat::VK_PRIOR}, 1, 0, {{kInputWheelUp, 1}}},
      {"Page Up 2", {plat::VK_PRIOR}, 2, 0, {}},
      {"Page Up 16", {plat::VK_PRIOR}, 16, 0, {{kInputWheelUp, 1}}},
      {"Page Up + Down", {plat::VK_PRIOR, plat::VK_NEXT}, 1, 0, {{kInputWheelUp, 1}}},
      {"Page Down + Enter held", {plat::VK_NEXT, plat::VK_RETURN}, 2, 0, {}},
      {"End + Home", {plat::VK_END, plat::VK_HOME}, 1, 0, {{kInputHome, 1}}},
      {"End", {plat::VK_END}, 1, 0, {{kInputEnd, 1}}},
      {"End while decide held", {plat::VK_RETURN, plat::VK_END}, 1, 0, {{kInputDecide, 1}, {kInputDecideRepeat, 1}}},
      {"keypad 3", {0x63}, 1, 0, {{kInputDigit0 + 3, 1}}},
      {"main row 0 + 9", {'0', '9'}, 1, 0, {{kInputDigit0, 1}, {kInputDigit0 + 9, 1}}},
      {"arrows", {plat::VK_UP, plat::VK_RIGHT}, 1, 0, {{kInputUp, 1}, {kInputRight, 1}}},
      {"arrow held 3", {plat::VK_DOWN}, 3, 0, {}},
      {"arrow held 16", {plat::VK_LEFT}, 16, 0, {{kInputLeft, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFakeInput fake;
    fake->cursor = {300, 400};
    for (const int vk : c.held) fake->Press(vk);
    for (int32_t f = 0; f < c.frames; ++f) {
      // The delta goes in just before the last update, so no earlier frame can use it up and the
      // words checked below still show it.
      if (f == c.frames - 1 && c.wheel != 0) AddWheelDelta(c.wheel);
      ScopedFakeInput::Frame();
      UpdateInputState(0);
    }
    // Every word below the pointer pair is checked, so a word set by mistake fails the case as
    // surely as a missing one.
    for (int32_t w = 0; w < kInputPointerX; ++w) {
      const auto it = c.words.find(w);
      EXPECT_EQ(gInputState[w], it == c.words.end() ? 0 : it->second) << "word " << w;
    }
    EXPECT_EQ(gInputState[kInputPointerX], 300);
    EXPECT_EQ(gInputState[kInputPointerY], 400);
  }
}

TEST(InputState, AltEnterLeavesNoEnterForLaterReaders) {
  ScopedFakeInput fake;
  fake->Press(plat::VK_MENU);
  fake->Press(plat::VK_RETURN);
  ScopedFakeInput::Frame();
  // Proves that the press was there before the update, so the zeros below come from
  // UpdateInputState taking it away.
  ASSERT_EQ(gKeyState.trigger[kKeyEnter], 1);
  UpdateInputState(0);
  EXPECT_EQ(IsDecidePressed(), 0);
  EXPECT_EQ(gKeyState.trigger[kKeyEnter], 0);
  EXPECT_EQ(gKeyState.repeat[kKeyEnter], 0);
}

TEST(InputState, PointerClampedAndReset) {
  ScopedFakeInput fake;
  fake->cursor = {-20, 5000};
  fake->Press(plat::VK_RETURN);
  ScopedFakeInput::Frame();
  UpdateInputState(0);
  EXPECT_EQ(gInputState[kInputPointerX], 0);
  EXPECT_EQ(gInputState[kInputPointerY], 719);
  EXPECT_EQ(IsDecidePressed(), 1);
  // No new frame runs in between, so Enter is still down; the argument 1 clears every word
  // regardless, the pointer included.
  UpdateInputState(1);
  for (int32_t w = 0; w < kInputWordCount; ++w) EXPECT_EQ(gInputState[w], 0) << w;
}

TEST(InputState, ClickOnTheBarsCountsOutsideTheWindowDoesNot) {
  struct Row {
    // With a height of 720 the picture is 1280 wide. A 1600 window leaves (1600 - 1280) / 2 = 160
    // on each side, so client x 100 becomes 100 - 160 = -60 and still counts. In a 1280 window, x
    // 1300 is outside: the click is dropped and the pointer stops at 1279.
    int32_t width, clientX, decide, pointerX;
  } const rows[] = {{1600, 100, 1, -60},  // on the left bar, inside the visible rectangle
                    {1280, 1300, 0, 1279}};  // beyond the window's right edge
  for (const Row& r : rows) {
    SCOPED_TRACE(r.width);
    ScopedFakeInput fake;
    SetMouseWindowSize(r.width, 720);
    fake->cursor = {r.clientX, 300};
    fake->Press(plat::VK_LBUTTON);
    ScopedFakeInput::Frame();
    UpdateInputState(0);
    EXPECT_EQ(IsDecidePressed(), r.decide);
    EXPECT_EQ(gInputState[kInputPointerX], r.pointerX);
  }
}

}  // namespace
