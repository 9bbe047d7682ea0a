// The Dear ImGui overlay of the game window: menus and message boxes drawn over the game's frame.
//
// The context is made on first use in the real window's GL context, with a Japanese system font
// (fontfind.h) covering the Japanese and the common simplified Chinese characters; characters met
// later in a text are added to the font before the next frame. The mouse comes from the window
// system's own tracking, so injected events act like real ones; only modal loops are interactive.
// Main thread only.
#pragma once
#include <SDL.h>

#include <string_view>

namespace plat {

// False when the overlay cannot start (no window, no GL); callers then do without it.
bool OverlayReady();  // starts it on first use
// Starts making the font atlas on a thread of its own, with the characters asked for so far, so
// that the first frame that shows the overlay finds it made. Before the overlay has started.
void OverlayPrepareFont();
bool OverlayBeginFrame();
void OverlayEndFrame();  // renders into the current (default) framebuffer
void OverlayShutdown();  // with the window, while its GL context is still current
void OverlayFeedEvent(const SDL_Event& e);  // keys and wheel for the modal loops
// Modal loops take clicks and keys; the normal frames only show hover.
void OverlaySetInteractive(bool interactive);
// Makes sure the font has the characters of a UTF-8 text (from the next frame on).
void OverlayRequireText(std::string_view utf8);
bool OverlayKeyPressed(SDL_Scancode key);
void OverlayCloseMenus();  // closes every open menu and box  // inside a frame: the key went down since the last one

}  // namespace plat
