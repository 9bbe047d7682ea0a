// The TGA, BMP and bbm readers on fixtures written here: fields, row order, palettes, padding,
// and damaged files refused without reading outside them.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/image_bbm.h"
#include "graphics/image_bmp.h"
#include "graphics/image_tga.h"
#include "lib/image_writer.h"
#include "support/testsupport.h"

namespace {

// Builds small image files in memory and checks what the header readers make of them. Pixel bytes
// mostly count upwards, so one value tells which byte of the source a row pointer reached. A
// reader fills an ImageInfo, and ImageRow then finds rows counted from the top whatever their
// order in the file. For each format a good file is accepted first and damaged copies of it must
// then be refused, so a refusal comes from the one change made.
std::vector<uint8_t> Ramp(size_t n, uint8_t start = 1) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + i);
  return v;
}

TEST(TgaReader, ImageIdFieldIsSkipped) {
  kvtool::TgaFixture s;
  s.width = 2;
  s.height = 2;
  s.bitsPerPixel = 32;
  // These 14 bytes lie between header and pixels; a reader that ignored them would return text as
  // the first pixel.
  s.imageId = "made by a test";
  s.pixels = Ramp(16);
  auto file = kvtool::MakeTga(s);
  ImageInfo info;
  ASSERT_EQ(ReadTgaHeader(file, 0, &info), kImageOk);
  EXPECT_EQ(info.width, 2);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.hasAlpha, 1);
  EXPECT_EQ(info.topDown, 1);
  EXPECT_EQ(ImageRow(info, 0, 0)[0], 1);
  EXPECT_EQ(ImageRow(info, 1, 0)[7], 16);
}

TEST(TgaReader, BottomUpRowsAndInvertedOrder) {
  kvtool::TgaFixture s;
  s.width = 1;
  s.height = 3;
  s.bitsPerPixel = 24;
  s.topDown = 0;
  s.pixels = {10, 11, 12, 20, 21, 22, 30, 31, 32};  // top row first
  auto file = kvtool::MakeTga(s);
  ImageInfo info;
  ASSERT_EQ(ReadTgaHeader(file, 0, &info), kImageOk);
  EXPECT_EQ(info.hasAlpha, 0);
  EXPECT_EQ(info.topDown, 0);
  EXPECT_EQ(ImageRow(info, 0, 0)[0], 10);
  EXPECT_EQ(ImageRow(info, 2, 0)[0], 30);
  // Inverting makes row 0 the bottom one, so it starts with 30 instead of 10.
  EXPECT_EQ(ImageRow(info, 0, 1)[0], 30);  // the 0x200 load flag inverts the choice
}

TEST(TgaReader, ColorMaps) {
  struct Case {
    int32_t mapBits;
    int32_t swap;
    std::vector<uint8_t> map;
    std::vector<uint8_t> wantEntry1;
    int32_t wantAlpha;
  };
  // Swapping exchanges the first and third byte of an entry, so 4, 5, 6 becomes 6, 5, 4. A 24-bit
  // map gets alpha 255 and reports no alpha; a 32-bit map keeps its own fourth byte.
  const Case cases[] = {
      {24, 0, {1, 2, 3, 4, 5, 6}, {4, 5, 6, 255}, 0},
      {24, 1, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 255}, 0},
      {32, 0, {1, 2, 3, 9, 4, 5, 6, 7}, {4, 5, 6, 7}, 1},
      {32, 1, {1, 2, 3, 9, 4, 5, 6, 7}, {6, 5, 4, 7}, 1},
  };
  for (const Case& c : cases) {
    kvtool::TgaFixture s;
    s.width = 2;
    s.height = 1;
    s.bitsPerPixel = 8;
    s.imageType = 1;
    s.mapEntryBits = c.mapBits;
    s.colorMap = c.map;
    s.pixels = {1, 0};
    auto file = kvtool::MakeTga(s);
    ImageInfo info;
    ASSERT_EQ(ReadTgaHeader(file, c.swap, &info), kImageOk) << c.mapBits;
    EXPECT_EQ(info.paletteEntries, 2);
    EXPECT_EQ(info.hasAlpha, c.wantAlpha);
    // Palette entries take four bytes whatever the depth of the map, so entry 1 is bytes 4 to 7.
    EXPECT_EQ(std::vector<uint8_t>(info.palette.begin() + 4, info.palette.begin() + 8), c.wantEntry1);
    EXPECT_EQ(info.palette[8 + 3], 0) << "entries past the map stay empty";
    EXPECT_EQ(ImageRow(info, 0, 0)[0], 1);
  }
}

