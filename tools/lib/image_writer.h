// Writers of small TGA, BMP and "bbm" images for tests and the sample game: every header field is
// given explicitly so that tests can also build odd and damaged files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

struct TgaFixture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;
  int32_t imageType = 2;        // 1 colour-mapped, 2 true colour, 10 run-length (only the header)
  int32_t topDown = 1;          // descriptor bit 0x20
  std::string imageId;          // the image-ID field after the header
  int32_t mapEntryBits = 0;     // 24 or 32 for colour-mapped images
  std::vector<uint8_t> colorMap;  // entries of mapEntryBits / 8 bytes, blue, green, red (, alpha)
  // Rows top row first, width x bits / 8 bytes each; stored bottom-up when topDown is 0.
  std::vector<uint8_t> pixels;
};
std::vector<uint8_t> MakeTga(const TgaFixture& fixture);

struct BmpFixture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 24;
  int32_t topDown = 0;               // 1: negative height
  std::vector<uint8_t> palette;      // 4-byte entries blue, green, red, 0 (8-bit images)
  std::vector<uint8_t> pixels;       // rows top row first, unpadded; the writer pads to 4 bytes
};
std::vector<uint8_t> MakeBmp(const BmpFixture& fixture);

// A bbm file: tiles (each a whole TGA file) row by row, each padded with zeros to recordSize
// (0: the largest tile's size).
std::vector<uint8_t> MakeBbm(int32_t imageWidth, int32_t imageHeight, int32_t tileWidth, int32_t tileHeight,
                             int32_t columns, int32_t rows, const std::vector<std::vector<uint8_t>>& tiles,
                             uint32_t recordSize = 0);

// 8-bit colour-mapped TGA of one tile cut from a top-down index image (palette of 32-bit entries).
std::vector<uint8_t> MakeIndexedTgaTile(const std::vector<uint8_t>& indices, int32_t imageWidth, int32_t x,
                                        int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& palette32);

}  // namespace kvtool
