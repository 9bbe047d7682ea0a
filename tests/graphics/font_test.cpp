// Bitmap fonts: loading and checking generated ".fd"/".fk" files, and glyphs written into 16- and
// 32-bit tiles in every style.
#include <filesystem>

#include "draw_fixture.h"
#include "font_fixture.h"
#include "graphics/font.h"
#include "platform/debug.h"
#include "platform/text.h"

namespace kvtest {
namespace {

// Checks the bitmap font code against generated fonts whose pixels follow a formula, so expected
// tile contents are computed rather than stored. A test writes font files into the fon directory,
// loads them into gFontSlots, draws into a small tiled slot and reads single pixels back with At.
// Debug text and message boxes are captured too, because failed loads and undrawable characters
// show there. Fonts and a slot must be in place before a draw, and the colour of one draw is
// remembered as the starting point of a later recolouring.
class FontTest : public GraphicsTest {
 protected:
  // The capture converts CP932 to UTF-8 so that debug_ can be searched with this file's literals.
  // It holds a pointer to the fixture, so TearDown has to remove it.
  void SetUp() override {
    GraphicsTest::SetUp();
    std::filesystem::create_directories(dir_ / "fon");
    plat::SetDebugOutputCapture([this](const std::string& line) { debug_ += plat::Cp932ToUtf8(line); });
    SetFontArchive("fon");
  }
  // Fonts and textures go back before the base class takes down its own set-up. slot_.Tiles is
  // just the pointer array; the textures are released through tiles_, which also holds those of
  // slots that MakeSlot has since replaced.
  void TearDown() override {
    FreeAllFonts();
    std::free(slot_.Tiles);
    for (plat::GpuTexture* t : tiles_) plat::GpuRelease(t);
    plat::SetDebugOutputCapture(nullptr);
    GraphicsTest::TearDown();
  }
  void PutFont(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteBytes(dir_ / ("fon/" + name), bytes));
  }
  // A slot of 2 x 2 tiles of 16 pixels, cleared.
  void MakeSlot(plat::GpuFormat format) {
    // Frees the pointer array of the previous slot, or nothing while it is still null. The old
    // textures stay in tiles_ until TearDown, so none is released twice.
    std::free(slot_.Tiles);
    slot_ = TextureSlot{};
    slot_.TileColumns = slot_.TileRows = 2;
    slot_.TileWidth = slot_.TileHeight = 16;
    slot_.Format = format;
    slot_.Tiles = static_cast<plat::GpuTexture**>(std::calloc(4, sizeof(plat::GpuTexture*)));
    for (int i = 0; i < 4; ++i) {
      ASSERT_EQ(plat::GpuCreateTexture(16, 16, 1, 0, format, plat::kPoolManaged, &slot_.Tiles[i]), plat::kGpuOk);
      tiles_.push_back(slot_.Tiles[i]);
      plat::GpuLockedRect lr{};
      ASSERT_EQ(plat::GpuLockTexture(slot_.Tiles[i], 0, nullptr, 0, &lr), plat::kGpuOk);
      // Cleared row by row, because the pitch may be larger than the 16 pixels of a row.
      for (int y = 0; y < 16; ++y) std::memset(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, 0, 16 * plat::GpuFormatBytes(format));
      plat::GpuUnlockTexture(slot_.Tiles[i], 0);
    }
  }
  // Pixel (x, y) of the slot.
  uint32_t At(int32_t x, int32_t y) {
    // Tiles lie row by row, two to a row: (20, 12) is pixel (4, 12) of tile 1. Both coordinates
    // must be within 0..31.
    plat::GpuTexture* t = slot_.Tiles[(y / 16) * 2 + x / 16];
    plat::GpuLockedRect lr{};
    EXPECT_EQ(plat::GpuLockTexture(t, 0, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
    const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + (y % 16) * lr.pitch;
    uint32_t v = slot_.Format == plat::kFormatA4R4G4B4 ? reinterpret_cast<const uint16_t*>(row)[x % 16]
                                                       : reinterpret_cast<const uint32_t*>(row)[x % 16];
    plat::GpuUnlockTexture(t, 0);
    return v;
  }
  void LoadSize8(bool bold) {
    PutFont("font08.fd0", MakeBodyFont(8));
    if (bold) PutFont("font08.fk0", MakeBoldFont(8, 1));
    LoadFont(8, 0);
    ASSERT_EQ(gFontSlots[0].Size, 8);
  }

  TextureSlot slot_{};
  std::vector<plat::GpuTexture*> tiles_;
  std::string debug_;
};

constexpr uint16_t kKanji = 0x9F88;  // 亜 as its bytes lie in memory (lead byte low)

TEST_F(FontTest, FileSizesAndLoading) {
  // Two pixels share a byte. Body: 7023 glyphs of 8 x 4 bytes plus 157 half-width ones of 8 x 2
  // give 224736 + 2512. With outline width 1 the glyphs grow to 10 x 10 and 6 x 10, so 351150 +
  // 4710, plus the 4-byte width in front.
  EXPECT_EQ(FontBodyFileSize(8), 227248u);
  EXPECT_EQ(FontOutlineFileSize(8, 1), 355864u);
  EXPECT_EQ(MakeBodyFont(8).size(), 227248u);
  EXPECT_EQ(MakeBoldFont(8, 1).size(), 355864u);
  LoadSize8(true);
  EXPECT_EQ(gFontSlots[0].OutlineWidth, 1);
  EXPECT_NE(gFontSlots[0].OutlineData, nullptr);
  // Loading the same size again (a variant without a bold set) replaces both blocks.
  PutFont("font08.fd1", MakeBodyFont(8));
  LoadFont(8, 1);
  EXPECT_EQ(gFontSlots[0].Variant, 1);
  EXPECT_EQ(gFontSlots[0].OutlineWidth, 0);
  EXPECT_EQ(gFontSlots[0].OutlineData, nullptr);
  // The second load of size 8 went into the same slot instead of taking a new one.
  EXPECT_EQ(gFontSlots[1].Size, 0);
  // The variant 0 files are still on disk, so going back to them restores the outline as well.
  ReloadFonts(0);
  EXPECT_EQ(gFontSlots[0].Variant, 0);
  EXPECT_EQ(gFontSlots[0].OutlineWidth, 1);
  FreeFont(8);
  EXPECT_EQ(gFontSlots[0].Size, 0);
  EXPECT_EQ(gFontSlots[0].BodyData, nullptr);
}

TEST_F(FontTest, DamagedFilesCountAsMissing) {
  std::vector<uint8_t> shortBody = MakeBodyFont(8);
  shortBody.pop_back();
  PutFont("font08.fd0", shortBody);
  LoadFont(8, 0);
  EXPECT_EQ(gFontSlots[0].Size, 0) << "a short body file is not loaded";
  EXPECT_NE(debug_.find("フォントファイルの読み込みに失敗しました"), std::string::npos);
  // Emptied so that the search below sees messages of the second load alone.
  debug_.clear();
  PutFont("font08.fd0", MakeBodyFont(8));
  std::vector<uint8_t> hugeW = MakeBoldFont(8, 1);
  // The width is stored low byte first, so this sets its top byte. In wrapping 32-bit arithmetic
  // such a width gives 50 and 30 bytes a glyph, exactly as width 1 does, so a wrapped size would
  // match the real length of this file.
  hugeW[3] = 0x40;  // W = 0x40000001
  PutFont("font08.fk0", hugeW);
  LoadFont(8, 0);
  EXPECT_EQ(gFontSlots[0].Size, 8) << "the font is usable without its bold set";
  EXPECT_EQ(gFontSlots[0].OutlineData, nullptr);
  EXPECT_EQ(gFontSlots[0].OutlineWidth, 0);
  EXPECT_NE(debug_.find("太字フォントファイルの読み込みに失敗しました"), std::string::npos);
}

TEST_F(FontTest, Glyph32AcrossFourTilesInEveryStyle) {
  LoadSize8(true);
  MakeSlot(plat::kFormatA8R8G8B8);
  // FontGlyphOf wants the lead byte high, whereas DrawGlyph takes the same character as kKanji,
  // with the bytes the other way round.
  const int32_t n = FontGlyphOf(0x889F);
  // Style 0 at (12, 12): the body glyph over the four tiles, alpha 17 x nibble, the colour as given.
  ASSERT_EQ(DrawGlyph(&slot_, 12, 12, kKanji, 8, 0x10, 0x20, 0x30, 0), 1);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      uint32_t want = static_cast<uint32_t>(17 * BodyNibble(n, x, y)) << 24 | 0x102030u;
      ASSERT_EQ(At(12 + x, 12 + y), want) << x << "," << y;
    }
  }
  EXPECT_EQ(At(11, 12), 0u);
  EXPECT_EQ(At(20, 12), 0u);
  // Style 1 ORs the 10 x 10 bold glyph over what is there.
  ASSERT_EQ(DrawGlyph(&slot_, 12, 12, kKanji, 8, 0x01, 0x02, 0x04, 1), 1);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      // Outside the 8 x 8 body the tiles were still empty. Inside it the colours combine bit by
      // bit: 0x102030 | 0x010204 = 0x112234.
      uint32_t before = x < 8 && y < 8 ? static_cast<uint32_t>(17 * BodyNibble(n, x, y)) << 24 | 0x102030u : 0u;
      uint32_t want = before | static_cast<uint32_t>(17 * BoldNibble(n, x, y)) << 24 | 0x010204u;
      ASSERT_EQ(At(12 + x, 12 + y), want) << x << "," << y;
    }
  }
  // A negative style recolours from the last colour (0x010204) by body coverage, alpha kept.
  uint32_t keptAlpha = At(13, 13) & 0xFF000000u;
  ASSERT_EQ(DrawGlyph(&slot_, 12, 12, kKanji, 8, 0xF1, 0x32, 0x04, -1), 1);
  int32_t i = BodyNibble(n, 1, 1);
  // Coverage 0 keeps the old channel and 15 reaches the new one. Red moves 240 / 15 = 16 a step;
  // green moves 3.2 and is cut, so i = 1 gives 0x02 + 3 = 5. Blue is 0x04 at both ends.
  uint32_t r = static_cast<uint32_t>(0x01 + i * (0xF1 - 0x01) / 15), g = static_cast<uint32_t>(0x02 + i * (0x32 - 0x02) / 15);
  EXPECT_EQ(At(13, 13), keptAlpha | r << 16 | g << 8 | 0x04u);
}

