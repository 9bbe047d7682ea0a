// Layout drawing, transition masks and tone curves for the sample game's stage.
#include "lib/stage_images.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kvtool {
namespace {

// 5 x 7 glyphs, one row a byte (bit 4 leftmost), for ' ' to 'Z' and a few signs.
struct Glyph { char c; uint8_t rows[7]; };
const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}}, {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}},
};

// Lower-case letters use the capitals' glyphs, except 'x', which has its own. A character without
// a glyph, such as a space, gives nullptr, and the caller leaves a gap for it.
const Glyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z' && c != 'x') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : kFont) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

// Draws into a picture it does not own and reads the size on each call, so DrawLayout can create
// it before "size" has set the dimensions. The pixels must already hold width * height * 4 bytes.
struct Canvas {
  TgaFixture* t;
  void Put(int32_t x, int32_t y, uint32_t argb) {
    // Clipping each pixel here lets an ellipse hang over the picture's edge.
    if (x < 0 || y < 0 || x >= t->width || y >= t->height) return;
    uint8_t* p = &t->pixels[(static_cast<size_t>(y) * t->width + x) * 4];
    uint32_t a = argb >> 24;
    for (int i = 0; i < 3; ++i) {
      uint32_t s = (argb >> (8 * i)) & 0xFF;
      // Blends by the source alpha: 200 over 100 at alpha 128 gives (200 * 128 + 100 * 127) / 255
      // = 150. Byte 0 is the lowest colour byte, blue.
      p[i] = static_cast<uint8_t>((s * a + p[i] * (255 - a)) / 255);
    }
    // Alpha takes the larger value, so a translucent shape never makes an opaque pixel
    // translucent.
    p[3] = static_cast<uint8_t>(std::max<uint32_t>(p[3], a));
  }
  void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
    // The bounds are cut to the picture before looping, and a zero or negative width or height
    // draws nothing.
    for (int32_t j = std::max(0, y); j < std::min(t->height, y + h); ++j)
      for (int32_t i = std::max(0, x); i < std::min(t->width, x + w); ++i) Put(i, j, c);
  }
};

// Mixes the four bytes separately, alpha included. f must lie in 0 to 1, or a result could leave
// its byte and spill into the next one. Halfway from 0 to 255 is 127.5, which rounds to 128.
uint32_t Mix(uint32_t a, uint32_t b, double f) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    double ca = (a >> (8 * i)) & 0xFF, cb = (b >> (8 * i)) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * f)) << (8 * i);
  }
  return out;
}

// The length check makes the alpha digits mandatory: "FF0000" is refused rather than read as a
// colour with zero alpha.
bool ParseColour(const std::string& s, uint32_t* c) {
  if (s.size() != 8) return false;
  char* end = nullptr;
  *c = static_cast<uint32_t>(std::strtoul(s.c_str(), &end, 16));
  return end && *end == 0;
}

}  // namespace

