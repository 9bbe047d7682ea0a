// The game window, its message queue and the window-system services the shell uses.
//
// One real window (SDL2, with an OpenGL 3.3 core context that the graphics device draws with)
// carries the game. Windows are addressed by WindowHandle: the first window created with a visible
// style becomes the real window; a later window owned by it (the full-screen menu-bar pop-up
// "menuWnd") is drawn as an overlay band at the top of the real window while it is shown.
// While a menu is attached (SetMenu) the real window is taller than the client area by the
// menu-bar height and the bar is drawn above the client area; client coordinates never include
// it. Full screen (a style without WS_CAPTION over the whole screen, the menu detached) is a
// borderless window over the whole screen (SDL's desktop full screen: no mode change). The window
// is not resizable by the user; WS_MAXIMIZEBOX only offers the maximise button.
//
// Messages keep the Windows numbering and parameters the program reads (WM_SIZE with wParam 1 =
// minimised, WM_SYSCOMMAND SC_MAXIMIZE from the maximise button, WM_MOUSEWHEEL with the signed
// delta in the high word of wParam, WM_COMMAND with the command id in the low word). SDL events
// become messages when the queue is pumped (PeekMessage / GetMessage); commands from a second
// start (instance.h) and from the menu overlay arrive the same way. What the desktop reports after
// the fact arrives so: a minimise as WM_SIZE 1, a restore as WM_SIZE 0, the maximise button as
// WM_SYSCOMMAND SC_MAXIMIZE (the window itself never maximises), focus as WM_ACTIVATEAPP,
// WM_ACTIVATE and WM_SETFOCUS (WM_KILLFOCUS when lost), a move as WM_MOVE with the client origin
// in lParam, a change of the desktop as WM_DISPLAYCHANGE. SetFocus, SetWindowPos (WM_MOVE,
// WM_SIZE) and DestroyWindow (WM_DESTROY) send their messages at once. Mouse messages carry client
// coordinates; a click on the menu bar opens the menu instead. The screen saver is off while the
// window system runs.
//
// Modal rule: while a message box or a menu is open the program neither steps nor draws; the layer
// keeps the last presented frame and shows it with the overlay on top, pumping events in a nested
// loop that never returns to the program's own loop.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

struct Window;
using WindowHandle = Window*;
struct Menu;
using MenuHandle = Menu*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Message ids (the program's vocabulary).
constexpr uint32_t WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
                   WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007,
                   WM_KILLFOCUS = 0x0008, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
                   WM_ACTIVATEAPP = 0x001C, WM_DISPLAYCHANGE = 0x007E, WM_KEYDOWN = 0x0100,
                   WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105,
                   WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
                   WM_MENUSELECT = 0x011F, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
                   WM_LBUTTONUP = 0x0202, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
                   WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A,
                   WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232;
// WM_SYSCOMMAND commands (wParam & 0xFFF0).
constexpr uintptr_t SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
                    SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120, SC_SCREENSAVE = 0xF140,
                    SC_MONITORPOWER = 0xF170;
// WM_SIZE kinds.
constexpr uintptr_t SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// Window styles.
constexpr uint32_t WS_POPUP = 0x80000000u, WS_VISIBLE = 0x10000000u, WS_CLIPCHILDREN = 0x02000000u,
                   WS_CAPTION = 0x00C00000u, WS_SYSMENU = 0x00080000u, WS_MINIMIZEBOX = 0x00020000u,
                   WS_MAXIMIZEBOX = 0x00010000u;
constexpr int GWL_STYLE = -16;
// ShowWindow commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9;
// SetWindowPos.
constexpr uint32_t SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004,
                   SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080,
                   SWP_NOOWNERZORDER = 0x0200;
inline WindowHandle const HWND_NOTOPMOST = reinterpret_cast<WindowHandle>(-2);
// GetSystemMetrics.
// The screen size is the desktop's (KV_SCREEN_SIZE or SetScreenSizeOverride replace it; headless
// 1920 x 1080); SM_CYMENU is the height of our menu bar; SM_CXFULLSCREEN / SM_CYFULLSCREEN the
// usable desktop; SM_SWAPBUTTON and SM_SERVERR2 are 0.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CYMENU = 15, SM_CXFULLSCREEN = 16,
              SM_CYFULLSCREEN = 17, SM_SWAPBUTTON = 23, SM_SERVERR2 = 89;
// Virtual keys the program tests directly.
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04, VK_BACK = 0x08,
              VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
              VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
              VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
              VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F4 = 0x73, VK_F10 = 0x79,
              VK_F12 = 0x7B;

struct Rect {
  int32_t left, top, right, bottom;
};
struct Point {
  int32_t x, y;
};
struct Message {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// Video start-up: SDL video (offscreen driver in headless mode) and events. False on failure.
bool InitWindowSystem();
void ShutdownWindowSystem();
// Why the window system or the game window could not be started, for the box that tells the
// player: one of the kinds below and the system's own words (ASCII); kNoFailure while all is well.
enum WindowSystemFailureKind { kNoFailure = 0, kNoVideo = 1, kWindowRefused = 2, kNoGlContext = 3 };
int WindowSystemFailure(std::string* detail);
bool IsHeadless();

// RegisterClass / CreateWindowEx / DestroyWindow / DefWindowProc. Registering a class name twice
// fails, as on the desktop. A window without a menu and without an owner gets its class menu.
// DestroyWindow destroys the owned windows first. DefWindowProc: WM_CLOSE destroys the window,
// SC_CLOSE closes it, Alt+F4 asks SC_CLOSE, SC_MINIMIZE / SC_RESTORE do so, the rest returns 0.
bool RegisterWindowClass(const char* className, WindowProc proc, int menuResource);
WindowHandle CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle owner, MenuHandle menu);
bool DestroyWindow(WindowHandle window);  // sends WM_DESTROY to the window's procedure
bool IsWindow(WindowHandle window);
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

bool ShowWindow(WindowHandle window, int command);
bool UpdateWindow(WindowHandle window);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);
WindowHandle SetFocus(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
bool SetWindowText(WindowHandle window, const char* sjisTitle);
std::string GetWindowTitle(WindowHandle window);  // CP932, as set
int32_t GetWindowLong(WindowHandle window, int index);
int32_t SetWindowLong(WindowHandle window, int index, int32_t value);
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                  uint32_t flags);
bool GetWindowRect(WindowHandle window, Rect* rect);  // outer rectangle, screen coordinates
bool GetClientRect(WindowHandle window, Rect* rect);  // (0, 0, width, height)
// Grows a client rectangle to the outer rectangle for a style (and a menu bar). The desktop draws
// the caption and border outside our rectangles, so only the menu bar (SM_CYMENU) is added.
bool AdjustWindowRect(Rect* rect, uint32_t style, bool hasMenu);
bool ClientToScreen(WindowHandle window, Point* p);
bool ScreenToClient(WindowHandle window, Point* p);
bool GetCursorPos(Point* p);  // screen coordinates
bool SetCursorPos(int x, int y);
int ShowCursor(bool show);  // the display count: the cursor shows while it is >= 0
int GetSystemMetrics(int index);
MenuHandle GetMenu(WindowHandle window);
bool SetMenu(WindowHandle window, MenuHandle menu);  // null detaches the bar
bool DrawMenuBar(WindowHandle window);