TEST_F(FontTest, Glyph16RulesAndStyle2AtTheCorner) {
  LoadSize8(true);
  MakeSlot(plat::kFormatA4R4G4B4);
  const int32_t n = FontGlyphOf(0x889F);
  ASSERT_EQ(DrawGlyph(&slot_, 4, 4, kKanji, 8, 0xFF, 0x80, 0x10, 0), 1);
  // Each channel keeps its upper four bits: 0xFF, 0x80, 0x10 become F, 8, 1.
  EXPECT_EQ(At(5, 4), static_cast<uint32_t>(BodyNibble(n, 1, 0) << 12 | 0xF81));
  // Both non-zero: the first colour stays, the larger alpha wins; onto an empty pixel: OR.
  ASSERT_EQ(DrawGlyph(&slot_, 4, 4, kKanji, 8, 0x20, 0x30, 0x40, 0), 1);
  for (int32_t x = 0; x < 8; ++x) {
    int32_t a = BodyNibble(n, x, 0);
    uint32_t first = static_cast<uint32_t>(a << 12 | 0xF81);
    EXPECT_EQ(At(4 + x, 4), first) << "same glyph again: same alpha, first colour";
  }
  // Style 2 at (0, 0): the bold box starts at (-1, -1) and is clipped to the slot.
  MakeSlot(plat::kFormatA4R4G4B4);
  // Moving the box up and left by the outline width puts bold pixel (1, 1) at (0, 0) and the last
  // one, (9, 9), at (8, 8). This draw also leaves white as the colour the recolouring below starts
  // from.
  ASSERT_EQ(DrawGlyph(&slot_, 0, 0, kKanji, 8, 0xFF, 0xFF, 0xFF, 2), 1);
  EXPECT_EQ(At(0, 0), static_cast<uint32_t>(BoldNibble(n, 1, 1) << 12 | 0xFFF));
  EXPECT_EQ(At(8, 8), static_cast<uint32_t>(BoldNibble(n, 9, 9) << 12 | 0xFFF));
  EXPECT_EQ(At(9, 9), 0u);
  // 16-bit recolour: the new colour in nibbles first, alpha kept.
  ASSERT_EQ(DrawGlyph(&slot_, 1, 1, kKanji, 8, 0x00, 0x00, 0x00, -1), 1);
  int32_t i = BodyNibble(n, 0, 0);
  // From white to black this is 15 - i, so coverage 6 leaves 9. The alpha at (1, 1) is still that
  // of bold pixel (2, 2).
  uint32_t c = static_cast<uint32_t>(15 + i * (0 - 15) / 15);
  EXPECT_EQ(At(1, 1), static_cast<uint32_t>(BoldNibble(n, 2, 2) << 12) | c << 8 | c << 4 | c);
}

