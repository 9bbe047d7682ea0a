// The choice menu: options, their layout and fade, hover, digits and picks, and its block of the
// scene snapshot.
#include "scene/choices.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "graphics/text_window.h"
#include "platform/text.h"
#include "scene/backlog.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"
#include "scene/window_calls.h"
#include "sound/frontend.h"

// Runs a branch menu from the script's options to a remembered pick. AddChoice fills the slots in
// order, ShowChoices lays out the visible ones and starts the fade, and ChoiceFrame advances the
// fade and then handles input until a pick goes through CloseChoices, which publishes the result.
// These steps share the menu and its side record, and slot number k keeps its meaning throughout:
// it selects the objects, click region, digit key and bit in the remembering variable. Options
// must be added before the menu is shown, because the row positions use the count made while
// adding.
ChoiceMenu gChoiceMenu{};
ChoiceSide gChoiceSide{-1, 0, {}, {}};

namespace {

// The range check matters because a failed read gives 0, which would otherwise satisfy an option
// that waits for 0. The comparison is unsigned, so a wanted value of -1 matches 0xFFFFFFFF.
bool Holds(int32_t k) {
  const ChoiceMenu& m = gChoiceMenu;
  const uint32_t value = GetSystemVariable(m.variable[k]);
  // A variable outside the table reads 0 (reported) and its condition is false.
  if (m.variable[k] < 0 || m.variable[k] >= kSysVarCount) return false;
  return value == static_cast<uint32_t>(m.value[k]);
}

// A colour outside 0 to 9 falls back to 0, which keeps it to one digit in the name: colour 3 gives
// sys_30200.tga.
void LoadGraphic() {
  char name[32];
  const int32_t n = gSettings.winColor >= 0 && gSettings.winColor <= 9 ? gSettings.winColor : 0;
  std::snprintf(name, sizeof name, "sys_%01d0200.tga", n);
  LoadImageTexture(kChoiceTexture, name, 1, 0, 0, nullptr, nullptr, 256, "gcn", 256, 0);
}

void MakeBack(int32_t object, float x, float y, float sourceY) {
  CreateTextureObject(object, kChoiceTexture, 4183, 0);
  SetObjectLayers(object, kWindowLayer);
  SetObjectBlendMode(object, 1);
  SetObjectRect(object, x, y, 0, sourceY, 784, 72);
}

// Leaves out object base + 1, the highlight, because ChoiceFrame shows that one according to the
// hovered or picked option.
void SetOptionAlpha(int32_t k, int32_t alpha) {
  const int32_t base = kChoiceBack + 4 * k;
  for (int32_t o : {base, base + 2}) {
    ShowObject(o, 1);
    SetObjectAlpha(o, alpha);
  }
  if (gChoiceSide.taken[k]) {
    ShowObject(base + 3, 1);
    SetObjectAlpha(base + 3, alpha);
  }
  ShowObject(kChoiceText + k, 1);
  SetObjectAlpha(kChoiceText + k, alpha);
}

void PutU32(uint8_t* s, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* s, uint32_t at) {
  // The top byte is made unsigned before its shift, since a byte of 0x80 or more moved up 24 bits
  // does not fit a signed int.
  return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

}  // namespace

void AddChoice(const char* text, int32_t variable, int32_t value, int32_t forced) {
  ChoiceMenu& m = gChoiceMenu;
  const int32_t k = m.optionCount;
  if (k < 0 || k >= kChoiceMax) {
    WarningBox(nullptr, "%s", SJIS("選択肢の数が多過ぎます"));
    return;
  }
  if (text == nullptr) text = "";
  CopyTextBounded(m.texts[0][k], kChoiceTextSize, text);
  CopyTextBounded(m.texts[1][k], kChoiceTextSize, text);
  m.variable[k] = variable;
  m.value[k] = value;
  m.forced[k] = forced;
  m.disabled[k] = 0;
  // A forced option counts even when its condition fails, because ShowChoices still gives it a
  // row. The condition is tested again there, so the variables must keep their values between the
  // two calls for the rows to stay centred.
  if ((forced || Holds(k)) && m.visibleCount < kChoiceMax) m.visibleMap[m.visibleCount++] = k;
  m.optionCount = k + 1;
}

void ShowChoices(int32_t choiceNumber, int32_t scriptNumber) {
  ChoiceMenu& m = gChoiceMenu;
  ChoiceSide& side = gChoiceSide;
  m.result = -1;
  m.selection = -1;
  gFrameResetRequest = 1;
  m.active = 1;
  m.phase = 1;
  m.fadeCounter = 0;
  m.shown = 1;
  m.choiceNumber = choiceNumber;
  m.scriptNumber = scriptNumber;
  m.rememberVariable = 992;
  for (int32_t i = 0; i < 23; ++i) {
    // Each listed script has a block of four variables: script 2005 is at position 2, so its
    // choice 1 uses 1 + 900 + 8 = 909.
    if (kRememberScripts[i] == scriptNumber) m.rememberVariable = choiceNumber + 900 + 4 * i;
  }
  LoadGraphic();
  const uint32_t remembered = GetSystemVariable(m.rememberVariable);
  side.lastHovered = -1;
  int32_t row = 0;
  for (int32_t k = 0; k < kChoiceMax; ++k) {
    side.laidOut[k] = 0;
    side.taken[k] = 0;
    if (k >= m.optionCount) continue;
    const bool holds = Holds(k);
    if (!holds && !m.forced[k]) continue;
    // Rows are 84 apart and the block moves up 42 for each visible option, which keeps it centred:
    // three options land at 208, 292 and 376.
    const int32_t y = 334 + 84 * row - 42 * m.visibleCount;
    ++row;
    const bool taken = (remembered >> k) & 1u;
    // A forced option whose condition fails is shown but cannot be picked. In replay, an option
    // never taken before is blocked as well.
    m.disabled[k] = !holds || (gReplayMode && !taken) ? 1 : 0;
    const int32_t grey = m.disabled[k] ? 160 : 255;
    CreateTextWindow(kFontTexture, kChoiceRecord + k, m.texts[0][k], 28, 24, 2, 0, 0, 34, 40, 1, grey, grey, grey,
                     kOutlineColor.r, kOutlineColor.g, kOutlineColor.b, 0);
    CreateTextWindowObject(kChoiceText + k, kChoiceRecord + k, 4185, 0);
    SetObjectLayers(kChoiceText + k, kWindowLayer);
    SetObjectBlendMode(kChoiceText + k, 1);
    MoveObject(kChoiceText + k, 358, static_cast<float>(y));
    SetHitRegion(0, kChoiceRegion + k, 358, y, 560, 40, 1);
    const int32_t base = kChoiceBack + 4 * k;
    MakeBack(base, 248, static_cast<float>(y - 14), 144);
    SetObjectBlendMode(base, 3);
    MakeBack(base + 1, 248, static_cast<float>(y - 14), 72);
    MakeBack(base + 2, 248, static_cast<float>(y - 14), 0);
    if (taken) {
      CreateTextureObject(base + 3, 268, 4184, 0);
      SetObjectLayers(base + 3, kWindowLayer);
      SetObjectBlendMode(base + 3, 1);
      SetObjectRect(base + 3, 328, static_cast<float>(y + 2), 208, 64, 40, 40);
    }
    side.laidOut[k] = 1;
    side.taken[k] = taken ? 1 : 0;
  }
}

void ChoiceFrame() {
  ChoiceMenu& m = gChoiceMenu;
  ChoiceSide& side = gChoiceSide;
  if (!m.active || !m.shown) return;
  if (m.phase == 1) {
    const int32_t frames = WaitFramesScaled(-2);
    ++m.fadeCounter;
    // Testing for zero or fewer frames first also keeps the division below from dividing by zero.
    // With 20 frames, the fifth step gives 5 * 255 / 20 = 63.
    const bool done = frames <= 0 || m.fadeCounter >= frames;
    const int32_t alpha = done ? 255 : m.fadeCounter * 255 / frames;
    for (int32_t k = 0; k < kChoiceMax; ++k) {
      if (side.laidOut[k]) SetOptionAlpha(k, alpha);
    }
    if (done) m.phase = 0;
    return;
  }
  if (gMessageWindow.state == kWindowHidden) {
    // Remembered until the next interactive frame, so that the click or key that brings the window
    // back does not also pick an option.
    side.dropDecide = 1;
    return;
  }
  if (gMessageWindow.state == kWindowBacklog) return;
  const int32_t region = GetActiveHitGroup() == 0 ? GetHoveredRegion(-1) : -1;
  int32_t hovered = region >= kChoiceRegion && region < kChoiceRegion + kChoiceMax ? region - kChoiceRegion : -1;
  if (hovered >= 0 && !side.laidOut[hovered]) hovered = -1;
  if (gInputState[kInputUp] || gInputState[kInputDown]) {
    int32_t target = kChoiceRegion;
    if (hovered >= 0) {
      const int32_t step = gInputState[kInputUp] ? -1 : 1;
      target = kChoiceRegion + hovered;
      // Steps over slots that were not laid out and does not wrap: with 0 and 2 on screen, Down
      // from 0 goes to 2, and Down from 2 stays there.
      for (int32_t k = hovered + step; k >= 0 && k < kChoiceMax; k += step) {
        if (side.laidOut[k]) {
          target = kChoiceRegion + k;
          break;
        }
      }
    }
    WarpCursorToRegion(gMainWindow, 0, target);
  }
  int32_t picked = -1;
  for (int32_t k = 0; k < kChoiceMax; ++k) {
    if (!side.laidOut[k]) continue;
    if (!m.disabled[k]) {
      SetTextWindowColors(kChoiceRecord + k, 255, 255, 255, -1, -1, -1);
      ShowObject(kChoiceBack + 4 * k + 1, 0);
    }
    // Digits follow the slot, not the row: if slot 0 is hidden, the top row answers to digit 2.
    // When several digits are down, the highest slot wins.
    if (gInputState[kInputDigit0 + k + 1]) picked = k;
  }
  bool decide = gInputState[kInputDecide] != 0 || picked >= 0;
  if (side.dropDecide) {
    decide = false;
    picked = -1;
  }
  side.dropDecide = 0;
  const int32_t k = picked >= 0 ? picked : hovered;
  if (k >= 0) {
    if (m.disabled[k]) {
      if (decide) gWindowCalls.playSe[3]();
    } else {
      SetTextWindowColors(kChoiceRecord + k, kHoverColor.r, kHoverColor.g, kHoverColor.b, -1, -1, -1);
      ShowObject(kChoiceBack + 4 * k + 1, 1);
      SetObjectBlendMode(kChoiceBack + 4 * k + 1, 3);
      if (k != side.lastHovered) gWindowCalls.playSe[0]();
      if (decide) {
        PushBacklogLine(m.texts[0][k], 1);
        // Must be set before CloseChoices, which copies it into the result that the script reads.
        m.selection = k;
        const int32_t variable = m.rememberVariable;
        CloseChoices();
        // Adds this pick to the earlier ones: with slots 0 and 2 already taken the value is 5, and
        // picking slot 1 makes it 7.
        SetSystemVariableSaved(variable, GetSystemVariable(variable) | (1u << k));
        gWindowCalls.playSe8905();
        side.lastHovered = -1;
        return;
      }
    }
  }
  side.lastHovered = k;
}

// Also works as a reset when no menu is up. Clearing optionCount makes the next AddChoice start at
// slot 0, and every slot is released whether or not it was laid out.
void CloseChoices() {
  ChoiceMenu& m = gChoiceMenu;
  m.fadeCounter = 0;
  m.result = m.selection;
  m.active = 0;
  m.phase = 0;
  m.optionCount = 0;
  m.visibleCount = 0;
  FreeTexture(298);
  FreeTexture(299);
  for (int32_t k = 0; k < kChoiceMax; ++k) {
    for (int32_t o = kChoiceBack + 4 * k; o < kChoiceBack + 4 * k + 4; ++o) ReleaseObject(o);
    ReleaseObject(kChoiceText + k);
    ReleaseObject(1148 + k);
    ClearTextWindow(kChoiceRecord + k);
    FreeTexture(301 + k);
    DisableHitRegion(0, kChoiceRegion + k);
    gChoiceSide.laidOut[k] = 0;
    gChoiceSide.taken[k] = 0;
  }
}

int32_t GetChoiceResult() { return gChoiceMenu.result; }

void LoadChoiceGraphic() {
  if (gChoiceMenu.active) LoadGraphic();
}

// Ignored during the fade, when ChoiceFrame shows the objects itself on each step. The highlight
// is only ever hidden here; ChoiceFrame brings it back for the hovered option.
void ShowChoiceObjects(int32_t show) {
  if (!gChoiceMenu.active || gChoiceMenu.phase == 1) return;
  for (int32_t k = 0; k < kChoiceMax; ++k) {
    if (!gChoiceSide.laidOut[k]) continue;
    const int32_t base = kChoiceBack + 4 * k;
    ShowObject(base, show);
    ShowObject(base + 2, show);
    if (gChoiceSide.taken[k]) ShowObject(base + 3, show);
    ShowObject(kChoiceText + k, show);
    if (!show) ShowObject(base + 1, 0);
  }
}

int32_t IsChoiceShown() { return gChoiceMenu.active ? 1 : 0; }
int32_t IsChoiceFadedIn() { return gChoiceMenu.active && gChoiceMenu.phase == 0 ? 1 : 0; }

// Visibility, disabled marks and fade progress are not stored, because restoring works them out
// again. Variable, value and forced take one byte each and are read back as signed, so -1 is
// written as 255 and returns as -1.
void SaveChoiceState(uint8_t* snapshot) {
  namespace L = choice_snapshot;
  const ChoiceMenu& m = gChoiceMenu;
  PutU32(snapshot, L::kActive, static_cast<uint32_t>(m.active));
  PutU32(snapshot, L::kReserved, 0);
  PutU32(snapshot, L::kCount, static_cast<uint32_t>(m.optionCount));
  for (int32_t k = 0; k < kChoiceMax; ++k) {
    uint8_t* out = snapshot + L::kTexts + k * kChoiceTextSize;
    std::memset(out, 0, kChoiceTextSize);
    std::memcpy(out, m.texts[1][k], std::strlen(m.texts[1][k]));
    snapshot[L::kVariables + k] = static_cast<uint8_t>(m.variable[k]);
    snapshot[L::kValues + k] = static_cast<uint8_t>(m.value[k]);
    snapshot[L::kForced + k] = static_cast<uint8_t>(m.forced[k]);
  }
  PutU32(snapshot, L::kChoiceNumber, static_cast<uint32_t>(m.choiceNumber));
  PutU32(snapshot, L::kScriptNumber, static_cast<uint32_t>(m.scriptNumber));
}

// Closing first empties the slots, so the saved options replace the current ones instead of
// following them. Conditions and taken marks are then judged by the system variables as they are
// now, and the fade starts from the beginning.
void RestoreChoicesV2(const uint8_t* snapshot) {
  namespace L = choice_snapshot;
  CloseChoices();
  if (GetU32(snapshot, L::kActive) == 0) return;
  const uint32_t count = GetU32(snapshot, L::kCount);
  // Compared as unsigned, so a damaged count such as 0xFFFFFFFF becomes 8 and not a negative
  // number.
  const int32_t n = count > static_cast<uint32_t>(kChoiceMax) ? kChoiceMax : static_cast<int32_t>(count);
  for (int32_t k = 0; k < n; ++k) {
    char text[kChoiceTextSize];
    std::memcpy(text, snapshot + L::kTexts + k * kChoiceTextSize, kChoiceTextSize);
    text[kChoiceTextSize - 1] = '\0';
    text[CharBoundaryPrefix(text, static_cast<uint32_t>(std::strlen(text)))] = '\0';
    AddChoice(text, static_cast<int8_t>(snapshot[L::kVariables + k]), static_cast<int8_t>(snapshot[L::kValues + k]),
              static_cast<int8_t>(snapshot[L::kForced + k]));
  }
  ShowChoices(static_cast<int32_t>(GetU32(snapshot, L::kChoiceNumber)),
              static_cast<int32_t>(GetU32(snapshot, L::kScriptNumber)));
}
