// Drawing the glyph sheets: sheet order to Shift-JIS to Unicode, FreeType coverage placed in each
// cell, and the outline sheets' dilation.
#include "lib/glyph_sheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "graphics/glyph_tables.h"
#include "platform/fontfind.h"
#include "platform/text.h"

namespace kvtool {

namespace {

// Draws the message font's sheets by walking the ranges of sheet codes, turning each code into a
// Unicode character, rendering it into a one-cell coverage canvas and copying that canvas into the
// alpha of a white picture. RenderGlyphSheet drives the work and reuses one canvas, which it
// clears before every character it draws. A character of 0 means "nothing to draw" throughout: the
// UTF-8 decoder returns it for an empty string and for a length that does not fit the lead byte,
// and its cell then stays transparent.
uint32_t DecodeUtf8(const std::string& s) {
  if (s.empty()) return 0;
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
  uint32_t c = b(0);
  if (c < 0x80) return s.size() == 1 ? c : 0;
  if ((c & 0xE0) == 0xC0 && s.size() == 2) return (c & 0x1F) << 6 | (b(1) & 0x3F);
  // The bytes E4 BA 9C give 4 << 12 | 0x3A << 6 | 0x1C, which is 0x4E9C.
  if ((c & 0xF0) == 0xE0 && s.size() == 3) return (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  if ((c & 0xF8) == 0xF0 && s.size() == 4) {
    return (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
  return 0;
}

// Closes the face at the end of its scope, which must come before the library is shut down,
// because FT_Done_FreeType frees the faces that are still open.
struct Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

// The coverage of one character drawn with its em box at (left, top) into a cell-sized canvas.
void DrawCharacter(FT_Face face, uint32_t character, int32_t em, int32_t left, int32_t top, int32_t cell,
                   std::vector<uint8_t>& canvas) {
  FT_UInt index = FT_Get_Char_Index(face, character);
  // Glyph index 0 is the font's "missing character" glyph, so an unsupported character leaves the
  // canvas blank instead of showing a box.
  if (index == 0 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return;
  const FT_GlyphSlot g = face->glyph;
  // The copy below reads one byte per pixel, which holds only for the grey mode.
  if (g->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  // Ideographic em box: the baseline lies 0.88 em below its top.
  const int32_t baseline = top + static_cast<int32_t>(std::lround(0.88 * em));
  // FreeType counts bitmap_top upwards from the baseline while rows here run downwards, hence the
  // subtraction. With em 28 and top 6 the baseline is 6 + 25 = 31.
  const int32_t x0 = left + g->bitmap_left, y0 = baseline - g->bitmap_top;
  for (uint32_t y = 0; y < g->bitmap.rows; ++y) {
    for (uint32_t x = 0; x < g->bitmap.width; ++x) {
      int32_t cx = x0 + static_cast<int32_t>(x), cy = y0 + static_cast<int32_t>(y);
      // Parts of a glyph that reach beyond the cell are cut off, so the canvas is never written
      // out of bounds.
      if (cx < 0 || cy < 0 || cx >= cell || cy >= cell) continue;
      uint8_t v = g->bitmap.buffer[static_cast<ptrdiff_t>(y) * g->bitmap.pitch + x];
      uint8_t& d = canvas[static_cast<size_t>(cy) * cell + cx];
      d = std::max(d, v);
    }
  }
}

// Each pixel takes the largest coverage within the radius (and, with a shadow, of the pixel up and
// left of it as well).
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& in, int32_t cell, int32_t radius, bool shadow) {
  // Reads come from the input and writes go to a separate buffer; dilating in place would let
  // grown pixels grow again.
  std::vector<uint8_t> out(in.size(), 0);
  for (int32_t y = 0; y < cell; ++y) {
    for (int32_t x = 0; x < cell; ++x) {
      uint8_t m = 0;
      for (int32_t dy = -radius; dy <= radius; ++dy) {
        for (int32_t dx = -radius; dx <= radius; ++dx) {
          // Keeps the neighbourhood round: with radius 3 the offset (2, 2) counts, as 8 <= 9, but
          // (3, 1) does not, as 10 > 9.
          if (dx * dx + dy * dy > radius * radius) continue;
          int32_t sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= cell || sy >= cell) continue;
          m = std::max(m, in[static_cast<size_t>(sy) * cell + sx]);
        }
      }
      out[static_cast<size_t>(y) * cell + x] = m;
    }
  }
  if (shadow) {
    // Runs from the bottom right so that the pixel up and left has not been changed yet; the
    // opposite order would smear the shadow along the whole diagonal.
    for (int32_t y = cell - 1; y >= 1; --y) {
      for (int32_t x = cell - 1; x >= 1; --x) {
        uint8_t& d = out[static_cast<size_t>(y) * cell + x];
        d = std::max(d, out[static_cast<size_t>(y - 1) * cell + (x - 1)]);
      }
    }
  }
  return out;
}

}  // namespace

uint32_t SheetCodeToUnicode(uint16_t code) {
  std::string sjis;
  // Tested first, because a code such as 0xFFB1 stands for the single byte 0xB1 and would
  // otherwise be split into two bytes.
  if (code >= 0xFFB1 && code <= 0xFFDD) {
    sjis.push_back(static_cast<char>(code & 0xFF));
  } else if (code < 0x100) {
    sjis.push_back(static_cast<char>(code));
  } else {
    // Lead byte first: 0x889F becomes 88 9F, which converts to U+4E9C.
    sjis = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  }
  std::string utf8;
  if (!plat::TryCp932ToUtf8(sjis, &utf8)) return 0;
  return DecodeUtf8(utf8);
}

bool RenderGlyphSheet(const GlyphSheetOptions& o, int32_t* width, int32_t* height, std::vector<uint8_t>* bgra,
                      std::string* error) {
  if (o.cell != 40 && o.cell != 24) {
    *error = "the cell is 40 or 24 pixels";
    return false;
  }
  std::string fontPath = o.fontPath, monoPath = o.monoPath;
  int fontIndex = o.fontIndex, monoIndex = o.monoIndex;
  if (fontPath.empty() && !plat::FindFontFamily("Noto Sans CJK JP", 0x4E9C, &fontPath, &fontIndex) &&
      !plat::FindJapaneseFont(&fontPath, &fontIndex)) {
    *error = "no Japanese font is installed (fonts-noto-cjk)";
    return false;
  }
  // Runs after the full-width search so that its result can serve as the fallback; path and index
  // are taken over together.
  if (monoPath.empty() && !plat::FindFontFamily("Noto Sans Mono CJK JP", 0xFF71, &monoPath, &monoIndex)) {
    monoPath = fontPath, monoIndex = fontIndex;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    *error = "FreeType does not start";
    return false;
  }
  // The inner block ends the lives of both faces before the library is released below.
  bool ok = false;
  {
    Face full, half;
    if (FT_New_Face(library, fontPath.c_str(), fontIndex, &full.face) != 0 ||
        FT_New_Face(library, monoPath.c_str(), monoIndex, &half.face) != 0) {
      *error = "cannot open the font " + fontPath;
    } else {
      const int32_t cell = o.cell;
      const int32_t em = cell == 40 ? 28 : 14;
      const int32_t area = cell == 40 ? 32 : 24, offset = cell == 40 ? 4 : 0;
      const int32_t radius = cell == 40 ? 3 : 2;
      const int32_t w = kSheetColumns * cell, h = kGlyphSheetRows * cell;
      bgra->assign(static_cast<size_t>(w) * h * 4, 0);
      // Colour is white in every pixel and alpha stays 0, so only alpha needs writing for each
      // glyph.
      for (size_t p = 0; p < bgra->size(); p += 4) (*bgra)[p] = (*bgra)[p + 1] = (*bgra)[p + 2] = 255;
      std::vector<uint8_t> canvas(static_cast<size_t>(cell) * cell);
      int32_t g = 0;
      for (const SheetGlyphRange* r = gSheetGlyphRanges; r->First != 0xFFFF; ++r) {
        // The cell counter advances in the loop header, so a skipped character still uses up its
        // cell and later glyphs keep their places.
        for (uint32_t code = r->First; code <= r->Last; ++code, ++g) {
          uint32_t character = SheetCodeToUnicode(static_cast<uint16_t>(code));
          if (character == 0) continue;
          std::fill(canvas.begin(), canvas.end(), 0);
          const bool halfWidth = code < 0x100 || code >= 0xFFB1;
          // Full width: the em box centred in the body area; half width: in its left half.
          const int32_t boxW = halfWidth ? em / 2 : em;
          // In a 40-pixel cell a full-width box starts at 4 + (32 - 28) / 2 = 6 and a half-width
          // one at 4 + (16 - 14) / 2 = 5.
          const int32_t left = offset + ((halfWidth ? area / 2 : area) - boxW) / 2;
          const int32_t top = offset + (area - em) / 2;
          DrawCharacter(halfWidth ? half.face : full.face, character, em, left, top, cell, canvas);
          const std::vector<uint8_t> cover = o.outline ? Dilate(canvas, cell, radius, o.shadow) : canvas;
          // With 80 columns and 40-pixel cells, glyph 81 lands in column 1 of row 1, at (40, 40).
          const int32_t cx = g % kSheetColumns * cell, cy = g / kSheetColumns * cell;
          for (int32_t y = 0; y < cell; ++y) {
            for (int32_t x = 0; x < cell; ++x) {
              (*bgra)[(static_cast<size_t>(cy + y) * w + cx + x) * 4 + 3] = cover[static_cast<size_t>(y) * cell + x];
            }
          }
        }
      }
      *width = w;
      *height = h;
      ok = true;
    }
  }
  FT_Done_FreeType(library);
  return ok;
}

}  // namespace kvtool
