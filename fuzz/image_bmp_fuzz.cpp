// Fuzz target: the BMP reader on arbitrary bytes, touching every row it reports.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/image_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  ImageInfo info;
  if (ReadBmpHeader(file, &info) != kImageOk) return 0;
  uint32_t sum = 0;
  for (int32_t y = 0; y < info.height; ++y) {
    const uint8_t* row = ImageRow(info, y, 1);
    sum += row[0] + row[info.rowBytes - 1];
  }
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
