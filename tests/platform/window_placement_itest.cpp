// Window placement: the menu bar above the client area, the switch to the full-screen style and
// back as the shell and the graphics device make it, the class menu and the owned pop-up.
#include <string>

#include "platform/menu.h"
#include "platform/text.h"
#include "platform/window.h"
#include "tests/platform/window_fixture.h"

namespace {

using kvtest::kTestFullScreenStyle;
using kvtest::kTestWindowedStyle;
using kvtest::ReceivedMessages;
using WindowPlacement = kvtest::HeadlessWindowTest;

plat::MenuHandle OneItemMenu() {
  plat::MenuHandle bar = plat::CreateMenu();
  plat::MenuHandle sub = plat::CreateMenu();
  plat::AppendMenu(sub, plat::MF_STRING, 40002, "Full screen");
  plat::AppendMenu(bar, plat::MF_POPUP, reinterpret_cast<uintptr_t>(sub), "Screen");
  return bar;
}

TEST_F(WindowPlacement, ClientAreaExcludesTheMenuBar) {
  plat::WindowHandle w = MakeWindow(1024, 576, OneItemMenu(), 100, 80);
  ASSERT_NE(w, nullptr);
  const int bar = plat::GetSystemMetrics(plat::SM_CYMENU);
  plat::Rect outer{}, client{};
  ASSERT_TRUE(plat::GetWindowRect(w, &outer));
  ASSERT_TRUE(plat::GetClientRect(w, &client));
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 80 - bar);
  EXPECT_EQ(outer.bottom - outer.top, 576 + bar);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 576);
  int sw = 0, sh = 0;
  SDL_GetWindowSize(Sdl(), &sw, &sh);
  EXPECT_EQ(sw, 1024);
  EXPECT_EQ(sh, 576 + bar);
  // The viewport of the client area is the bottom of the drawable.
  int32_t vx = -1, vy = -1, vw = 0, vh = 0;
  ASSERT_TRUE(plat::GetClientViewport(&vx, &vy, &vw, &vh));
  EXPECT_EQ(vx, 0);
  EXPECT_EQ(vy, 0);
  EXPECT_EQ(vw, 1024);
  EXPECT_EQ(vh, 576);
  // The cursor: client coordinates never include the bar.
  PushMotion(30, bar + 10);
  Drain();
  plat::Point p{};
  ASSERT_TRUE(plat::GetCursorPos(&p));
  EXPECT_EQ(p.x, 130);
  EXPECT_EQ(p.y, 80 + 10);
  ASSERT_TRUE(plat::ScreenToClient(w, &p));
  EXPECT_EQ(p.x, 30);
  EXPECT_EQ(p.y, 10);
  plat::Point origin{0, 0};
  ASSERT_TRUE(plat::ClientToScreen(w, &origin));
  EXPECT_EQ(origin.y, 80);
}

