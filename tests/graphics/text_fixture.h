// Text-window tests: a recorder in front of DrawObjectImpl that keeps every text cell, readably.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/api.h"
#include "graphics/glyph_tables.h"
#include "graphics/text_engine.h"
#include "graphics/text_window.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "support/testsupport.h"

namespace kvtest {

struct TextCell {
  int32_t texture;
  float srcLeft, srcTop, srcW, srcH;
  float x0, y0, x1, y1;
  uint32_t color, add;
  int32_t blend, filter;
};

inline std::vector<TextCell>& RecordedCells() {
  static std::vector<TextCell> cells;
  return cells;
}

inline int32_t RecordTextCell(const GraphicsObject& o) {
  RecordedCells().push_back(TextCell{o.Texture, o.SourceLeft, o.SourceTop, o.SourceRight - o.SourceLeft,
                                     o.SourceBottom - o.SourceTop, o.CornerX[0], o.CornerY[0], o.CornerX[3],
                                     o.CornerY[3], o.MultiplyColor[0], o.AddColor[0], o.BlendMode, o.FilterMode});
  return 0;
}

// The character of a sheet glyph number, as UTF-8 ("?" for the empty cell).
inline std::string GlyphText(int32_t g) {
  int32_t n = 0;
  for (const SheetGlyphRange* r = gSheetGlyphRanges; r->First != 0xFFFF; ++r) {
    int32_t size = r->Last - r->First + 1;
    if (g < n + size) {
      uint16_t code = static_cast<uint16_t>(r->First + g - n);
      std::string sjis;
      if (code >= 0xFF00) {
        sjis = std::string(1, static_cast<char>(code & 0xFF));
      } else if (code < 0x100) {
        sjis = std::string(1, static_cast<char>(code));
      } else {
        sjis = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
      }
      return plat::Cp932ToUtf8(sjis);
    }
    n += size;
  }
  return "?";
}

// "字 x,y wW vV fF aA RRGGBB": the character, the cell's top-left (relative to the base slot),
// its width, the sheet variant, the filter, the alpha and the colour.
inline std::string Describe(const TextCell& c, int32_t baseSlot) {
  int32_t variant = c.texture - baseSlot;
  int32_t pitch = SheetCellPitch(variant);
  int32_t left = static_cast<int32_t>(c.srcLeft), top = static_cast<int32_t>(c.srcTop);
  int32_t g = (top - top % pitch) / pitch * kSheetColumns + (left - left % pitch) / pitch;
  char text[96];
  std::snprintf(text, sizeof text, " %g,%g w%g v%d f%d a%u %06X", c.x0, c.y0, c.x1 - c.x0, variant, c.filter,
                c.color >> 24, c.color & 0xFFFFFF);
  return GlyphText(g) + text;
}

class TextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ClearShownMessageBoxes();
    gTextTagWarningShown = gTextLineWarningShown = gTextureTagWarningShown = 0;
    RecordedCells().clear();
    gTextCellDrawer = RecordTextCell;
  }
  void TearDown() override {
    gTextCellDrawer = DrawObjectImpl;
    ReleaseObject(1);
    ClearTextWindow(5);
  }
  // The recorded cells, described.
  std::vector<std::string> Cells() const {
    std::vector<std::string> out;
    for (const TextCell& c : RecordedCells()) out.push_back(Describe(c, 452));
    return out;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::ShownMessageBoxes()) out.push_back(b.text);
    return out;
  }
  ScopedEnv headless_{"KV_HEADLESS", "1"};
};

}  // namespace kvtest
