// Program entry: the start-up steps in their order, the window and device, and the shutdown.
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
#include "platform/testhooks.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "scene/system_save.h"
#include "sound/frontend.h"

namespace {

using namespace plat;

// Everything the platform holds for the process, let go once the program is done.
int32_t EndProgram(int32_t code) {
  StopListeningForInstanceCommands();
  ReleaseInstanceMutex();
  ShutdownWindowSystem();
  return code;
}

}  // namespace

int32_t ShutdownSubsystems(int32_t stopSound) {
  SaveReadFlags();
  SaveSystemVariables();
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
      ShutdownSubsystems(0);
      return 0;
    }
    SetMouseWindowSize(gWindowWidth, gWindowHeight);
  } else {
    if (!CreateMainWindow(0, 0)) {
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
  LoadTestHooksFromEnvironment();
  InitWindowSystem();  // without it no window can be made, and start-up ends at the window step

  SetStartupFlag(1);
  ReportCpuInfo();
  OsVersionRecord osVersion;
  QueryOsVersion(&osVersion);
  gMovLvDefault = gCpuMhz > 1800 ? 2 : 1;
  CopyTextBounded(gStartDirectory, sizeof gStartDirectory, plat::GetCurrentDirectory().c_str());
  GetSaveFolder(5, gSaveFolder, 0);
  GetSaveFolder(5, gFirstEditionFolder, 1);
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
  if (CreateInstanceMutex("Kovarine") == kErrorAlreadyExists) {
    if (emptyLine) return EndProgram(0);
    // Ask the running game to quit (it asks its player first), then start as usual.
    SendCommandToInstance(gWindowClassName, kCmdQuitFromOutside);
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