// The message queue (PeekMessage / GetMessage / PostMessage / SendMessage / ...).
constexpr uint32_t PM_NOREMOVE = 0, PM_REMOVE = 1;
bool PeekMessage(Message* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax, uint32_t remove);
// Every peek and get first turns pending SDL events, due scripted input and the commands of a
// second start into messages. WM_QUIT comes once no posted message is left.
// Blocks until a message arrives; 0 for WM_QUIT, else 1.
int GetMessage(Message* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax);
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int exitCode);
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool TranslateMessage(const Message* msg);
intptr_t DispatchMessage(const Message* msg);

// The accelerator table (LoadAccelerators 101): Alt+Enter gives command 40037.
struct AcceleratorTable;
AcceleratorTable* LoadAccelerators(int resource);
// True when msg was an accelerator key: its command has then been sent to window (WM_COMMAND,
// high word 1). A held key's repeats do not fire it again.
bool TranslateAccelerator(WindowHandle window, AcceleratorTable* table, const Message* msg);

// Keyboard and mouse state as the input layer reads it.
int16_t GetAsyncKeyState(int virtualKey);  // 0x8000 down, 0x0001 pressed since the last query
bool GetKeyboardState(uint8_t keys[256]);  // 0x80 down, 0x01 toggle, for every virtual key
// The input method switch (WINNLSEnableIME): text input off or on.
bool EnableInputMethod(WindowHandle window, bool enable);

// Hooks of the graphics device: the device draws into the window's GL context and calls
// PresentWindow to show a frame; the layer draws its overlays (menu bar, boxes) on top and swaps.
// RedrawLastFrame is set by the device to repaint the last presented frame into the window, so
// that modal loops can show it under their overlay; without it the layer clears to black.
void* GetWindowGlContext();  // the SDL_GLContext of the real window (platform internal use)
void* GetSdlWindow();        // the SDL_Window* of the real window (platform internal use)
WindowHandle GetRealWindow();  // the window that carries the SDL window, or null
// The client area inside the window's drawable, for glViewport: x, y from the bottom-left corner
// (the menu bar is above it), width and height in drawable pixels. False without a window.
bool GetClientViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// The hook draws into the default framebuffer; the device clears it (null) when it is released.
void SetRedrawLastFrameHook(std::function<void()> redraw);
// Draws the overlays on top of what the device drew, swaps, and counts one presented frame.
void PresentWindow();
// Clears the window to black and presents it (until the graphics device draws frames).
void PresentBlackFrame();

}  // namespace plat