// Commands draw at once in source order, so later shapes cover earlier ones. A further "size"
// starts again with a cleared picture. After a failure the picture keeps what was drawn up to
// then.
bool DrawLayout(const std::string& layout, TgaFixture* picture, std::string* error) {
  std::istringstream in(layout);
  std::string line;
  int lineNo = 0;
  bool sized = false;
  Canvas cv{picture};
  auto fail = [&](const char* why) {
    *error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    size_t hash = line.find('#');
    // Only a '#' in the first column starts a comment, so that a label's text can contain the
    // sign, which the font has.
    std::string body = line.substr(0, hash == 0 ? 0 : std::string::npos);
    std::istringstream words(body);
    std::string cmd;
    if (!(words >> cmd)) continue;
    if (cmd == "size") {
      int32_t w = 0, h = 0;
      if (!(words >> w >> h) || w < 1 || h < 1 || w > 4096 || h > 4096) return fail("size W H, 1 to 4096");
      picture->width = w;
      picture->height = h;
      picture->bitsPerPixel = 32;
      picture->pixels.assign(static_cast<size_t>(w) * h * 4, 0);
      sized = true;
      continue;
    }
    if (!sized) return fail("the first command is size");
    std::string c1, c2, axis;
    uint32_t a = 0, b = 0;
    int32_t x = 0, y = 0, w = 0, h = 0, t = 0;
    if (cmd == "fill") {
      if (!(words >> c1) || !ParseColour(c1, &a)) return fail("fill AARRGGBB");
      // This blends instead of overwriting: 80FFFFFF on a fresh picture leaves colour bytes of 128
      // with alpha 128.
      cv.Rect(0, 0, picture->width, picture->height, a);
    } else if (cmd == "shade") {
      if (!(words >> axis >> c1 >> c2) || !ParseColour(c1, &a) || !ParseColour(c2, &b) || (axis != "x" && axis != "y"))
        return fail("shade x|y C1 C2");
      for (int32_t j = 0; j < picture->height; ++j)
        for (int32_t i = 0; i < picture->width; ++i) {
          // Dividing by size - 1 puts exactly C1 on the first pixel and C2 on the last; at width
          // 5, column 2 gets 0.5. The minimum of 1.0 avoids dividing by zero for a single row or
          // column.
          double f = axis == "x" ? i / std::max(1.0, picture->width - 1.0) : j / std::max(1.0, picture->height - 1.0);
          uint32_t c = Mix(a, b, f);
          uint8_t* p = &picture->pixels[(static_cast<size_t>(j) * picture->width + i) * 4];
          // Stores all four bytes directly, so unlike the other drawing commands it replaces what
          // was there, alpha included.
          for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(c >> (8 * k));
        }
    } else if (cmd == "rect") {
      if (!(words >> x >> y >> w >> h >> c1) || !ParseColour(c1, &a)) return fail("rect X Y W H C");
      cv.Rect(x, y, w, h, a);
    } else if (cmd == "frame") {
      if (!(words >> x >> y >> w >> h >> t >> c1) || !ParseColour(c1, &a) || t < 1) return fail("frame X Y W H T C");
      // The side bars run only between the top and bottom bars, so that a translucent colour is
      // not blended twice in the corners. With H 10 and T 2 they are 6 rows high.
      cv.Rect(x, y, w, t, a);
      cv.Rect(x, y + h - t, w, t, a);
      cv.Rect(x, y + t, t, h - 2 * t, a);
      cv.Rect(x + w - t, y + t, t, h - 2 * t, a);
    } else if (cmd == "ellipse") {
      if (!(words >> x >> y >> w >> h >> c1) || !ParseColour(c1, &a) || w < 1 || h < 1) return fail("ellipse X Y W H C");
      double rx = w / 2.0, ry = h / 2.0;
      for (int32_t j = 0; j < h; ++j)
        for (int32_t i = 0; i < w; ++i) {
          // Tests pixel centres, which keeps the shape symmetric: for a width of 4, dx is -0.75,
          // -0.25, 0.25 and 0.75.
          double dx = (i + 0.5 - rx) / rx, dy = (j + 0.5 - ry) / ry;
          if (dx * dx + dy * dy <= 1.0) cv.Put(x + i, y + j, a);
        }
    } else if (cmd == "label") {
      int32_t s = 0;
      if (!(words >> x >> y >> s >> c1) || !ParseColour(c1, &a) || s < 1 || s > 64) return fail("label X Y S C TEXT");
      std::string text;
      std::getline(words, text);
      // The rest of the line still begins with the separating space. Leading spaces are dropped;
      // those inside the text stay.
      size_t start = text.find_first_not_of(' ');
      text = start == std::string::npos ? "" : text.substr(start);
      int32_t pen = x;
      for (char ch : text) {
        const Glyph* g = FindGlyph(ch);
        if (g) {
          for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
              if (g->rows[r] & (0x10 >> col)) cv.Rect(pen + col * s, y + r * s, s, s, a);
        }
        // Five glyph columns and one empty one, so scale 2 moves 12 pixels. This also happens for
        // characters without a glyph.
        pen += 6 * s;
      }
    } else {
      return fail("unknown command");
    }
  }
  // Reached without a size when the source has only blank or comment lines.
  if (!sized) return fail("no size");
  return true;
}

// An unknown kind is noticed only at the first pixel, so on that failure the mask already has its
// new size and palette.
bool MakeMask(const std::string& kind, int32_t width, int32_t height, BmpFixture* mask) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return false;
  mask->width = width;
  mask->height = height;
  mask->bitsPerPixel = 8;
  mask->palette.clear();
  // A grey ramp of four-byte entries, so a pixel's index is also its brightness.
  for (int i = 0; i < 256; ++i) mask->palette.insert(mask->palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  mask->pixels.assign(static_cast<size_t>(width) * height, 0);
  const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, far = std::sqrt(cx * cx + cy * cy);
  // At height 480 a band is 30 rows. Heights below 16 would give 0, and the modulo below needs at
  // least 1.
  const int32_t band = std::max(1, height / 16);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      double v;
      if (kind == "ramp") {
        v = x / std::max(1.0, width - 1.0);
      } else if (kind == "radial") {
        // The distance is relative to the corner's, so values rise from the centre outwards; the
        // minimum divisor covers a 1 x 1 mask, where far is 0.
        v = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / std::max(1.0, far);
      } else if (kind == "blinds") {
        // Each band climbs from 0 to 1 and starts over: with 30 rows, row 29 gives 1 and row 30
        // gives 0 again.
        v = (y % band) / std::max(1.0, band - 1.0);
      } else {
        return false;
      }
      mask->pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
  return true;
}

// Returns three 256-byte tables in a row, channel c starting at c * 256, in the order of the gain
// and offset arrays. Clamping comes before the cast so that values do not wrap: with gain 1.5 and
// offset -20, input 10 gives 0, 100 gives 130 and 200 gives 255.
std::vector<uint8_t> MakeToneCurve(const double gain[3], const double offset[3]) {
  std::vector<uint8_t> out(768);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i)
      out[c * 256 + i] = static_cast<uint8_t>(std::clamp(std::lround(i * gain[c] + offset[c]), 0L, 255L));
  return out;
}

}  // namespace kvtool
