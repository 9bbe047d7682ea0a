// Image loading into texture slots through the real device: tile grids, row order, palettes and
// their alpha, masks kept in memory, fit loads, bbm sprite images, and damaged files.
#include <algorithm>

#include "draw_fixture.h"

namespace kvtest {
namespace {

// The texels of one tile as 0xAARRGGBB words (32-bit formats).
std::vector<uint32_t> TileTexels(const TextureSlot& s, int32_t index) {
  // Stays empty when the tile is null or cannot be locked, so a caller that indexes the result
  // relies on a loaded tile.
  std::vector<uint32_t> out;
  plat::GpuLockedRect lr{};
  plat::GpuTexture* t = s.Tiles[index];
  if (t == nullptr || plat::GpuLockTexture(t, 0, nullptr, plat::kLockReadOnly, &lr) != plat::kGpuOk) return out;
  out.resize(static_cast<size_t>(s.TileWidth) * s.TileHeight);
  // Rows are copied one by one because the locked pitch may be larger than TileWidth * 4 bytes.
  for (int32_t y = 0; y < s.TileHeight; ++y) {
    std::memcpy(&out[static_cast<size_t>(y) * s.TileWidth], static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch,
                static_cast<size_t>(s.TileWidth) * 4);
  }
  plat::GpuUnlockTexture(t, 0);
  return out;
}

// Encodes the position in the colour, x in red and y in green, so a misplaced tile or row is
// visible. Just the low 8 bits count: Ramp(99, 39) is 0xFF632740, and x = 256 looks like x = 0.
uint32_t Ramp(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | 0x40; }

class TextureLoadTest : public GraphicsTest {};

TEST_F(TextureLoadTest, TileGridsFollowTheSizeRules) {
  struct Case {
    int32_t w, h;
    int16_t texW, texH, tile, columns, rows;
  };
  // With a side above 256, both sides round up to multiples of 256, so 4000 x 20 becomes 4096 x
  // 256, 16 tiles by 1. Otherwise each side rounds up to a power of two and the tile takes the
  // smaller one: 100 x 40 becomes 128 x 64 in two tiles of 64.
  const Case cases[] = {
      {1280, 720, 1280, 768, 256, 5, 3},
      {100, 40, 128, 64, 64, 2, 1},
      {4000, 20, 4096, 256, 256, 16, 1},
      {20, 20, 32, 32, 32, 1, 1},
      {300, 4600, 512, 4608, 256, 2, 18},  // more than 16 rows load too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Put("a.tga", Tga32(c.w, c.h, std::vector<uint32_t>(static_cast<size_t>(c.w) * c.h, 0xFF102030u)));
    // The same slot is loaded again on each turn, so these fields also show that a new load
    // replaces the old grid.
    ASSERT_EQ(LoadImageTexture(3, "a.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
    const TextureSlot& s = gTextureSlots[3];
    EXPECT_EQ(s.InUse, 1);
    EXPECT_EQ(s.TextureWidth, c.texW);
    EXPECT_EQ(s.TextureHeight, c.texH);
    EXPECT_EQ(s.TileWidth, c.tile);
    EXPECT_EQ(s.TileHeight, c.tile);
    EXPECT_EQ(s.TileColumns, c.columns);
    EXPECT_EQ(s.TileRows, c.rows);
    EXPECT_EQ(s.ImageWidth, c.w);
    EXPECT_EQ(s.ImageHeight, c.h);
    EXPECT_EQ(s.Format, plat::kFormatX8R8G8B8);
    EXPECT_EQ(s.TileState, 0);
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TextureLoadTest, BottomTilesAreFilledOnlyWithinTheImage) {
  Put("bg.tga", Tga32(1280, 720, Picture(1280, 720, Ramp)));
  ASSERT_EQ(LoadImageTexture(0, "bg.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  const TextureSlot& s = gTextureSlots[0];
  EXPECT_EQ(s.Format, plat::kFormatA8R8G8B8);
  auto tile = TileTexels(s, 2 * 5 + 1);  // row 2, column 1: image rows 512..719 of 768
  ASSERT_EQ(tile.size(), 256u * 256u);
  EXPECT_EQ(tile[0], Ramp(256, 512));
  // Image row 719 is row 719 - 512 = 207 of this tile, the last one with picture data; row 208 is
  // the first beyond it.
  EXPECT_EQ(tile[207 * 256 + 255], Ramp(511, 719));
  EXPECT_EQ(tile[208 * 256], 0u) << "beyond the image stays transparent black";
}

TEST_F(TextureLoadTest, RowOrderAndImageIdField) {
  kvtool::TgaFixture f;
  f.width = 2;
  f.height = 2;
  f.bitsPerPixel = 24;
  // The file stores its bottom row first, and the ID field lies between header and pixels. A
  // loader that ignored either would give other colours at the texels checked below.
  f.topDown = 0;
  f.imageId = "ID FIELD";
  f.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // top row first
  Put("b.tga", kvtool::MakeTga(f));
  ASSERT_EQ(LoadImageTexture(1, "b.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  auto t = TileTexels(gTextureSlots[1], 0);
  EXPECT_EQ(t[0] & 0xFFFFFF, 0x030201u);
  // The tile is 16 texels wide although the image has 2, so the second row starts at index 16.
  // Bytes 10, 11, 12 are blue, green, red and read as 0x0C0B0A.
  EXPECT_EQ(t[16 + 1] & 0xFFFFFF, 0x0C0B0Au);
  // Flag 0x200 inverts the file's order.
  ASSERT_EQ(LoadImageTexture(1, "b.tga", kLoadInvertRows, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  t = TileTexels(gTextureSlots[1], 0);
  // The second row now comes first: its bytes 7, 8, 9 give 0x090807.
  EXPECT_EQ(t[0] & 0xFFFFFF, 0x090807u);
}

TEST_F(TextureLoadTest, BmpRowsArePadded) {
  kvtool::BmpFixture b;
  // Three pixels of 3 bytes make 9, which BMP pads to 12 per row. If the padding were read as
  // pixels, the second row at t[16] would be shifted.
  b.width = 3;
  b.height = 2;
  b.bitsPerPixel = 24;
  b.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  Put("c.bmp", kvtool::MakeBmp(b));
  ASSERT_EQ(LoadImageTexture(2, "c.bmp", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  auto t = TileTexels(gTextureSlots[2], 0);
  EXPECT_EQ(t[2] & 0xFFFFFF, 0x090807u);
  EXPECT_EQ(t[16] & 0xFFFFFF, 0x0C0B0Au);
  EXPECT_EQ(t[18] & 0xFFFFFF, 0x121110u);
}

// A 4 x 1 picture with three palette entries, stored blue, green, red and, for 32 bits, alpha. The
// indices 0, 1, 2, 1 are not symmetric, so a mirrored row differs from the original.
kvtool::TgaFixture Indexed(int32_t mapBits) {
  kvtool::TgaFixture f;
  f.width = 4;
  f.height = 1;
  f.bitsPerPixel = 8;
  f.imageType = 1;
  f.mapEntryBits = mapBits;
  if (mapBits == 24) f.colorMap = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  else f.colorMap = {10, 20, 30, 128, 40, 50, 60, 200, 70, 80, 90, 255};
  f.pixels = {0, 1, 2, 1};
  return f;
}

TEST_F(TextureLoadTest, PaletteAlphaByKind) {
  struct Case {
    int32_t mapBits;
    uint32_t kind;
    uint32_t want[3];
  };
  // Entry 0 holds the bytes 10, 20, 30, which read as 0x1E140A. In the 32-bit map the alphas 128
  // and 200 appear as 0x80 and 0xC8.
  const Case cases[] = {
      {24, 2, {0xFF1E140Au, 0xFF3C3228u, 0xFF5A5046u}},   // no alpha in the map: opaque
      {32, 2, {0x801E140Au, 0xC83C3228u, 0xFF5A5046u}},   // the map's alpha
      {24, 4, {0x001E140Au, 0xFF3C3228u, 0xFF5A5046u}},   // kind 4: entry 0 transparent
  };
  for (const Case& c : cases) {
    Put("p.tga", kvtool::MakeTga(Indexed(c.mapBits)));
    ASSERT_EQ(LoadImageTexture(4, "p.tga", c.kind, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
    auto t = TileTexels(gTextureSlots[4], 0);
    // Texels 0 to 2 use entries 0 to 2 in order, so the texel number is also the entry number.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i], c.want[i]) << "kind " << c.kind << " entry " << i;
  }
}

TEST_F(TextureLoadTest, MasksAreKeptInMemory) {
  Put("m.tga", kvtool::MakeTga(Indexed(24)));
  ASSERT_EQ(LoadImageTexture(5, "m.tga", kKindMask, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  const TextureSlot& s = gTextureSlots[5];
  EXPECT_EQ(s.Format, plat::kFormatA8);
  // The mask lives in KeptPixels, one byte per pixel, with no device texture behind it. Its width
  // therefore stays 4 and is not rounded up.
  ASSERT_NE(s.KeptPixels, nullptr);
  EXPECT_EQ(s.TileColumns, 1);
  EXPECT_EQ(s.Tiles[0], nullptr);
  EXPECT_EQ(s.TextureWidth, 4);
  // The mask value is the first byte of the palette entry, not the index: indices 0, 1, 2, 1 give
  // 10, 40, 70, 40.
  const uint8_t want[4] = {10, 40, 70, 40};
  EXPECT_EQ(std::memcmp(s.KeptPixels, want, 4), 0);
  ASSERT_EQ(LoadImageTexture(5, "m.tga", kKindMask | kLoadMirrorMask, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  const uint8_t mirrored[4] = {40, 70, 40, 10};
  EXPECT_EQ(std::memcmp(gTextureSlots[5].KeptPixels, mirrored, 4), 0);
  // A mask from a 24-bit image is not loaded.
  Put("rgb.tga", Tga32(2, 2, {1, 2, 3, 4}));
  EXPECT_EQ(LoadImageTexture(5, "rgb.tga", kKindMask, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 0);
  // The slot held the mirrored mask until this call, so a refused load still gives up the earlier
  // contents.
  EXPECT_EQ(gTextureSlots[5].InUse, 0);
}

TEST_F(TextureLoadTest, FitLoadsMakeOnePowerOfTwoTexture) {
  Put("f.tga", Tga32(100, 40, Picture(100, 40, Ramp)));
  // The last argument, 1, asks for a fit load: one texture of 128 x 64 instead of the two 64 tiles
  // that the same size gets in the grid test.
  ASSERT_EQ(LoadImageTexture(6, "f.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1), 1);
  const TextureSlot& s = gTextureSlots[6];
  EXPECT_EQ(s.Fit, 1);
  EXPECT_EQ(s.TextureWidth, 128);
  EXPECT_EQ(s.TextureHeight, 64);
  EXPECT_EQ(s.TileColumns * s.TileRows, 1);
  EXPECT_EQ(s.Format, plat::kFormatA8R8G8B8);
  auto t = TileTexels(s, 0);
  // The row step is the texture width of 128, not the image width of 100; this is the last pixel
  // of the picture.
  EXPECT_EQ(t[39 * 128 + 99], Ramp(99, 39));
  EXPECT_EQ(t[100], 0u);
  // Negative: every byte of the texture inverted.
  ASSERT_EQ(LoadImageTexture(6, "f.tga", 1 | kLoadNegative, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1), 1);
  t = TileTexels(gTextureSlots[6], 0);
  // Alpha is inverted as well: 0xFF050040 becomes 0x00FAFFBF. The zero padding at column 100 turns
  // into all ones.
  EXPECT_EQ(t[5], ~Ramp(5, 0));
  EXPECT_EQ(t[100], 0xFFFFFFFFu);
  // A fit mask: alpha from the palette's first byte, inverted by the negative flag.
  Put("fm.tga", kvtool::MakeTga(Indexed(24)));
  ASSERT_EQ(LoadImageTexture(7, "fm.tga", kKindMask | kLoadNegative, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1), 1);
  t = TileTexels(gTextureSlots[7], 0);
  // Entry 0 starts with 10 and entry 2 with 70, so the alphas are 245 and 185.
  EXPECT_EQ(t[0] >> 24, 255u - 10u);
  EXPECT_EQ(t[2] >> 24, 255u - 70u);
  // A missing file warns for fit loads.
  EXPECT_EQ(LoadImageTexture(7, "none.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "ファイルがありません[none.tga]");
}

TEST_F(TextureLoadTest, DamagedFilesWarnAndLeaveTheSlotEmpty) {
  kvtool::TgaFixture rle;
  rle.width = 2;
  rle.height = 2;
  // Type 10 is run-length coded true colour in TGA. The loader reports that first and then the
  // general failure, hence two boxes.
  rle.imageType = 10;
  rle.pixels = std::vector<uint8_t>(16, 1);
  // An intact picture, shortened by 5 bytes for cut.tga and used whole under the long name, so
  // there the name alone makes the load fail.
  auto good = Tga32(8, 8, std::vector<uint32_t>(64, 0xFF00FF00u));
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> boxes;
  };
  const std::vector<Case> cases = {
      {"rle.tga", kvtool::MakeTga(rle), {"このライブラリは、圧縮TGAをサポートしていません", "rle.tgaの読み込みに失敗しました"}},
      {"cut.tga", std::vector<uint8_t>(good.begin(), good.end() - 5), {"cut.tgaの読み込みに失敗しました"}},
      {"junk.bmp", std::vector<uint8_t>(60, 0xEE), {"junk.bmpの読み込みに失敗しました"}},
      {"a-name-longer-than-the-slot-field-allows.tga", good,
       {"a-name-longer-than-the-slot-field-allows.tgaの読み込みに失敗しました"}},
  };
  for (const Case& c : cases) {
    plat::ClearShownMessageBoxes();
    Put(c.name, c.bytes);
    EXPECT_EQ(LoadImageTexture(8, c.name.c_str(), 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 0) << c.name;
    EXPECT_EQ(gTextureSlots[8].InUse, 0);
    // A failed load must leave no tile array behind, not merely a cleared InUse.
    EXPECT_EQ(gTextureSlots[8].Tiles, nullptr);
    EXPECT_EQ(Boxes(), c.boxes) << c.name;
  }
  plat::ClearShownMessageBoxes();
  kvtool::TgaFixture sixteen;
  sixteen.width = 2;
  sixteen.height = 2;
  sixteen.bitsPerPixel = 16;
  sixteen.pixels = std::vector<uint8_t>(8, 0);
  Put("16.tga", kvtool::MakeTga(sixteen));
  EXPECT_EQ(LoadImageTexture(8, "16.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"16bit素材です、ロードしません。"});
}

TEST_F(TextureLoadTest, BbmSpriteImagesLoadTileByTile) {
  // 18 x 1 tiles of 16 x 8: more than 16 across.
  const int32_t w = 18 * 16, h = 8;
  std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
  // Each pixel's index is its tile column, so every tile has a single colour and its first texel
  // tells which tile was loaded.
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) indices[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x / 16);
  std::vector<uint8_t> palette(256 * 4, 0);
  for (int i = 0; i < 18; ++i) palette[i * 4] = static_cast<uint8_t>(10 * i), palette[i * 4 + 3] = 255;  // blue
  std::vector<std::vector<uint8_t>> tiles;
  for (int c = 0; c < 18; ++c) tiles.push_back(kvtool::MakeIndexedTgaTile(indices, w, c * 16, 0, 16, 8, palette));
  Put("s.bbm", kvtool::MakeBbm(w, h, 16, 8, 18, 1, tiles));
  ASSERT_EQ(LoadBbmTexture(600, "s.bbm", 2, 0, 0, nullptr, nullptr, 256, nullptr), 1);
  const TextureSlot& s = gTextureSlots[600];
  EXPECT_EQ(s.TileColumns, 18);
  EXPECT_EQ(s.TileRows, 1);
  // The width stays 18 * 16 = 288; bbm sizes are not rounded up to multiples of 256.
  EXPECT_EQ(s.TextureWidth, w);
  EXPECT_EQ(s.Kind, 2);
  EXPECT_EQ(s.Format, plat::kFormatA8R8G8B8);
  auto t = TileTexels(s, 17);
  // Tile 17 uses palette entry 17, whose blue is 10 * 17 = 170 = 0xAA.
  EXPECT_EQ(t[0], 0xFF0000AAu);

  // A tile that is not 8-bit ends the load with its message.
  plat::ClearShownMessageBoxes();
  // Puts a 32-bit tile in column 3, row 0, which the message reports as (3:0). The slot was loaded
  // just before and has to end up unused.
  tiles[3] = Tga32(16, 8, std::vector<uint32_t>(128, 0));
  Put("bad.bbm", kvtool::MakeBbm(w, h, 16, 8, 18, 1, tiles));
  EXPECT_EQ(LoadBbmTexture(600, "bad.bbm", 2, 0, 0, nullptr, nullptr, 256, nullptr), 0);
  EXPECT_EQ(gTextureSlots[600].InUse, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ビット数が８ビットではありません。[bad.bbm(3:0)]"});
  // A tile size of 0 is refused, not divided by.
  plat::ClearShownMessageBoxes();
  // The 32-bit tile is still in the list, but the one box expected is the general failure, so the
  // size is refused before that tile is reported.
  Put("zero.bbm", kvtool::MakeBbm(w, h, 0, 8, 18, 1, tiles));
  EXPECT_EQ(LoadBbmTexture(600, "zero.bbm", 2, 0, 0, nullptr, nullptr, 256, nullptr), 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"zero.bbmの読み込みに失敗しました"});
}

TEST_F(TextureLoadTest, SlotNumbersAreChecked) {
  EXPECT_EQ(LoadImageTexture(1024, "a.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 0);
  EXPECT_EQ(LoadImageTexture(-1, "a.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 0);
  EXPECT_EQ(FreeTexture(5000), 0);
  EXPECT_EQ(GetTextureSlot(1024), nullptr);
  // Slot numbers run from 0 to 1023, and a valid one gives the address of the entry in
  // gTextureSlots itself, not a copy.
  EXPECT_EQ(GetTextureSlot(7), &gTextureSlots[7]);
}

}  // namespace
}  // namespace kvtest
