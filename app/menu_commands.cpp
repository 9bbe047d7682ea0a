// The menu commands: settings items, window modes and sizes, dialogs, the title and the quit.
#include "app/dialogs.h"
#include "app/menu_bar.h"
#include "app/shell.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/device.h"
#include "graphics/input.h"
#include "graphics/movie.h"
#include "platform/msgbox.h"
#include "platform/shellopen.h"
#include "platform/text.h"
#include "scene/game.h"
#include "script/globals.h"

namespace {

using plat::MenuHandle;

// The maker's home page that the help menu opens.
constexpr const char* kHomePageAddress = "https://www.vesk.example/";

// Checks chosen among ids and clears the others.
void CheckOne(MenuHandle menu, std::initializer_list<uint32_t> ids, uint32_t chosen) {
  // Every id gets an explicit state, so the group ends with a single mark whatever it showed
  // before; a chosen id outside the list clears them all.
  for (uint32_t id : ids) CheckMenuCommand(menu, id, id == chosen);
}

// Reached from the menu item, from Alt+Enter and from the maximise button. The remembered
// gWindowWidth and gWindowHeight are left alone, so the check keeps showing the size a return to
// the window will use.
void SwitchToFullScreen() {
  SetWindowClientSize(0, 0, 0);
  EnableMenuCommand(gMainMenu, kCmdFullScreen, false);
  // All sizes become selectable, including the one greyed while it was in use, since each is now a
  // way out of full screen. Those too large for the screen are greyed again on the next line.
  for (uint32_t id : {kCmdWindow1280, kCmdWindow1024, kCmdWindow800}) EnableMenuCommand(gMainMenu, id, true);
  GreyOversizedWindowItems(gMainMenu);
  CheckOne(gMainMenu, {kCmdWindow1280, kCmdWindow1024, kCmdWindow800}, SizeCommandOfWidth(gWindowWidth));
  if (gWindowMode != 0) {
    GetWindowPosition(gMainWindow, &gWindowX, &gWindowY);
    ClampWindowPosition(&gWindowX, &gWindowY);
    SetWindowedPosition(gWindowX, gWindowY);
    // The mouse now works against the whole screen instead of the window's client size, the same
    // pairing CreateMainWindowAndDevice makes at start-up.
    SetMouseWindowSize(plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN));
    UpdateInputState(1);
  }
  if (gMoviePlayer) ToggleMoviePause(gMoviePlayer);
}

// Serves both the change from full screen to a window and the change from one window size to
// another. The id must belong to the given width, because it decides which item is checked and
// greyed.
void SwitchToWindowed(uint32_t id, int32_t width, int32_t height) {
  CheckOne(gMainMenu, {kCmdWindow1280, kCmdWindow1024, kCmdWindow800}, id);
  for (uint32_t item : {kCmdWindow1280, kCmdWindow1024, kCmdWindow800}) EnableMenuCommand(gMainMenu, item, item != id);
  gWindowWidth = width;
  gWindowHeight = height;
  // Runs after the loop above, which has just enabled the other sizes without regard to the
  // screen.
  GreyOversizedWindowItems(gMainMenu);
  // Greyed items do not cover every route: Alt+Enter sends the size command directly, so the
  // screen is measured here as well. An exact fit passes, such as 1280x720 on a 1280x720 screen; a
  // larger size ends with the warning before the window is touched.
  if (plat::GetSystemMetrics(plat::SM_CXSCREEN) < gWindowWidth ||
      plat::GetSystemMetrics(plat::SM_CYSCREEN) < gWindowHeight) {
    ShowMessageBox(gMainWindow, plat::MB_OK, SJIS("警告"), "%s",
                   SJIS("このPCの画面解像度ではWindowモードは実行できません"));
    return;
  }
  EnableMenuCommand(gMainMenu, kCmdFullScreen, true);
  // The pop-up carries the menu for full screen only. Its state is reset together with hiding it,
  // so the two stay in step.
  if (gMenuPopupState != 0) {
    plat::ShowWindow(gMenuPopupWindow, plat::SW_HIDE);
    gMenuPopupState = 0;
  }
  // The resize is the first operand and so is always attempted; the movie's pause is toggled only
  // if it succeeded and a movie exists.
  if (SetWindowClientSize(1, gWindowWidth, gWindowHeight) && gMoviePlayer) ToggleMoviePause(gMoviePlayer);
  SetMouseWindowSize(gWindowWidth, gWindowHeight);
  UpdateInputState(1);
}

