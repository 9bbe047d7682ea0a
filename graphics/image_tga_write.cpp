// TGA file writing for frame captures and thumbnails.
#include <vector>

#include "graphics/image_tga.h"
#include "resource/files.h"

// Builds the whole image in memory and writes it with a single call. The buffer size uses the same
// formula as BuildTga, whose 0 on refusal can never equal a total of at least 18, so nothing is
// written then.
int32_t WriteTga(const char* fileName, const uint8_t* pixels, int32_t width, int32_t rowStride, int32_t height,
                 int32_t bitsPerPixel, int32_t topDown) {
  if (fileName == nullptr || width < 0 || height < 0 || bitsPerPixel <= 0) return 0;
  size_t total = tga::kHeaderSize + static_cast<size_t>(width) * static_cast<size_t>(bitsPerPixel) / 8 *
                                        static_cast<size_t>(height);
  std::vector<uint8_t> bytes(total);
  if (BuildTga(bytes.data(), bytes.size(), pixels, width, rowStride, height, bitsPerPixel, topDown) != total) {
    return 0;
  }
  uint32_t n = static_cast<uint32_t>(bytes.size());
  return WriteWholeFile(fileName, bytes.data(), n) == n ? 1 : 0;
}
