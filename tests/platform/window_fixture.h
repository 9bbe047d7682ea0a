// A headless game window for the window-system tests: a test class whose procedure records every
// message, SDL events pushed as the desktop would send them, and the queue drained into a list.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/menu.h"
#include "platform/testhooks.h"
#include "platform/window.h"

namespace kvtest {

// Supplies the window tests with a headless window system and with both ends of its message path.
// The Push methods queue SDL events addressed to the current window, Drain takes the resulting
// messages off the queue, and RecordingProc notes those that reach the window procedure in one
// list shared by the whole process. Drain does not dispatch what it removes, so a test that wants
// the procedure to see a message has to dispatch it itself.
struct SeenMessage {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const SeenMessage&) const = default;
};

inline std::vector<SeenMessage>& ReceivedMessages() {
  static std::vector<SeenMessage> seen;
  return seen;
}

inline intptr_t RecordingProc(plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  // Recorded before the default handling, so messages sent from within DefWindowProc come later in
  // the list.
  ReceivedMessages().push_back(SeenMessage{m, wp, lp});
  return plat::DefWindowProc(w, m, wp, lp);
}

constexpr uint32_t kTestWindowedStyle = 0x92CB0000u;
constexpr uint32_t kTestFullScreenStyle = 0x92080000u;

class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before InitWindowSystem, so that no real display is asked for.
    setenv("KV_HEADLESS", "1", 1);
    unsetenv("KV_SCREEN_SIZE");
    plat::ResetTestHooks();
    ASSERT_TRUE(plat::InitWindowSystem());
    plat::RegisterWindowClass("KvWindowTest", RecordingProc, 0);
    // The list outlives a test, so each one starts by emptying it.
    ReceivedMessages().clear();
  }
  void TearDown() override {
    // Windows go before the window system that owns them is shut down.
    for (plat::WindowHandle w : made_) plat::DestroyWindow(w);
    plat::ShutdownWindowSystem();
    plat::ResetTestHooks();
  }


 public:
  // The windowed game window: client width x height at (x, y), with `menu` attached.
  plat::WindowHandle MakeWindow(int width, int height, plat::MenuHandle menu = nullptr, int x = 40, int y = 30) {
    plat::Rect r{x, y, x + width, y + height};
    // Turns the client rectangle into the outer one. With a menu, 640 x 360 at (40, 30) becomes
    // top 10 and height 380, as the bar takes 20 above the client area.
    plat::AdjustWindowRect(&r, kTestWindowedStyle, menu != nullptr);
    plat::WindowHandle w = plat::CreateWindow("KvWindowTest", "test", kTestWindowedStyle, r.left, r.top,
                                              r.right - r.left, r.bottom - r.top, nullptr, menu);
    if (w) made_.push_back(w);
    return w;
  }

  SDL_Window* Sdl() { return static_cast<SDL_Window*>(plat::GetSdlWindow()); }
  // Needs a window made before, as the events carry its ID.
  uint32_t SdlId() { return SDL_GetWindowID(Sdl()); }

  void PushWindowEvent(uint8_t kind, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SdlId();
    e.window.event = kind;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
  }
  void PushKey(SDL_Keycode key, bool down, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SdlId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // Window coordinates (the menu bar included).
  void PushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SdlId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }
  void PushButton(uint8_t button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SdlId();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  void PushWheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SdlId();
    e.wheel.y = notches;
    // Both the whole and the precise field are filled, so either may be read.
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
  }

  // Every queued message, in order (the quit message included when posted).
  std::vector<plat::Message> Drain() {
    std::vector<plat::Message> out;
    plat::Message m{};
    while (plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
      out.push_back(m);
      // Stops at the quit message, which is then the last entry.
      if (m.message == plat::WM_QUIT) break;
    }
    return out;
  }

  std::vector<plat::WindowHandle> made_;
};

// The cast to 16 bits keeps the sign: a low word of 0xFFFB gives -5, as for a point left of the
// window.
inline int LowWord(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu); }
inline int HighWord(intptr_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFFu); }

}  // namespace kvtest