// The address opens in the desktop's browser (KV_OPEN_URL_LOG writes it to a file instead).
void OpenHomePage(plat::WindowHandle) { plat::OpenUrl(kHomePageAddress); }  // the result is not used

// One command both sets and clears the option: each Yes flips it, turning any non-zero value into
// 0, and any other answer leaves the setting and its mark as they were.
void AskMenuBarMode(plat::WindowHandle window) {
  const int answer = ShowMessageBox(
      window, plat::MB_YESNO, SJIS("フルスクリーン時メニューオフ"), "%s",
      SJIS("フルスクリーン時、メニューをカーソル上部に持っていっても出なくなります。\n再度表示したい場合は　ALTキー "
           "を押してください。\n※注意：意味がわからない人は「いいえ」を選んでください。"));
  if (answer != plat::IDYES) return;
  gSettings.menu = gSettings.menu ? 0 : 1;
  CheckMenuCommand(gMainMenu, kCmdMenuBarByAlt, gSettings.menu == 1);
}

}  // namespace

void OnMenuCommand(plat::WindowHandle window, uint32_t id) {
  gMenuCommandMark = 2;
  // The bar is taken from the window that received the command: a game started in full screen has
  // none on its main window, while the pop-up was created with gMainMenu.
  MenuHandle menu = plat::GetMenu(window);
  SettingsBlock& s = gSettings;
  switch (id) {
    case kCmdQuit:
    // A second start sends kCmdQuitFromOutside and then waits for this game to end, so the player
    // is asked here too and can refuse. The 1 makes a confirmed quit close the global dialog as
    // well.
    case kCmdQuitFromOutside: AskQuitQuestion(window, 1); break;
    case kCmdFullScreen: SwitchToFullScreen(); break;
    case kCmdWindow1280: SwitchToWindowed(id, 1280, 720); break;
    case kCmdWindow1024: SwitchToWindowed(id, 1024, 576); break;
    case kCmdWindow800: SwitchToWindowed(id, 800, 450); break;
    case kCmdSkipReadOnly:
    case kCmdSkipAll:
      s.skipAll = id == kCmdSkipAll ? 1 : 0;
      CheckOne(menu, {kCmdSkipReadOnly, kCmdSkipAll}, id);
      break;
    case kCmdTextInstant:
    case kCmdTextFast:
    case kCmdTextNormal:
    case kCmdTextSmooth: {
      // The table is indexed by distance from the first id, so the four ids must stay consecutive
      // and in this order: kCmdTextNormal is 40013, 40013 - 40011 = 2, which gives 1.0. The values
      // must also match those SetInitialMenuStates compares with.
      static const float kSpeeds[] = {0.0f, 0.5f, 1.0f, 2.0f};
      s.textSpeed = kSpeeds[id - kCmdTextInstant];
      CheckOne(menu, {kCmdTextInstant, kCmdTextFast, kCmdTextNormal, kCmdTextSmooth}, id);
      break;
    }
    case kCmdEffectInstant:
    case kCmdEffectNormal:
      s.effectSpeed = id == kCmdEffectInstant ? 0.0f : 1.0f;
      CheckOne(menu, {kCmdEffectInstant, kCmdEffectNormal}, id);
      break;
    case kCmdSoundDialog: ShowSoundDialog(); break;
    case kCmdVersion:
      // Updates the input as for an inactive game before the modal dialog opens, as
      // AskQuitQuestion does before its box.
      UpdateMouse(window, 0);
      UpdateInput(0);
      UpdateInputState(1);
      ShowVersionDialog(gEditionFlag ? 112 : 114);
      break;
    case kCmdEnvironment: ShowEnvironmentDialog(); break;
    case kCmdHomePage: OpenHomePage(window); break;
    case kCmdMovieLevel1:
    case kCmdMovieLevel2:
      s.movLv = id == kCmdMovieLevel1 ? 1 : 2;
      // The list includes kCmdMovieLevelNone so that a mark on it is cleared when either level is
      // chosen.
      CheckOne(menu, {kCmdMovieLevel1, kCmdMovieLevelNone, kCmdMovieLevel2}, id);
      break;
    case kCmdMenuBarByAlt: AskMenuBarMode(window); break;
    case kCmdAutoOff:
    case kCmdAutoOn:
      gUserAuto = id == kCmdAutoOn ? 1 : 0;
      CheckOne(menu, {kCmdAutoOff, kCmdAutoOn}, id);
      break;
    case kCmdAltEnter:
      // Alt+Enter is turned into the command a menu choice would send, so both share one path. In
      // a window that is kCmdFullScreen; in full screen with a remembered width of 1024 it is
      // kCmdWindow1024.
      plat::SendMessage(window, plat::WM_COMMAND, gWindowMode ? kCmdFullScreen : SizeCommandOfWidth(gWindowWidth), 0);
      break;
    case kCmdVsyncOff:
    case kCmdVsyncOn:
      // Only the setting and the mark change here. CreateMainWindowAndDevice hands vsync,
      // strechRect and renderTarget to CreateGraphicsDevice at start-up.
      s.vsync = id == kCmdVsyncOn ? 1 : 0;
      CheckOne(menu, {kCmdVsyncOff, kCmdVsyncOn}, id);
      break;
    case kCmdStretchOn:
    case kCmdStretchOff:
      s.strechRect = id == kCmdStretchOn ? 1 : 0;
      CheckOne(gMainMenu, {kCmdStretchOn, kCmdStretchOff}, id);
      break;
    case kCmdScaleLinear:
    case kCmdScaleBest:
      gScaleLimit = id == kCmdScaleBest ? 1 : 0;
      CheckOne(gMainMenu, {kCmdScaleLinear, kCmdScaleBest}, id);
      break;
    case kCmdRenderTargetOn:
      s.renderTarget = 1;
      CheckOne(gMainMenu, {kCmdRenderTargetOn, kCmdRenderTargetOff}, id);
      break;
    case kCmdRenderTargetOff:
      s.renderTarget = 0;
      // The choice is already stored and checked when the warning appears; the box informs and
      // does not ask.
      CheckOne(gMainMenu, {kCmdRenderTargetOn, kCmdRenderTargetOff}, id);
      WarningBox(nullptr, "%s",
                 SJIS("このオプションは動作の正常でないマシン用の、簡易モードです。本来の映像は再現されません。\n"
                      "画面に異常の無い方は、レンダリングターゲットを「使用する」にチェックしてください。"));
      break;
    case kCmdBackToTitle: RequestEndGame(); break;
    case kCmdConfirmOn:
    case kCmdConfirmOff:
      s.yesNo = id == kCmdConfirmOn ? 1 : 0;
      CheckOne(gMainMenu, {kCmdConfirmOn, kCmdConfirmOff}, id);
      break;
    case kCmdRightClickHide:
    case kCmdRightClickSettings:
    case kCmdRightClickSave:
      // The setting is the distance from the first id, so these ids must stay consecutive:
      // kCmdRightClickSave gives 40082 - 40080 = 2, the value SetInitialMenuStates tests for that
      // item.
      s.rClick = static_cast<int32_t>(id - kCmdRightClickHide);
      CheckOne(gMainMenu, {kCmdRightClickHide, kCmdRightClickSettings, kCmdRightClickSave}, id);
      break;
    case kCmdOpacityDialog: ShowWindowOpacityDialog(); break;
    case kCmdPageVoiceStop:
    case kCmdPageVoiceKeep:
      s.pageVoice = id == kCmdPageVoiceStop ? 1 : 0;
      CheckOne(gMainMenu, {kCmdPageVoiceStop, kCmdPageVoiceKeep}, id);
      break;
    case kCmdAdultVoiceOff:
    case kCmdAdultVoiceOn:
      s.eroVoice = id == kCmdAdultVoiceOn ? 1 : 0;
      CheckOne(gMainMenu, {kCmdAdultVoiceOff, kCmdAdultVoiceOn}, id);
      break;
    // An id without a case changes no setting, though gMenuCommandMark has been set for it all the
    // same.
    default: break;
  }
}
