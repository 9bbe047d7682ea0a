// SDL events turned into the program's messages: close, minimise and restore, the maximise
// button, focus and activation, moves, display changes, keys, mouse buttons, moves and the wheel.
//
// A minimise arrives as WM_SIZE 1 and a restore as WM_SIZE 0 (after the fact: the desktop does
// not ask first, so no WM_SYSCOMMAND precedes them). The maximise button arrives as
// WM_SYSCOMMAND SC_MAXIMIZE and the window is restored at once: the game window never maximises,
// and a size the desktop forces on it is set back.
#include <cmath>

#include "platform/instance.h"
#include "platform/overlay_imgui.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

constexpr uintptr_t kWaActive = 1, kWaInactive = 0;
constexpr uintptr_t kMkLButton = 0x01, kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08,
                    kMkMButton = 0x10;

intptr_t PackPoint(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFFu) |
                               ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}

uintptr_t MouseKeyFlags() {
  uintptr_t f = 0;
  if (IsKeyDown(VK_LBUTTON)) f |= kMkLButton;
  if (IsKeyDown(VK_RBUTTON)) f |= kMkRButton;
  if (IsKeyDown(VK_MBUTTON)) f |= kMkMButton;
  if (IsKeyDown(VK_SHIFT)) f |= kMkShift;
  if (IsKeyDown(VK_CONTROL)) f |= kMkControl;
  return f;
}

// The message key of a modifier is its common key.
int MessageKey(int vk) {
  if (vk == 0xA0 || vk == 0xA1) return VK_SHIFT;
  if (vk == 0xA2 || vk == 0xA3) return VK_CONTROL;
  if (vk == 0xA4 || vk == 0xA5) return VK_MENU;
  return vk;
}

bool IsOurWindowEvent(uint32_t windowId) {
  return gWs.sdl && windowId == SDL_GetWindowID(gWs.sdl);
}

void OnDisplayChange() {
  Window* w = gWs.real;
  if (!w) return;
  int sw = 0, sh = 0;
  ScreenSize(&sw, &sh);
  QueueMessage(w, WM_DISPLAYCHANGE, 32, PackPoint(sw, sh));
}

