// The glyph sheets of the message font: every glyph of the sheet order drawn with FreeType from an
// installed Japanese font, white with its coverage in alpha, 80 cells a row and 96 rows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

struct GlyphSheetOptions {
  int32_t cell = 40;     // 40: a 28-pixel em in the 32-pixel body area at offset 4; 24: a 14-pixel em
  bool outline = false;  // the body coverage dilated (3 pixels; 2 in 24-pixel cells)
  bool shadow = false;   // outline sheets: a 1-pixel shadow down and right as well
  std::string fontPath;  // full-width glyphs (empty: found through fontconfig)
  int fontIndex = 0;
  std::string monoPath;  // half-width glyphs (empty: found through fontconfig)
  int monoIndex = 0;
};

constexpr int32_t kGlyphSheetRows = 96;

// The sheet as top-down B, G, R, A pixels; false with the reason in *error.
bool RenderGlyphSheet(const GlyphSheetOptions& options, int32_t* width, int32_t* height, std::vector<uint8_t>* bgra,
                      std::string* error);
// The Unicode character of a sheet code (lead byte high; 0xFFB1-0xFFDD the katakana bytes); 0 none.
uint32_t SheetCodeToUnicode(uint16_t code);

}  // namespace kvtool
