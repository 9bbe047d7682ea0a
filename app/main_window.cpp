// The main window, its full-screen menu pop-up, the window procedure and the quit question.
#include <cstdio>

#include "app/menu_bar.h"
#include "app/shell.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/device.h"
#include "graphics/input.h"
#include "graphics/movie.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "scene/game.h"
#include "script/globals.h"

namespace {

using namespace plat;

// Appears only in the window title of a debug build, where CreateMainWindow prints it after the
// game's name.
constexpr int32_t kBuildNumber = 1190;

intptr_t OnSysCommand(WindowHandle window, uintptr_t wParam, intptr_t lParam) {
  // The low four bits of a system command belong to the window system, so they are masked off
  // before the comparison: a double click on the caption arrives as 0xF032 and becomes 0xF030,
  // SC_MAXIMIZE.
  const uintptr_t command = wParam & 0xFFF0;
  switch (command) {
    // Restore and minimise only record the state here; the break leads to DefWindowProc, which
    // carries out the change.
    case SC_RESTORE: gSystemMinimised = 0; break;
    case SC_MINIMIZE: gSystemMinimised = 1; break;
    case SC_MAXIMIZE:
      // The maximise button switches to full screen instead of maximising.
      if (gSystemMinimised) SendMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      if (gWindowMode) SendMessage(window, WM_COMMAND, kCmdFullScreen, 0);
      // Returning without DefWindowProc is what prevents a real maximise; in full-screen mode
      // nothing else is left to do.
      return 0;
    case SC_SCREENSAVE:
    case SC_MONITORPOWER: return 1;  // no screen saver or monitor power-off while the game runs
    default: break;
  }
  if (!gWindowMode && wParam == SC_KEYMENU) return 0;  // Alt does not open the system menu
  return DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
}

}  // namespace