TEST_F(FontTest, EveryStyleOnBothDepthsPixelByPixel) {
  LoadSize8(true);
  const int32_t n = FontGlyphOf(0x889F);
  struct Case {
    plat::GpuFormat format;
    int32_t style;
  };
  const Case cases[] = {{plat::kFormatA8R8G8B8, 0}, {plat::kFormatA8R8G8B8, 1}, {plat::kFormatA8R8G8B8, 2},
                        {plat::kFormatA8R8G8B8, -1}, {plat::kFormatA4R4G4B4, 0}, {plat::kFormatA4R4G4B4, 1},
                        {plat::kFormatA4R4G4B4, 2}, {plat::kFormatA4R4G4B4, -1}};
  const int32_t from[3] = {0xF0, 0x80, 0x00}, to[3] = {0x12, 0x34, 0x56};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " style " << c.style);
    const bool sixteen = c.format == plat::kFormatA4R4G4B4;
    MakeSlot(c.format);
    // The colour a recolouring starts from: the last one drawn at this depth.
    ASSERT_EQ(DrawGlyph(&slot_, 24, 24, kKanji, 8, from[0], from[1], from[2], 0), 1);
    // The fresh slot wipes the first glyph, so nothing but the remembered colour carries over. It
    // also explains the alpha of 0 expected after a recolouring: the alpha kept is that of an
    // empty pixel.
    MakeSlot(c.format);
    ASSERT_EQ(DrawGlyph(&slot_, 5, 5, kKanji, 8, to[0], to[1], to[2], c.style), 1);
    const bool bold = c.style == 1 || c.style == 2;
    // Style 2 starts one pixel, the outline width, up and left of the requested 5; style 1 draws
    // the same bold box without that shift.
    const int32_t size = bold ? 10 : 8, at = c.style == 2 ? 4 : 5;
    // Runs one pixel past the glyph on every side, where want stays 0, so a draw outside its box
    // fails too.
    for (int32_t y = -1; y <= size; ++y) {
      for (int32_t x = -1; x <= size; ++x) {
        uint32_t want = 0;
        if (x >= 0 && y >= 0 && x < size && y < size) {
          int32_t i = bold ? BoldNibble(n, x, y) : BodyNibble(n, x, y);
          uint32_t ch[3];
          for (int k = 0; k < 3; ++k) {
            int32_t a = sixteen ? from[k] / 16 : from[k], b = sixteen ? to[k] / 16 : to[k];
            // The 16-bit format blends values already reduced to four bits. Division cuts towards
            // zero, also when a channel falls: from 0xF0 to 0x12 with i = 1, -222 / 15 is -14,
            // which gives 226.
            ch[k] = static_cast<uint32_t>(c.style < 0 ? a + i * (b - a) / 15 : b);
          }
          uint32_t alpha = c.style < 0 ? 0u : static_cast<uint32_t>(sixteen ? i : 17 * i);
          want = sixteen ? alpha << 12 | ch[0] << 8 | ch[1] << 4 | ch[2] : alpha << 24 | ch[0] << 16 | ch[1] << 8 | ch[2];
        }
        ASSERT_EQ(At(at + x, at + y), want) << x << "," << y;
      }
    }
  }
}

