// Program entry: the start-up steps in their order, the window and device, and the shutdown.
#include <chrono>
#include <string>

#include "app/dialogs.h"
#include "app/menu_bar.h"
#include "app/shell.h"
#include "app/sysreport.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/device.h"
#include "graphics/input.h"
#include "graphics/movie.h"
#include "graphics/shader.h"
#include "menus/saveslot.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/signals.h"
#include "platform/text.h"
#include "platform/testhooks.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "scene/system_save.h"
#include "sound/frontend.h"

namespace {

using namespace plat;

// How long a second start waits for the running game to take its quit request, and then to end.
constexpr uint32_t kInstanceAnswerMs = 10000;

// Everything the platform holds for the process, let go once the program is done.
int32_t EndProgram(int32_t code) {
  StopListeningForInstanceCommands();
  ReleaseInstanceMutex();
  ShutdownWindowSystem();
  return code;
}

// The window could not be made: the player is told why in the platform's own box (there is no
// window to own it), before the start-up ends.
void TellWindowFailure() {
  std::string detail;
  const char* text = SJIS("ウィンドウを作れませんでした。");
  switch (WindowSystemFailure(&detail)) {
    case kNoVideo: text = SJIS("画面を開けませんでした。表示の設定（DISPLAY など）を確かめてください。"); break;
    case kNoGlContext:
      text = SJIS("OpenGL 3.3 を使えません。グラフィックドライバを確かめてください。");
      break;
    default: break;
  }
  WarningBox(nullptr, "%s\n%s", text, detail.c_str());
}

}  // namespace

int32_t ShutdownSubsystems(int32_t stopSound) {
  // A start that ends before the game has read "Sys.sav" must not overwrite it with empty blocks.
  if (SystemSaveLoaded()) {
    SaveReadFlags();
    SaveSystemVariables();
  }
  if (stopSound) ShutdownSound();
  ReleasePixelShader(0);
  ReleaseGraphicsDevice();
  return 1;
}

void StopCurrentMovie() {
  gUserSkip = 0;
  if (!gMoviePlayer) return;
  if (gMoviePlayer->skipVariable >= 200) SetSystemVariableSaved(gMoviePlayer->skipVariable, 1);
  StopMovie(gMoviePlayer);
  MovieObjectDelete(gMoviePlayer, 1);
  gMoviePlayer = nullptr;
}

