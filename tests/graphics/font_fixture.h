// Bitmap font files made by the tests: every glyph pixel a known function of (glyph, x, y), with
// the two nibbles of a byte different, so a swapped nibble or a wrong offset shows.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/glyph_tables.h"

namespace kvtest {

// Nibble of pixel (x, y) of glyph n (full-width 0..7022, half-width 7023 + 0..156).
inline int32_t BodyNibble(int32_t n, int32_t x, int32_t y) { return (n * 7 + x * 3 + y * 5 + 1) & 15; }
inline int32_t BoldNibble(int32_t n, int32_t x, int32_t y) { return (n * 5 + x * 7 + y * 2 + 9) & 15; }

inline void PutGlyph(std::vector<uint8_t>& out, int32_t n, int32_t w, int32_t h, bool bold) {
  int32_t row = (w + 1) / 2;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t b = 0; b < row; ++b) {
      int32_t lo = bold ? BoldNibble(n, 2 * b, y) : BodyNibble(n, 2 * b, y);
      int32_t hi = 2 * b + 1 < w ? (bold ? BoldNibble(n, 2 * b + 1, y) : BodyNibble(n, 2 * b + 1, y)) : 0;
      out.push_back(static_cast<uint8_t>(lo | hi << 4));
    }
  }
}

// ".fd" of that size.
inline std::vector<uint8_t> MakeBodyFont(int32_t size) {
  std::vector<uint8_t> out;
  for (int32_t n = 0; n < gFontGlyphCount; ++n) PutGlyph(out, n, size, size, false);
  for (int32_t n = 0; n < kHalfWidthGlyphCount; ++n) PutGlyph(out, gFontGlyphCount + n, size / 2, size, false);
  return out;
}

// ".fk" of that size and outline width.
inline std::vector<uint8_t> MakeBoldFont(int32_t size, uint32_t w) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
                              static_cast<uint8_t>(w >> 24)};
  int32_t s = size + 2 * static_cast<int32_t>(w);
  for (int32_t n = 0; n < gFontGlyphCount; ++n) PutGlyph(out, n, s, s, true);
  for (int32_t n = 0; n < kHalfWidthGlyphCount; ++n) {
    PutGlyph(out, gFontGlyphCount + n, size / 2 + 2 * static_cast<int32_t>(w), s, true);
  }
  return out;
}

// The font-file glyph number of a double-byte code (lead byte high).
inline int32_t FontGlyphOf(uint16_t code) {
  for (const FontGlyphRange& r : gGlyphRanges) {
    if (code >= r.First && code <= r.Last) return r.FirstGlyph + code - r.First;
  }
  return -1;
}

}  // namespace kvtest
