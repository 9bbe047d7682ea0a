// The keyboard and mouse through a fake window system: the key table, repeats, hold-offs, latched
// taps, the typed-letter history, the cursor mapping with letter-box bars, button repeats, the
// swap, one-button mode, press positions and the reset request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/input.h"
#include "support/fake_input.h"

namespace {

using kvtest::ScopedFakeInput;

// Frames (1-based) on which the flag was set over n frames of the same input.
template <typename F>
std::vector<int> FramesWith(int n, F flag) {
  // The update comes before the question, so frame 1 is the state after the first update. Updates
  // go on from wherever the input already stood; nothing is reset here.
  std::vector<int> frames;
  for (int f = 1; f <= n; ++f) {
    ScopedFakeInput::Frame();
    if (flag()) frames.push_back(f);
  }
  return frames;
}

// Presses one key per row and checks the whole key state after one update. A key that lands in the
// wrong entry, or in two entries, fails as surely as one that is not read.
TEST(InputKeys, EveryKeyOfTheTable) {
  struct Row {
    int32_t index;
    int vk;
  };
  std::vector<Row> rows = {{0, 0x26}, {1, 0x28}, {2, 0x25}, {3, 0x27}, {4, 0x0D}, {5, 0x20},
                           {6, 0x08}, {7, 0x11}, {8, 0x10}, {9, 0x12}, {10, 0x09}, {11, 0x1B},
                           {12, 0x21}, {13, 0x22}, {14, 0x23}, {15, 0x24}, {60, 'N'}, {61, 'M'}};
  for (int i = 0; i < 12; ++i) rows.push_back({16 + i, 0x70 + i});      // F1..F12
  for (int i = 0; i < 10; ++i) rows.push_back({28 + i, '0' + i});       // main row
  for (int i = 0; i < 10; ++i) rows.push_back({38 + i, 0x60 + i});      // keypad
  for (int i = 0; i < 12; ++i) rows.push_back({48 + i, 'A' + i});       // A..L
  for (int i = 0; i < 12; ++i) rows.push_back({62 + i, 'O' + i});       // O..Z
  // 18 single rows + 12 + 10 + 10 + 12 + 12 = 74. The count guards the table itself: a dropped row
  // would otherwise leave a key untested without notice.
  ASSERT_EQ(rows.size(), 74u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    // A new fake for each row, so the key of the row before is not down and cannot show up as
    // held.
    ScopedFakeInput fake;
    fake->Press(row.vk);
    ScopedFakeInput::Frame();
    for (int32_t i = 0; i < kKeyCount; ++i) {
      ASSERT_EQ(gKeyState.held[i], i == row.index ? 1 : 0) << i;
      ASSERT_EQ(gKeyState.trigger[i], i == row.index ? 1 : 0) << i;
    }
  }
}

// A held key counts on its first frame, is silent on frames 2 to 15 and then counts on each frame
// from 16 on.
TEST(InputKeys, HeldKeyRepeatsOnItsFirstFrameAndFromTheSixteenth) {
  ScopedFakeInput fake;
  fake->Press(plat::VK_DOWN);
  const std::vector<int> expected = {1, 16, 17, 18, 19, 20};
  EXPECT_EQ(FramesWith(20, [] { return gKeyState.repeat[kKeyDown] != 0; }), expected);
  // After twenty held frames the counter still reads 16: it stops there instead of counting on,
  // and only the release sets it back to 0.
  EXPECT_EQ(gKeyState.repeatCounter[kKeyDown], 16);
  fake->Release(plat::VK_DOWN);
  ScopedFakeInput::Frame();
  EXPECT_EQ(gKeyState.repeat[kKeyDown], 0);
  EXPECT_EQ(gKeyState.repeatCounter[kKeyDown], 0);
}

// After the update with 0, the next fifteen updates report nothing although space is down all the
// time. The sixteenth reports it as held and also as newly pressed, since the update before it had
// it as up.
TEST(InputKeys, FifteenEmptyUpdatesAfterReactivation) {
  ScopedFakeInput fake;
  fake->Press(plat::VK_SPACE);
  ScopedFakeInput::Frame(0);
  // Cleared after the update with 0, so the counts below cover the fifteen hold-off updates alone.
  // The keys must still be queried in them, or old taps would stay latched and appear later.
  fake->queries.fill(0);
  for (int f = 1; f <= 15; ++f) {
    fake->Tap('A');  // pressed meanwhile: the query of this update drops it
    ScopedFakeInput::Frame();
    ASSERT_EQ(gKeyState.held[kKeySpace], 0) << f;
    ASSERT_EQ(gMouseState.held[0], 0) << f;
  }
  EXPECT_EQ(fake->queries[plat::VK_SPACE], 15);  // one query per key and update
  EXPECT_EQ(fake->queries['A'], 15);
  ScopedFakeInput::Frame();
  EXPECT_EQ(gKeyState.held[kKeySpace], 1);
  EXPECT_EQ(gKeyState.trigger[kKeySpace], 1);
  EXPECT_EQ(gKeyState.held[kKeyLetterA], 0);  // the taps during the hold-off are gone
}

// The key is already up again when the update polls it. The latch alone makes it held for one
// update; that query uses the latch up, so the second update finds nothing.
TEST(InputKeys, TapBetweenTwoPollsIsHeldForOneFrame) {
  ScopedFakeInput fake;
  fake->Tap(plat::VK_RETURN);
  ScopedFakeInput::Frame();
  EXPECT_EQ(gKeyState.held[kKeyEnter], 1);
  EXPECT_EQ(gKeyState.trigger[kKeyEnter], 1);
  ScopedFakeInput::Frame();
  EXPECT_EQ(gKeyState.held[kKeyEnter], 0);
}

TEST(InputKeys, AnEarlierQueryTakesTheLatch) {
  // The frame tick asks for Alt before the input update of the same tick: a tap it has seen is not
  // seen again by the update.
  ScopedFakeInput fake;
  fake->Tap(plat::VK_MENU);
  // The mask keeps the down bit 0x8000 and the latch bit 0x0001. A result of 1 means tapped since
  // the last query but not down now.
  EXPECT_EQ(fake->Query(plat::VK_MENU) & 0x8001, 1);
  ScopedFakeInput::Frame();
  EXPECT_EQ(gKeyState.held[kKeyAlt], 0);
}

// The history holds lower-case letters with the newest at index 0, so k, o, v, a reads back as a,
// v, o, k. A word matches when it equals the newest letters: "ova" fits although a k came before
// it.
TEST(InputKeys, TypedLettersAndWords) {
  ScopedFakeInput fake;
  for (const char c : std::string("kovA")) {
    // The virtual key code of a letter is its upper-case ASCII code, so 'k' becomes 'K'. The 'A'
    // is such a code already and passes unchanged.
    fake->Tap(c >= 'a' ? c - 'a' + 'A' : c);
    ScopedFakeInput::Frame();
  }
  EXPECT_EQ(gKeyState.history[0], 'a');
  EXPECT_EQ(gKeyState.history[3], 'k');
  EXPECT_EQ(WasWordTyped("KOVX"), 0);
  EXPECT_EQ(WasWordTyped(std::string(300, 'a').c_str()), 0);  // longer than the history
  EXPECT_EQ(WasWordTyped("ova"), 1);
  EXPECT_EQ(gKeyState.history[3], 0);  // cleared on a match
  EXPECT_EQ(WasWordTyped("ova"), 0);
  // Two letters in one frame: only the higher key index enters, and M sits after N.
  fake->Tap('N');
  fake->Tap('M');
  ScopedFakeInput::Frame();
  EXPECT_EQ(gKeyState.history[0], 'm');
  // The match above emptied the history, so the 0 here shows that n was dropped, not pushed in
  // behind m.
  EXPECT_EQ(gKeyState.history[1], 0);
  fake->Tap('B');
  fake->Tap('Z');
  ScopedFakeInput::Frame();
  // B has index 49 and Z index 73 in the key table, so z is the letter that enters.
  EXPECT_EQ(gKeyState.history[0], 'z');
}

// Window pixels are mapped to a 1280 x 720 screen that keeps its shape. At 1024 x 768 the scale is
// 0.8 and the picture 576 high, which leaves bars of 96. Client y 767 gives (767 - 96) / 0.8 =
// 838.75, cut to 838. The visible rectangle is the whole window in screen units, bars included, so
// its top is -96 / 0.8 = -120.
TEST(InputMouse, CursorMapping) {
  struct Case {
    int32_t width, height, clientX, clientY, x, y;
    plat::Rect visible;
  } const cases[] = {
      {1280, 720, 100, 200, 100, 200, {0, 0, 1280, 720}},
      {1024, 768, 0, 96, 0, 0, {0, -120, 1280, 840}},
      {1024, 768, 1023, 767, 1278, 838, {0, -120, 1280, 840}},
      {800, 450, 400, 225, 640, 360, {0, 0, 1280, 720}},
      {1600, 720, 160, 0, 0, 0, {-160, 0, 1440, 720}},
      {1280, 720, -50, 900, -50, 900, {0, 0, 1280, 720}},  // outside the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " (" << c.clientX << ", " << c.clientY << ")");
    ScopedFakeInput fake;
    SetMouseWindowSize(c.width, c.height);
    fake->cursor = {c.clientX, c.clientY};
    ScopedFakeInput::Frame();
    EXPECT_EQ(GetMouseX(), c.x);
    EXPECT_EQ(GetMouseY(), c.y);
    const MouseState& m = gMouseState;
    EXPECT_EQ(m.visibleLeft, c.visible.left);
    EXPECT_EQ(m.visibleTop, c.visible.top);
    EXPECT_EQ(m.visibleRight, c.visible.right);
    EXPECT_EQ(m.visibleBottom, c.visible.bottom);
  }
}

// The plain press is still reported for a cursor off the screen; the in-screen press and the
// hovered region are not. The clamped position is the nearest screen pixel: -50 becomes 0 and 900
// becomes 719, the last row.
TEST(InputMouse, OutsideTheScreenNothingCounts) {
  ScopedFakeInput fake;
  // The region reaches from -100 to 1900 both ways and so contains the cursor. The -1 below can
  // then only come from the screen limits.
  SetHitRegion(0, 0, -100, -100, 2000, 2000, 1);
  fake->cursor = {-50, 900};
  fake->Press(plat::VK_LBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonPressed(0), 1);
  EXPECT_EQ(IsMouseButtonPressedInScreen(0), 0);
  EXPECT_EQ(GetHoveredRegion(-1), -1);
  int32_t x, y;
  GetMouseClamped(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 719);
}

// The zero size must leave both the window size and the bars alone. The window centre (512, 384)
// then still maps to 512 / 0.8 = 640 and (384 - 96) / 0.8 = 360.
TEST(InputMouse, WindowSizeOfZeroKeepsTheLastOne) {
  ScopedFakeInput fake;
  SetMouseWindowSize(1024, 768);
  SetMouseWindowSize(0, 0);
  EXPECT_EQ(gMouseState.windowWidth, 1024);
  EXPECT_EQ(gMouseState.visibleTop, -120);
  fake->cursor = {512, 384};
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetMouseX(), 640);
  EXPECT_EQ(GetMouseY(), 360);
}

