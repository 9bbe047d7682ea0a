// Device start-up, present and window-mode switches (the least bodies until the device lands).
#include "graphics/device.h"

int32_t gPresentParity = 0;

namespace {
const char* gGraphicsFolderName = nullptr;
}

int32_t CreateGraphicsDevice(plat::WindowHandle window, int32_t clientWidth, int32_t clientHeight,
                             int32_t logicalWidth, int32_t logicalHeight, int32_t fullScreen,
                             plat::MenuHandle menu, int32_t vsync, int32_t stretchWish,
                             int32_t renderTargetWish) {
  return CreateGraphicsDeviceImpl(window, clientWidth, clientHeight, logicalWidth, logicalHeight,
                                  fullScreen, menu, vsync, stretchWish, renderTargetWish);
}

int32_t CreateGraphicsDeviceImpl(plat::WindowHandle, int32_t, int32_t, int32_t, int32_t, int32_t,
                                 plat::MenuHandle, int32_t, int32_t, int32_t) {
  return 1;
}

int32_t ReleaseGraphicsDevice() { return ReleaseGraphicsDeviceImpl(); }
int32_t ReleaseGraphicsDeviceImpl() { return 1; }

int32_t PresentFrame(int32_t, int32_t) {
  gPresentParity ^= 1;
  return 0;
}

int32_t SetWindowClientSize(int32_t, int32_t, int32_t) { return 0; }
void SetWindowedPosition(int32_t, int32_t) {}
void SetWindowStyles(uint32_t windowedStyle, uint32_t fullScreenStyle) {
  SetWindowStylesImpl(windowedStyle, fullScreenStyle);
}
void SetWindowStylesImpl(uint32_t, uint32_t) {}
int32_t ToggleDisplayModeFlag() { return 0; }

void SetGraphicsFolder(const char* folder) { gGraphicsFolderName = folder; }
const char* GetGraphicsFolder() { return gGraphicsFolderName; }
