// Reader of Windows bitmaps (a 14-byte file header and a 40-byte information header, uncompressed).
#pragma once
#include <cstdint>
#include <span>
#include "graphics/image_info.h"

namespace bmp {
constexpr size_t kPixelOffset = 10;
constexpr size_t kInfoHeader = 14;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kBitsPerPixel = 28;
constexpr size_t kPalette = 54;
static_assert(kPalette == kInfoHeader + 40, "the palette follows the 40-byte information header");
}  // namespace bmp

// Reads the headers of a whole BMP file: a positive height is bottom-up (its absolute value is
// used); rows are padded to 4 bytes; the palette (4-byte entries) lies from offset 54 up to the pixel
// offset, at most 256 entries; no alpha. Depths 8, 16, 24 and 32.
ImageReadResult ReadBmpHeader(std::span<const uint8_t> file, ImageInfo* out);
