// Keyboard, mouse and click regions: the keys and buttons are polled once a frame, the cursor is
// turned from window pixels into the 1280 x 720 logical screen, and the screens register click
// regions in 48 groups of 128 and ask which one is hovered or clicked.
//
// UpdateInput and UpdateMouse run once a frame from the application step, and with the window
// marked inactive from the window procedure, the menu commands and the dialogs; an inactive update
// clears the input and starts a hold-off of 15 updates. Everything the layer reads from the window
// system goes through InputPlatform, which tests replace with a fake. Main thread only.
#pragma once
#include <cstdint>

#include "platform/window.h"

constexpr int32_t kKeyCount = 74;
// Key indexes of gKeyState, in the table's order.
constexpr int32_t kKeyUp = 0, kKeyDown = 1, kKeyLeft = 2, kKeyRight = 3, kKeyEnter = 4, kKeySpace = 5,
                  kKeyBackSpace = 6, kKeyCtrl = 7, kKeyShift = 8, kKeyAlt = 9, kKeyTab = 10, kKeyEsc = 11,
                  kKeyPageUp = 12, kKeyPageDown = 13, kKeyEnd = 14, kKeyHome = 15, kKeyF1 = 16,
                  kKeyDigit0 = 28, kKeyPad0 = 38, kKeyLetterA = 48, kKeyLetterN = 60, kKeyLetterM = 61,
                  kKeyLetterO = 62;
// The virtual key of every index (N sits before M, so the letters come from the table).
extern const uint8_t kKeyVirtualKeys[kKeyCount];
constexpr int32_t kKeyHistorySize = 256;
constexpr int32_t kKeyHoldOff = 15;  // updates without keys or buttons after an inactive one

struct KeyState {
  uint8_t held[kKeyCount];
  uint8_t trigger[kKeyCount];  // newly pressed this frame
  uint8_t repeat[kKeyCount];   // the first frame held, then every frame from the 16th
  int8_t repeatCounter[kKeyCount];  // 0..16
  uint8_t history[kKeyHistorySize];  // typed lower-case letters, newest first
  int32_t holdOff;
};
extern KeyState gKeyState;

// Mouse buttons as the queries number them.
constexpr int32_t kMouseLeft = 0, kMouseRight = 1, kMouseMiddle = 2;

// The button arrays are kept left, middle, right; the queries take 0 left, 1 right, 2 middle.
struct MouseState {
  int32_t x, y;  // logical pixels
  uint8_t held[3], pressed[3], repeat[3], released[3];
  int32_t pressX[3], pressY[3];  // (-1, -1) while the button is up
  int16_t wheel, pendingWheel;
  int16_t hovered;      // index in the active group, -1 none
  int32_t distance;     // squared distance from the logical screen centre
  int8_t activeGroup;
  uint8_t enabled;
  uint8_t resetRequest;
  uint8_t oneButton;
  int16_t logicalWidth, logicalHeight, windowWidth, windowHeight;
  int32_t visibleLeft, visibleTop, visibleRight, visibleBottom;  // letter-box bars included
  int16_t windowActive;
  int32_t holdOff;
  uint8_t previousHeld[3];
  int32_t holdCounter[3];  // frames held
};
extern MouseState gMouseState;

constexpr int32_t kHitGroupCount = 48;
constexpr int32_t kHitRegionsPerGroup = 128;
struct HitRegion {
  uint8_t state;  // 0 off; any other value is on and kept for the caller
  int16_t x, y, width, height;
};
extern HitRegion gHitRegions[kHitGroupCount][kHitRegionsPerGroup];

// What the layer reads from the window system. The game uses the platform's calls; a test installs
// its own table with SetInputPlatform and removes it with null.
struct InputPlatform {
  int16_t (*asyncKeyState)(int virtualKey);  // 0x8000 down, 0x0001 pressed since the last query
  bool (*cursorInClient)(plat::WindowHandle window, plat::Point* p);  // also outside the window
  int (*swapButtons)();                                               // SM_SWAPBUTTON
  bool (*warpClient)(plat::WindowHandle window, int32_t x, int32_t y);
  int (*showCursor)(bool show);  // the display count
};
void SetInputPlatform(const InputPlatform* platform);

