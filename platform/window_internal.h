// Private state of the window system shared by window*.cpp, menu.cpp, msgbox.cpp, overlay_*.cpp
// and testhooks.cpp. Nothing outside platform/ includes it.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"
#include "platform/window.h"

namespace plat {

// The menu-bar height (SM_CYMENU): the windowed bar and the full-screen band are this high.
constexpr int kMenuBarHeight = 20;
constexpr int kMaxWindows = 8;
constexpr int kMaxWindowClasses = 8;

struct Window {
  bool used = false;
  bool real = false;        // carries the SDL window (the first visible top-level window)
  bool visible = false;
  bool minimised = false;
  bool destroying = false;
  WindowProc proc = nullptr;
  int classIndex = -1;
  std::string title;        // CP932
  uint32_t style = 0;
  Rect rect{};              // outer rectangle in screen coordinates (menu bar included)
  Window* owner = nullptr;
  Menu* menu = nullptr;     // the attached menu bar, or null
};

struct WindowSystem {
  bool sdlVideo = false;    // SDL video and events are up
  SDL_Window* sdl = nullptr;
  SDL_GLContext gl = nullptr;
  Window* real = nullptr;
  Window* focus = nullptr;
  bool desktopFullScreen = false;  // SDL's desktop full-screen state is on
  // What was last given to SDL, so that an unchanged placement (the device moves the window to
  // its place at every present in one mode) costs no call to the desktop.
  struct Applied {
    bool valid = false;
    bool bordered = false, resizable = false;
    int x = 0, y = 0, w = 0, h = 0;
  } applied;
  std::function<void()> redrawHook;
  // The cursor in window coordinates of the real window (menu bar included), tracked from the
  // events so that injected events move it exactly like real ones.
  int mouseX = 0, mouseY = 0;
  bool mouseInside = false;
  std::array<bool, 3> mouseDown{};
  std::array<bool, 3> mousePressedSinceFrame{};  // for the overlay: a click shorter than a frame
  int shownCursorCount = 0;
  int lastDesktopW = 0, lastDesktopH = 0;
  int failure = 0;             // WindowSystemFailureKind of the last failed start
  std::string failureDetail;
};

extern std::array<Window, kMaxWindows> gWindows;
extern WindowSystem gWs;

// window.cpp
Window* LiveWindow(WindowHandle handle);  // null unless a window that exists
int MenuBarHeightOf(const Window* w);      // the windowed bar above the client area (0 without one)
Window* OverlayBandWindow();               // the shown full-screen menu pop-up, or null
void ApplySdlGeometry(Window* w);
void ScreenSize(int* width, int* height);
bool EnsureWindowSystem();

// window_queue.cpp
void QueueMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void DropMessagesFor(WindowHandle window);
// Posted messages and a pending quit: a window system started again begins with none.
void ClearMessageQueue();

// window_events.cpp
enum class PumpMode { kNormal, kModal };
// Turns pending SDL events into messages (kNormal) or, in a modal loop, feeds them to the overlay
// and keeps only the window-state messages; a modal pump stops after one button or key event so
// that every click spans its own frame. Returns true when an Escape key went down (modal).
bool PumpSdlEvents(PumpMode mode);
void PumpInput();  // PumpSdlEvents(kNormal) + scripted input + instance commands
void ResetInputState();

// window_keys.cpp
// mod: the event's modifiers; the keypad follows NumLock (KMOD_NUM).
int SdlKeyToVirtualKey(SDL_Keycode key, uint16_t mod = KMOD_NUM);
SDL_Keycode VirtualKeyToSdlKey(int vk);
void SetKeyDown(int vk, bool down);
bool IsKeyDown(int vk);
void ClearKeyState();

// window_present.cpp
// Repaints the window from the last frame (the device's hook, else black) with the overlays on
// top; `drawOverlay` replaces the normal overlay drawing in modal loops. Does not count a frame.
void RepaintWindow(const std::function<void()>& drawOverlay, bool swap);
// Reads the whole drawable back, rows top first, RGBA; false without a window.
bool ReadBackWindow(std::vector<uint8_t>* rgba, int* width, int* height);
// Binds the default framebuffer with a full-window viewport, saving the caller's state.
struct GlStateSave {
  GlStateSave();
  ~GlStateSave();
  int drawFb, readFb, viewport[4], readBuffer, packBuffer, packAlign;
  bool scissor;
  float clear[4];
};

// overlay_menubar.cpp
// Draws the bar of `menu` in the top band of the window (inside an overlay frame) and reports
// what happened; interactive only inside the menu loop.
struct MenuBarResult {
  int openIndex = -1;       // top-level position of the open menu, -1 when none
  uint32_t chosenId = 0;    // an item chosen this frame
};
MenuBarResult DrawMenuBarOverlay(Menu* menu);
// Hands every label of the menu and its sub-menus to the overlay's font before a frame is drawn,
// so that the glyphs are there when the bar first shows.
void RequireMenuBarText(const Menu* menu);
// The modal menu loop, entered when a click lands on the bar: WM_MENUSELECT when a menu opens,
// WM_COMMAND posted to target for the chosen item.
void RunMenuLoop(Window* target);

// msgbox.cpp, overlay_msgbox.cpp
int DefaultAnswerFor(uint32_t flags);  // IDOK for OK boxes, IDNO for Yes/No, else IDCANCEL
// The box over the game window; 0 when the overlay cannot run.
int RunMessageBoxOverlay(const std::string& captionUtf8, const std::string& textUtf8, uint32_t flags);

// menu.cpp
bool IsLiveMenu(const Menu* menu);
struct MenuItemView {
  uint32_t flags;
  uint32_t id;
  Menu* sub;
  const std::string* labelUtf8;
};
int MenuItemCount(const Menu* menu);
MenuItemView MenuItemAt(const Menu* menu, int position);
void DestroyMenuIfUnused(Menu* menu);
MenuHandle BuildMenuResource(int resource);

// testhooks.cpp
// Scripted answer for a box with these flags; false when boxes are interactive.
bool TakeScriptedAnswer(uint32_t flags, int* answer);
bool InteractiveBoxesInHeadless();
void LogMessageBox(const std::string& captionUtf8, const std::string& textUtf8, uint32_t flags, int answer);
void DeliverDueScriptedInput();
// The SDL event type that carries a scripted message through the event queue, in order with the
// scripted input events (code: the message, data1: wParam).
uint32_t ScriptedMessageEventType();
void OnFrameReadyToSwap(uint32_t frameNumber);  // capture before the swap
void OnFramePresented(uint32_t frameNumber);    // exit after N frames
void OnRealWindowClosing();                     // write a pending capture taken at exit
bool ScreenSizeOverride(int* width, int* height);
uint32_t NextPresentedFrame();                  // counts one present, returns its number

}  // namespace plat
