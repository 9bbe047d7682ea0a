// The frame tick: menu-bar pop-up, frame pacing with catch-up steps, the application state
// machine, and the render and present of each drawn frame.
#include <cstring>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/anime.h"
#include "graphics/device.h"
#include "graphics/font.h"
#include "graphics/input.h"
#include "graphics/movie.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/texture.h"
#include "menus/menus.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scene/frame.h"
#include "scene/game.h"
#include "scene/script_host.h"
#include "scene/stage.h"
#include "scene/system_save.h"
#include "script/globals.h"
#include "script/vm.h"
#include "sound/frontend.h"

FramePacing gFramePacing = {};
int32_t gAppState = kAppInit;
int32_t gLastAppState = kAppInit;
uint8_t gLastGameModeResult = 0;
char gLastScriptName[kScriptNameBufferSize];
int32_t gQuitStateDone = 0;

namespace {

// Shows the pop-up bar when the present parity allows it; true when it was shown (the tick ends).
bool ShowMenuPopup() {
  if (gPresentParity != 0) return false;
  plat::ShowWindow(gMenuPopupWindow, plat::SW_SHOW);
  plat::UpdateWindow(gMenuPopupWindow);
  gMenuPopupState = 2;
  return true;
}

void HideMenuPopup() {
  plat::ShowWindow(gMenuPopupWindow, plat::SW_HIDE);
  gMenuPopupState = 1;
}

// The full-screen menu bar: by cursor ("menu" 0) or by Alt ("menu" 1). True when the tick ends.
bool DriveMenuPopup(int32_t cursorY) {
  const int32_t band = plat::GetSystemMetrics(plat::SM_CYMENU);
  if (gSettings.menu == 0) {
    if (gMenuPopupState == 0) return cursorY < band && ShowMenuPopup();
    if (cursorY > band) {
      HideMenuPopup();
      return true;
    }
    return false;
  }
  if (gMenuPopupState == 0) return (plat::GetAsyncKeyState(plat::VK_MENU) & 0x8001) != 0 && ShowMenuPopup();
  if (gMenuPopupState == 2 && cursorY < band) gMenuPopupState = 3;
  else if (gMenuPopupState == 3 && cursorY > band) {
    HideMenuPopup();
    return true;
  }
  return false;
}

// Renders and presents one frame. A frame the device could not present (no device, or a lost one
// not yet reset) is cleared to black so that the window still shows and can be captured. Returns
// PresentFrame's result.
int32_t DrawFrame(int32_t renderMode) {
  ++gFramePacing.totalDraws;
  ++gFramePacing.windowDraws;
  const uint32_t presentedBefore = plat::PresentedFrameCount();
  FillMovieTextures();
  RenderFrame(gFirstFrame, renderMode, gSettings.vsync);
  gFirstFrame = 0;
  const int32_t switched = PresentFrame(gWindowWidth, gWindowHeight);
  if (plat::PresentedFrameCount() == presentedBefore) plat::PresentBlackFrame();
  return switched;
}

void InitialiseState() {
  static const char* const kFontImages[4] = {SJIS("本体80.tga"), SJIS("袋影80.tga"), SJIS("14pt本体.tga"),
                                             SJIS("14pt袋.tga")};
  for (int32_t k = 0; k < 4; ++k) {
    LoadImageTexture(452 + k, kFontImages[k], 0x805, 0, 0, nullptr, nullptr, 256, "fon", 256, 0);
  }
  LoadReadFlags(0);
  LoadSeenFlags(0);
  LoadSystemVariables(0);
  static const char* const kShaders[4] = {"pf00.psh", "pf01.psh", "pf02.psh", "pf03.psh"};
  for (int32_t k = 0; k < 4; ++k) LoadPixelShader(k, kShaders[k]);
  gLastGameModeResult = 0;
  LoadImageTexture(442, "bitmap.tga", 4, 0, 0, nullptr, nullptr, 256, GetGraphicsFolder(), 256, 0);
  gLastScriptName[0] = 0;
  SetStageFilterLevel(256, 0);
  ResetColorTone();
  SetBgViewCentre(640, 360);
  if (gCurrentScriptName[0] == 0) {
    gAppState = kAppTitle;
    return;
  }
  StartGameScript(gCurrentScriptName, ParseInt(gStartLabel));
  SetCurrentScript(gCurrentScriptName);
  gAppState = kAppGame;
}

// The quit state stays set until the window's destruction ends the loop; its work is done once.
void QuitState() {
  if (gQuitStateDone) return;
  gQuitStateDone = 1;
  CloseGlobalDialog();
  SaveReadFlags();
  SaveSystemVariables();
  ReleaseGraphicsDevice();
  FreeAllFonts();
  plat::DestroyWindow(gMainWindow);
}

void GameState() {
  if (gLastGameModeResult == 0 && gScriptVm) {
    if (RunScript(gScriptVm) != kVmRunning) return;
    const char* name = GetInnermostScriptName(gScriptVm);
    if (name && CompareUpperCase(name, gLastScriptName) != 0) SetCurrentScript(name);
    CopyTextBounded(gLastScriptName, sizeof gLastScriptName, name ? name : "");
  }
  gLastGameModeResult = static_cast<uint8_t>(GameModeFrame(0));
  if (gLastGameModeResult == 2) gAppState = kAppTitle;
  IsGlobalDialog();
}

}  // namespace

