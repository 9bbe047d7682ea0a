// Drawing a layout picture: rectangles straight into the pixels, labels through FreeType.
#include "lib/layout_image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/fontfind.h"

namespace kvtool {

namespace {

// Interprets a small text language one line at a time and draws each statement at once, so later
// statements cover or blend over earlier ones. The size statement must come first, because it
// allocates the pixels in the caller's fixture and points the canvas at them. Rectangles overwrite
// pixels while text is blended by coverage, and the font is opened only when the first statement
// with text needs it. An error ends the run with its line number, leaving whatever was drawn so
// far in the output.
struct Canvas {
  int32_t w = 0, h = 0;
  std::vector<uint8_t>* bgra = nullptr;

  // Source-over blending with colours that are not premultiplied by alpha, clipped to the picture.
  void Blend(int32_t x, int32_t y, uint32_t argb, uint32_t coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &(*bgra)[(static_cast<size_t>(y) * w + x) * 4];
    // Scales the colour's own alpha by the glyph coverage.
    const uint32_t a = ((argb >> 24) & 0xFF) * coverage / 255;
    const uint32_t src[3] = {argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF};
    const uint32_t da = p[3];
    const uint32_t outA = a + da * (255 - a) / 255;
    for (int c = 0; c < 3; ++c) {
      // Dividing by the resulting alpha undoes the weighting, and an alpha of 0 must skip it.
      // Opaque white at coverage 128 over opaque black gives a = 128, outA = 255 and a channel of
      // 255 * 128 / 255 = 128.
      const uint32_t mixed = outA ? (src[c] * a + p[c] * da * (255 - a) / 255) / outA : 0;
      p[c] = static_cast<uint8_t>(std::min<uint32_t>(mixed, 255));
    }
    p[3] = static_cast<uint8_t>(outA);
  }
  // Replaces all four channels, alpha included, so filling with a transparent colour erases what
  // was there.
  void Put(int32_t x, int32_t y, uint32_t argb) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &(*bgra)[(static_cast<size_t>(y) * w + x) * 4];
    p[0] = static_cast<uint8_t>(argb), p[1] = static_cast<uint8_t>(argb >> 8);
    p[2] = static_cast<uint8_t>(argb >> 16), p[3] = static_cast<uint8_t>(argb >> 24);
  }
  // Clipping the loop limits first keeps huge rectangles cheap, and a zero or negative size draws
  // nothing.
  void Fill(int32_t x, int32_t y, int32_t fw, int32_t fh, uint32_t argb) {
    for (int32_t j = std::max(y, 0); j < std::min(y + fh, h); ++j)
      for (int32_t i = std::max(x, 0); i < std::min(x + fw, w); ++i) Put(i, j, argb);
  }
};

// Holds the library and the face together; the face is closed first because the library owns it.
struct Font {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  bool Open(std::string* error) {
    // Later calls reuse the open face, so each text statement can call this without a check of its
    // own.
    if (face) return true;
    std::string path;
    int index = 0;
    if (!plat::FindJapaneseFont(&path, &index)) {
      *error = "no Japanese font is installed";
      return false;
    }
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), index, &face) != 0) {
      *error = "cannot open " + path;
      return false;
    }
    return true;
  }
};

std::vector<uint32_t> DecodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = static_cast<uint8_t>(s[i]);
    int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    // A sequence cut off at the end of the string keeps the bits read so far; the step by n then
    // passes the end and finishes the loop.
    for (int k = 1; k < n && i + k < s.size(); ++k) c = c << 6 | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// Draws the text with the em box's top-left at (x, y); returns the pen's end.
