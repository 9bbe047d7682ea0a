// Reader of the pre-tiled sprite image container "bbm": a small header, then one 8-bit
// colour-mapped TGA per tile at a fixed record size apart, row by row.
#pragma once
#include <cstdint>
#include <span>
#include "graphics/image_info.h"

namespace bbm {
constexpr size_t kImageWidth = 0;
constexpr size_t kImageHeight = 2;
constexpr size_t kTileWidth = 4;
constexpr size_t kTileHeight = 6;
constexpr size_t kColumns = 8;
constexpr size_t kRows = 10;
constexpr size_t kRecordSize = 12;
constexpr size_t kHeaderSize = 16;
static_assert(kRecordSize + 4 == kHeaderSize, "bbm header is 16 bytes");
}  // namespace bbm

struct BbmInfo {
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  int32_t tileWidth = 0;
  int32_t tileHeight = 0;
  int32_t storedColumns = 0;  // the grid the records are laid out in
  int32_t storedRows = 0;
  uint32_t recordSize = 0;
  int32_t columns = 0;  // the grid that is loaded: (image / (1 + half)) / (tile / (1 + half))
  int32_t rows = 0;
};

// Checks the header against the file: tile sizes above zero (also at half size), a loaded grid of
// at least one tile that the stored grid covers, and every stored record inside the file.
ImageReadResult ReadBbmHeader(std::span<const uint8_t> file, int32_t half, BbmInfo* out);
// The bytes of one tile record (column, row of the loaded grid); empty when outside.
std::span<const uint8_t> BbmTileRecord(std::span<const uint8_t> file, const BbmInfo& info, int32_t column,
                                       int32_t row);
