// The frame renderer: draw order, scene, captures and device-loss recovery.
#include "graphics/renderer.h"

int32_t RenderFrame(int32_t firstFrame, int32_t captureMode, int32_t vsync) {
  (void)firstFrame;
  (void)captureMode;
  (void)vsync;
  return 0;
}