// The cursor goes to the lower left corner of the region, two window pixels inside it. The way
// back from screen to window adds the bar of 120 screen units before scaling.
TEST(InputMouse, WarpToARegionInALetterBox) {
  ScopedFakeInput fake;
  SetMouseWindowSize(1024, 768);
  SetHitRegion(3, 5, 100, 200, 50, 40, 1);
  ScopedFakeInput::Frame();
  WarpCursorToRegion(nullptr, 3, 5);
  ASSERT_EQ(fake->warps.size(), 1u);
  EXPECT_EQ(fake->warps[0].x, 82);   // 100 x 0.8 + 2
  EXPECT_EQ(fake->warps[0].y, 286);  // (240 + 120) x 0.8 - 2
  WarpCursorToRegion(nullptr, 3, -1);
  DisableHitRegion(3, 5);
  WarpCursorToRegion(nullptr, 3, 5);
  // Neither the region number -1 nor the disabled region moved the cursor, so the first warp is
  // still the only one.
  EXPECT_EQ(fake->warps.size(), 1u);
}

// Buttons wait as long as keys do, but then repeat on every fourth frame instead of on each one.
TEST(InputMouse, HeldButtonRepeatsEveryFourthFrameFromTheSixteenth) {
  ScopedFakeInput fake;
  fake->Press(plat::VK_RBUTTON);
  const std::vector<int> expected = {1, 16, 20, 24};
  EXPECT_EQ(FramesWith(24, [] { return IsMouseButtonRepeat(1) != 0; }), expected);
}

