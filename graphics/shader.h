// The sixteen pixel-shader slots objects draw with, loaded from ".psh" source files.
// Main thread only.
#pragma once
#include <cstdint>

// 1 when slot 0..15 holds the new shader assembled from the file, else 0.
int32_t LoadPixelShader(int32_t slot, const char* fileName);
// Releases the slot's shader and empties it; 1.
int32_t ReleasePixelShader(int32_t slot);
