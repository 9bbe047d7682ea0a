// What the image readers tell about a picture: its size, depth, palette and where its rows lie.
//
// The readers only look at bytes; they never allocate and never show a message. The loaders turn
// their results into the program's warnings. All multi-byte fields are little-endian on disk.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

enum ImageReadResult : int32_t {
  kImageOk = 1,
  kImageDamaged = 0,      // sizes do not fit the file, or a field has a value we cannot read
  kImageCompressed = -1,  // run-length TGA (types 9 and 10)
};

struct ImageInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;  // 8, 16, 24 or 32
  int32_t topDown = 0;       // 1 when the first stored row is the top row
  int32_t hasAlpha = 0;
  int32_t paletteEntries = 0;  // entries read from the file (the table always has 256)
  // 256 entries of 4 bytes, blue, green, red, alpha (red, green, blue, alpha after the swap option).
  std::array<uint8_t, 1024> palette{};
  const uint8_t* pixels = nullptr;  // the first stored row, inside the caller's file buffer
  int32_t rowBytes = 0;             // width x bits / 8
  int32_t rowStride = 0;            // bytes from one stored row to the next (BMP rows are padded)
};

// Little-endian field access over a byte span; callers check the span's size first.
inline uint32_t ReadLe16(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint32_t>(d[at]) | static_cast<uint32_t>(d[at + 1]) << 8;
}
inline uint32_t ReadLe32(std::span<const uint8_t> d, size_t at) {
  return ReadLe16(d, at) | ReadLe16(d, at + 2) << 16;
}

// The stored row that shows as row y (0 = top), with the file's own order inverted when asked.
inline const uint8_t* ImageRow(const ImageInfo& info, int32_t y, int32_t invertOrder) {
  int32_t topDown = invertOrder ? !info.topDown : info.topDown;
  int32_t stored = topDown ? y : info.height - 1 - y;
  return info.pixels + static_cast<size_t>(stored) * static_cast<size_t>(info.rowStride);
}
