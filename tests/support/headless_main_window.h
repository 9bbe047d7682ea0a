// The game's main window and its device in headless mode, for tests that drive the message loop:
// a driven clock, the settings and the system save in the test's own folder, a window class of its own.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/menu_bar.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "scene/frame.h"
#include "scene/system_save.h"
#include "support/testsupport.h"

namespace kvtest {

class HeadlessMainWindow {
 public:
  // Opens the window on a screen of screenW x screenH, settings and system save in `folder`, its class
  // named classPrefix and a number (the window system keeps eight classes a process, each test
  // registers its own). With `focus` the window takes the focus before the frame pacing is reset and
  // the application enters the title state. Call it under ASSERT_NO_FATAL_FAILURE: it stops at the
  // first step that fails.
  void Open(const std::string& folder, const std::string& classPrefix, int screenW, int screenH,
            bool focus = false) {
    headless_ = std::make_unique<ScopedEnv>("KV_HEADLESS", "1");
    runtime_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", folder.c_str());
    plat::SetScreenSizeOverride(screenW, screenH);
    plat::EnableDrivenClock(1000);
    ResetSettings();
    LoadSettings(folder.c_str());
    SetSysSavePath(folder.c_str());
    ASSERT_TRUE(plat::InitWindowSystem());
    gAccelerators = plat::LoadAccelerators(kAcceleratorResource);
    gWindowTitle = "Kovarine Tamberly";
    static int run = 0;
    className_ = classPrefix + std::to_string(++run);
    gWindowClassName = className_.c_str();
    gWindowClosing = 0;
    ASSERT_EQ(CreateMainWindowAndDevice(), 1);
    plat::ShowWindow(gMainWindow, plat::SW_SHOWNORMAL);
    if (focus) plat::SetFocus(gMainWindow);
    gFramePacing = {};
    gAppState = kAppTitle;
  }

  // Shuts the subsystems down (the device goes before its window, as on the quit path), closes the
  // window and the window system, and gives back the real screen size and clock.
  void Close() {
    ShutdownSubsystems(0);
    if (plat::IsWindow(gMainWindow)) plat::DestroyWindow(gMainWindow);
    plat::ShutdownWindowSystem();
    plat::SetScreenSizeOverride(0, 0);
    plat::DisableDrivenClock();
    gMainWindow = nullptr;
  }

 private:
  std::unique_ptr<ScopedEnv> headless_;
  std::unique_ptr<ScopedEnv> runtime_;
  std::string className_;
};

}  // namespace kvtest
