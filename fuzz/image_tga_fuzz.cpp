// Fuzz target: the TGA reader on arbitrary bytes, touching every row it reports.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);  // exact size, so any over-read is caught
  ImageInfo info;
  if (ReadTgaHeader(file, size & 1, &info) != kImageOk) return 0;
  uint32_t sum = 0;
  for (int32_t y = 0; y < info.height; ++y) {
    const uint8_t* row = ImageRow(info, y, 0);
    sum += row[0] + row[info.rowBytes - 1];
  }
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