TEST(TgaReader, RunLengthIsRefusedAsCompressed) {
  // Types 9 and 10 are the run-length forms of colour-mapped and true-colour images. They get a
  // result of their own, apart from damaged files.
  for (int type : {9, 10}) {
    kvtool::TgaFixture s;
    s.width = 1;
    s.height = 1;
    s.imageType = type;
    s.pixels = {1, 2, 3, 4};
    ImageInfo info;
    EXPECT_EQ(ReadTgaHeader(kvtool::MakeTga(s), 0, &info), kImageCompressed);
  }
}

TEST(TgaReader, DamagedFilesAreRefused) {
  kvtool::TgaFixture good;
  good.width = 4;
  good.height = 4;
  good.bitsPerPixel = 8;
  good.imageType = 1;
  good.mapEntryBits = 24;
  good.colorMap = Ramp(3 * 4);
  // The indices run to 15 although the map has 4 entries; the header reader accepts that, so code
  // using the pixels cannot take the indices as checked.
  good.pixels = Ramp(16, 0);
  auto base = kvtool::MakeTga(good);
  ImageInfo info;
  ASSERT_EQ(ReadTgaHeader(base, 0, &info), kImageOk);

  auto cut = [&](size_t n) { return std::vector<uint8_t>(base.begin(), base.begin() + n); };
  auto poke = [&](size_t at, uint8_t v) {
    auto f = base;
    f[at] = v;
    return f;
  };
  // The good file is 18 header bytes, 12 of colour map and 16 of pixels, 46 in all. An image-ID
  // length of 255 or a height of 65535 therefore points far past the end. The map length is two
  // bytes, low one first: 0x2D and 1 make 301, more than an 8-bit index can reach.
  const std::vector<std::vector<uint8_t>> damaged = {
      {},
      cut(17),                       // short header
      cut(base.size() - 1),          // one pixel byte missing
      cut(18 + 5),                   // colour map cut
      poke(0, 255),                  // image-ID field beyond the file
      poke(12, 0), poke(14, 0),      // width 0, height 0
      poke(16, 7),                   // odd depth
      poke(7, 16),                   // 16-bit colour map entries
      poke(5, 0),                    // 8-bit image without a colour map
      [&] { auto f = poke(5, 0x2D); f[6] = 1; return f; }(),  // 301 entries
      [&] { auto f = poke(14, 0xFF); f[15] = 0xFF; return f; }(),  // height 65535
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    std::vector<uint8_t> exact(damaged[i]);  // exact size, so ASan sees any over-read
    EXPECT_EQ(ReadTgaHeader(exact, 0, &info), kImageDamaged) << "case " << i;
  }
}

TEST(TgaWriter, BuildsHeaderAndStridedRows) {
  std::vector<uint8_t> pixels = Ramp(3 * 8);  // three rows of 8 bytes
  std::vector<uint8_t> out(18 + 2 * 4 * 3);
  // 1-pixel rows (4 bytes) out of an 8-byte stride.
  size_t n = BuildTga(out.data(), out.size(), pixels.data(), 1, 8, 3, 32, 1);
  ASSERT_EQ(n, 18u + 12u);
  ImageInfo info;
  ASSERT_EQ(ReadTgaHeader(std::span<const uint8_t>(out.data(), n), 0, &info), kImageOk);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(out[17], 0x20);
  // Row 1 starts at source byte 8 and row 2 at 16, so byte 3 of row 2 is source byte 19. Ignoring
  // the stride would give bytes 4 and 11.
  EXPECT_EQ(ImageRow(info, 1, 0)[0], pixels[8]);
  EXPECT_EQ(ImageRow(info, 2, 0)[3], pixels[19]);
  EXPECT_EQ(BuildTga(out.data(), 10, pixels.data(), 1, 8, 3, 32, 1), 0u) << "short buffer";

}