int32_t CreateMainWindowAndDevice() {
  InitMathTables();
  InitMouse(1280, 720);
  // A window that cannot be made ends the start-up as a device failure does.
  if (gWindowMode) {
    if (!CreateMainWindow(gWindowX, gWindowY)) {
      TellWindowFailure();
      ShutdownSubsystems(0);
      return 0;
    }
    SetMouseWindowSize(gWindowWidth, gWindowHeight);
  } else {
    if (!CreateMainWindow(0, 0)) {
      TellWindowFailure();
      ShutdownSubsystems(0);
      return 0;
    }
    SetWindowLong(gMainWindow, GWL_STYLE, static_cast<int32_t>(kFullScreenStyle));
    SetMenu(gMainWindow, nullptr);
    SetMouseWindowSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  SetMessageBoxOwner(gMainWindow);
  SetWindowedPosition(gWindowX, gWindowY);
  SetWindowStylesImpl(kWindowedStyle, kFullScreenStyle);
  if (!CreateGraphicsDevice(gMainWindow, gWindowWidth, gWindowHeight, 1280, 720, gWindowMode == 0 ? 1 : 0, gMainMenu,
                            gSettings.vsync, gSettings.strechRect, gSettings.renderTarget)) {
    ShutdownSubsystems(0);  // the graphics layer has shown its own message
    return 0;
  }
  InitSound();
  SetGraphicsFolder("gcn");
  return 1;
}

int WinMain(void* instance, void*, char* commandLine, int showCommand) {
  MarkMainThread();
  CatchQuitSignals();
  LoadTestHooksFromEnvironment();
  InitWindowSystem();  // without it no window can be made: start-up ends at the window step with a box

  SetStartupFlag(1);
  ReportCpuInfo();
  OsVersionRecord osVersion;
  QueryOsVersion(&osVersion);
  gMovLvDefault = gCpuMhz > 1800 ? 2 : 1;
  CopyTextBounded(gStartDirectory, sizeof gStartDirectory, plat::GetCurrentDirectory().c_str());
  GetSaveFolder(5, gSaveFolder, 0);
  GetSaveFolder(5, gFirstEditionFolder, 1);
  // A save folder that cannot be formed keeps settings and saves out of every folder, this
  // session's play is not kept; the player is told instead of finding them gone later.
  if (!gSaveFolder[0]) {
    WarningBox(nullptr, "%s", SJIS("セーブフォルダを作れません。設定とセーブは保存されません。"));
  }
  SetRegistryKeyPath("SoftWare\\Vesk\\Kovarine -Ambrel-");
  SetSysSavePath(gSaveFolder);
  LoadSettings(gSaveFolder);
  gAccelerators = LoadAccelerators(kAcceleratorResource);
  // COM needs no start-up here: the movie player and the other services are the platform's own.
  if (gEditionFlag) {
    gWindowTitle = "Kovarine Tamberly";
    gWindowClassName = "Kovarine TamberlyCN";
  }
  const bool emptyLine = !commandLine || commandLine[0] == 0;
  const uint32_t mutexResult = CreateInstanceMutex("Kovarine");
  if (mutexResult == kErrorPathNotFound) {
    WarningBox(nullptr, "%s", SJIS("二重起動を確かめるためのフォルダを作れません。\nXDG_RUNTIME_DIR を確かめてください。"));
    return EndProgram(0);
  }
  if (mutexResult == kErrorAlreadyExists) {
    if (emptyLine) {
      // A quiet end for the player; the line says why for whoever started it from a terminal.
      DebugLog("the game is already running; this start ends\n");
      return EndProgram(0);
    }
    // Ask the running game to quit (it asks its player first), then start once it has gone, as
    // the only game again: a game that stays (the player said No) or never answers keeps this
    // start from running beside it on the same saves.
    // A game that is starting or already ending has no one listening: its end is waited for
    // within the same 10 seconds.
    const auto asked = std::chrono::steady_clock::now();
    const bool taken = SendCommandToInstance(gWindowClassName, kCmdQuitFromOutside, kInstanceAnswerMs);
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    const uint32_t left = spent.count() >= kInstanceAnswerMs ? 0 : kInstanceAnswerMs - static_cast<uint32_t>(spent.count());
    if (!AwaitInstanceMutex("Kovarine", taken ? kInstanceAnswerMs : left)) {
      WarningBox(nullptr, "%s",
                 taken ? SJIS("起動中のゲームが終了しなかったため、起動をやめます。")
                       : SJIS("起動中のゲームが応答しません。\nゲームを終了してから起動し直してください。"));
      return EndProgram(0);
    }
    // The game that ended has written its settings back: they are read again, so that this game
    // neither starts with nor writes back what the other one had before.
    const int32_t movLvDefault = gMovLvDefault;
    ResetSettings();
    gMovLvDefault = movLvDefault;
    LoadSettings(gSaveFolder);
  }
  // This is the only game writing the save folder now: what an interrupted write left goes.
  if (gSaveFolder[0]) RemoveLeftoverWriteFiles(gSaveFolder);
  gInstance = instance;
  ParseCommandLine(commandLine);
  TimerCaps caps{1, 1000};
  TimeGetDevCaps(&caps);
  const uint32_t period = caps.periodMin;
  TimeBeginPeriod(period);
  EnableInputMethod(nullptr, false);
  SeedRandom(TimeGetTime());
  if (!CreateMainWindowAndDevice()) {
    TimeEndPeriod(period);
    return EndProgram(0);
  }
  ShowWindow(gMainWindow, showCommand);
  UpdateWindow(gMainWindow);
  SetFocus(gMainWindow);
  gFirstFrame = 1;
  ShowDebugLogWindow(gSettings.voiceWindow);

  const int32_t exitCode = RunMessageLoop();

  StopTickThread();
  ShutdownSubsystems(1);
  TimeEndPeriod(period);
  SaveSettings(gSaveFolder);
  return EndProgram(exitCode);
}
