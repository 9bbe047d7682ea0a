// The keyboard and mouse polled once a frame: held, trigger and repeat per key with the typed-letter
// history, the cursor in logical pixels with the letter-box offsets, and the button states.
#include "graphics/input.h"

#include <cstring>

#include "graphics/input_internal.h"

// Polls keys and mouse buttons through a replaceable platform table and keeps the results in two
// global states that the query functions read. UpdateInput and UpdateMouse each run once a frame,
// since triggers, repeats and releases come from comparing or counting successive calls. InitMouse
// wipes the mouse state, so SetMouseWindowSize has to follow it to work out the visible rectangle
// used by the clamping and in-screen queries. Mouse positions are in logical pixels, and LetterBox
// supplies the scale and offsets for both the cursor and that rectangle.
KeyState gKeyState = {};
MouseState gMouseState = {};

// The position in this table is the key index used by the held, trigger and repeat arrays. Letters
// start at index 48 and LetterOf depends on their order, so entries can't be moved on their own.
const uint8_t kKeyVirtualKeys[kKeyCount] = {
    plat::VK_UP, plat::VK_DOWN, plat::VK_LEFT, plat::VK_RIGHT, plat::VK_RETURN, plat::VK_SPACE, plat::VK_BACK,
    plat::VK_CONTROL, plat::VK_SHIFT, plat::VK_MENU, plat::VK_TAB, plat::VK_ESCAPE, plat::VK_PRIOR, plat::VK_NEXT,
    plat::VK_END, plat::VK_HOME,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,            // F1..F12
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',                                  // main row
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,                        // keypad
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'N', 'M',              // N before M
    'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
};

namespace {

bool CursorInClient(plat::WindowHandle window, plat::Point* p) {
  return plat::GetCursorPos(p) && plat::ScreenToClient(window, p);
}
int SwapButtons() { return plat::GetSystemMetrics(plat::SM_SWAPBUTTON); }
bool WarpClient(plat::WindowHandle window, int32_t x, int32_t y) {
  plat::Point p{x, y};
  return plat::ClientToScreen(window, &p) && plat::SetCursorPos(p.x, p.y);
}

const InputPlatform kSystemPlatform = {plat::GetAsyncKeyState, CursorInClient, SwapButtons, WarpClient,
                                       plat::ShowCursor};
// Never null, so the polling code calls through it without a check.
const InputPlatform* gPlatform = &kSystemPlatform;

constexpr int32_t kRepeatStart = 16;
// The mouse arrays are kept left, middle, right; the queries number them left, right, middle.
constexpr int32_t kSlotOfButton[3] = {0, 2, 1};
constexpr int kSlotVirtualKey[3] = {plat::VK_LBUTTON, plat::VK_MBUTTON, plat::VK_RBUTTON};
constexpr int32_t kSlotLeft = 0, kSlotMiddle = 1, kSlotRight = 2;

// Lower-case letter of a letter key index (48..73).
char LetterOf(int32_t index) {
  // N and M are handled apart because the table swaps them; A to L and O to Z are unbroken runs.
  if (index == kKeyLetterN) return 'n';
  if (index == kKeyLetterM) return 'm';
  if (index < kKeyLetterN) return static_cast<char>('a' + (index - kKeyLetterA));
  return static_cast<char>('o' + (index - kKeyLetterO));
}

// The high bit means down now, the low bit pressed since the previous query. Testing both lets a
// tap that began and ended between two frames still count as held for one frame.
bool IsDown(int16_t state) { return (static_cast<uint16_t>(state) & 0x8001u) != 0; }

// Maps a public button number to its array slot, so button 1 (right) gives slot 2. Callers must
// test for the -1 of an unknown number before indexing.
int32_t Slot(int32_t button) { return button >= 0 && button < 3 ? kSlotOfButton[button] : -1; }

bool InVisibleScreen() {
  const MouseState& m = gMouseState;
  // The right and bottom edges are exclusive.
  return m.x >= m.visibleLeft && m.x < m.visibleRight && m.y >= m.visibleTop && m.y < m.visibleBottom;
}

// Common path of the button queries: an unknown button, an inactive window or, if asked, a cursor
// outside the visible area all read as 0.
int32_t ButtonFlag(const uint8_t* flags, int32_t button, bool inScreen) {
  const int32_t slot = Slot(button);
  if (slot < 0 || gMouseState.windowActive == 0) return 0;
  if (inScreen && !InVisibleScreen()) return 0;
  return flags[slot];
}

// Expects held to come in all false, because the early returns set at most the one button that is
// down.
void ReadButtons(bool held[3]) {
  MouseState& m = gMouseState;
  int16_t raw[3];
  // All three are queried before any return, which uses up their pressed-since-last-query bits.
  for (int32_t s = 0; s < 3; ++s) raw[s] = gPlatform->asyncKeyState(kSlotVirtualKey[s]);
  if (m.resetRequest != 0 || m.windowActive == 0 || m.holdOff != 0) {
    m.resetRequest = 0;  // every latch has been read above and is dropped
    return;
  }
  if (m.oneButton == 0) {
    for (int32_t s = 0; s < 3; ++s) held[s] = IsDown(raw[s]);
    return;
  }
  // One button at a time: the one held keeps it until release; else left, then right, then middle.
  for (int32_t s = 0; s < 3; ++s) {
    if (m.previousHeld[s] != 0 && IsDown(raw[s])) {
      held[s] = true;
      return;
    }
  }
  for (const int32_t s : {kSlotLeft, kSlotRight, kSlotMiddle}) {
    if (IsDown(raw[s])) {
      held[s] = true;
      return;
    }
  }
}

}  // namespace