TEST(BmpReader, PaddedBottomUpRows) {
  kvtool::BmpFixture s;
  s.width = 3;  // 9 bytes a row, padded to 12
  s.height = 2;
  s.bitsPerPixel = 24;
  s.pixels = Ramp(18);
  auto file = kvtool::MakeBmp(s);
  ASSERT_EQ(file.size(), 54u + 24u);
  ImageInfo info;
  ASSERT_EQ(ReadBmpHeader(file, &info), kImageOk);
  // rowStride steps from row to row with the padding, while rowBytes counts the pixel bytes alone.
  // Row 1 ends at index 8 with value 18, the last byte before its padding.
  EXPECT_EQ(info.rowStride, 12);
  EXPECT_EQ(info.rowBytes, 9);
  EXPECT_EQ(info.topDown, 0);
  EXPECT_EQ(info.hasAlpha, 0);
  EXPECT_EQ(ImageRow(info, 0, 0)[0], 1);
  EXPECT_EQ(ImageRow(info, 1, 0)[0], 10);
  EXPECT_EQ(ImageRow(info, 1, 0)[8], 18);
}

TEST(BmpReader, TopDownAndPalette) {
  kvtool::BmpFixture s;
  s.width = 2;
  s.height = 2;
  s.bitsPerPixel = 8;
  s.topDown = 1;
  s.palette = {1, 2, 3, 0, 4, 5, 6, 0};
  s.pixels = {0, 1, 1, 0};
  auto file = kvtool::MakeBmp(s);
  ImageInfo info;
  ASSERT_EQ(ReadBmpHeader(file, &info), kImageOk);
  EXPECT_EQ(info.topDown, 1);
  EXPECT_EQ(info.paletteEntries, 2);
  EXPECT_EQ(info.palette[4], 4);
  EXPECT_EQ(info.palette[6], 6);
  // Two index bytes are padded to four here too, so row 1 starts at the third index given, which
  // is 1.
  EXPECT_EQ(info.rowStride, 4);
  EXPECT_EQ(ImageRow(info, 1, 0)[0], 1);
}

TEST(BmpReader, DamagedFilesAreRefused) {
  kvtool::BmpFixture s;
  s.width = 3;
  s.height = 3;
  s.bitsPerPixel = 24;
  s.pixels = Ramp(27);
  auto base = kvtool::MakeBmp(s);
  ImageInfo info;
  ASSERT_EQ(ReadBmpHeader(base, &info), kImageOk);
  // Overwrites a 32-bit header field, low byte first: 10 is the pixel offset, 18 the width and 22
  // the height.
  auto poke32 = [&](size_t at, uint32_t v) {
    auto f = base;
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return f;
  };
  // A negative height means top-down rows, so its sign has to be dropped; 0x80000000 has no
  // positive counterpart in 32 bits. The first case is one byte short of the 54 header bytes, and
  // a width of 100000 needs 300000 bytes a row.
  const std::vector<std::vector<uint8_t>> damaged = {
      std::vector<uint8_t>(base.begin(), base.begin() + 53),
      std::vector<uint8_t>(base.begin(), base.end() - 4),  // last row cut
      poke32(10, 0xFFFFFFF0u),                             // pixels beyond the file
      poke32(18, 0), poke32(18, 0x80000000u), poke32(22, 0), poke32(22, 0x80000000u),
      poke32(18, 100000),
      [&] { auto f = base; f[28] = 4; return f; }(),
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    EXPECT_EQ(ReadBmpHeader(damaged[i], &info), kImageDamaged) << "case " << i;
  }
}

