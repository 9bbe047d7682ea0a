// The graphics device: start-up probing, display modes, the stretch and full render modes, the
// per-frame present into the window, window-mode switches and the release at shutdown.
//
// Nothing is drawn until CreateGraphicsDevice has returned 1; the program ends when it fails.
// Main thread only.
#pragma once
#include <cstdint>
#include "platform/window.h"

// 1 on success, 0 on failure (the failure has been reported).
int32_t CreateGraphicsDevice(plat::WindowHandle window, int32_t clientWidth, int32_t clientHeight,
                             int32_t logicalWidth, int32_t logicalHeight, int32_t fullScreen,
                             plat::MenuHandle menu, int32_t vsync, int32_t stretchWish,
                             int32_t renderTargetWish);
int32_t CreateGraphicsDeviceImpl(plat::WindowHandle window, int32_t clientWidth, int32_t clientHeight,
                                 int32_t logicalWidth, int32_t logicalHeight, int32_t fullScreen,
                                 plat::MenuHandle menu, int32_t vsync, int32_t stretchWish,
                                 int32_t renderTargetWish);
// Releases all graphics and the device; 1. A second call is harmless.
int32_t ReleaseGraphicsDevice();
int32_t ReleaseGraphicsDeviceImpl();
// Presents the back buffer, then carries out a pending window-mode switch (1 when it did).
// The two values are ignored (the caller passes the windowed client size).
int32_t PresentFrame(int32_t ignoredWidth, int32_t ignoredHeight);

// Asks for windowed (1) or full screen (0) and a windowed client size; returns the pending flag.
int32_t SetWindowClientSize(int32_t windowed, int32_t clientWidth, int32_t clientHeight);
void SetWindowedPosition(int32_t x, int32_t y);
void SetWindowStyles(uint32_t windowedStyle, uint32_t fullScreenStyle);
void SetWindowStylesImpl(uint32_t windowedStyle, uint32_t fullScreenStyle);
// The window procedure's answer to a change of the desktop display mode.
int32_t ToggleDisplayModeFlag();

// The folder of graphics data ("gcn"), kept by pointer.
void SetGraphicsFolder(const char* folder);
const char* GetGraphicsFolder();

// Flips at every present; 0 again when the device is created again.
extern int32_t gPresentParity;
