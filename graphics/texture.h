// Texture slots: 1024 numbered pictures, each a grid of square tiles, loaded from image files and
// rebuilt after a device loss. Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kTextureSlotCount = 1024;

// Loads an image file (TGA, or BMP for any other extension) into the slot. folder null or empty:
// the graphics folder. maxTile: the largest tile side (the game passes 256). 1 on success, else 0.
int32_t LoadImageTexture(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                         const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder,
                         int32_t maxTile, int32_t fit);