// With the swap on, the physical left button is reported as button 1 and no longer as button 0.
TEST(InputMouse, SwappedButtons) {
  ScopedFakeInput fake;
  fake->swap = 1;
  fake->Press(plat::VK_LBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonPressed(0), 0);
  EXPECT_EQ(IsMouseButtonPressed(1), 1);
}

// Passing 0 lets one button count at a time: the first one down keeps its place until it is
// released. Passing 1 lets them count together again.
TEST(InputMouse, OneButtonModeKeepsTheFirstButton) {
  ScopedFakeInput fake;
  EnableMouseButtons(0);
  fake->Press(plat::VK_LBUTTON);
  // This update makes the left button the first one. Without it both buttons would arrive in the
  // same update and the order would not be tested.
  ScopedFakeInput::Frame();
  fake->Press(plat::VK_RBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonHeld(0), 1);
  EXPECT_EQ(IsMouseButtonHeld(1), 0);
  fake->Release(plat::VK_LBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonReleased(0), 1);
  EXPECT_EQ(IsMouseButtonPressed(1), 1);  // the other one takes over once the first is up
  EnableMouseButtons(1);
  fake->Press(plat::VK_MBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonHeld(1), 1);
  EXPECT_EQ(IsMouseButtonHeld(2), 1);
}

