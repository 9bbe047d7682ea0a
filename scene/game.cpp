// The game modes and the end of a game.
#include "scene/game.h"

#include "core/globals.h"
#include "core/settings.h"
#include "graphics/device.h"
#include "graphics/movie.h"
#include "graphics/object.h"
#include "graphics/shader.h"
#include "graphics/texture.h"
#include "menus/menus.h"
#include "menus/saveslot.h"
#include "platform/menu.h"
#include "platform/text.h"
#include "scene/backlog.h"
#include "scene/calendar.h"
#include "scene/characters.h"
#include "scene/choices.h"
#include "scene/message_window.h"
#include "scene/overlay_layers.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/weather.h"
#include "sound/frontend.h"

int32_t gGameMode = 0;
int32_t gEndGameCounter = 0;

namespace {

constexpr int32_t kEndFadeSteps = 16;

// The work of modes 0 and 1 before the game plays.
void PrepareGameScreen() {
  LoadImageTexture(kDebugFontTexture, "bitmap.tga", 4, 0, 0, nullptr, nullptr, 256, GetGraphicsFolder(), 256, 0);
  LoadWindowSkin();
  if (IsFullRenderMode()) {
    CreateBlankTexture(kBgTargetTexture, 2048, 1024);
    CreateBlankTexture(kBgTargetTexture + 1, 2048, 1024);
  }
}

void PlayWork(bool buttons) {
  if (buttons) HandleWindowButtons();
  MessageWindowFrame();
  ChoiceFrame();
}

void RunStageUpdaters() {
  UpdateCalendar();
  UpdateQuake();
  UpdateBgView();
  UpdateColorTone();
  UpdateWeather();
  UpdateCharas();
  UpdateOverlayLayers();
}

}  // namespace

int32_t GameModeFrame(int32_t) {
  int32_t result = 0;
  switch (gGameMode) {
    case 1:
      PrepareGameScreen();
      LoadSaveSlot(gSaveMenuContext.chosenSlot, gSaveMenuLoadTab);
      gGameMode = 4;
      break;
    case 2: {
      ++gEndGameCounter;
      const int32_t level = gEndGameCounter <= kEndFadeSteps ? (kEndFadeSteps - gEndGameCounter) * 8 : 0;
      SetGlobalColor(level, level, level, 0);
      if (gEndGameCounter >= kEndFadeSteps) gFrameResetRequest = 1;
      if (gEndGameCounter > kEndFadeSteps) {
        gEndGameCounter = 0;
        EndGameReset();
        gGameMode = 3;
      }
      // The play work goes on under the fade, but opens no menu: the end request must not be
      // lost to a window button or a right click while the script waits in its end command.
      const int32_t mode = gGameMode;
      PlayWork(false);
      gGameMode = mode;
      break;
    }
    case 3:
      gGameMode = 0;
      result = 2;
      break;
    case 4: PlayWork(true); break;
    case 5:
      RunConfigScreen(0);
      result = 1;
      break;
    case 6:
      SaveLoadMenuFrame();
      result = 1;
      break;
    case 7:
      QuickSaveLoadFrame();
      result = 1;
      break;
    default:
      PrepareGameScreen();
      ClearBacklog();
      gGameMode = 4;
      break;
  }
  RunStageUpdaters();
  return result;
}

void RequestEndGame() { gGameMode = 2; }

int32_t IsMoviePlaying() { return gMoviePlayer != nullptr ? 1 : 0; }

void EndGameReset() {
  // 1. The menu entry back to the title takes its label of the localisation.
  if (gMainMenu) {
    plat::ModifyMenu(gMainMenu, kBackToTitleMenuEntry, plat::MF_BYCOMMAND | plat::MF_STRING, kBackToTitleMenuEntry,
                     GBK("返回标题画面"), plat::CodePage::kCp936);
  }
  // 2. The window and the menus' follow-up words.
  CloseMessageWindow(0, 0);
  CloseMessageWindowNow();
  SetPanelMode(0);
  gMenuState = 0;
  // 3. Effects, sounds and layers.
  StopQuake();
  StopAllSounds();
  StopBgm(0);
  for (int32_t channel = 0; channel < 4; ++channel) StopVoice(channel, 0);
  ReleaseAllOverlayLayers();
  // 4. Graphics, and the pixel shaders again.
  ReleaseGraphicsAndSprites(0);
  static const char* const kShaders[4] = {"pf00.psh", "pf01.psh", "pf02.psh", "pf03.psh"};
  for (int32_t k = 0; k < 4; ++k) LoadPixelShader(k, kShaders[k]);
  // 5. Stage settings and the global colour.
  SetStageToneCurve("", 0);
  SetStageFilterLevel(256, 0);
  SetBgTimeOfDay(0);
  ResetColorTone();
  SetGlobalColor(128, 128, 128, 0);
  // 6. Window again, choices, weather at once.
  CloseMessageWindow(0, 0);
  CloseChoices();
  StopWeather(1);
  // 7. Auto and skip end; the script wait starts afresh; a redraw.
  gUserAuto = 0;
  gScriptAutoMode = 0;
  gUserSkip = 0;
  ResetScriptWait();
  gFrameResetRequest = 1;
  // 8. The black cover.
  CreateShapeObject(kEndCoverObject, 4, 4, 1);
  SetObjectDestRect(kEndCoverObject, 0.0f, 0.0f, 1280.0f, 720.0f);
  SetObjectColor(kEndCoverObject, 255, 0, 0, 0);
}
