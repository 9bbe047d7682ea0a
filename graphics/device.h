// The graphics device: start-up probing, display modes, the stretch and full render modes, the
// per-frame present into the window, window-mode switches and the release at shutdown.
//
// Nothing is drawn until CreateGraphicsDevice has returned 1; the program ends when it fails. The
// stretch mode (the scene drawn into the 1280 x 720 gStretchTarget, stretched into the window) and
// the full render mode (render-target textures usable; 0 is the simple play mode) are decided at
// creation. Window-mode switches asked for by the menu are carried out by the next PresentFrame.
// Main thread only.
#pragma once
#include <cstdint>

#include "platform/gpu.h"
#include "platform/window.h"

struct GraphicsSize {
  int32_t width, height;
};
struct GraphicsPoint {
  int32_t x, y;
};

// Indices of gFormatSupport.
enum FormatKind : int32_t {
  kFmtR8G8B8, kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtR5G6B5, kFmtX1R5G5B5, kFmtA1R5G5B5, kFmtA4R4G4B4,
  kFmtX4R4G4B4, kFmtA8P8, kFmtA8, kFmtP8, kFormatKindCount
};
extern const plat::GpuFormat kFormatOfKind[kFormatKindCount];

extern plat::GpuCaps gDeviceCaps;             // adapter 0, read once at creation
extern plat::GpuDisplayMode gDesktopMode;     // its format is the back-buffer and adapter format
extern plat::GpuPresentParams gPresentParams; // of the live device
extern uint8_t gFormatSupport[kFormatKindCount];  // 0 unsupported, 1 texture, 2 render target too
extern int32_t gStretchMode;
extern plat::GpuSurface* gStretchTarget;       // 1280 x 720 X8R8G8B8, or null
extern int32_t gFullRenderMode;
extern plat::WindowHandle gDeviceWindow;
extern plat::MenuHandle gDeviceMenu;
extern GraphicsSize gDeviceClientSize;         // the windowed client size
extern GraphicsPoint gWindowedPosition;
extern uint32_t gWindowStyles[2];              // windowed, full screen
extern GraphicsSize gLogicalSize;              // the back-buffer size given at creation
extern GraphicsSize gScreenObjectSize;         // 800 x 600 until the device is created
extern int32_t gModeSwitchPending;
extern int32_t gWantedWindowMode;              // the mode the last request asked for
// Flips at every present; 0 again when the device is created again (the frame tick reads it).
extern int32_t gPresentParity;
extern plat::GpuDisplayMode* gDisplayModeList;
extern uint32_t gDisplayModeCount;
extern char gDeviceCapsText[256];
extern float gVertexOffset;                    // 0.5: the drawer's shift of tiled quads
extern const char* gGraphicsFolder;            // "gcn" once set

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
// All graphics (the stretch target only with the flag), then every sprite display.
void ReleaseGraphicsAndSprites(int32_t releaseTarget);
// Presents the back buffer, then carries out a pending window-mode switch (1 when it did).
// The two values are ignored (the caller passes the windowed client size).
int32_t PresentFrame(int32_t ignoredWidth, int32_t ignoredHeight);

// Asks for windowed (1) or full screen (0) and a windowed client size; returns the pending flag.
int32_t SetWindowClientSize(int32_t windowed, int32_t clientWidth, int32_t clientHeight);
void SetWindowedPosition(int32_t x, int32_t y);
void SetWindowStyles(uint32_t windowedStyle, uint32_t fullScreenStyle);
void SetWindowStylesImpl(uint32_t windowedStyle, uint32_t fullScreenStyle);
// The window procedure's answer to a change of the desktop display mode: flips a flag that
// nothing reads.
int32_t ToggleDisplayModeFlag();

// The folder of graphics data ("gcn"), kept by pointer.
void SetGraphicsFolder(const char* folder);
const char* GetGraphicsFolder();
int32_t GetPixelShaderVersion();  // major version, 0 without pixel shaders
int32_t IsFullRenderMode();
void SetScreenObjectSize(int32_t width, int32_t height);
void SetDrawFloatParam(float value);  // gVertexOffset
const char* FormatDeviceCaps();       // gDeviceCapsText, lines separated by CR LF
int32_t AbsInt(int32_t value);

// Internal operations, also used by the renderer's recovery.
// 2 render target, 1 texture, 0 neither, on the given desktop format.
int32_t CheckTextureFormat(plat::GpuFormat format, plat::GpuFormat adapterFormat);
void EnumDisplayModes(int32_t adapter);
// The stretch target, made only in stretch mode when there is none; 0 when making it failed.
int32_t CreateRenderTarget();
void PresentBackBuffer(const plat::Rect* source, const plat::Rect* destination);
int32_t ApplyWindowMode();
// The back-buffer size of the stretch mode: the whole primary screen.
void ScreenSizeForStretch(uint32_t* width, uint32_t* height);
// The 16:9 picture inside a screen of width x height, bands above and below or left and right.
plat::Rect LetterBoxRect(int32_t width, int32_t height);
// The stretch filter for a destination width against the logical width, by the stretch caps.
uint32_t ChooseStretchFilter(int32_t destinationWidth);
