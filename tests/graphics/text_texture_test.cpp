// Text textures: the tagged text written into a slot's tiles with generated bitmap fonts.
#include <filesystem>

#include "draw_fixture.h"
#include "font_fixture.h"
#include "graphics/font.h"

namespace kvtest {
namespace {

class TextTextureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    std::filesystem::create_directories(dir_ / "fon");
    ASSERT_TRUE(WriteBytes(dir_ / "fon/font16.fd0", MakeBodyFont(16)));
    ASSERT_TRUE(WriteBytes(dir_ / "fon/font16.fk0", MakeBoldFont(16, 1)));
    SetFontArchive("fon");
    LoadFont(16, 0);
    ASSERT_EQ(gFontSlots[0].Size, 16);
  }
  void TearDown() override {
    FreeAllFonts();
    GraphicsTest::TearDown();
  }
  // Pixel (x, y) of a slot as (alpha, r, g, b) in 0..15 (16-bit tiles) or 0..255.
  std::array<int32_t, 4> At(const TextureSlot& s, int32_t x, int32_t y) {
    plat::GpuTexture* t = s.Tiles[(y / s.TileHeight) * s.TileColumns + x / s.TileWidth];
    plat::GpuLockedRect lr{};
    EXPECT_EQ(plat::GpuLockTexture(t, 0, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
    const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + (y % s.TileHeight) * lr.pitch;
    std::array<int32_t, 4> out{};
    if (s.Format == plat::kFormatA4R4G4B4) {
      uint16_t v = reinterpret_cast<const uint16_t*>(row)[x % s.TileWidth];
      out = {v >> 12, (v >> 8) & 15, (v >> 4) & 15, v & 15};
    } else {
      uint32_t v = reinterpret_cast<const uint32_t*>(row)[x % s.TileWidth];
      out = {static_cast<int32_t>(v >> 24), static_cast<int32_t>((v >> 16) & 255), static_cast<int32_t>((v >> 8) & 255),
             static_cast<int32_t>(v & 255)};
    }
    plat::GpuUnlockTexture(t, 0);
    return out;
  }
};

TEST_F(TextTextureTest, OutlineTextIsBoldRecolouredByBodyCoverage) {
  // 亜 then the half-width katakana ｱ; line spacing 2 puts the text at y = 4, spacing 4 keeps the outlines apart.
  ASSERT_EQ(CreateTextTexture(20, "\x88\x9F\xB1", 16, 4, 1, 4, 2, 1, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0), 1);
  const TextureSlot& s = gTextureSlots[20];
  ASSERT_EQ(s.Type, kSlotText);
  const bool sixteen = s.Format == plat::kFormatA4R4G4B4;
  const int32_t full = sixteen ? 15 : 255;
  auto expect = [&](int32_t n, int32_t left, int32_t w, int32_t h) {
    for (int32_t by = 0; by < h; ++by) {
      for (int32_t bx = 0; bx < w; ++bx) {
        int32_t i = BodyNibble(n, bx, by);
        int32_t a = BoldNibble(n, bx + 1, by + 1);
        std::array<int32_t, 4> want = {sixteen ? a : 17 * a, i * full / 15, 0, full + i * (0 - full) / 15};
        ASSERT_EQ(At(s, left + 1 + bx, 5 + by), want) << bx << "," << by;
      }
    }
  };
  expect(FontGlyphOf(0x889F), 0, 16, 16);
  expect(gFontGlyphCount + 94 + (0xB1 - 0xA1), 20, 8, 16);
  // The bold glyph's own border (outside the body) keeps the outline colour.
  std::array<int32_t, 4> corner = At(s, 0, 4);
  EXPECT_EQ(corner[0], sixteen ? BoldNibble(FontGlyphOf(0x889F), 0, 0) : 17 * BoldNibble(FontGlyphOf(0x889F), 0, 0));
  EXPECT_EQ(corner[3], full);
  EXPECT_EQ(corner[1], 0);
}

TEST_F(TextTextureTest, RubyAndEmphasisAboveTheLine) {
  // Line spacing 8 puts the line at y = 16; the 16-pixel glyphs above it are ruby and dots.
  auto nibbleAt = [&](const TextureSlot& s, int32_t x, int32_t y) {
    std::array<int32_t, 4> p = At(s, x, y);
    return s.Format == plat::kFormatA4R4G4B4 ? p[0] : p[0] / 17;
  };
  // Ruby "a" over 亜: half = (16 - 8 x 1) / 2 = 4, so the gap is 8 and the ruby starts at 4, y - 10.
  ASSERT_EQ(CreateTextTexture(20, "<R\x88\x9F|a>", 16, 4, 1, 0, 8, 0, 255, 255, 255, 0, 0, 0, 1, 0), 1);
  const int32_t a = gFontGlyphCount + ('a' - 0x21);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(nibbleAt(gTextureSlots[20], 4 + x, 6 + y), BodyNibble(a, x, y)) << x << "," << y;
  }
  // A dot (0xA5) over a double-byte character at (x + (16 - 8) / 2 + 1, y - 11).
  ASSERT_EQ(CreateTextTexture(21, "<A\x88\x9F>", 16, 4, 1, 0, 8, 0, 255, 255, 255, 0, 0, 0, 1, 0), 1);
  const int32_t dot = gFontGlyphCount + 94 + (0xA5 - 0xA1);
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(nibbleAt(gTextureSlots[21], 5 + x, 5 + y), BodyNibble(dot, x, y)) << x << "," << y;
  }
}

TEST_F(TextTextureTest, RedrawReplacesTheText) {
  ASSERT_EQ(CreateTextTexture(20, "\x88\x9F", 16, 4, 1, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0), 1);
  const TextureSlot& s = gTextureSlots[20];
  EXPECT_NE(At(s, 3, 5)[0], 0);
  ASSERT_EQ(RedrawTextTexture(20, "a", -1, 0, 0, -1, 0, 0), 1);
  EXPECT_STREQ(gTextWindows[s.Record].Text, "a");
  EXPECT_EQ(At(s, 12, 5)[0], 0) << "the old text is cleared";
  const int32_t n = gFontGlyphCount + ('a' - 0x21);
  EXPECT_EQ(At(s, 3, 5)[0], s.Format == plat::kFormatA4R4G4B4 ? BodyNibble(n, 3, 1) : 17 * BodyNibble(n, 3, 1));
  EXPECT_EQ(RedrawTextTexture(21, "a", -1, 0, 0, -1, 0, 0), 0) << "not a text texture";
}

}  // namespace
}  // namespace kvtest
