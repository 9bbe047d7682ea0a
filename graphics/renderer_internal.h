// The renderer's device-loss recovery. Private to graphics/renderer*.cpp.
#pragma once
#include <cstdint>

// Releases what lives in the lost device, makes the device again and rebuilds textures, render
// targets and the four transition shaders. 1 when the device is back.
int32_t RecoverDevice(int32_t vsync);
