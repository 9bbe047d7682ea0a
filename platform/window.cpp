// The window system: SDL start-up, window classes, creating and destroying windows, showing,
// focus, titles and the attached menu bar.
#include "platform/window.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gpu_internal.h"
#include "platform/overlay_imgui.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window_internal.h"

namespace plat {

std::array<Window, kMaxWindows> gWindows;
WindowSystem gWs;

namespace {

struct WindowClass {
  bool used = false;
  std::string name;
  WindowProc proc = nullptr;
  int menuResource = 0;
};
std::array<WindowClass, kMaxWindowClasses> gClasses;

int FindClass(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kMaxWindowClasses; ++i) {
    if (gClasses[i].used && gClasses[i].name == name) return i;
  }
  return -1;
}

bool EnvIs(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// The real window: an OpenGL 3.3 core context on an SDL window of the outer size.
bool CreateSdlWindow(Window* w) {
  // The menu bar is in the first frame: its font is made while the window and the device are being made.
  if (MenuBarHeightOf(w) > 0) {
    RequireMenuBarText(w->menu);
    OverlayPrepareFont();
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // No alpha channel: a compositor would otherwise blend the game with the desktop.
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!(w->style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  // The maximise box needs a resizable window; the size is held (window_events.cpp).
  if (w->style & WS_MAXIMIZEBOX) flags |= SDL_WINDOW_RESIZABLE;
  int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
  std::string title = Cp932ToUtf8(w->title);
  gWs.sdl = SDL_CreateWindow(title.c_str(), w->rect.left, w->rect.top, width > 0 ? width : 1,
                             height > 0 ? height : 1, flags);
  if (!gWs.sdl) {
    std::fprintf(stderr, "window: SDL_CreateWindow failed: %s\n", SDL_GetError());
    gWs.failure = kWindowRefused;
    gWs.failureDetail = SDL_GetError();
    return false;
  }
  gWs.gl = SDL_GL_CreateContext(gWs.sdl);
  if (!gWs.gl) {
    std::fprintf(stderr, "window: no OpenGL 3.3 core context: %s\n", SDL_GetError());
    gWs.failure = kNoGlContext;
    gWs.failureDetail = SDL_GetError();
    SDL_DestroyWindow(gWs.sdl);
    gWs.sdl = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(gWs.sdl, gWs.gl);
  gWs.applied = WindowSystem::Applied{true, (w->style & WS_CAPTION) != 0, (w->style & WS_MAXIMIZEBOX) != 0,
                                      w->rect.left, w->rect.top, width > 0 ? width : 1, height > 0 ? height : 1};
  gWs.mouseInside = false;
  gWs.mouseDown = {};
  gWs.mousePressedSinceFrame = {};
  return true;
}

void DestroySdlWindow() {
  OverlayShutdown();
  if (gWs.gl) SDL_GL_DeleteContext(gWs.gl);
  if (gWs.sdl) SDL_DestroyWindow(gWs.sdl);
  gWs.gl = nullptr;
  gWs.sdl = nullptr;
  gWs.real = nullptr;
  gWs.desktopFullScreen = false;
  gWs.applied = WindowSystem::Applied{};
}

// The offscreen driver neither minimises nor restores; its report comes from here instead, so
// that the window's state and its WM_SIZE follow as on a desktop.
void PushStateEventWhenHeadless(Uint8 kind) {
  if (!IsHeadless() || !gWs.sdl) return;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(gWs.sdl);
  e.window.event = kind;
  SDL_PushEvent(&e);
}

}  // namespace

bool IsHeadless() {
  if (EnvIs("KV_HEADLESS", "1") || EnvIs("SDL_VIDEODRIVER", "offscreen")) return true;
  // Without a display server there is nothing else to show on.
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (!x || !*x) && (!wl || !*wl);
}

bool InitWindowSystem() {
  if (gWs.sdlVideo) return true;
  LoadTestHooksFromEnvironment();
  if (IsHeadless()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  GpuRequestDriverThread();
  // Ctrl+C ends the process as usual; a close request comes only from the window.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "window: SDL video start failed: %s\n", SDL_GetError());
    gWs.failure = kNoVideo;
    gWs.failureDetail = SDL_GetError();
    return false;
  }
  gWs.sdlVideo = true;
  // Screen saver and monitor power-off are refused while the game runs.
  SDL_DisableScreenSaver();
  SDL_StopTextInput();
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    gWs.lastDesktopW = mode.w;
    gWs.lastDesktopH = mode.h;
  }
  return true;
}

bool EnsureWindowSystem() { return InitWindowSystem(); }

int WindowSystemFailure(std::string* detail) {
  if (detail) *detail = gWs.failureDetail;
  return gWs.failure;
}

void ShutdownWindowSystem() {
  OnRealWindowClosing();
  for (Window& w : gWindows) w = Window{};
  DestroySdlWindow();
  gWs.focus = nullptr;
  ResetInputState();
  // The quit posted by the main window's destruction, or anything left for it, would otherwise
  // reach the windows of the next start (their records reuse the same places).
  ClearMessageQueue();
  if (gWs.sdlVideo) {
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  gWs.sdlVideo = false;
}

Window* LiveWindow(WindowHandle handle) {
  for (Window& w : gWindows) {
    if (&w == handle && w.used) return &w;
  }
  return nullptr;
}

int MenuBarHeightOf(const Window* w) {
  return (w && w->menu && IsLiveMenu(w->menu) && w->style & WS_CAPTION) ? kMenuBarHeight : 0;
}

Window* OverlayBandWindow() {
  for (Window& w : gWindows) {
    if (w.used && !w.real && w.owner == gWs.real && w.visible && w.menu) return &w;
  }
  return nullptr;
}

bool RegisterWindowClass(const char* className, WindowProc proc, int menuResource) {
  if (!className || !proc) return false;
  int index = FindClass(className);
  if (index >= 0) return false;  // already registered, as RegisterClass reports
  for (WindowClass& c : gClasses) {
    if (!c.used) {
      c = WindowClass{true, className, proc, menuResource};
      return true;
    }
  }
  return false;
}

WindowHandle CreateWindow(const char* className, const char* title, uint32_t style, int x, int y,
                          int width, int height, WindowHandle owner, MenuHandle menu) {
  if (!EnsureWindowSystem()) return nullptr;
  int classIndex = FindClass(className);
  if (classIndex < 0) return nullptr;
  Window* slot = nullptr;
  for (Window& w : gWindows) {
    if (!w.used) {
      slot = &w;
      break;
    }
  }
  if (!slot) return nullptr;
  Window* ownerWindow = LiveWindow(owner);
  *slot = Window{};
  slot->used = true;
  slot->proc = gClasses[classIndex].proc;
  slot->classIndex = classIndex;
  slot->title = title ? title : "";
  slot->style = style;
  slot->rect = Rect{x, y, x + width, y + height};
  slot->owner = ownerWindow;
  // The class menu goes to a window that is given none (and is not an owned window).
  if (!menu && !ownerWindow && gClasses[classIndex].menuResource != 0) {
    menu = BuildMenuResource(gClasses[classIndex].menuResource);
  }
  slot->menu = IsLiveMenu(menu) ? menu : nullptr;
  bool makesReal = !gWs.real && !ownerWindow && (style & WS_VISIBLE);
  if (makesReal) {
    slot->real = true;
    if (!CreateSdlWindow(slot)) {
      *slot = Window{};
      return nullptr;
    }
    gWs.real = slot;
  }
  if (slot->proc(slot, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(slot);
    return nullptr;
  }
  if (style & WS_VISIBLE) ShowWindow(slot, SW_SHOW);
  return slot;
}

bool DestroyWindow(WindowHandle handle) {
  Window* w = LiveWindow(handle);
  if (!w || w->destroying) return false;
  w->destroying = true;
  // Owned windows go first, as the system destroys them with their owner.
  for (Window& other : gWindows) {
    if (other.used && other.owner == w) DestroyWindow(&other);
  }
  if (w->proc) w->proc(w, WM_DESTROY, 0, 0);
  if (gWs.focus == w) gWs.focus = nullptr;
  DropMessagesFor(w);
  Menu* menu = w->menu;
  w->menu = nullptr;
  if (w->real) {
    OnRealWindowClosing();
    DestroySdlWindow();
  }
  *w = Window{};
  DestroyMenuIfUnused(menu);
  return true;
}

bool IsWindow(WindowHandle window) { return LiveWindow(window) != nullptr; }

bool ShowWindow(WindowHandle handle, int command) {
  Window* w = LiveWindow(handle);
  if (!w) return false;
  bool wasVisible = w->visible;
  bool show = command != SW_HIDE;
  w->visible = show;
  if (show) {
    w->style |= WS_VISIBLE;
  } else {
    w->style &= ~WS_VISIBLE;
  }
  if (w->real && gWs.sdl) {
    if (!show) {
      SDL_HideWindow(gWs.sdl);
    } else {
      SDL_ShowWindow(gWs.sdl);
      if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
        SDL_MinimizeWindow(gWs.sdl);
        PushStateEventWhenHeadless(SDL_WINDOWEVENT_MINIMIZED);
      } else if (command == SW_RESTORE && w->minimised) {
        SDL_RestoreWindow(gWs.sdl);
        PushStateEventWhenHeadless(SDL_WINDOWEVENT_RESTORED);
      }
      // SW_SHOWMAXIMIZED shows the window at its size: the game window never maximises.
    }
  } else if (!w->real && w->owner == gWs.real && wasVisible != show) {
    // The full-screen menu band appears or goes at once, also while the game is frozen.
    RepaintWindow(nullptr, true);
  }
  return wasVisible;
}

bool UpdateWindow(WindowHandle handle) {
  Window* w = LiveWindow(handle);
  if (!w) return false;
  if (!w->real && w->visible && w->owner == gWs.real) RepaintWindow(nullptr, true);
  return true;
}

bool IsWindowVisible(WindowHandle window) {
  Window* w = LiveWindow(window);
  return w && w->visible;
}

bool IsIconic(WindowHandle window) {
  Window* w = LiveWindow(window);
  return w && w->minimised;
}

WindowHandle SetFocus(WindowHandle handle) {
  Window* w = LiveWindow(handle);
  Window* old = gWs.focus;
  if (!w || w == old) return old;
  gWs.focus = w;
  // The offscreen driver never reports focus, so the layer tells the window itself.
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(w), 0);
  SendMessage(w, WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0);
  if (w->real && gWs.sdl && !IsHeadless()) SDL_RaiseWindow(gWs.sdl);
  return old;
}

bool SetForegroundWindow(WindowHandle handle) {
  Window* w = LiveWindow(handle);
  if (!w) return false;
  if (gWs.sdl && (w->real || w->owner == gWs.real) && !IsHeadless()) SDL_RaiseWindow(gWs.sdl);
  return true;
}

bool SetWindowText(WindowHandle handle, const char* sjisTitle) {
  Window* w = LiveWindow(handle);
  if (!w) return false;
  w->title = sjisTitle ? sjisTitle : "";
  if (w->real && gWs.sdl) SDL_SetWindowTitle(gWs.sdl, Cp932ToUtf8(w->title).c_str());
  return true;
}

std::string GetWindowTitle(WindowHandle handle) {
  Window* w = LiveWindow(handle);
  return w ? w->title : std::string();
}

MenuHandle GetMenu(WindowHandle handle) {
  Window* w = LiveWindow(handle);
  return w && IsLiveMenu(w->menu) ? w->menu : nullptr;
}

bool SetMenu(WindowHandle handle, MenuHandle menu) {
  Window* w = LiveWindow(handle);
  if (!w || (menu && !IsLiveMenu(menu))) return false;
  // The outer rectangle stays; the client area grows or shrinks by the bar, as on the desktop.
  w->menu = menu;
  return true;
}

bool DrawMenuBar(WindowHandle handle) { return LiveWindow(handle) != nullptr; }

bool EnableInputMethod(WindowHandle, bool enable) {
  if (!EnsureWindowSystem()) return false;
  if (enable) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
  return true;
}

void* GetWindowGlContext() { return gWs.gl; }
void* GetSdlWindow() { return gWs.sdl; }
WindowHandle GetRealWindow() { return gWs.real; }

}  // namespace plat