// Passing null goes back to the system functions. The table is not copied, so it must live as long
// as it is in use.
void SetInputPlatform(const InputPlatform* platform) { gPlatform = platform ? platform : &kSystemPlatform; }
const InputPlatform& CurrentInputPlatform() { return *gPlatform; }

// Fits the logical screen into the window at the smaller of the two ratios and gives the bars in
// logical pixels. A 1920x1200 window over 1280x720 has ratios 1.5 and 1.67, so the scale is 1.5,
// the height spans 800 logical pixels and offY is 40.
void LetterBox(float* scale, float* offX, float* offY) {
  const MouseState& m = gMouseState;
  *scale = 1.0f;
  *offX = 0.0f;
  *offY = 0.0f;
  // Without usable sizes the result stays at scale 1 with no bars, which also avoids dividing by
  // zero.
  if (m.logicalWidth <= 0 || m.logicalHeight <= 0 || m.windowWidth <= 0 || m.windowHeight <= 0) return;
  const float rx = static_cast<float>(m.windowWidth) / static_cast<float>(m.logicalWidth);
  const float ry = static_cast<float>(m.windowHeight) / static_cast<float>(m.logicalHeight);
  const float s = rx < ry ? rx : ry;
  *scale = s;
  // Whole logical pixels: the bars are truncated towards zero.
  if (ry > rx) {
    *offY = static_cast<float>(static_cast<int32_t>((static_cast<float>(m.windowHeight) / s - m.logicalHeight) * 0.5f));
  } else {
    *offX = static_cast<float>(static_cast<int32_t>((static_cast<float>(m.windowWidth) / s - m.logicalWidth) * 0.5f));
  }
}

void UpdateInput(int32_t windowActive) {
  KeyState& k = gKeyState;
  uint8_t previous[kKeyCount];
  // Last frame's keys must be saved before the loop overwrites them, as the triggers below compare
  // the two.
  std::memcpy(previous, k.held, sizeof previous);
  // Every key is queried once a frame, also while nothing is read, so a press made meanwhile is
  // not reported later.
  const bool read = windowActive != 0 && k.holdOff == 0;
  for (int32_t i = 0; i < kKeyCount; ++i) {
    const int16_t state = gPlatform->asyncKeyState(kKeyVirtualKeys[i]);
    k.held[i] = read && IsDown(state) ? 1 : 0;
  }
  // Reloaded while the window is inactive, then counted down, so keys stay unread for kKeyHoldOff
  // frames after it becomes active again. A key still down after that triggers as a new press.
  k.holdOff = windowActive == 0 ? kKeyHoldOff : (k.holdOff > 0 ? k.holdOff - 1 : 0);
  int32_t typed = -1;
  for (int32_t i = 0; i < kKeyCount; ++i) {
    k.trigger[i] = k.held[i] != 0 && previous[i] == 0 ? 1 : 0;
    // One letter is recorded per frame: if B and D go down together, the later index, D, wins.
    if (k.trigger[i] != 0 && i >= kKeyLetterA) typed = i;
  }
  if (typed >= 0) {
    // The newest letter sits at index 0; the shift drops the oldest one.
    std::memmove(k.history + 1, k.history, kKeyHistorySize - 1);
    k.history[0] = static_cast<uint8_t>(LetterOf(typed));
  }
  for (int32_t i = 0; i < kKeyCount; ++i) {
    int8_t& c = k.repeatCounter[i];
    c = k.held[i] != 0 ? static_cast<int8_t>(c < kRepeatStart ? c + 1 : kRepeatStart) : 0;
    // Fires on the first frame held and then on every frame from the 16th, where the counter stops
    // rising.
    k.repeat[i] = c == 1 || c >= kRepeatStart ? 1 : 0;
  }
}