// A 2 x 2 tile with a single palette entry. The file takes 18 + 4 + 4 = 26 bytes and so fits the
// 64-byte records used below.
std::vector<uint8_t> TileTga(uint8_t index) {
  kvtool::TgaFixture t;
  t.width = 2;
  t.height = 2;
  t.bitsPerPixel = 8;
  t.imageType = 1;
  t.mapEntryBits = 32;
  t.colorMap = {1, 2, 3, 4};
  t.pixels = {index, index, index, index};
  return kvtool::MakeTga(t);
}

TEST(BbmReader, GridAndRecords) {
  std::vector<std::vector<uint8_t>> tiles = {TileTga(0), TileTga(0), TileTga(0), TileTga(0), TileTga(0), TileTga(0)};
  auto file = kvtool::MakeBbm(6, 4, 2, 2, 3, 2, tiles, 64);
  BbmInfo info;
  ASSERT_EQ(ReadBbmHeader(file, 0, &info), kImageOk);
  EXPECT_EQ(info.columns, 3);
  EXPECT_EQ(info.rows, 2);
  auto rec = BbmTileRecord(file, info, 2, 1);
  ASSERT_EQ(rec.size(), 64u);
  // Records follow the 16-byte header row by row: column 2 of row 1 is number 1 * 3 + 2 = 5. The
  // span covers the whole record, padding included, and the TGA reader accepts the spare bytes.
  EXPECT_EQ(rec.data(), file.data() + 16 + 5 * 64);
  ImageInfo tile;
  EXPECT_EQ(ReadTgaHeader(rec, 1, &tile), kImageOk);
  EXPECT_EQ(tile.palette[0], 3) << "tile palettes are read with the swap option";
  // Columns run from 0 to 2; a tile outside the grid gives an empty span.
  EXPECT_TRUE(BbmTileRecord(file, info, 3, 0).empty());

  ASSERT_EQ(ReadBbmHeader(file, 1, &info), kImageOk);  // half: (6/2)/(2/2) x (4/2)/(2/2)
  EXPECT_EQ(info.columns, 3);
  EXPECT_EQ(info.rows, 2);
}

TEST(BbmReader, DamagedFilesAreRefused) {
  std::vector<std::vector<uint8_t>> tiles(4, TileTga(0));
  auto base = kvtool::MakeBbm(4, 4, 2, 2, 2, 2, tiles, 64);
  BbmInfo info;
  ASSERT_EQ(ReadBbmHeader(base, 0, &info), kImageOk);
  auto poke16 = [&](size_t at, uint16_t v) {
    auto f = base;
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
    return f;
  };
  struct Case {
    std::vector<uint8_t> file;
    int32_t half;
  };
  // The fields are image width at 0, tile size at 4 and 6, stored columns at 8 and record size at
  // 12. A tile width of 1 fails just at half size, where 1 / 2 is 0. Cutting one byte removes
  // nothing but padding of the last tile, yet the file is refused, because records must be
  // complete.
  const Case damaged[] = {
      {std::vector<uint8_t>(base.begin(), base.begin() + 15), 0},
      {poke16(4, 0), 0},                                     // tile width 0
      {poke16(6, 0), 0},                                     // tile height 0
      {poke16(4, 1), 1},                                     // tile width 0 at half size
      {poke16(8, 1), 0},                                     // stored grid smaller than the image
      {poke16(0, 1), 0},                                     // no whole tile
      {std::vector<uint8_t>(base.begin(), base.end() - 1), 0},  // last record cut
      {poke16(12, 0xFFFF), 0},                               // huge records
  };
  for (size_t i = 0; i < std::size(damaged); ++i) {
    EXPECT_EQ(ReadBbmHeader(damaged[i].file, damaged[i].half, &info), kImageDamaged) << "case " << i;
  }
}

}  // namespace
