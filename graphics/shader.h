// The sixteen pixel-shader slots objects draw with, assembled from ".psh" source files of the
// graphics folder. The scene runtime loads the four transition shaders at start and the renderer
// loads them again after a device loss. Main thread only.
#pragma once
#include <cstdint>

#include "platform/gpu.h"

constexpr int32_t kPixelShaderSlots = 16;
// Null when a slot is empty.
extern plat::GpuPixelShader* gPixelShaders[kPixelShaderSlots];

// 1 when slot 0..15 holds the new shader assembled from the file, else 0 (the slot then keeps
// what it held).
int32_t LoadPixelShader(int32_t slot, const char* fileName);
int32_t LoadPixelShaderImpl(int32_t slot, const char* fileName);
// Releases the slot's shader and empties it; 1.
int32_t ReleasePixelShader(int32_t slot);