TEST_F(FontTest, HalfWidthSpacesMissingCharactersAndSizes) {
  LoadSize8(false);
  MakeSlot(plat::kFormatA8R8G8B8);
  // The half-width glyphs follow the 7023 full-width ones; 94 of them come before the katakana,
  // and 0xB1 is 16 past 0xA1, so this is glyph 7133.
  const int32_t n = gFontGlyphCount + 94 + (0xB1 - 0xA1);
  // Katakana by byte value; half width 4; a slot without bold data draws the body for style 1.
  ASSERT_EQ(DrawGlyph(&slot_, 0, 0, 0xB1, 8, 0xFF, 0xFF, 0xFF, 1), 1);
  EXPECT_EQ(At(3, 7), static_cast<uint32_t>(17 * BodyNibble(n, 3, 7)) << 24 | 0xFFFFFFu);
  EXPECT_EQ(At(4, 7), 0u);
  EXPECT_EQ(DrawGlyph(&slot_, 0, 0, 0x20, 8, 0, 0, 0, 0), 1);
  // 0x8140 with its bytes swapped. Spaces count as drawn and return 1, unlike the unknown 0x7F
  // below.
  EXPECT_EQ(DrawGlyph(&slot_, 0, 0, 0x4081, 8, 0, 0, 0, 0), 1) << "full-width space";
  EXPECT_EQ(DrawGlyph(&slot_, 0, 0, 0x7F, 8, 0, 0, 0, 0), 0);
  EXPECT_NE(debug_.find("描画できない文字が含まれています。"), std::string::npos);
  // An unloaded size warns once, not once a character.
  EXPECT_EQ(DrawGlyph(&slot_, 0, 0, 0x41, 12, 0, 0, 0, 0), 0);
  EXPECT_EQ(DrawGlyph(&slot_, 0, 0, 0x42, 12, 0, 0, 0, 0), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "そのサイズのフォントは読みこまれていません[12]\n");
  // DrawRubyString skips spaces without moving on.
  MakeSlot(plat::kFormatA8R8G8B8);
  EXPECT_EQ(DrawRubyString(nullptr, 0, 0, 0, 0, "A", 8, 0, 0, 0, 0), 0);
  EXPECT_EQ(DrawRubyString(&slot_, 0, 0, 1, 0, "A B", 8, 0xFF, 0xFF, 0xFF, 0), 1);
  // The half-width glyphs begin with '!' (0x21), so 'B' is number 33 among them.
  const int32_t b = gFontGlyphCount + ('B' - 0x21);
  EXPECT_EQ(At(5, 0), static_cast<uint32_t>(17 * BodyNibble(b, 0, 0)) << 24 | 0xFFFFFFu) << "B right after A";
  EXPECT_EQ(FontEntryNoOp(), 1);
}

}  // namespace
}  // namespace kvtest
