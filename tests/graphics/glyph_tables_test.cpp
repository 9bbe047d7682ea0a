// The glyph order of the sheets and of the font files.
#include <gtest/gtest.h>

#include "graphics/glyph_tables.h"

namespace {

// Pins down the numbering that the sheets and the font files share with the code drawing from
// them. A sheet code maps to its offset within a range plus the lengths of the ranges before it,
// so 0x8145 is 139 + 5 = 144. A code in no range gives the glyph count, 7655 or 3728 depending on
// the flag.
TEST(GlyphTablesTest, MapSjisToGlyphFollowsTheSheetOrder) {
  struct Case {
    uint16_t code;
    int32_t flag;
    int32_t glyph;
  };
  const Case cases[] = {
      {0x20, 1, 0},      {0x7D, 1, 93},     {0x7E, 1, 7655},   {0xFFB1, 1, 94},   {0xB1, 1, 7655},
      {0xFFA1, 1, 7655}, {0xFFDE, 1, 7655}, {0x8140, 1, 139},  {0x8145, 1, 144},  {0x889F, 1, 748},
      {0xF040, 1, 7136}, {0xF040, 0, 3728}, {0x9872, 0, 3727}, {0xFC4B, 1, 7654}, {0xFC4C, 1, 7655},
      {0xFFFF, 1, 7655}, {0x0000, 0, 3728},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapSjisToGlyph(c.code, c.flag), c.glyph) << std::hex << c.code << " flag " << c.flag;
  }
}

TEST(GlyphTablesTest, CountsAndRows) {
  EXPECT_EQ(CountGlyphRanges(1), 7655);
  EXPECT_EQ(CountGlyphRanges(0), 3728);
  EXPECT_EQ(gSheetGlyphRanges[kSheetRangeRows].First, 0xFFFF);
  EXPECT_EQ(gSheetGlyphRangesShort[kSheetRangeRowsShort].First, 0xFFFF);
  // Font files: each row starts where the rows before it end; the full-width space comes last.
  EXPECT_EQ(gGlyphRanges[0].FirstGlyph, 0);
  // The first row holds 108 codes, so the second starts at 108. The last row starts at
  // gFontGlyphCount, one past the stored full-width glyphs.
  EXPECT_EQ(gGlyphRanges[1].FirstGlyph, 0x81AC - 0x8141 + 1);
  EXPECT_EQ(gGlyphRanges[kGlyphRangeRows - 1].FirstGlyph, gFontGlyphCount);
  EXPECT_EQ(gGlyphRanges[kGlyphRangeRows - 1].First, 0x8140);
  EXPECT_EQ(gHalfWidthGlyphRanges[1].FirstGlyph, 94);
  EXPECT_EQ(gHalfWidthGlyphRanges[2].FirstGlyph, 157);
  EXPECT_EQ(SheetCellPitch(0), 40);
  EXPECT_EQ(SheetCellPitch(1), 40);
  EXPECT_EQ(SheetCellPitch(2), 24);
  EXPECT_EQ(SheetCellPitch(3), 24);
}

}  // namespace
