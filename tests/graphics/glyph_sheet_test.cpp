// The glyph sheets kv-glyphs writes: each glyph in its cell of the sheet order, placed as the text
// windows cut it, and the outline sheet covering the body.
#include <gtest/gtest.h>

#include "graphics/glyph_tables.h"
#include "lib/glyph_sheet.h"

namespace {

class GlyphSheetTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kvtool::GlyphSheetOptions o;
    o.cell = 24;
    std::string error;
    ASSERT_TRUE(kvtool::RenderGlyphSheet(o, &width_, &height_, &body_, &error)) << error;
    o.outline = true;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(kvtool::RenderGlyphSheet(o, &w, &h, &outline_, &error)) << error;
  }
  // Coverage sum of glyph g's cell within columns [x0, x1) of the cell.
  static int64_t Cover(const std::vector<uint8_t>& px, int32_t g, int32_t x0 = 0, int32_t x1 = 24) {
    int64_t sum = 0;
    const int32_t cx = g % kSheetColumns * 24, cy = g / kSheetColumns * 24;
    for (int32_t y = 0; y < 24; ++y) {
      for (int32_t x = x0; x < x1; ++x) sum += px[(static_cast<size_t>(cy + y) * width_ + cx + x) * 4 + 3];
    }
    return sum;
  }
  static int32_t width_, height_;
  static std::vector<uint8_t> body_, outline_;
};
int32_t GlyphSheetTest::width_ = 0, GlyphSheetTest::height_ = 0;
std::vector<uint8_t> GlyphSheetTest::body_, GlyphSheetTest::outline_;

TEST_F(GlyphSheetTest, GlyphsSitInTheirCells) {
  EXPECT_EQ(width_, 1920);
  EXPECT_EQ(height_, 2304);
  EXPECT_EQ(body_[0], 255) << "white";
  const int32_t kanji = MapSjisToGlyph(0x889F, 1), a = MapSjisToGlyph('A', 1), ka = MapSjisToGlyph(0xFFB6, 1);
  EXPECT_GT(Cover(body_, kanji), 24 * 24 * 255 / 10);
  // Half-width forms stay in the left half of their cell.
  EXPECT_GT(Cover(body_, a, 0, 12), 0);
  EXPECT_EQ(Cover(body_, a, 13, 24), 0);
  EXPECT_GT(Cover(body_, ka, 0, 12), 0);
  // The space, the user row and the cell past the last glyph stay empty.
  EXPECT_EQ(Cover(body_, MapSjisToGlyph(0x20, 1)), 0);
  EXPECT_EQ(Cover(body_, MapSjisToGlyph(0xF040, 1)), 0);
  EXPECT_EQ(Cover(body_, kSheetGlyphCount), 0);
  EXPECT_GT(Cover(outline_, kanji), Cover(body_, kanji)) << "dilated";
  EXPECT_EQ(kvtool::SheetCodeToUnicode(0x889F), 0x4E9Cu);
  EXPECT_EQ(kvtool::SheetCodeToUnicode(0xFFB1), 0xFF71u);
  EXPECT_EQ(kvtool::SheetCodeToUnicode(0x41), 0x41u);
}

}  // namespace
