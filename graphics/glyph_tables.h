// The code tables that order the glyphs of the glyph sheets and of the bitmap font files, and the
// lookups from a Shift-JIS code to a glyph number. Constant data; any thread.
#pragma once
#include <array>
#include <cstdint>

// One row of a sheet table: the Shift-JIS codes first..last (lead byte high). A table ends with
// the row (0xFFFF, 0xFFFF).
struct SheetGlyphRange {
  uint16_t First;
  uint16_t Last;
};
// One row of the font files' double-byte order: its first glyph number and its codes.
struct FontGlyphRange {
  int32_t FirstGlyph;
  uint16_t First;
  uint16_t Last;
};
// One row of the font files' single-byte order.
struct HalfWidthGlyphRange {
  int32_t FirstGlyph;
  uint8_t First;
  uint8_t Last;
};

constexpr int32_t kSheetRangeRows = 59, kSheetRangeRowsShort = 36;
constexpr int32_t kSheetGlyphCount = 7655, kSheetGlyphCountShort = 3728;
constexpr int32_t kGlyphRangeRows = 53, kHalfWidthRangeRows = 3;
// Full-width glyphs in a font file (the last row of gGlyphRanges, the full-width space, has none).
constexpr int32_t gFontGlyphCount = 7023;
// Half-width glyphs in a font file (the space row has none).
constexpr int32_t kHalfWidthGlyphCount = 157;
// Sheets: 80 cells a row; a 40-pixel pitch for variants 0 and 1, 24 for 2 and above.
constexpr int32_t kSheetColumns = 80;

extern const SheetGlyphRange gSheetGlyphRanges[kSheetRangeRows + 1];
extern const SheetGlyphRange gSheetGlyphRangesShort[kSheetRangeRowsShort + 1];
extern const std::array<FontGlyphRange, kGlyphRangeRows> gGlyphRanges;
extern const HalfWidthGlyphRange gHalfWidthGlyphRanges[kHalfWidthRangeRows];

// Glyph number of a code in the long table (flag non-zero) or the short one (flag 0); a code in no
// row gives the table's glyph count (the empty cell one past the last glyph).
int32_t MapSjisToGlyph(uint16_t code, int32_t tableFlag);
// Total glyph count of the chosen table (7655 or 3728).
int32_t CountGlyphRanges(int32_t tableFlag);
// Cell pitch in pixels of a sheet variant.
inline int32_t SheetCellPitch(int32_t variant) { return variant <= 1 ? 40 : 24; }