// The position is kept from the update that first saw the press. The drag is the current position
// less that one: 30 - 10 = 20 and 45 - 20 = 25. After the release the call returns 0 and the
// stored position is -1.
TEST(InputMouse, PressPositionsAndRelease) {
  ScopedFakeInput fake;
  fake->cursor = {10, 20};
  fake->Press(plat::VK_LBUTTON);
  ScopedFakeInput::Frame();
  fake->cursor = {30, 45};
  ScopedFakeInput::Frame();
  int32_t x = 0, y = 0;
  EXPECT_EQ(GetMousePressPosition(0, &x, &y), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(GetMouseDrag(0, &x, &y), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 25);
  EXPECT_EQ(IsMouseButtonPressed(0), 0);
  fake->Release(plat::VK_LBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonReleased(0), 1);
  EXPECT_EQ(GetMousePressPosition(0, &x, &y), 0);
  EXPECT_EQ(gMouseState.pressX[0], -1);
  EXPECT_EQ(gMouseState.pressY[0], -1);
  EXPECT_EQ(IsMouseButtonHeld(3), 0);  // not a button
}

// The button stays physically down throughout. The update after the request reports it as up and
// released; the one after that sees it down again and reports a new press.
TEST(InputMouse, ResetRequestDropsTheButtonsOnce) {
  ScopedFakeInput fake;
  fake->Press(plat::VK_LBUTTON);
  ScopedFakeInput::Frame();
  ResetMouseButtons();
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonHeld(0), 0);
  EXPECT_EQ(IsMouseButtonReleased(0), 1);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonPressed(0), 1);
}

// Deltas add up between updates. An update hands the sum over and starts again from zero, so a
// frame without wheel movement reads 0.
TEST(InputMouse, WheelIsLatchedOncePerUpdate) {
  ScopedFakeInput fake;
  AddWheelDelta(120);
  AddWheelDelta(120);
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetWheelDelta(), 240);
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetWheelDelta(), 0);
  // 400 x -120 = -48000 lies below the 16-bit minimum. Wrapping would give 17536, a turn in the
  // other direction.
  for (int i = 0; i < 400; ++i) AddWheelDelta(-120);  // many notches saturate instead of wrapping
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetWheelDelta(), -32768);
}

TEST(InputMouse, TheCallsNothingInTheGameMakes) {
  ScopedFakeInput fake;
  EXPECT_EQ(gMouseState.enabled, 1);
  EnableMouse(0);
  EXPECT_EQ(gMouseState.enabled, 0);
  fake->cursor = {0, 0};
  ScopedFakeInput::Frame();
  // The distance is left squared, with no root taken: 409600 + 129600 = 539200 from the corner to
  // the centre.
  EXPECT_EQ(GetMouseDistanceFromCentre(), 640 * 640 + 360 * 360);
  SetMouseButtonState(1, 1);  // forces the right button's held flag until the next update
  EXPECT_EQ(IsMouseButtonHeld(1), 1);
  // Button 1 of the calls is entry 2 of this array, so the numbers of the calls must not be used
  // as an index here.
  EXPECT_EQ(gMouseState.held[2], 1);
  ScopedFakeInput::Frame();
  EXPECT_EQ(IsMouseButtonHeld(1), 0);
}

// Windows shows the cursor while its display count is 0 or more. One call therefore has to move
// the count as far as needed, here from -3 up to 0, and hiding stops at -1.
TEST(InputMouse, CursorVisibility) {
  ScopedFakeInput fake;
  fake->cursorCount = -3;
  SetCursorVisible(1);
  EXPECT_EQ(fake->cursorCount, 0);
  SetCursorVisible(0);
  EXPECT_EQ(fake->cursorCount, -1);
}

}  // namespace
