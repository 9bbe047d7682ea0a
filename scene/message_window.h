// The message window: the story text page by page at the bottom of the screen (or over a dark
// full-screen panel in panel mode), revealed character by character, waiting at click-wait marks
// and page ends, with the speaker's name plate, the page cursors, the read, auto and skip
// indicators and the bar of nine buttons with its quick-save panel.
//
// The game commands open and close the window and feed it text; MessageWindowFrame runs it once a
// frame (after HandleWindowButtons, which carries out the presses that open other screens). The
// backlog view is its state 5 (scene/backlog.h). Everything is drawn through fixed object numbers
// on layer 2. Main thread only.
#pragma once
#include <cstdint>

#include "scene/backlog.h"

constexpr int32_t kPageTextSize = 1024;
constexpr int32_t kSpeakerNameSize = 64;
constexpr int32_t kSpeakerCount = 32;
constexpr int32_t kGroupSpeakerCount = 20;

// States of the window.
enum MessageWindowState : int32_t {
  kWindowTyping = 0,
  kWindowOpening = 1,
  kWindowShutting = 2,
  kWindowPageWait = 3,
  kWindowPageDone = 4,
  kWindowBacklog = 5,
  kWindowHidden = 6,
};

struct MessageWindowBlock {
  int32_t open;   // 1 while the window exists
  int32_t state;  // MessageWindowState
  int32_t zoom;   // the open and close animation also scales
  int32_t animCounter;
  int32_t animFrames;  // sixtieths of a second
  int32_t stopMarks;   // click-wait marks of the page passed
  int32_t textMode;    // 1 done when shown, 2 waits at the page end
  int32_t budget;      // reveal budget
  int32_t autoHide;    // voices of character 0 are not played while set (with "ero_voice")
  int32_t panelMode;   // 0 framed window, nonzero the dark full-screen panel
  int32_t panelFadeOn, panelFadeTarget, panelFadeCounter, panelFadeFrames;  // target 1 out, 0 in
  int32_t voiceSlot;   // 0..9: the voice the current backlog entry records last
  char pageText[kPageTextSize];
  int32_t speakerId;   // -1 none
  char speakerName[kSpeakerNameSize];
  int32_t plateSlide;
  int32_t nameShown;
  int32_t nameChanged;
  int32_t plateIndex;  // 0 or 1: which plate shows the current name
  BacklogEntries backlog;
};
extern MessageWindowBlock gMessageWindow;

// What lies beside the block.
struct MessageWindowSide {
  int32_t cursorFade;    // 0..30
  int32_t barHover;      // 0..16
  int32_t tooltipFade;   // 0..16
  int32_t panelHover;    // 0..16: the quick-save panel
  int32_t lastState;
  int32_t lastHovered;   // the button hovered last frame, -1 none
  int32_t tooltipButton;
  int32_t pageMarks;     // click-wait marks in the page text
  int32_t quickSavePending;  // a quick save asked for by the save menu, written next frame
  int32_t quickSaveNotices;  // quick-save notices shown (a write that failed shows none)
};
extern MessageWindowSide gWindowSide;

// Fixed numbers.
constexpr uint32_t kWindowLayer = 2;
constexpr int32_t kWindowFrame = 1037, kWindowOverlay = 1038, kWindowButton = 1039;  // + button 0..8
constexpr int32_t kWindowBar = 1048, kWindowTooltip = 1049, kWindowPanel = 1053;
constexpr int32_t kWindowRead = 1054, kWindowAuto = 1055, kWindowSkip = 1056;
constexpr int32_t kWindowAutoPulse = 1085, kWindowSkipPulse = 1086;
constexpr int32_t kQuickPanel = 1061;  // 1061..1065
constexpr int32_t kTextLayer = 1091, kNamePlate = 1092;  // + plate index
constexpr int32_t kCursorPageEnd = 1106, kCursorMark = 1107;
constexpr int32_t kCursorPageEndSprite = 241, kCursorMarkSprite = 242;
constexpr int32_t kFontTexture = 452;
constexpr int32_t kTextRecord = 0, kPlateRecord = 1, kQuickPanelRecord = 51;
constexpr int32_t kButtonCount = 9;
constexpr int32_t kButtonQuickSave = 0, kButtonQuickLoad = 1, kButtonConfig = 2, kButtonSave = 3, kButtonLoad = 4,
                  kButtonBacklog = 5, kButtonAuto = 6, kButtonSkip = 7, kButtonHide = 8;
