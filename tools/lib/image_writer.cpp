// Fixture image writers: explicit little-endian fields, no struct casts.
#include "lib/image_writer.h"

#include <algorithm>

#include "lib/le_bytes.h"

namespace kvtool {

// Builds whole image files in memory: each writer sizes a zeroed buffer, puts the header fields at
// their fixed offsets in little-endian order and then copies the pixel data. Pixels come in with
// the top row first and are flipped here when the file is stored bottom-up. The indexed tile
// writer cuts out its indices and hands them to the TGA writer, and such complete TGA files are
// what the bbm writer packs into records of equal size.
std::vector<uint8_t> MakeTga(const TgaFixture& s) {
  size_t row = static_cast<size_t>(s.width) * static_cast<size_t>(s.bitsPerPixel / 8);
  // Counts only the whole rows supplied, with zero-width images giving none. A 4 x 4 image of 32
  // bits with 40 pixel bytes has 16-byte rows, so 2 are written while the header still says 4.
  size_t rows = std::min(static_cast<size_t>(s.height), row ? s.pixels.size() / row : 0);
  size_t pixelAt = 18 + s.imageId.size() + s.colorMap.size();
  std::vector<uint8_t> out(pixelAt + row * rows, 0);
  out[0] = static_cast<uint8_t>(s.imageId.size());
  out[1] = s.mapEntryBits ? 1 : 0;
  out[2] = static_cast<uint8_t>(s.imageType);
  int32_t entryBytes = s.mapEntryBits / 8;
  // The header wants entries, not bytes: 1024 bytes of 32-bit entries give 256. Without a map the
  // division is skipped.
  PutLe16(out, 5, entryBytes ? static_cast<uint32_t>(s.colorMap.size() / entryBytes) : 0);
  out[7] = static_cast<uint8_t>(s.mapEntryBits);
  PutLe16(out, 12, static_cast<uint32_t>(s.width));
  PutLe16(out, 14, static_cast<uint32_t>(s.height));
  out[16] = static_cast<uint8_t>(s.bitsPerPixel);
  out[17] = s.topDown ? 0x20 : 0;
  for (size_t i = 0; i < s.imageId.size(); ++i) out[18 + i] = static_cast<uint8_t>(s.imageId[i]);
  for (size_t i = 0; i < s.colorMap.size(); ++i) out[18 + s.imageId.size() + i] = s.colorMap[i];
  // A fixture with fewer pixel bytes than its header promises is written cut short (damaged files).
  for (size_t y = 0; y < rows; ++y) {
    // Flips within the rows present, not the header's height, which would place a shortened
    // image's rows beyond the buffer.
    size_t stored = s.topDown ? y : rows - 1 - y;
    for (size_t i = 0; i < row; ++i) out[pixelAt + stored * row + i] = s.pixels[y * row + i];
  }
  return out;
}

std::vector<uint8_t> MakeBmp(const BmpFixture& s) {
  size_t row = static_cast<size_t>(s.width) * static_cast<size_t>(s.bitsPerPixel / 8);
  // Rounds a row up to a multiple of 4: three 24-bit pixels take 9 bytes and are stored in 12, the
  // padding staying zero.
  size_t stride = (row + 3) & ~static_cast<size_t>(3);
  size_t pixelOffset = 54 + s.palette.size();
  std::vector<uint8_t> out(pixelOffset + stride * static_cast<size_t>(s.height), 0);
  out[0] = 'B';
  out[1] = 'M';
  PutLe32(out, 2, static_cast<uint32_t>(out.size()));
  PutLe32(out, 10, static_cast<uint32_t>(pixelOffset));
  PutLe32(out, 14, 40);
  PutLe32(out, 18, static_cast<uint32_t>(s.width));
  // A negative height is how BMP marks rows stored from the top.
  PutLe32(out, 22, static_cast<uint32_t>(s.topDown ? -s.height : s.height));
  PutLe16(out, 26, 1);
  PutLe16(out, 28, static_cast<uint32_t>(s.bitsPerPixel));
  PutLe32(out, 34, static_cast<uint32_t>(stride * static_cast<size_t>(s.height)));
  PutLe32(out, 46, static_cast<uint32_t>(s.palette.size() / 4));
  std::copy(s.palette.begin(), s.palette.end(), out.begin() + 54);
  for (int32_t y = 0; y < s.height; ++y) {
    int32_t stored = s.topDown ? y : s.height - 1 - y;
    size_t src = row * static_cast<size_t>(y);
    // Missing rows stay zero and the file keeps its full length, unlike the TGA writer, which ends
    // early.
    if (src + row > s.pixels.size()) break;
    std::copy(s.pixels.begin() + static_cast<std::ptrdiff_t>(src), s.pixels.begin() + static_cast<std::ptrdiff_t>(src + row),
              out.begin() + static_cast<std::ptrdiff_t>(pixelOffset + stride * static_cast<size_t>(stored)));
  }
  return out;
}

std::vector<uint8_t> MakeBbm(int32_t imageWidth, int32_t imageHeight, int32_t tileWidth, int32_t tileHeight,
                             int32_t columns, int32_t rows, const std::vector<std::vector<uint8_t>>& tiles,
                             uint32_t recordSize) {
  // With no tiles the size stays 0 and the result is the 16-byte header alone.
  if (recordSize == 0) {
    for (const auto& t : tiles) recordSize = std::max<uint32_t>(recordSize, static_cast<uint32_t>(t.size()));
  }
  std::vector<uint8_t> out(16, 0);
  PutLe16(out, 0, static_cast<uint32_t>(imageWidth));
  PutLe16(out, 2, static_cast<uint32_t>(imageHeight));
  PutLe16(out, 4, static_cast<uint32_t>(tileWidth));
  PutLe16(out, 6, static_cast<uint32_t>(tileHeight));
  PutLe16(out, 8, static_cast<uint32_t>(columns));
  PutLe16(out, 10, static_cast<uint32_t>(rows));
  PutLe32(out, 12, recordSize);
  for (const auto& t : tiles) {
    size_t at = out.size();
    out.resize(at + recordSize, 0);
    // A tile longer than a given record size is cut; a shorter one keeps the zeros from the
    // resize.
    std::copy_n(t.begin(), std::min<size_t>(t.size(), recordSize), out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

std::vector<uint8_t> MakeIndexedTgaTile(const std::vector<uint8_t>& indices, int32_t imageWidth, int32_t x,
                                        int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& palette32) {
  TgaFixture s;
  s.width = w;
  s.height = h;
  s.bitsPerPixel = 8;
  s.imageType = 1;
  s.mapEntryBits = 32;
  s.colorMap = palette32;
  s.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t r = 0; r < h; ++r) {
    for (int32_t c = 0; c < w; ++c) {
      size_t src = static_cast<size_t>(y + r) * static_cast<size_t>(imageWidth) + static_cast<size_t>(x + c);
      // An index past the end of the source becomes 0. For an image 100 wide, the tile at (64, 32)
      // starts at index 32 * 100 + 64 = 3264.
      s.pixels[static_cast<size_t>(r) * w + c] = src < indices.size() ? indices[src] : 0;
    }
  }
  return MakeTga(s);
}

}  // namespace kvtool
