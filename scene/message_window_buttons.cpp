// The message window's skin, its button bar (hover, tooltip, the quick-save panel, auto and skip)
// and the presses that open the save, load and settings screens.
#include <algorithm>
#include <cstdio>

#include "core/globals.h"
#include "core/settings.h"
#include "graphics/anime.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "graphics/text_window.h"
#include "menus/menus.h"
#include "menus/saveslot.h"
#include "platform/menu.h"
#include "scene/characters.h"
#include "scene/choices.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/stage.h"
#include "scene/window_calls.h"
#include "sound/frontend.h"

namespace {

// Loads the window's skin, draws the button bar and its quick-save panel, and acts on button
// presses and the cancel input. HandleWindowButtons covers buttons 0 to 4 and works only while
// CanSaveNow holds; UpdateButtonBar animates the bar and covers auto and skip. A quick save spans
// two calls of HandleWindowButtons: the press prepares it and sets quickSavePending, and a later
// call writes the slot and rebuilds the panel. The two functions share the hover and fade counters
// of gWindowSide with the rest of the window.
constexpr uint32_t kBackToTitleCommand = 40068;

// The quick-save panel's pieces and where they sit when fully shown.
struct PanelPiece {
  // x, y is the place at full display; UpdateButtonBar adds the slide offset to y.
  int32_t object;
  float x, y;
};
constexpr PanelPiece kPanelPieces[5] = {
    {kQuickPanel, 488, 560}, {kQuickPanel + 1, 684, 604}, {kQuickPanel + 2, 684, 570},
    {kQuickPanel + 3, 504, 670}, {kQuickPanel + 4, 500, 666}};

// Decides which buttons light up, show a tooltip and take presses in UpdateButtonBar. Save and
// load depend on replay mode alone, the quick pair on replay and script auto mode, the rest on
// script auto mode; -1 for no button gives false.
bool Reacts(int32_t b) {
  if (b < 0) return false;
  if (b == kButtonSave || b == kButtonLoad) return !gReplayMode;
  if (b == kButtonQuickSave || b == kButtonQuickLoad) return !gReplayMode && !gScriptAutoMode;
  return !gScriptAutoMode;
}

// Moves a counter one step per call and holds it within 0..16, so a complete fade takes 16 calls.
void Step16(int32_t* v, bool up) { *v = up ? std::min(*v + 1, 16) : std::max(*v - 1, 0); }

}  // namespace

void LoadWindowSkin() {
  // A value outside 0..9 falls back to skin 0, which keeps the number a single digit in the file
  // names.
  const int32_t n = gSettings.winColor >= 0 && gSettings.winColor <= 9 ? gSettings.winColor : 0;
  LoadSpriteFile(kCursorPageEndSprite, "page_02.ani", 1, 0, 0, nullptr, nullptr, 256, nullptr);
  LoadSpriteFile(kCursorMarkSprite, "page_01.ani", 1, 0, 0, nullptr, nullptr, 256, nullptr);
  struct Skin {
    int32_t slot;
    const char* pattern;
  };
  static const Skin kSkin[] = {{263, "sys_%01d0000.tga"}, {264, "sys_%01d0001.tga"}, {266, "sys_%01d0110.tga"},
                               {267, "sys_%01d0010.tga"}, {268, "sys_%01d0011.tga"}, {270, "sys_%01d0030.tga"},
                               {271, "sys_%01d0031.tga"}, {272, "sys_%01d0032.tga"}, {273, "sys_%01d0033.tga"},
                               {274, "sys_%01d9000.tga"}, {275, "sys_%01d9100.tga"}, {298, "sys_%01d0200.tga"}};
  char name[32];
  for (const Skin& s : kSkin) {
    // With skin 3, slot 267 loads sys_30010.tga.
    std::snprintf(name, sizeof name, s.pattern, n);
    LoadImageTexture(s.slot, name, 1, 0, 0, nullptr, nullptr, 256, "gcn", 256, 0);
  }
  LoadImageTexture(276, "sys_01013.tga", 1, 0, 0, nullptr, nullptr, 256, "gcn", 256, 0);
  LoadImageTexture(278, "sys_00301.tga", 1, 0, 0, nullptr, nullptr, 256, "gcn", 256, 0);
  LoadImageTexture(279, "sys_00300.tga", 1, 0, 0, nullptr, nullptr, 256, "gcn", 256, 0);
  // Last, because the panel draws from textures 268 and 276 loaded above.
  BuildQuickSavePanel();
}

