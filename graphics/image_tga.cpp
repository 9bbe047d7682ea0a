// TGA reading (header, image-ID field, colour map, pixel rows) and writing, with every size
// checked against the file.
#include "graphics/image_tga.h"

#include <cstring>

namespace {

// Fills 256 entries of 4 bytes from a 24- or 32-bit colour map; unread entries stay zero.
void ExpandColorMap(std::span<const uint8_t> map, int32_t entries, int32_t entryBytes, int32_t swap,
                    ImageInfo* out) {
  // The caller has already limited entries to 256 and checked that the map holds them, so neither
  // pointer can leave its table.
  for (int32_t i = 0; i < entries; ++i) {
    const uint8_t* e = map.data() + static_cast<size_t>(i) * entryBytes;
    uint8_t* p = out->palette.data() + static_cast<size_t>(i) * 4;
    p[0] = e[0];
    p[1] = e[1];
    p[2] = e[2];
    p[3] = entryBytes == 4 ? e[3] : 255;
    // Only the palette is reordered; the pixel bytes stay in the file as they are.
    if (swap) std::swap(p[0], p[2]);
  }
}

}  // namespace

// Walks the file front to back, with the offset moving past the header, the ID field and the
// colour map to the pixels. Use the result only on kImageOk: when the pixel check fails, the
// palette may already be filled while the sizes are still 0.
ImageReadResult ReadTgaHeader(std::span<const uint8_t> file, int32_t swap, ImageInfo* out) {
  *out = ImageInfo{};
  if (file.size() < tga::kHeaderSize) return kImageDamaged;
  uint8_t type = file[tga::kImageType];
  // Run-length types are reported before any size check, so the caller can tell them from damaged
  // files.
  if (type == 9 || type == 10) return kImageCompressed;
  int32_t width = static_cast<int32_t>(ReadLe16(file, tga::kWidth));
  int32_t height = static_cast<int32_t>(ReadLe16(file, tga::kHeight));
  int32_t bits = file[tga::kBitsPerPixel];
  if (width <= 0 || height <= 0) return kImageDamaged;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return kImageDamaged;

  // The image-ID field lies between the header and the colour map.
  size_t at = tga::kHeaderSize + file[tga::kIdLength];
  int32_t mapEntries = static_cast<int32_t>(ReadLe16(file, tga::kMapLength));
  int32_t mapBits = file[tga::kMapEntryBits];
  // Rounds up to whole bytes, so a 15-bit entry counts as 2.
  int32_t mapEntryBytes = (mapBits + 7) / 8;
  size_t mapBytes = static_cast<size_t>(mapEntries) * static_cast<size_t>(mapEntryBytes);
  // The offset is compared first because the unsigned subtraction would wrap if it lay past the
  // end.
  if (at > file.size() || mapBytes > file.size() - at) return kImageDamaged;
  if (bits == 8) {
    if (mapEntries < 1 || mapEntries > 256 || (mapBits != 24 && mapBits != 32)) return kImageDamaged;
    ExpandColorMap(file.subspan(at, mapBytes), mapEntries, mapEntryBytes, swap, out);
    out->paletteEntries = mapEntries;
    out->hasAlpha = mapBits == 32;
  } else {
    out->hasAlpha = bits == 32;
  }
  // A true-colour image may carry a map too; its bytes are stepped over without being read.
  at += mapBytes;

  size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bits / 8);
  size_t pixelBytes = rowBytes * static_cast<size_t>(height);
  if (pixelBytes > file.size() - at) return kImageDamaged;
  out->width = width;
  out->height = height;
  out->bitsPerPixel = bits;
  out->topDown = (file[tga::kDescriptor] & tga::kTopDownBit) ? 1 : 0;
  out->pixels = file.data() + at;
  out->rowBytes = static_cast<int32_t>(rowBytes);
  // TGA rows are not padded, so the stride equals the row size.
  out->rowStride = static_cast<int32_t>(rowBytes);
  return kImageOk;
}

// Checks everything before the first write, so a return of 0 leaves the output untouched. A height
// of 0 is accepted and gives just the 18-byte header.
size_t BuildTga(uint8_t* out, size_t outSize, const uint8_t* pixels, int32_t width, int32_t rowStride,
                int32_t height, int32_t bitsPerPixel, int32_t topDown) {
  if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF || bitsPerPixel <= 0) return 0;
  size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) / 8;
  size_t total = tga::kHeaderSize + rowBytes * static_cast<size_t>(height);
  if (out == nullptr || outSize < total || (height > 0 && pixels == nullptr)) return 0;
  std::memset(out, 0, tga::kHeaderSize);
  out[tga::kImageType] = 2;
  out[tga::kWidth] = static_cast<uint8_t>(width);
  // Sizes are stored low byte first: a width of 640 becomes 128, then 2.
  out[tga::kWidth + 1] = static_cast<uint8_t>(width >> 8);
  out[tga::kHeight] = static_cast<uint8_t>(height);
  out[tga::kHeight + 1] = static_cast<uint8_t>(height >> 8);
  out[tga::kBitsPerPixel] = static_cast<uint8_t>(bitsPerPixel);
  out[tga::kDescriptor] = topDown ? tga::kTopDownBit : 0;
  // The stride applies to the source only; rows are packed without gaps in the output.
  size_t stride = rowStride > 0 ? static_cast<size_t>(rowStride) : rowBytes;
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(out + tga::kHeaderSize + rowBytes * static_cast<size_t>(y), pixels + stride * static_cast<size_t>(y),
                rowBytes);
  }
  return total;
}
