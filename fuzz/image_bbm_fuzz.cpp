// Fuzz target: the bbm container and the TGA reader of each of its tile records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image_bbm.h"
#include "graphics/image_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  BbmInfo info;
  if (ReadBbmHeader(file, size & 1, &info) != kImageOk) return 0;
  uint32_t sum = 0;
  for (int32_t r = 0; r < info.rows && r < 64; ++r) {
    for (int32_t c = 0; c < info.columns && c < 64; ++c) {
      ImageInfo tile;
      if (ReadTgaHeader(BbmTileRecord(file, info, c, r), 1, &tile) != kImageOk) continue;
      for (int32_t y = 0; y < tile.height; ++y) sum += ImageRow(tile, y, 0)[tile.rowBytes - 1];
    }
  }
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