void OnWindowEvent(const SDL_WindowEvent& e, PumpMode mode) {
  Window* w = gWs.real;
  if (!w || !IsOurWindowEvent(e.windowID)) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // While a box or a menu is open the window is disabled, as on the desktop.
      if (mode == PumpMode::kNormal) QueueMessage(w, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!w->minimised) {
        w->minimised = true;
        QueueMessage(w, WM_SIZE, SIZE_MINIMIZED, 0);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      SDL_RestoreWindow(gWs.sdl);
      if (mode == PumpMode::kNormal) QueueMessage(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (w->minimised) {
        w->minimised = false;
        Rect client;
        GetClientRect(w, &client);
        QueueMessage(w, WM_SIZE, SIZE_RESTORED, PackPoint(client.right, client.bottom));
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!gWs.desktopFullScreen && !w->minimised &&
          (e.data1 != w->rect.right - w->rect.left || e.data2 != w->rect.bottom - w->rect.top)) {
        SDL_SetWindowSize(gWs.sdl, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
      }
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!gWs.desktopFullScreen && (e.data1 != w->rect.left || e.data2 != w->rect.top)) {
        int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect = Rect{e.data1, e.data2, e.data1 + width, e.data2 + height};
        gWs.applied.x = e.data1;  // where the desktop put it is where it is
        gWs.applied.y = e.data2;
        Point p{0, 0};
        ClientToScreen(w, &p);
        QueueMessage(w, WM_MOVE, 0, PackPoint(p.x, p.y));
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (gWs.focus != w) {
        gWs.focus = w;
        QueueMessage(w, WM_ACTIVATEAPP, 1, 0);
        QueueMessage(w, WM_ACTIVATE, kWaActive, 0);
        QueueMessage(w, WM_SETFOCUS, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (gWs.focus) {
        Window* old = gWs.focus;
        gWs.focus = nullptr;
        QueueMessage(old, WM_ACTIVATE, kWaInactive, 0);
        QueueMessage(old, WM_ACTIVATEAPP, 0, 0);
        QueueMessage(old, WM_KILLFOCUS, 0, 0);
      }
      // Key releases are not seen while another window has the keyboard.
      ClearKeyState();
      break;
    case SDL_WINDOWEVENT_ENTER:
      gWs.mouseInside = true;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      gWs.mouseInside = false;
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      OnDisplayChange();
      break;
    default:
      break;
  }
}

// True when the point (window coordinates) lies on a menu bar that can be clicked.
Window* MenuBarHit(int x, int y) {
  Window* w = gWs.real;
  if (!w || y < 0 || y >= kMenuBarHeight || x < 0 || x >= w->rect.right - w->rect.left) return nullptr;
  if (MenuBarHeightOf(w) > 0) return w;
  return OverlayBandWindow();
}

void OnKey(const SDL_KeyboardEvent& e, PumpMode mode) {
  bool down = e.type == SDL_KEYDOWN;
  int vk = SdlKeyToVirtualKey(e.keysym.sym, e.keysym.mod);
  if (!down && !IsKeyDown(vk)) {
    // NumLock changed while a keypad key was held: let go of the key it pressed.
    const int other = SdlKeyToVirtualKey(e.keysym.sym, static_cast<uint16_t>(e.keysym.mod ^ KMOD_NUM));
    if (other != 0 && IsKeyDown(other)) vk = other;
  }
  if (vk == 0) return;
  bool wasDown = IsKeyDown(vk);
  SetKeyDown(vk, down);
  Window* w = gWs.focus ? gWs.focus : gWs.real;
  if (mode != PumpMode::kNormal || !w) return;
  bool alt = IsKeyDown(VK_MENU) || (e.keysym.mod & KMOD_ALT);
  // lParam: repeat count 1, the scan code, Alt held (bit 29), previous state (30), release (31).
  intptr_t l = 1 | (static_cast<intptr_t>(e.keysym.scancode & 0xFF) << 16);
  if (alt) l |= intptr_t{1} << 29;
  if (!down || wasDown || e.repeat) l |= intptr_t{1} << 30;
  if (!down) l |= intptr_t{1} << 31;
  uint32_t message = down ? WM_KEYDOWN : WM_KEYUP;
  // Alt combinations, Alt itself and F10 are system keys.
  if (alt || MessageKey(vk) == VK_MENU || vk == VK_F10) message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  QueueMessage(w, message, static_cast<uintptr_t>(MessageKey(vk)), l);
}

// Returns the window whose bar was clicked (the menu loop follows), or null.
Window* OnMouseButton(const SDL_MouseButtonEvent& e, PumpMode mode) {
  int index = e.button == SDL_BUTTON_LEFT ? 0 : e.button == SDL_BUTTON_RIGHT ? 1 : e.button == SDL_BUTTON_MIDDLE ? 2 : -1;
  if (index < 0 || !gWs.real || !IsOurWindowEvent(e.windowID)) return nullptr;
  bool down = e.type == SDL_MOUSEBUTTONDOWN;
  gWs.mouseX = e.x;
  gWs.mouseY = e.y;
  gWs.mouseInside = true;
  gWs.mouseDown[index] = down;
  if (down) gWs.mousePressedSinceFrame[index] = true;
  static constexpr int kButtonVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
  SetKeyDown(kButtonVk[index], down);
  if (mode != PumpMode::kNormal) return nullptr;
  if (Window* bar = MenuBarHit(e.x, e.y)) return (down && index == 0) ? bar : nullptr;
  Window* w = gWs.real;
  static constexpr uint32_t kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr uint32_t kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  QueueMessage(w, down ? kDown[index] : kUp[index], MouseKeyFlags(),
               PackPoint(e.x, e.y - MenuBarHeightOf(w)));
  return nullptr;
}

void OnMouseMotion(const SDL_MouseMotionEvent& e, PumpMode mode) {
  if (!gWs.real || !IsOurWindowEvent(e.windowID)) return;
  gWs.mouseX = e.x;
  gWs.mouseY = e.y;
  gWs.mouseInside = true;
  if (mode != PumpMode::kNormal) return;
  Window* w = gWs.real;
  int y = e.y - MenuBarHeightOf(w);
  // Over a menu bar the pointer is the bar's, not the game's.
  bool overBand = OverlayBandWindow() && e.y < kMenuBarHeight;
  if (y >= 0 && !overBand) QueueMessage(w, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(e.x, y));
  // The frozen full-screen band shows its hover highlight.
  if (OverlayBandWindow()) RepaintWindow(nullptr, true);
}

void OnWheel(const SDL_MouseWheelEvent& e, PumpMode mode) {
  if (mode != PumpMode::kNormal || !gWs.real) return;
  float notches = e.preciseY != 0.0f ? e.preciseY : static_cast<float>(e.y);
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  // 120 per notch, signed, in the high word; the cursor in screen coordinates.
  int delta = static_cast<int>(std::lround(notches * 120.0f));
  if (delta == 0) return;
  Point p;
  GetCursorPos(&p);
  uintptr_t w = (static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) | MouseKeyFlags();
  QueueMessage(gWs.real, WM_MOUSEWHEEL, w, PackPoint(p.x, p.y));
}

void CheckDesktopSize() {
  if (IsHeadless() || !gWs.real) return;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return;
  if (mode.w != gWs.lastDesktopW || mode.h != gWs.lastDesktopH) {
    gWs.lastDesktopW = mode.w;
    gWs.lastDesktopH = mode.h;
    OnDisplayChange();
  }
}

}  // namespace

bool PumpSdlEvents(PumpMode mode) {
  if (!gWs.sdlVideo) return false;
  bool escape = false;
  Window* menuClick = nullptr;
  SDL_Event e;
  while (!menuClick && SDL_PollEvent(&e)) {
    OverlayFeedEvent(e);
    bool stop = false;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        OnWindowEvent(e.window, mode);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        OnKey(e.key, mode);
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) escape = true;
        stop = mode == PumpMode::kModal;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        menuClick = OnMouseButton(e.button, mode);
        stop = mode == PumpMode::kModal;
        break;
      case SDL_MOUSEMOTION:
        OnMouseMotion(e.motion, mode);
        break;
      case SDL_MOUSEWHEEL:
        OnWheel(e.wheel, mode);
        break;
      case SDL_DISPLAYEVENT:
        OnDisplayChange();
        break;
      case SDL_QUIT:
        // Only the desktop session asks this way (signals are not caught): a close request.
        if (mode == PumpMode::kNormal && gWs.real) QueueMessage(gWs.real, WM_CLOSE, 0, 0);
        break;
      default:
        if (e.type == ScriptedMessageEventType() && gWs.real) {
          QueueMessage(gWs.real, static_cast<uint32_t>(e.user.code), reinterpret_cast<uintptr_t>(e.user.data1), 0);
        }
        break;
    }
    if (stop) break;
  }
  if (mode == PumpMode::kNormal) CheckDesktopSize();
  // A click on the bar opens the modal menu loop; the events after it are the loop's.
  if (menuClick) RunMenuLoop(menuClick);
  return escape;
}

void PumpInput() {
  if (!gWs.sdlVideo) return;
  DeliverDueScriptedInput();
  PumpSdlEvents(PumpMode::kNormal);
  // A second start asks through the instance socket; its command is handled before it is
  // answered, as a message sent from another program would be.
  PollInstanceCommands([](uint32_t commandId) {
    if (gWs.real) SendMessage(gWs.real, WM_COMMAND, commandId, 0);
  });
}

void ResetInputState() {
  ClearKeyState();
  gWs.mouseDown = {};
  gWs.mousePressedSinceFrame = {};
  gWs.mouseInside = false;
}

}  // namespace plat