constexpr int32_t kButtonX[kButtonCount] = {808, 848, 928, 968, 1008, 1048, 1088, 1128, 1168};
constexpr int32_t kButtonY = 680;

// Colours: the class table (entry 0 is also the normal text colour), outline and hover.
struct WindowColor {
  uint8_t r, g, b, a;
};
extern const WindowColor kNameColors[10];
constexpr WindowColor kOutlineColor{0x21, 0x2E, 0x38, 255};
constexpr WindowColor kHoverColor{255, 247, 153, 255};
// ids 0-5 keep their number; a list of ids gives 6; 100 gives 8; -1 gives 9; others 7.
int32_t NameColorClass(int32_t id);

// The window's block of the scene snapshot: offsets from the snapshot's start.
namespace window_snapshot {
inline constexpr uint32_t kOpen = 528;        // u8
inline constexpr uint32_t kColorKey = 530;    // u8, written 0
inline constexpr uint32_t kTextMode = 536;    // u8
inline constexpr uint32_t kMarkCount = 538;   // u8
inline constexpr uint32_t kBudget = 540;      // u16
inline constexpr uint32_t kLastMarked = 544;  // u16
inline constexpr uint32_t kPageText = 546;    // char[1024]
inline constexpr uint32_t kNameShown = 1570;  // u16
inline constexpr uint32_t kSpeakerName = 1572;  // char[64]
inline constexpr uint32_t kPanelMode = 1636;  // u32
inline constexpr uint32_t kEnd = 1640;
inline constexpr uint32_t kVoiceKey = 4376;   // u32 (the backlog's voice key)
static_assert(kPageText + kPageTextSize == kNameShown && kSpeakerName + kSpeakerNameSize == kPanelMode);
static_assert(kPanelMode + 4 == kEnd);
}  // namespace window_snapshot

// Zero-fills the block and empties the backlog name.
void ClearMessageState();
// The skin of "win_color": the cursor sprite files, the window textures, then the quick-save panel.
void LoadWindowSkin();
void BuildQuickSavePanel();
// speaker -1 keeps the current one; builds a closed window (state 1); 1.
int32_t OpenMessageWindow(int32_t speaker, int32_t zoom, int32_t frames);
// 0 when not open, else 1; frames 0 releases everything at once.
int32_t CloseMessageWindow(int32_t zoom, int32_t frames);
void CloseMessageWindowNow();
void AddMessageText(const char* text, int32_t textMode);
void AppendMessageText(const char* text, int32_t textMode);
void StartWindowFade(int32_t frames, int32_t hide);
int32_t IsWindowFading();
void SetPanelMode(int32_t on);
// The auto-hide word (with "ero_voice" on and the word set, voices of character 0 are not played);
// the slot code stores it at 3824.
void SetWindowAutoHide(int32_t on);
int32_t GetWindowAutoHide();
int32_t IsPageDone();
int32_t GetSpeakerId();
void ShowMessageWindowParts(int32_t show);
void LayoutMessageWindow(int32_t force);
// name null or empty: no name. mode 0 the speaker's own plate, 1 with the slide and outline, 2 with
// the slide; key -1 takes colour class 9.
void SetSpeakerName(const char* name, int32_t mode, int32_t key);
void SetSpeakerNameById(const char* name, int32_t colorClass);
void ResetSpeakerColor();
int32_t CanSaveNow();
void HandleWindowButtons();
void MessageWindowFrame();
// The page text being shown (Shift-JIS with tags), never null.
const char* GetMessagePageText();
void SaveMessageState(uint8_t* snapshot);
void RestoreMessageWindowV2(const uint8_t* snapshot);

// Game content: the speaker table's name (id 0..31, "" outside it or when empty) and group words.
const char* GetSpeakerTableName(int32_t id);
const char* GetGroupSpeakerWord(int32_t n);  // n 1..20
// 1 when the name holds a group-speaker word starting at a character boundary.
int32_t HasGroupSpeakerWord(const char* name);

// Internal to the window: the frame alpha of the background kind, the bar, the cursors.
int32_t WindowFrameAlpha();
void UpdateButtonBar(int32_t hovered, int32_t skipAtStart);
void HideCursors();
// Releases everything the window made (the end of shutting, or a close without frames).
void ReleaseShutWindow();