int32_t AppStateFrame(int32_t rate) {
  UpdateMouse(gMainWindow, gAppActive);
  UpdateInput(gAppActive);
  if (gMenuCommandMark >= 1) {
    --gMenuCommandMark;
  } else {
    gMenuCommandMark = 0;
    UpdateInputState(0);
  }
  UpdateAnimations(rate);
  switch (gAppState) {
    case kAppInit: InitialiseState(); break;
    case kAppQuit: QuitState(); break;
    case kAppTitle: {
      const int32_t next = RunTitleScreen();
      if (next != -1) gAppState = next;
      break;
    }
    case kAppGame: GameState(); break;
    default: break;
  }
  // The developer overlay (rates, script name, sound toggles) belongs to the debug switch, which
  // is always off in this program.
  UpdateSound();
  ShowHitRegionOverlay(gDebugMouse);
  gLastAppState = gAppState;
  return gAppState;
}

void FrameTick(int32_t rate) {
  if (gFpsOverride) rate = gFpsOverride;
  if (rate <= 0) rate = 60;  // a broken override must not divide by zero
  FramePacing& p = gFramePacing;

  plat::Point cursor{0, 0};
  plat::GetCursorPos(&cursor);
  plat::ScreenToClient(gMainWindow, &cursor);
  if (gMenuPopupState == 1) gMenuPopupState = 0;
  if (gWindowMode == 0 && DriveMenuPopup(cursor.y)) return;
  if (gMenuPopupState != 0) return;  // the bar is up: the game neither steps nor draws

  const uint64_t now = plat::NowMs();
  if (p.nextDue == 0) p.nextDue = now;
  if (p.windowStart == 0) p.windowStart = now;

  if (p.nextDue > now && !(IsSkipping() && p.lastResult == kAppGame)) {
    DrawFrame(0);
    return;
  }

  p.lastResult = AppStateFrame(rate);
  ++p.totalSteps;
  ++p.windowSteps;

  if (p.catchUp > 0 && gFrameResetRequest == 0) {
    --p.catchUp;  // the due time stays, so the next ticks step at once
    return;
  }

  const double interval = 1000.0 / rate;
  int64_t late = static_cast<int64_t>(now) - static_cast<int64_t>(p.nextDue);
  late = late < 0 ? 0 : (late > 100 ? 100 : late);
  p.catchUp = static_cast<int32_t>(static_cast<double>(late) / interval);
  int32_t renderMode = 0;
  if (gFrameResetRequest != 0) {
    if (gFrameResetRequest == 2) renderMode = 2;
    late = 0;
    p.catchUp = 0;
  } else {
    late = static_cast<int64_t>(static_cast<double>(late) - p.catchUp * interval);
  }
  p.lateness = static_cast<int32_t>(late);
  gFrameResetRequest = 0;

  const uint64_t t = plat::NowMs();
  if (t - p.windowStart > 1000) {
    const uint64_t elapsed = t - p.windowStart;
    p.stepRate = static_cast<int32_t>(static_cast<uint64_t>(p.windowSteps) * 1000 / elapsed);
    p.drawRate = static_cast<int32_t>(static_cast<uint64_t>(p.windowDraws) * 1000 / elapsed);
    p.windowSteps = 0;
    p.windowDraws = 0;
    p.windowStart = t;
    DebugLog("frame:%d/%d\n", p.stepRate, p.drawRate);
  }

  p.nextDue = now + static_cast<uint64_t>(1000 / rate);

  if (DrawFrame(renderMode) && gMoviePlayer && !gMovieRunning) {
    ToggleMoviePause(gMoviePlayer);
    FitMovieWindow(gMoviePlayer, gMainWindow);
  }
}