// Builds the panel from the header of slot -1, the quick save. Run it again after each quick save,
// or the panel keeps the earlier time, line and picture.
void BuildQuickSavePanel() {
  CreateTextureObject(kQuickPanel, 268, 4195, 0);
  SetObjectLayers(kQuickPanel, kWindowLayer);
  SetObjectBlendMode(kQuickPanel, 1);
  SetObjectRect(kQuickPanel, kPanelPieces[0].x, kPanelPieces[0].y, 0, 152, 400, 104);
  char line[kSaveLineSize] = {};
  plat::SystemTime time{};
  const uint8_t* thumbnail = nullptr;
  // Without a readable quick save just the background and the last piece are made; the time, line
  // and thumbnail are skipped.
  if (ReadSaveHeader(-1, line, &time, &thumbnail, nullptr, 0)) {
    char text[48];
    std::snprintf(text, sizeof text, "%4d %02d/%02d %02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute);
    CreateStringObject(kQuickPanel + 1, 276, 4196, 0, text);
    SetObjectLayers(kQuickPanel + 1, kWindowLayer);
    SetObjectBlendMode(kQuickPanel + 1, 1);
    // Cells of 8 x 16 from the ASCII sheet.
    SetObjectRect(kQuickPanel + 1, kPanelPieces[1].x, kPanelPieces[1].y, 0, 0, 8, 16);
    char tagged[kSaveLineSize + 8];
    // The tag adds five characters around the line, which the eight spare bytes of the buffer
    // hold.
    std::snprintf(tagged, sizeof tagged, "<F10%s>", line);
    CreateTextWindow(kFontTexture, kQuickPanelRecord, tagged, 28, 22, 1, 0, 0, 32, 40, 1, 255, 255, 255,
                     kOutlineColor.r, kOutlineColor.g, kOutlineColor.b, 0);
    CreateTextWindowObject(kQuickPanel + 2, kQuickPanelRecord, 4196, 0);
    SetObjectLayers(kQuickPanel + 2, kWindowLayer);
    SetObjectBlendMode(kQuickPanel + 2, 1);
    if (thumbnail) CreateTextureFromBuffer(thumbnail, 277);
    CreateTextureObject(kQuickPanel + 3, 277, 4196, 0);
    SetObjectLayers(kQuickPanel + 3, kWindowLayer);
    SetObjectBlendMode(kQuickPanel + 3, 1);
    SetObjectRect(kQuickPanel + 3, kPanelPieces[3].x, kPanelPieces[3].y, 0, 0, 128, 128);
    // The square 128 x 128 picture is drawn at 64 x 36, the 16:9 shape of the screen.
    ResizeObject(kQuickPanel + 3, 64, 36);
  }
  CreateTextureObject(kQuickPanel + 4, 268, 4197, 0);
  SetObjectLayers(kQuickPanel + 4, kWindowLayer);
  SetObjectBlendMode(kQuickPanel + 4, 1);
  SetObjectRect(kQuickPanel + 4, kPanelPieces[4].x, kPanelPieces[4].y, 400, 152, 72, 44);
  // The text piece was given no rectangle above, so this is where it gets its position of 684,
  // 570.
  for (const PanelPiece& p : kPanelPieces) MoveObject(p.object, p.x, p.y);
}

// True when the scene is at rest: no transition, tween, pause or timed quake, characters settled,
// any choice fully faded in, and the window open and waiting. It gates everything in
// HandleWindowButtons, the settings screen included.
int32_t CanSaveNow() {
  return !IsBgTransitionBusy() && !IsBgTweenActive() && !gStageViewState.pauseFlag && !IsTimedQuakeRunning() &&
                 AreCharasSettled() && (!IsChoiceShown() || IsChoiceFadedIn()) && gMessageWindow.open &&
                 gMessageWindow.state == kWindowPageWait
             ? 1
             : 0;
}

void HandleWindowButtons() {
  MessageWindowSide& side = gWindowSide;
  if (!CanSaveNow()) {
    if (gMainMenu) plat::EnableMenuItem(gMainMenu, kBackToTitleCommand, plat::MF_GRAYED);
    return;
  }
  // A pending quick save waits here until a call on which CanSaveNow holds.
  if (side.quickSavePending) {
    // Cleared before the write, so a failed save is not tried again on the next frame.
    side.quickSavePending = 0;
    // The picture must be read into gThumbnailBuffer before texture 457 is freed.
    ReadBackTexture(457, gThumbnailBuffer);
    ReleaseObject(1390);
    FreeTexture(457);
    const int32_t written = gWindowCalls.writeSaveSlot(-1);
    BuildQuickSavePanel();
    // The notice says the game was saved: only when it was.
    if (written) {
      gWindowCalls.openQuickSaveLoad(0);
      ++side.quickSaveNotices;
    }
  }
  if (gMainMenu) plat::EnableMenuItem(gMainMenu, kBackToTitleCommand, plat::MF_ENABLED);
  if (gScriptAutoMode) return;
  // While another hit group is active, a region number would not mean a button of this bar, so it
  // counts as none.
  const int32_t button = GetActiveHitGroup() == 0 ? GetHoveredRegion(-1) : -1;
  if (!gInputState[kInputCancel]) {
    // Buttons above load are left alone here; auto and skip are switched in UpdateButtonBar.
    if (!gInputState[kInputDecide] || button < 0 || button > kButtonLoad) return;
    // In replay mode the settings screen is the one button that works, and the others answer with
    // sound 3.
    if (gReplayMode && button != kButtonConfig) {
      gWindowCalls.playSe[3]();
      return;
    }
    switch (button) {
      case kButtonQuickSave:
        gWindowCalls.openSaveLoadMenu(10, 1);
        gFrameResetRequest = 1;
        // Nothing is written yet: the slot is written at the top of a later call.
        side.quickSavePending = 1;
        break;
      case kButtonQuickLoad:
        // With no quick save to load, the press ends without a screen or a sound.
        if (!ReadSaveHeader(-1, nullptr, nullptr, nullptr, nullptr, 0)) return;
        gWindowCalls.openQuickSaveLoad(1);
        break;
      case kButtonConfig: gWindowCalls.openConfigScreen(0); break;
      case kButtonSave: gWindowCalls.openSaveLoadMenu(0, 1); break;
      default: gWindowCalls.openSaveLoadMenu(1, 0); break;
    }
    gWindowCalls.playSe[1]();
    return;
  }
  switch (gSettings.rClick) {
    // Sets the same word as the Space key, so code that reads it later in this step sees a request
    // to hide the window.
    case 0: gInputState[kInputHide] = 1; break;
    case 1: gWindowCalls.openConfigScreen(0); break;
    case 2:
      if (gReplayMode) {
        gWindowCalls.playSe[3]();
        return;
      }
      gWindowCalls.openSaveLoadMenu(0, 1);
      break;
    default: return;
  }
  gWindowCalls.playSe[1]();
}

void UpdateButtonBar(int32_t button, int32_t skipAtStart) {
  MessageWindowBlock& w = gMessageWindow;
  MessageWindowSide& side = gWindowSide;
  const int32_t hovered = Reacts(button) ? button : -1;
  if (w.state == kWindowPageWait) {
    // The bar brightens when the pointer is at y 664 or below, slightly above the buttons' top
    // edge at 680.
    Step16(&side.barHover, gInputState[kInputPointerY] >= 664);
    const int32_t command = gSettings.winAlphaCommand;
    for (int32_t b = 0; b < kButtonCount; ++b) {
      // Runs from the configured alpha up to 256: with 128 set and barHover at 8 it is 128 + 128 *
      // 8 / 16 = 192.
      SetObjectAlpha(kWindowButton + b, command + (256 - command) * side.barHover / 16);
      MoveObjectSource(kWindowButton + b, static_cast<float>(40 * b), b == hovered ? 40.0f : 0.0f);
    }
    if (hovered >= 0 && hovered != side.lastHovered) gWindowCalls.playSe[0]();
    // Remembered after the pointer leaves, so the tooltip keeps its text while it fades out.
    if (hovered >= 0) side.tooltipButton = hovered;
    Step16(&side.tooltipFade, hovered >= 0);
    if (side.tooltipFade > 0) {
      // Slides in from the right, from x 1015 at fade 1 to x 1000 at fade 16.
      MoveObject(kWindowTooltip, static_cast<float>(1000 + 16 - side.tooltipFade), 664);
      MoveObjectSource(kWindowTooltip, 0, static_cast<float>(16 * side.tooltipButton));
      SetObjectAlpha(kWindowTooltip, 255 * side.tooltipFade / 16);
      ShowObject(kWindowTooltip, 1);
    }
    Step16(&side.panelHover, hovered == kButtonQuickSave || hovered == kButtonQuickLoad);
    // The panel rises as it fades in: 32 pixels low at 0, 16 at 8, in place at 16.
    const float dy = 32.0f * static_cast<float>(16 - side.panelHover) / 16.0f;
    for (const PanelPiece& p : kPanelPieces) {
      MoveObject(p.object, p.x, p.y + dy);
      SetObjectAlpha(p.object, 255 * side.panelHover / 16);
      ShowObject(p.object, side.panelHover > 0 ? 1 : 0);
    }
  }
  if (!gInputState[kInputDecide] || hovered < 0 || gScriptAutoMode) return;
  if (w.state == kWindowBacklog || side.lastState == kWindowHidden || w.state == kWindowHidden) return;
  // Pressing any button that reacts ends skipping, even one that is neither auto nor skip.
  gUserSkip = 0;
  if (hovered == kButtonAuto) {
    gUserAuto = gUserAuto ? 0 : 1;
    // Restarts the automatic wait, so a count left from earlier does not turn the page early.
    gSettings.autoCounter = 0;
    HideCursors();
    gWindowCalls.playSe[1]();
  } else if (hovered == kButtonSkip) {
    // gUserSkip has just been cleared, so the toggle has to use the caller's skipAtStart: nonzero
    // leaves skipping off, zero turns it on.
    gUserSkip = skipAtStart ? 0 : 1;
    gWindowCalls.playSe[1]();
  }
}
