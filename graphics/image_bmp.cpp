// Windows bitmap reading with padded rows and every size checked against the file.
#include "graphics/image_bmp.h"

#include <cstring>

// Describes a bitmap held in memory without copying its pixels. The fields are range-checked, then
// the rows are measured against the file, and only then is the result filled in. The pixel pointer
// refers into the caller's buffer, which must outlive the ImageInfo.
ImageReadResult ReadBmpHeader(std::span<const uint8_t> file, ImageInfo* out) {
  *out = ImageInfo{};
  if (file.size() < bmp::kPalette) return kImageDamaged;
  uint32_t pixelOffset = ReadLe32(file, bmp::kPixelOffset);
  int32_t width = static_cast<int32_t>(ReadLe32(file, bmp::kWidth));
  int32_t rawHeight = static_cast<int32_t>(ReadLe32(file, bmp::kHeight));
  int32_t bits = static_cast<int32_t>(ReadLe16(file, bmp::kBitsPerPixel));
  // Bounding the height here also keeps the negation below from overflowing.
  if (width <= 0 || width > 0xFFFF || rawHeight == 0 || rawHeight < -0xFFFF || rawHeight > 0xFFFF) {
    return kImageDamaged;
  }
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kImageDamaged;
  int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;

  size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bits / 8);
  // Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes, stored as 16.
  size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
  if (pixelOffset > file.size()) return kImageDamaged;
  size_t available = file.size() - pixelOffset;
  // The last row may lack its padding, so only its pixel bytes are required.
  if (stride * static_cast<size_t>(height - 1) + rowBytes > available) return kImageDamaged;

  if (bits == 8 && pixelOffset > bmp::kPalette) {
    size_t entries = (pixelOffset - bmp::kPalette) / 4;
    if (entries > 256) entries = 256;
    std::memcpy(out->palette.data(), file.data() + bmp::kPalette, entries * 4);
    // The fourth byte of each entry is replaced by full opacity, whatever the file holds there.
    for (size_t i = 0; i < entries; ++i) out->palette[i * 4 + 3] = 255;
    out->paletteEntries = static_cast<int32_t>(entries);
  }
  out->width = width;
  out->height = height;
  out->bitsPerPixel = bits;
  out->topDown = rawHeight < 0 ? 1 : 0;
  out->hasAlpha = 0;
  out->pixels = file.data() + pixelOffset;
  out->rowBytes = static_cast<int32_t>(rowBytes);
  out->rowStride = static_cast<int32_t>(stride);
  return kImageOk;
}
