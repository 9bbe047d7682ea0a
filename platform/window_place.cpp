// Window placement: styles, position and size, outer and client rectangles, coordinates, the
// cursor and the system metrics.
//
// Our rectangles are those of the SDL window itself. Its caption and border belong to the
// desktop's window manager and lie outside them, so AdjustWindowRect adds nothing for WS_CAPTION
// or a border; only an attached menu bar (drawn by us inside the SDL window, above the client
// area) makes the outer rectangle taller, by SM_CYMENU.
#include <algorithm>
#include <cstdlib>

#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

constexpr int kHeadlessScreenW = 1920, kHeadlessScreenH = 1080;

intptr_t PackPoint(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFFu) |
                               ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}

}  // namespace

void ScreenSize(int* width, int* height) {
  if (ScreenSizeOverride(width, height)) return;
  if (IsHeadless()) {
    *width = kHeadlessScreenW;
    *height = kHeadlessScreenH;
    return;
  }
  SDL_DisplayMode mode;
  if (EnsureWindowSystem() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *width = mode.w;
    *height = mode.h;
    return;
  }
  *width = kHeadlessScreenW;
  *height = kHeadlessScreenH;
}

void ApplySdlGeometry(Window* w) {
  if (!w || !w->real || !gWs.sdl) return;
  int screenW = 0, screenH = 0;
  ScreenSize(&screenW, &screenH);
  bool caption = (w->style & WS_CAPTION) != 0;
  const Rect& r = w->rect;
  int overrideW = 0, overrideH = 0;
  // Over the whole screen without a caption: SDL's desktop full screen (no mode change) where the
  // desktop's size is the reported one; otherwise a borderless window of that size.
  bool desktopFull = !caption && r.left == 0 && r.top == 0 && r.right == screenW &&
                     r.bottom == screenH && !IsHeadless() && !ScreenSizeOverride(&overrideW, &overrideH);
  if (desktopFull != gWs.desktopFullScreen) {
    SDL_SetWindowFullscreen(gWs.sdl, desktopFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    gWs.desktopFullScreen = desktopFull;
    gWs.applied.valid = false;
  }
  if (desktopFull) return;
  WindowSystem::Applied& a = gWs.applied;
  bool resizable = (w->style & WS_MAXIMIZEBOX) != 0;
  int width = std::max(r.right - r.left, 1), height = std::max(r.bottom - r.top, 1);
  if (!a.valid || a.bordered != caption) SDL_SetWindowBordered(gWs.sdl, caption ? SDL_TRUE : SDL_FALSE);
  if (!a.valid || a.resizable != resizable) SDL_SetWindowResizable(gWs.sdl, resizable ? SDL_TRUE : SDL_FALSE);
  if (!a.valid || a.w != width || a.h != height) SDL_SetWindowSize(gWs.sdl, width, height);
  if (!a.valid || a.x != r.left || a.y != r.top) SDL_SetWindowPosition(gWs.sdl, r.left, r.top);
  a = WindowSystem::Applied{true, caption, resizable, r.left, r.top, width, height};
}

int32_t GetWindowLong(WindowHandle handle, int index) {
  Window* w = LiveWindow(handle);
  if (!w || index != GWL_STYLE) return 0;
  uint32_t style = w->visible ? (w->style | WS_VISIBLE) : (w->style & ~WS_VISIBLE);
  return static_cast<int32_t>(style);
}

int32_t SetWindowLong(WindowHandle handle, int index, int32_t value) {
  Window* w = LiveWindow(handle);
  if (!w || index != GWL_STYLE) return 0;
  int32_t old = GetWindowLong(handle, index);
  w->style = static_cast<uint32_t>(value);
  // The frame (border, maximise box) changes at once; the placement follows with SetWindowPos.
  if (w->real && gWs.sdl && !gWs.desktopFullScreen) {
    WindowSystem::Applied& a = gWs.applied;
    bool caption = (w->style & WS_CAPTION) != 0, resizable = (w->style & WS_MAXIMIZEBOX) != 0;
    if (a.bordered != caption) SDL_SetWindowBordered(gWs.sdl, caption ? SDL_TRUE : SDL_FALSE);
    if (a.resizable != resizable) SDL_SetWindowResizable(gWs.sdl, resizable ? SDL_TRUE : SDL_FALSE);
    a.bordered = caption;
    a.resizable = resizable;
  }
  return old;
}

bool SetWindowPos(WindowHandle handle, WindowHandle, int x, int y, int cx, int cy, uint32_t flags) {
  Window* w = LiveWindow(handle);
  if (!w) return false;
  Rect old = w->rect;
  int width = old.right - old.left, height = old.bottom - old.top;
  if (!(flags & SWP_NOSIZE)) {
    width = cx;
    height = cy;
  }
  int left = (flags & SWP_NOMOVE) ? old.left : x;
  int top = (flags & SWP_NOMOVE) ? old.top : y;
  w->rect = Rect{left, top, left + width, top + height};
  ApplySdlGeometry(w);
  if (flags & SWP_SHOWWINDOW) ShowWindow(w, SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(w, SW_HIDE);
  bool moved = left != old.left || top != old.top;
  bool sized = width != old.right - old.left || height != old.bottom - old.top;
  if (moved) {
    Point p{0, 0};
    ClientToScreen(w, &p);
    SendMessage(w, WM_MOVE, 0, PackPoint(p.x, p.y));
  }
  if (sized) {
    Rect client;
    GetClientRect(w, &client);
    SendMessage(w, WM_SIZE, SIZE_RESTORED, PackPoint(client.right, client.bottom));
  }
  return true;
}

bool GetWindowRect(WindowHandle handle, Rect* rect) {
  Window* w = LiveWindow(handle);
  if (!w || !rect) return false;
  *rect = w->rect;
  return true;
}

bool GetClientRect(WindowHandle handle, Rect* rect) {
  Window* w = LiveWindow(handle);
  if (!w || !rect) return false;
  int height = w->rect.bottom - w->rect.top - MenuBarHeightOf(w);
  *rect = Rect{0, 0, w->rect.right - w->rect.left, height > 0 ? height : 0};
  return true;
}

bool AdjustWindowRect(Rect* rect, uint32_t, bool hasMenu) {
  if (!rect) return false;
  if (hasMenu) rect->top -= kMenuBarHeight;
  return true;
}

bool ClientToScreen(WindowHandle handle, Point* p) {
  Window* w = LiveWindow(handle);
  if (!w || !p) return false;
  p->x += w->rect.left;
  p->y += w->rect.top + MenuBarHeightOf(w);
  return true;
}

bool ScreenToClient(WindowHandle handle, Point* p) {
  Window* w = LiveWindow(handle);
  if (!w || !p) return false;
  p->x -= w->rect.left;
  p->y -= w->rect.top + MenuBarHeightOf(w);
  return true;
}

bool GetCursorPos(Point* p) {
  if (!p) return false;
  Window* w = gWs.real;
  if (w && gWs.sdl && gWs.mouseInside) {
    *p = Point{w->rect.left + gWs.mouseX, w->rect.top + gWs.mouseY};
    return true;
  }
  int x = 0, y = 0;
  if (IsHeadless()) {
    // No pointer has moved yet: it rests in the middle of the screen, as a desktop's does, not in
    // the top band that would open the full-screen menu bar and hold every frame.
    int screenW = 0, screenH = 0;
    ScreenSize(&screenW, &screenH);
    *p = Point{screenW / 2, screenH / 2};
    return true;
  }
  if (gWs.sdlVideo && !IsHeadless()) SDL_GetGlobalMouseState(&x, &y);
  *p = Point{x, y};
  return true;
}

bool SetCursorPos(int x, int y) {
  Window* w = gWs.real;
  if (!w || !gWs.sdl) return false;
  gWs.mouseX = x - w->rect.left;
  gWs.mouseY = y - w->rect.top;
  gWs.mouseInside = true;
  if (!IsHeadless()) SDL_WarpMouseInWindow(gWs.sdl, gWs.mouseX, gWs.mouseY);
  return true;
}

int ShowCursor(bool show) {
  gWs.shownCursorCount += show ? 1 : -1;
  if (gWs.sdlVideo) SDL_ShowCursor(gWs.shownCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return gWs.shownCursorCount;
}

int GetSystemMetrics(int index) {
  int w = 0, h = 0;
  switch (index) {
    case SM_CXSCREEN:
      ScreenSize(&w, &h);
      return w;
    case SM_CYSCREEN:
      ScreenSize(&w, &h);
      return h;
    case SM_CYMENU:
      return kMenuBarHeight;
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
      // The room a maximised window's client area gets: the usable desktop, or the screen.
      ScreenSize(&w, &h);
      SDL_Rect usable;
      if (!IsHeadless() && !ScreenSizeOverride(&w, &h) && EnsureWindowSystem() &&
          SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        w = usable.w;
        h = usable.h;
      }
      return index == SM_CXFULLSCREEN ? w : h;
    }
    default:
      return 0;  // SM_SWAPBUTTON, SM_SERVERR2 and the rest: not swapped, not that system
  }
}

}  // namespace plat
