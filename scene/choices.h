// Choices: at a branch point the script adds up to eight options and shows them; the player picks
// one, which is remembered in a system variable (the options ever taken are marked, and in scene
// replay only those can be picked). ChoiceFrame runs the menu once a frame. Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kChoiceMax = 8;
constexpr int32_t kChoiceTextSize = 256;

struct ChoiceMenu {
  int32_t active;
  int32_t reserved;  // always 0, kept for the snapshot
  int32_t shown;
  int32_t phase;     // 1 fading in, 0 interactive
  int32_t fadeCounter;
  int32_t optionCount;
  int32_t visibleCount;
  char texts[2][kChoiceMax][kChoiceTextSize];
  int32_t result;     // -1 while none
  int32_t selection;  // -1 until a pick
  int32_t visibleMap[kChoiceMax];
  int32_t variable[kChoiceMax];
  int32_t value[kChoiceMax];
  int32_t forced[kChoiceMax];
  int32_t disabled[kChoiceMax];
  int32_t choiceNumber;
  int32_t scriptNumber;
  int32_t rememberVariable;
};
extern ChoiceMenu gChoiceMenu;

// Beside the menu: the hovered option of the last frame, the dropped decide after an un-hide, and
// which options were laid out (with their taken mark).
struct ChoiceSide {
  int32_t lastHovered;
  int32_t dropDecide;
  int32_t laidOut[kChoiceMax];
  int32_t taken[kChoiceMax];
};
extern ChoiceSide gChoiceSide;

// Fixed numbers: texture 298, option k: record 16 + k, text 1140 + k, backgrounds 1108 + 4k ..
// 1110 + 4k, taken mark 1111 + 4k, click region 16 + k of group 0.
constexpr int32_t kChoiceTexture = 298, kChoiceRecord = 16, kChoiceText = 1140, kChoiceBack = 1108;
constexpr int32_t kChoiceRegion = 16;

// Remembering variables: 992, or choice + 900 + 4 x position for the scripts of this table.
constexpr int32_t kRememberScripts[23] = {2003, 2004, 2005, 2007, 2009, 2011, 2013, 2014, 2015, 2016, 2017, 2018,
                                          2019, 2024, 2503, 3003, 3005, 3009, 3012, 3013, 3014, 3016, 3904};

// A ninth option is refused with a warning.
void AddChoice(const char* text, int32_t variable, int32_t value, int32_t forced);
void ShowChoices(int32_t choiceNumber, int32_t scriptNumber);
void ChoiceFrame();
void CloseChoices();
int32_t GetChoiceResult();
void LoadChoiceGraphic();
// The menu's objects follow the message window's parts being shown or hidden.
void ShowChoiceObjects(int32_t show);
int32_t IsChoiceShown();
int32_t IsChoiceFadedIn();

// The choices' block of the scene snapshot.
namespace choice_snapshot {
inline constexpr uint32_t kActive = 1640;
inline constexpr uint32_t kReserved = 1644;
inline constexpr uint32_t kCount = 1648;
inline constexpr uint32_t kTexts = 1652;      // 8 x 256, the second copy
inline constexpr uint32_t kUnwritten = 3700;  // 64
inline constexpr uint32_t kVariables = 3764;  // 8 x i8
inline constexpr uint32_t kValues = 3772;
inline constexpr uint32_t kForced = 3780;
inline constexpr uint32_t kChoiceNumber = 3788;
inline constexpr uint32_t kScriptNumber = 3792;
inline constexpr uint32_t kEnd = 3796;
static_assert(kTexts + kChoiceMax * kChoiceTextSize == kUnwritten && kUnwritten + 64 == kVariables);
static_assert(kScriptNumber + 4 == kEnd);
}  // namespace choice_snapshot

void SaveChoiceState(uint8_t* snapshot);
void RestoreChoicesV2(const uint8_t* snapshot);