int32_t DrawLabel(Font& font, Canvas& canvas, int32_t x, int32_t y, int32_t px, uint32_t argb,
                  const std::vector<uint32_t>& text) {
  FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(px));
  const int32_t baseline = y + static_cast<int32_t>(std::lround(0.88 * px));
  int32_t pen = x;
  for (uint32_t ch : text) {
    const FT_UInt glyph = FT_Get_Char_Index(font.face, ch);
    // A character the font lacks is left out and takes no room.
    if (glyph == 0 || FT_Load_Glyph(font.face, glyph, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = font.face->glyph;
    if (g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
      for (uint32_t j = 0; j < g->bitmap.rows; ++j)
        for (uint32_t i = 0; i < g->bitmap.width; ++i) {
          const uint8_t v = g->bitmap.buffer[static_cast<ptrdiff_t>(j) * g->bitmap.pitch + i];
          if (v) canvas.Blend(pen + g->bitmap_left + static_cast<int32_t>(i), baseline - g->bitmap_top + static_cast<int32_t>(j), argb, v);
        }
    }
    // The advance is in 1/64 pixel. It is added even when nothing was drawn, so a space still
    // moves the pen.
    pen += static_cast<int32_t>(g->advance.x >> 6);
  }
  return pen;
}

// Accepts a whole decimal word only, so "12x" fails. The limit of 100000 either way keeps the sums
// of coordinates and sizes well inside 32 bits.
bool Number(const std::string& t, int32_t* v) {
  char* end = nullptr;
  long n = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || n < -100000 || n > 100000) return false;
  *v = static_cast<int32_t>(n);
  return true;
}
// Eight hexadecimal digits, alpha first: FFFF0000 is opaque red.
bool Color(const std::string& t, uint32_t* v) {
  char* end = nullptr;
  unsigned long n = std::strtoul(t.c_str(), &end, 16);
  if (t.size() != 8 || *end != '\0') return false;
  *v = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

bool RenderLayoutImage(const std::string& source, TgaFixture* out, std::string* error) {
  std::istringstream lines(source);
  std::string line;
  int number = 0;
  Canvas canvas;
  Font font;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    // Cuts the comment before the words are split, so a label's text cannot contain this character
    // either.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string op;
    if (!(words >> op)) continue;
    std::vector<std::string> a;
    std::string w;
    if (op == "label") {
      // Only the first four words are split off; the rest of the line is the text, with its inner
      // spaces kept. It is added even when empty, so a label without text passes the count check
      // and draws nothing.
      for (int i = 0; i < 4 && words >> w; ++i) a.push_back(w);
      std::string rest;
      std::getline(words, rest);
      rest.erase(0, rest.find_first_not_of(" \t"));
      a.push_back(rest);
    } else {
      while (words >> w) a.push_back(w);
    }
    int32_t n[6] = {};
    uint32_t color = 0;
    // Checks the count before reading, and fills n from the front with the leading arguments.
    auto numbers = [&](size_t count) {
      if (a.size() < count) return false;
      for (size_t i = 0; i < count; ++i)
        if (!Number(a[i], &n[i])) return false;
      return true;
    };
    if (op == "size") {
      if (a.size() != 2 || !numbers(2) || n[0] < 1 || n[1] < 1 || n[0] > 4096 || n[1] > 4096) return fail("size W H");
      out->width = canvas.w = n[0];
      out->height = canvas.h = n[1];
      out->bitsPerPixel = 32;
      // A second size statement starts over with an empty, fully transparent picture.
      out->pixels.assign(static_cast<size_t>(n[0]) * n[1] * 4, 0);
      canvas.bgra = &out->pixels;
      continue;
    }
    if (canvas.bgra == nullptr) return fail("the layout starts with its size");
    if (op == "fill") {
      if (a.size() != 5 || !numbers(4) || !Color(a[4], &color)) return fail("fill X Y W H COLOR");
      canvas.Fill(n[0], n[1], n[2], n[3], color);
    } else if (op == "frame") {
      if (a.size() != 6 || !numbers(5) || !Color(a[5], &color)) return fail("frame X Y W H T COLOR");
      // The border lies inside the rectangle: at y 10 with height 50 and thickness 2, the bottom
      // strip starts at 10 + 50 - 2 = 58. The corners are painted twice, which changes nothing as
      // fills overwrite.
      const int32_t t = n[4];
      canvas.Fill(n[0], n[1], n[2], t, color);
      canvas.Fill(n[0], n[1] + n[3] - t, n[2], t, color);
      canvas.Fill(n[0], n[1], t, n[3], color);
      canvas.Fill(n[0] + n[2] - t, n[1], t, n[3], color);
    } else if (op == "label") {
      if (a.size() != 5 || !numbers(3) || !Color(a[3], &color) || n[2] < 4 || n[2] > 256) {
        return fail("label X Y PIXELS COLOR TEXT");
      }
      // Passing the error string back in works because the new message is built completely before
      // it is assigned.
      if (!font.Open(error)) return fail(*error);
      DrawLabel(font, canvas, n[0], n[1], n[2], color, DecodeUtf8(a[4]));
    } else if (op == "ascii") {
      if (a.size() != 6 || !numbers(5) || !Color(a[5], &color) || n[4] < 4 || n[4] > 256) {
        return fail("ascii X Y CELLW CELLH PIXELS COLOR");
      }
      if (!font.Open(error)) return fail(*error);
      // The grid starts at code 32, whose cell stays empty. Code 65 gives k = 33, so it goes to
      // column 1 of row 2.
      for (uint32_t c = 33; c < 128; ++c) {
        const int32_t k = static_cast<int32_t>(c) - 32;
        DrawLabel(font, canvas, n[0] + (k % 16) * n[2], n[1] + (k / 16) * n[3], n[4], color, {c});
      }
    } else {
      return fail("unknown statement " + op);
    }
  }
  // Catches a source with nothing but blank lines and comments.
  if (canvas.bgra == nullptr) return fail("no size");
  return true;
}

}  // namespace kvtool