TEST_F(WindowPlacement, SwitchToFullScreenStyleAndBack) {
  plat::MenuHandle menu = OneItemMenu();
  plat::WindowHandle w = MakeWindow(800, 450, menu, 60, 50);
  ASSERT_NE(w, nullptr);
  const int bar = plat::GetSystemMetrics(plat::SM_CYMENU);
  const int screenW = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  const int screenH = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLong(w, plat::GWL_STYLE)), kTestWindowedStyle);
  ReceivedMessages().clear();

  // Full screen: the style without caption, the bar detached, the window over the screen.
  EXPECT_EQ(static_cast<uint32_t>(plat::SetWindowLong(w, plat::GWL_STYLE, static_cast<int32_t>(kTestFullScreenStyle))),
            kTestWindowedStyle);
  ASSERT_TRUE(plat::SetMenu(w, nullptr));
  ASSERT_TRUE(plat::SetWindowPos(w, plat::HWND_NOTOPMOST, 0, 0, screenW, screenH,
                                 plat::SWP_FRAMECHANGED | plat::SWP_SHOWWINDOW));
  EXPECT_EQ(plat::GetMenu(w), nullptr);
  plat::Rect client{};
  plat::GetClientRect(w, &client);
  EXPECT_EQ(client.right, screenW);
  EXPECT_EQ(client.bottom, screenH);
  int sw = 0, sh = 0;
  SDL_GetWindowSize(Sdl(), &sw, &sh);
  EXPECT_EQ(sw, screenW);
  EXPECT_EQ(sh, screenH);
  EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLong(w, plat::GWL_STYLE)) & plat::WS_CAPTION, 0u);
  int x = -1, y = -1;
  SDL_GetWindowPosition(Sdl(), &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // The move and the new size were told to the window.
  bool sawMove = false, sawSize = false;
  for (const kvtest::SeenMessage& m : ReceivedMessages()) {
    if (m.message == plat::WM_MOVE) sawMove = kvtest::LowWord(m.lParam) == 0 && kvtest::HighWord(m.lParam) == 0;
    if (m.message == plat::WM_SIZE) sawSize = m.wParam == 0 && kvtest::LowWord(m.lParam) == screenW;
  }
  EXPECT_TRUE(sawMove);
  EXPECT_TRUE(sawSize);

  // Back: the windowed style, the bar attached again, the outer size for the client area.
  plat::SetWindowLong(w, plat::GWL_STYLE, static_cast<int32_t>(kTestWindowedStyle));
  ASSERT_TRUE(plat::SetMenu(w, menu));
  plat::Rect r{0, 0, 800, 450};
  plat::AdjustWindowRect(&r, kTestWindowedStyle, true);
  ASSERT_TRUE(plat::SetWindowPos(w, plat::HWND_NOTOPMOST, 60, 30, r.right - r.left, r.bottom - r.top,
                                 plat::SWP_FRAMECHANGED | plat::SWP_SHOWWINDOW));
  plat::GetClientRect(w, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 450);
  SDL_GetWindowSize(Sdl(), &sw, &sh);
  EXPECT_EQ(sw, 800);
  EXPECT_EQ(sh, 450 + bar);
  EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLong(w, plat::GWL_STYLE)), kTestWindowedStyle);
  plat::Rect outer{};
  plat::GetWindowRect(w, &outer);
  EXPECT_EQ(outer.left, 60);
  EXPECT_EQ(outer.top, 30);
  // Only the size moves with SWP_NOMOVE.
  ASSERT_TRUE(plat::SetWindowPos(w, nullptr, 999, 999, 1024, 596, plat::SWP_NOMOVE));
  plat::GetWindowRect(w, &outer);
  EXPECT_EQ(outer.left, 60);
  EXPECT_EQ(outer.right, 60 + 1024);
}

intptr_t PlainProc(plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return plat::DefWindowProc(w, m, wp, lp);
}

TEST_F(WindowPlacement, ClassMenuAndTheOwnedPopup) {
  int built = 0;
  plat::SetMenuResource(104, [&built] {
    ++built;
    return OneItemMenu();
  });
  ASSERT_TRUE(plat::RegisterWindowClass("KvMenuClass", PlainProc, 104));
  EXPECT_FALSE(plat::RegisterWindowClass("KvMenuClass", PlainProc, 104));
  plat::WindowHandle main = plat::CreateWindow("KvMenuClass", "main", kTestWindowedStyle, 0, 0, 640, 380,
                                               nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(plat::GetRealWindow(), main);
  plat::MenuHandle menu = plat::GetMenu(main);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(plat::GetMenuLabel(menu, 40002), "Full screen");
  // The pop-up takes the menu it is given, stays hidden and does not become the real window.
  plat::WindowHandle popup = plat::CreateWindow("KvMenuClass", "menuWnd", plat::WS_POPUP, 0, 0, 1920,
                                                plat::GetSystemMetrics(plat::SM_CYMENU), main, menu);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(plat::GetMenu(popup), menu);
  EXPECT_FALSE(plat::IsWindowVisible(popup));
  EXPECT_EQ(plat::GetRealWindow(), main);
  plat::ShowWindow(popup, plat::SW_SHOW);
  EXPECT_TRUE(plat::IsWindowVisible(popup));
  plat::ShowWindow(popup, plat::SW_HIDE);
  // Destroying the owner takes the pop-up and, with its last window, the menu.
  ASSERT_TRUE(plat::DestroyWindow(main));
  EXPECT_FALSE(plat::IsWindow(popup));
  EXPECT_EQ(plat::GetMenuItemCount(menu), -1);
  EXPECT_EQ(plat::GetRealWindow(), nullptr);
  EXPECT_EQ(plat::GetSdlWindow(), nullptr);
  // An unknown class makes no window.
  EXPECT_EQ(plat::CreateWindow("KvNoSuchClass", "x", kTestWindowedStyle, 0, 0, 10, 10, nullptr, nullptr), nullptr);
  plat::SetMenuResource(104, nullptr);
}

TEST_F(WindowPlacement, TitleIsShownInUtf8AndTheScreenSaverIsOff) {
  plat::WindowHandle w = MakeWindow(320, 180);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(plat::SetWindowText(w, SJIS("Kovarine Tamberly　体験版")));
  EXPECT_EQ(std::string(SDL_GetWindowTitle(Sdl())), "Kovarine Tamberly　体験版");
  EXPECT_EQ(plat::GetWindowTitle(w), std::string(SJIS("Kovarine Tamberly　体験版")));
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

}  // namespace
