// Reader and writer of uncompressed TGA images (true-colour and colour-mapped).
#pragma once
#include <cstdint>
#include <span>
#include "graphics/image_info.h"

// TGA header layout: 18 bytes, then the image-ID field, the colour map and the pixels.
namespace tga {
constexpr size_t kIdLength = 0;
constexpr size_t kColorMapType = 1;
constexpr size_t kImageType = 2;
constexpr size_t kMapFirst = 3;
constexpr size_t kMapLength = 5;
constexpr size_t kMapEntryBits = 7;
constexpr size_t kOriginX = 8;
constexpr size_t kOriginY = 10;
constexpr size_t kWidth = 12;
constexpr size_t kHeight = 14;
constexpr size_t kBitsPerPixel = 16;
constexpr size_t kDescriptor = 17;
constexpr size_t kHeaderSize = 18;
static_assert(kDescriptor + 1 == kHeaderSize, "TGA header is 18 bytes");
constexpr uint8_t kTopDownBit = 0x20;
}  // namespace tga

// Reads the header of a whole TGA file. swap: palette entries turned from blue-green-red into
// red-green-blue order. An 8-bit image needs a colour map of 1 to 256 entries of 24 or 32 bits;
// 24-bit maps get alpha 255 and count as without alpha, 32-bit maps as with alpha.
ImageReadResult ReadTgaHeader(std::span<const uint8_t> file, int32_t swap, ImageInfo* out);

// The bytes of an uncompressed TGA (type 2): header, then height rows of width x bits / 8 bytes
// taken from pixels, rowStride apart (0: contiguous). Returns the size written, 0 when out is short.
size_t BuildTga(uint8_t* out, size_t outSize, const uint8_t* pixels, int32_t width, int32_t rowStride,
                int32_t height, int32_t bitsPerPixel, int32_t topDown);
// Writes such a file; 1 when every byte was written, else 0.
int32_t WriteTga(const char* fileName, const uint8_t* pixels, int32_t width, int32_t rowStride, int32_t height,
                 int32_t bitsPerPixel, int32_t topDown);