// Keyboard update of this frame.
void UpdateInput(int32_t windowActive);
// Mouse update of this frame.
void UpdateMouse(plat::WindowHandle window, int32_t windowActive);
// Zeroes the mouse state and all groups; the logical and window size become the given size.
void InitMouse(int32_t logicalWidth, int32_t logicalHeight);
// The window's client size and the visible logical rectangle; a size of 0 keeps the previous one.
void SetMouseWindowSize(int32_t width, int32_t height);
void EnableMouse(int32_t flag);
// The next mouse update drops all buttons.
void ResetMouseButtons();
// Flag 0: one-button mode (the first button pressed keeps it until release).
void EnableMouseButtons(int32_t flag);
// The window procedure passes the raw wheel delta.
void AddWheelDelta(int32_t delta);
void SetMouseButtonState(int32_t button, int32_t flag);
int32_t GetWheelDelta();

// Button 0 left, 1 right, 2 middle. 0 when the last update saw the window inactive.
int32_t IsMouseButtonHeld(int32_t button);
int32_t IsMouseButtonPressed(int32_t button);
int32_t IsMouseButtonRepeat(int32_t button);
int32_t IsMouseButtonReleased(int32_t button);
// The same, but 0 unless the cursor is inside the visible logical rectangle.
int32_t IsMouseButtonHeldInScreen(int32_t button);
int32_t IsMouseButtonPressedInScreen(int32_t button);
int32_t IsMouseButtonRepeatInScreen(int32_t button);
int32_t IsMouseButtonReleasedInScreen(int32_t button);
int32_t GetMousePressPosition(int32_t button, int32_t* x, int32_t* y);
int32_t GetMouseDrag(int32_t button, int32_t* dx, int32_t* dy);
// The cursor clamped into the visible logical rectangle.
void GetMouseClamped(int32_t* x, int32_t* y);
int32_t GetMouseX();
int32_t GetMouseY();
int32_t GetMouseDistanceFromCentre();

// Cell of a grid under the cursor: 1 with column and row, else 0 (-1 in the axes that missed).
int32_t HitTestGrid(int32_t* column, int32_t* row, int32_t x0, int32_t y0, int32_t cellWidth, int32_t cellHeight,
                    int32_t columns, int32_t rows);
int32_t HitTestGridWithGaps(int32_t* column, int32_t* row, int32_t x0, int32_t y0, int32_t cellWidth,
                            int32_t cellHeight, int32_t gapX, int32_t gapY, int32_t columns, int32_t rows);

// Click regions. A group outside 0..47 or an index outside 0..127 is reported and changes nothing.
void SetActiveHitGroup(int32_t group);
int32_t GetActiveHitGroup();
void SetHitRegion(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state);
// The state; every out pointer may be null.
int32_t GetHitRegion(int32_t group, int32_t index, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void SetHitRegionFlag(int32_t group, int32_t index, int32_t state);
void DisableHitRegion(int32_t group, int32_t index);
int32_t GetHitRegionFlag(int32_t group, int32_t index);
void ClearHitGroup(int32_t group);
void ClearAllHitGroups();
// The first region of the group that is on and holds the cursor, else -1.
int32_t FindHitRegion(int32_t unused, int32_t group);
// -1 when the window was inactive. Condition -1: the hovered region; 0..7: the hovered region when
// button n was pressed in the screen this frame; 8 and up: the same with the repeat of button n - 8.
int32_t GetHoveredRegion(int32_t condition);

// Moves the system cursor to a client point.
void WarpCursorClient(plat::WindowHandle window, int32_t x, int32_t y);
// To the region's bottom-left corner, 2 window pixels inside; nothing for an index below 0, an
// inactive window or a region that is off.
void WarpCursorToRegion(plat::WindowHandle window, int32_t group, int32_t index);
void SetCursorVisible(int32_t flag);
// 1 when the newest letters typed spell the word (case-insensitive); the history is then cleared.
int32_t WasWordTyped(const char* word);

// Debug aids: red markers over one group's regions (objects 1023 down to 896), and the overlay of
// all regions (objects from 2046 down), called every frame with the debug-mouse setting (-1 off).
void ShowRegionMarkers(int32_t group);
void ReleaseRegionMarkers();
void ShowHitRegionOverlay(int32_t mode);