int32_t CreateMainWindow(int32_t x, int32_t y) {
  if (gDebugBuild) {
    // The buffer is static because gWindowTitle goes on pointing at it after this function
    // returns.
    static char title[300];
    std::snprintf(title, sizeof title, "%s    BuildNo %d ", gWindowTitle, kBuildNumber);
    gWindowTitle = title;
  }
  // The builder is registered under the resource number before the class that refers to that
  // number, so a window created without a menu of its own gets this bar.
  SetMenuResource(kMainMenuResource, BuildMainMenu);
  if (!RegisterWindowClass(gWindowClassName, MainWndProc, kMainMenuResource)) return 0;
  const int32_t screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  Rect rect{0, 0, screenW, screenH};
  uint32_t style = kFullScreenStyle;
  if (gWindowMode) {
    // The configured size is that of the client area. For x 100, y 50 and 1280x720 the rectangle
    // is 100, 50, 1380, 770, and AdjustWindowRect then widens it by the borders, the caption and,
    // because of the true, the menu bar.
    rect = {x, y, x + gWindowWidth, y + gWindowHeight};
    style = kWindowedStyle;
    AdjustWindowRect(&rect, style, true);
  }
  gMainWindow = plat::CreateWindow(gWindowClassName, gWindowTitle, style, rect.left, rect.top,
                                   rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr);
  if (!gMainWindow) return 0;
  // The handle must be fetched before the full-screen branch detaches the bar; the pop-up window
  // and SetInitialMenuStates just below also depend on it.
  gMainMenu = GetMenu(gMainWindow);
  gMenuPopupWindow = plat::CreateWindow(gWindowClassName, "menuWnd", WS_POPUP, 0, 0, screenW,
                                        GetSystemMetrics(SM_CYMENU), gMainWindow, gMainMenu);
  SetInitialMenuStates();
  if (gWindowMode) {
    // The adjustment moved the left and top edges outwards, so the window is put back with its
    // outer corner at x, y; SWP_NOSIZE keeps the enlarged size.
    SetWindowPos(gMainWindow, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  } else {
    SetWindowLong(gMainWindow, GWL_STYLE, static_cast<int32_t>(kFullScreenStyle));
    // Only the main window loses the bar. gMainMenu stays in use through the pop-up window created
    // with it.
    SetMenu(gMainWindow, nullptr);
    SetWindowPos(gMainWindow, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  }
  // The class name is the address a second start uses in SendCommandToInstance, so both sides must
  // use the same name.
  ListenForInstanceCommands(gWindowClassName);
  return 1;
}

void AskQuitQuestion(WindowHandle window, int32_t fromCommand) {
  // With any other value of gDebugMouse the question is skipped and the game quits at once.
  if (gDebugMouse == -1) {
    // MovieStep passes gAppActive in the place of these zeros, so the input is updated here as for
    // an inactive game before the box takes over.
    UpdateMouse(gMainWindow, 0);
    UpdateInput(0);
    UpdateInputState(1);
    // The caption and text of this question are stored in code page 936.
    if (ShowMessageBoxInCodePage(window, MB_YESNO, CodePage::kCp936, GBK("退出游戏"), "%s", GBK("确定退出游戏？")) !=
        IDYES) {
      return;
    }
  }
  QuitWithoutQuestion(window, fromCommand);
}

void QuitWithoutQuestion(WindowHandle window, int32_t fromCommand) {
  if (fromCommand) CloseGlobalDialog();
  // The movie goes first: stopping it may set its skip variable, which ShutdownSubsystems then
  // saves, and the player must be gone before the graphics device is released. Sound is left
  // running here; WinMain shuts it down after the loop.
  StopCurrentMovie();
  ShutdownSubsystems(0);
  DestroyWindow(window);
}

intptr_t MainWndProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: {
      Rect r{0, 0, 0, 0};
      // The position is kept only for a visible windowed game, since full-screen or minimised
      // coordinates are no place to reopen at. It is read from gMainWindow because the menu pop-up
      // shares this procedure.
      if (gWindowMode && !gWindowMinimised && GetWindowRect(gMainWindow, &r)) {
        gWindowX = r.left;
        gWindowY = r.top;
        ClampWindowPosition(&gWindowX, &gWindowY);
      }
      // MessageLoopPass tests this flag right after dispatching, so no frame is drawn on the
      // released device while the quit message is still on its way.
      gWindowClosing = 1;
      PostQuitMessage(0);
      return 0;
    }
    case WM_MOVE:
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) {
        gWindowMinimised = 1;
        return 0;
      }
      if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) gWindowMinimised = 0;
      if (wParam == SIZE_RESTORED && gMoviePlayer) FitMovieWindow(gMoviePlayer, gMainWindow);
      return 0;
    case WM_ACTIVATE:
    // The whole wParam is stored, so an active game may hold a value other than 1; test gAppActive
    // for non-zero.
    case WM_ACTIVATEAPP: gAppActive = static_cast<int32_t>(wParam); return 0;
    case WM_SETFOCUS: gAppActive = 1; return 0;
    case WM_KILLFOCUS: gAppActive = 0; return 0;
    // The message is not passed on to DefWindowProc, which would destroy the window even after a
    // No.
    case WM_CLOSE: AskQuitQuestion(window, 0); return 0;
    case WM_DISPLAYCHANGE: ToggleDisplayModeFlag(); return 0;
    case WM_KEYDOWN: return 0;
    // The id is the low word. An accelerator sets the high word to 1, so Alt+Enter can arrive as
    // 0x19C65 and is cut to 0x9C65, 40037.
    case WM_COMMAND: OnMenuCommand(window, static_cast<uint32_t>(wParam & 0xFFFF)); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(window, wParam, lParam);
    case WM_TIMER: return 0;
    case WM_MENUSELECT:
      UpdateMouse(gMainWindow, 0);
      UpdateInput(0);
      UpdateInputState(1);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE: return 0;
    // The wheel distance is the signed high word: 0xFF88 becomes -120, a turn towards the user.
    case WM_MOUSEWHEEL: AddWheelDelta(static_cast<int16_t>((wParam >> 16) & 0xFFFF)); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}
