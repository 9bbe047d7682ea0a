// A headless 1280x720 window of a class of its own with the graphics device on it, for the tests
// that run a showcase scene the way kv-showcase does.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "graphics/api.h"
#include "platform/testhooks.h"
#include "platform/window.h"

namespace kvtest {

class HeadlessDeviceWindow {
 public:
  // Resets the test hooks, starts the window system and opens the window and the device (one back
  // buffer, windowed, full render mode). Call it under ASSERT_NO_FATAL_FAILURE: it stops at the
  // first step that fails.
  void Open(const char* className, const char* title) {
    plat::ResetTestHooks();
    ASSERT_TRUE(plat::InitWindowSystem());
    plat::RegisterWindowClass(className, Proc, 0);
    window_ = plat::CreateWindow(className, title, 0x92CB0000u, 0, 0, 1280, 720, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(CreateGraphicsDevice(window_, 1280, 720, 1280, 720, 0, nullptr, 0, 1, 1), 1);
  }
  // Gives back every graphics resource, the device, the window and the window system.
  void Close() {
    ReleaseAllGraphics(1);
    ReleaseGraphicsDevice();
    plat::DestroyWindow(window_);
    plat::ShutdownWindowSystem();
  }
  plat::WindowHandle window() const { return window_; }

 private:
  static intptr_t Proc(plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
    return plat::DefWindowProc(w, m, wp, lp);
  }
  plat::WindowHandle window_ = nullptr;
};

}  // namespace kvtest