void UpdateMouse(plat::WindowHandle window, int32_t windowActive) {
  MouseState& m = gMouseState;
  plat::Point p{0, 0};
  gPlatform->cursorInClient(window, &p);
  float s, offX, offY;
  LetterBox(&s, &offX, &offY);
  // Undoes the letter-box: with scale 1.5 and offY 40, window row 60 is logical row 0. Positions
  // over the bars come out negative or past the logical size.
  m.x = static_cast<int32_t>(static_cast<float>(p.x) / s - offX);
  m.y = static_cast<int32_t>(static_cast<float>(p.y) / s - offY);
  const int64_t dx = m.x - m.logicalWidth / 2, dy = m.y - m.logicalHeight / 2;
  // This is the squared distance, with no root taken: 3 across and 4 down gives 25. The 64-bit sum
  // is capped when stored.
  const int64_t d = dx * dx + dy * dy;
  m.distance = d > INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
  // Has to be set before ReadButtons, which drops all input while the window is inactive.
  m.windowActive = static_cast<int16_t>(windowActive != 0 ? 1 : 0);
  m.hovered = static_cast<int16_t>(HoverTest(m.x, m.y));
  // Wheel movement gathered since the last update is visible for exactly one frame.
  m.wheel = m.pendingWheel;
  m.pendingWheel = 0;

  bool held[3] = {false, false, false};
  ReadButtons(held);
  // The asynchronous key state reports physical buttons, so the user's left-right swap has to be
  // applied here.
  if (gPlatform->swapButtons() != 0) {
    const bool left = held[kSlotLeft];
    held[kSlotLeft] = held[kSlotRight];
    held[kSlotRight] = left;
  }
  for (int32_t s3 = 0; s3 < 3; ++s3) {
    const bool was = m.previousHeld[s3] != 0;
    int32_t& c = m.holdCounter[s3];
    c = held[s3] ? (c < INT32_MAX ? c + 1 : c) : 0;
    m.held[s3] = held[s3] ? 1 : 0;
    // Fires on frame 1 and then on every fourth frame from the 16th: 16, 20, 24. Keys, by
    // contrast, repeat on every frame from there.
    m.repeat[s3] = c == 1 || (c >= kRepeatStart && c % 4 == 0) ? 1 : 0;
    m.pressed[s3] = held[s3] && !was ? 1 : 0;
    m.released[s3] = !held[s3] && was ? 1 : 0;
    if (m.pressed[s3] != 0) {
      m.pressX[s3] = m.x;
      m.pressY[s3] = m.y;
    }
    // The position is already cleared on the release frame, so a drag must be read while the
    // button is held.
    if (!held[s3]) {
      m.pressX[s3] = -1;
      m.pressY[s3] = -1;
    }
    m.previousHeld[s3] = m.held[s3];
  }
  // Updated after ReadButtons, so the first active frame still sees the full hold-off.
  m.holdOff = windowActive == 0 ? kKeyHoldOff : (m.holdOff > 0 ? m.holdOff - 1 : 0);
}

void InitMouse(int32_t logicalWidth, int32_t logicalHeight) {
  gMouseState = {};
  ClearAllHitGroups();
  gMouseState.logicalWidth = static_cast<int16_t>(logicalWidth);
  gMouseState.logicalHeight = static_cast<int16_t>(logicalHeight);
  // The window starts at the logical size, giving scale 1 and no bars.
  gMouseState.windowWidth = static_cast<int16_t>(logicalWidth);
  gMouseState.windowHeight = static_cast<int16_t>(logicalHeight);
  gMouseState.enabled = 1;
}

void SetMouseWindowSize(int32_t width, int32_t height) {
  MouseState& m = gMouseState;
  // A size of 0 (a minimised window) keeps the last one rather than a scale of 0.
  if (width > 0 && height > 0 && width <= INT16_MAX && height <= INT16_MAX) {
    m.windowWidth = static_cast<int16_t>(width);
    m.windowHeight = static_cast<int16_t>(height);
  }
  float s, offX, offY;
  LetterBox(&s, &offX, &offY);
  // The visible area includes the bars, in logical pixels: with offY 40 and a height of 720 it
  // runs from -40 to 760.
  m.visibleLeft = static_cast<int32_t>(-offX);
  m.visibleTop = static_cast<int32_t>(-offY);
  m.visibleRight = static_cast<int32_t>(m.logicalWidth + offX);
  m.visibleBottom = static_cast<int32_t>(m.logicalHeight + offY);
}

void EnableMouse(int32_t flag) { gMouseState.enabled = static_cast<uint8_t>(flag != 0); }
// Takes effect at the next UpdateMouse, for that update only. A held button is then reported as
// released and, if still down one frame later, as pressed again.
void ResetMouseButtons() { gMouseState.resetRequest = 1; }
// A flag of 0 doesn't switch the buttons off; it limits them to one at a time.
void EnableMouseButtons(int32_t flag) { gMouseState.oneButton = static_cast<uint8_t>(flag == 0); }

void AddWheelDelta(int32_t delta) {
  // Added in 32 bits so that the clamp sees the true sum before it is narrowed.
  const int32_t v = gMouseState.pendingWheel + delta;
  gMouseState.pendingWheel = static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v));
}

// Changes just the held flag, and the next UpdateMouse overwrites it. Pressed, released and repeat
// are left alone.
void SetMouseButtonState(int32_t button, int32_t flag) {
  const int32_t slot = Slot(button);
  if (slot >= 0) gMouseState.held[slot] = static_cast<uint8_t>(flag != 0);
}

int32_t GetWheelDelta() { return gMouseState.wheel; }

int32_t IsMouseButtonHeld(int32_t button) { return ButtonFlag(gMouseState.held, button, false); }
int32_t IsMouseButtonPressed(int32_t button) { return ButtonFlag(gMouseState.pressed, button, false); }
int32_t IsMouseButtonRepeat(int32_t button) { return ButtonFlag(gMouseState.repeat, button, false); }
int32_t IsMouseButtonReleased(int32_t button) { return ButtonFlag(gMouseState.released, button, false); }
int32_t IsMouseButtonHeldInScreen(int32_t button) { return ButtonFlag(gMouseState.held, button, true); }
int32_t IsMouseButtonPressedInScreen(int32_t button) { return ButtonFlag(gMouseState.pressed, button, true); }
int32_t IsMouseButtonRepeatInScreen(int32_t button) { return ButtonFlag(gMouseState.repeat, button, true); }
int32_t IsMouseButtonReleasedInScreen(int32_t button) { return ButtonFlag(gMouseState.released, button, true); }

// Gives 0 and leaves the outputs unchanged unless the button is held; either pointer may be null.
int32_t GetMousePressPosition(int32_t button, int32_t* x, int32_t* y) {
  const int32_t slot = Slot(button);
  if (slot < 0 || gMouseState.held[slot] == 0) return 0;
  if (x) *x = gMouseState.pressX[slot];
  if (y) *y = gMouseState.pressY[slot];
  return 1;
}

int32_t GetMouseDrag(int32_t button, int32_t* dx, int32_t* dy) {
  const int32_t slot = Slot(button);
  if (slot < 0 || gMouseState.held[slot] == 0) return 0;
  // Measured from the press position, so it is the total movement and not that of the last frame.
  if (dx) *dx = gMouseState.x - gMouseState.pressX[slot];
  if (dy) *dy = gMouseState.y - gMouseState.pressY[slot];
  return 1;
}

void GetMouseClamped(int32_t* x, int32_t* y) {
  const MouseState& m = gMouseState;
  int32_t cx = m.x, cy = m.y;
  if (cx > m.visibleRight - 1) cx = m.visibleRight - 1;
  // The lower bound is applied last, so it wins if the visible area is empty.
  if (cx < m.visibleLeft) cx = m.visibleLeft;
  if (cy > m.visibleBottom - 1) cy = m.visibleBottom - 1;
  if (cy < m.visibleTop) cy = m.visibleTop;
  if (x) *x = cx;
  if (y) *y = cy;
}

int32_t GetMouseX() { return gMouseState.x; }
int32_t GetMouseY() { return gMouseState.y; }
int32_t GetMouseDistanceFromCentre() { return gMouseState.distance; }

void WarpCursorClient(plat::WindowHandle window, int32_t x, int32_t y) { gPlatform->warpClient(window, x, y); }

void SetCursorVisible(int32_t flag) {
  // The display count moves by one a call; a bound keeps a broken count from looping for ever.
  for (int32_t i = 0; i < 1024; ++i) {
    const int count = gPlatform->showCursor(flag != 0);
    // The cursor shows while the display count is 0 or more, so the calls go on until the count
    // reaches the wanted side.
    if (flag != 0 ? count >= 0 : count < 0) return;
  }
}

// Tells whether the latest letters spell the word, ignoring the case of the word given.
// UpdateInput stores only letters, so a word with a digit or a space does not match.
int32_t WasWordTyped(const char* word) {
  if (!word) return 0;
  const size_t length = std::strlen(word);
  // The history holds 256 letters; a longer word, or none, cannot have been typed.
  if (length == 0 || length >= kKeyHistorySize) return 0;
  for (size_t i = 0; i < length; ++i) {
    // The word is read backwards because the history is newest first: for "ab", index 0 must hold
    // b and index 1 a.
    char c = word[length - 1 - i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (gKeyState.history[i] != static_cast<uint8_t>(c)) return 0;
  }
  // Clearing the history makes each typing count once, and also discards letters that another word
  // might have needed.
  std::memset(gKeyState.history, 0, sizeof gKeyState.history);
  return 1;
}
