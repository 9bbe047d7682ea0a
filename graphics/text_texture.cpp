// Text textures: the tagged-text engine writing glyph pixels into the tiles of a texture slot with
// the bitmap fonts, once when the texture is made (and again after a device loss).
#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <string>

#include "core/report.h"
#include "graphics/font.h"
#include "graphics/text_engine.h"
#include "graphics/text_window.h"
#include "graphics/texture.h"
#include "platform/text.h"

namespace {

// The bitmap-font side of the engine: one pass at one DrawGlyph style.
class GlyphSink final : public TextEngineSink {
 public:
  GlyphSink(TextureSlot* slot, int32_t style) : slot_(slot), style_(style) {}

  // There is no display budget here, so a walk ends only at the end of the text or at the line
  // limit.
  bool Continue(TextEngine&) override { return true; }

  void Character(TextEngine& e, uint16_t code, bool doubleByte) override {
    const int32_t x = static_cast<int32_t>(e.X), y = static_cast<int32_t>(e.Y), s = static_cast<int32_t>(e.Size);
    int32_t r, g, b;
    Color(e, &r, &g, &b);
    // A double-byte code goes as its bytes lie in memory (lead byte low); katakana as byte values.
    uint16_t glyph = doubleByte ? static_cast<uint16_t>(code >> 8 | code << 8) : code;
    DrawGlyph(slot_, x, y, glyph, s, r, g, b, style_);
    if (e.Emphasis) {
      // Centres a mark 8 pixels wide over the character and adds one pixel. At size 24 a
      // double-byte character gives (24 - 8) / 2 + 1 = 9, and a single-byte one, half as wide,
      // gives (12 - 8) / 2 + 1 = 3.
      int32_t dx = doubleByte ? (s - 8) / 2 + 1 : (s / 2 - 8) / 2 + 1;
      DrawGlyph(slot_, x + dx, y - 11, 0xA5, 16, r, g, b, style_);
    }
  }

  void Ruby(TextEngine& e, const char* ruby, int32_t bytes, int32_t characters) override {
    const int64_t w = e.X - e.RubyStartX;
    // Half the room left over when each ruby byte takes 8 pixels. A base 48 wide with 4 bytes in 2
    // characters gives half = 8, so gap = 8 and the ruby starts 4 pixels in. Ruby wider than its
    // base gives a negative half: with 8 bytes it starts 8 pixels left of the base and the gap
    // stays 0.
    const int64_t half = (w - 8 * static_cast<int64_t>(bytes)) / 2;
    int64_t gap = 0, start = e.RubyStartX + half;
    if (half > 0) {
      gap = 2 * half / std::max(1, characters);
      start = e.RubyStartX + gap / 2;
    }
    int32_t r, g, b;
    Color(e, &r, &g, &b);
    // DrawRubyString takes a terminated string, so exactly the given bytes are copied out to get a
    // terminator behind them.
    ruby_.assign(ruby, static_cast<size_t>(bytes));
    // Ruby uses no style above 1: the outline pass of style 3 draws it with 1, while -1 and 0 pass
    // through unchanged.
    DrawRubyString(slot_, static_cast<int32_t>(start), static_cast<int32_t>(e.Y - 10), static_cast<int32_t>(gap),
                   0, ruby_.c_str(), 16, r, g, b, std::min(style_, 1));
  }

  bool ClickMark(TextEngine&) override { return false; }  // no marks in texture text
  void Pause(TextEngine&, int32_t) override {}
  void LineLimit(TextEngine&) override {}  // the texture engine stops silently
  void TooManyTags(TextEngine&) override { WarningBox(nullptr, "%s", SJIS("タグを開き過ぎです。ＭＡＸ １５")); }

  void TagBalance(TextEngine&, bool tooManyClosings) override {
    // An outlined text is walked twice with the same tags; the global flag keeps the second pass
    // from repeating the box.
    if (gTextureTagWarningShown) return;
    gTextureTagWarningShown = 1;
    WarningBox(nullptr, "%s",
               tooManyClosings ? SJIS("閉じタグ( > )の数が、開いた数より多くなっています")
                               : SJIS("タグが開いたままになっています。必ず閉じてください"));
  }

 private:
  void Color(const TextEngine& e, int32_t* r, int32_t* g, int32_t* b) const {
    // Matches the switches in LayoutTaggedText: a style above 0 follows the outline colour, which
    // "K" changes there, and the others follow the body colour of "B" and "C".
    if (style_ > 0) {
      *r = e.OutlineR, *g = e.OutlineG, *b = e.OutlineB;
    } else {
      *r = e.BodyR, *g = e.BodyG, *b = e.BodyB;
    }
  }

  TextureSlot* slot_;
  int32_t style_;
  std::string ruby_;
};

// Zeroes the pixels of every tile, alpha included. Tiles that are missing or can't be locked are
// skipped, and the rest are still cleared.
void ClearTiles(TextureSlot& s) {
  if (s.Tiles == nullptr) return;
  const uint32_t bytes = s.Format == plat::kFormatA4R4G4B4 ? 2 : 4;
  for (int32_t i = 0; i < s.TileColumns * s.TileRows; ++i) {
    plat::GpuLockedRect lr{};
    if (s.Tiles[i] == nullptr || plat::GpuFailed(plat::GpuLockTexture(s.Tiles[i], 0, nullptr, 0, &lr))) continue;
    for (int32_t y = 0; y < s.TileHeight; ++y) {
      // Rows lie pitch bytes apart, which may be more than the pixels need, so each row is cleared
      // by itself and only over its TileWidth pixels.
      std::memset(static_cast<uint8_t*>(lr.bits) + static_cast<std::ptrdiff_t>(y) * lr.pitch, 0,
                  static_cast<size_t>(s.TileWidth) * bytes);
    }
    plat::GpuUnlockTexture(s.Tiles[i], 0);
  }
}

}  // namespace

void LayoutTaggedText(TextureSlot* slot, int32_t x, int32_t y, int32_t charsPerLine, int32_t lines,
                      int32_t charSpacing, int32_t lineSpacing, int32_t fontSize, const char* text, int32_t r,
                      int32_t g, int32_t b, int32_t style, int32_t rubyOn) {
  if (text == nullptr) return;
  // Style 3 gives ColorTags false and OutlineTags true; -1 and 0 give the reverse, so each pass
  // obeys only the tags of its own colour. The engine keeps a reference to p, which therefore has
  // to outlive e.
  TextLayoutParams p{x, y, charsPerLine, lines, charSpacing, lineSpacing, fontSize, rubyOn, 3, style < 1, style > 0};
  TextEngine e(p, r & 0xFF, g & 0xFF, b & 0xFF);
  GlyphSink sink(slot, style);
  e.Run(text, sink);
}

void DrawTextToTexture(TextureSlot* slot, int32_t x, int32_t y, int32_t charsPerLine, int32_t lines,
                       int32_t charSpacing, int32_t lineSpacing, int32_t fontSize, const char* text, int32_t outlineOn,
                       int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR, int32_t outlineG,
                       int32_t outlineB, int32_t rubyOn) {
  // Lets the line-overflow warning appear again. Only the window sink raises it; the texture sink
  // stays silent at the line limit.
  gTextLineWarningShown = 0;
  if (!outlineOn) {
    LayoutTaggedText(slot, x, y, charsPerLine, lines, charSpacing, lineSpacing, fontSize, text, bodyR, bodyG, bodyB,
                     0, rubyOn);
    return;
  }
  // Bold glyphs in the outline colour, then the body recolours them by its own coverage.
  LayoutTaggedText(slot, x, y, charsPerLine, lines, charSpacing, lineSpacing, fontSize, text, outlineR, outlineG,
                   outlineB, 3, rubyOn);
  // The body goes one pixel right and down, inside the bold shape. It has to come second, because
  // it works on the pixels the outline pass has left.
  LayoutTaggedText(slot, x + 1, y + 1, charsPerLine, lines, charSpacing, lineSpacing, fontSize, text, bodyR, bodyG,
                   bodyB, -1, rubyOn);
}

int32_t RedrawTextTexture(int32_t slot, const char* text, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                          int32_t outlineR, int32_t outlineG, int32_t outlineB) {
  TextureSlot* s = GetTextureSlot(slot);
  if (s == nullptr || !s->InUse || s->Type != kSlotText) return 0;
  // SetTextWindowTextImpl indexes the array without a range check, so the record number is tested
  // here first.
  if (s->Record < 0 || s->Record >= kTextWindowCount || !gTextWindows[s->Record].InUse) return 0;
  TextWindowRecord& r = gTextWindows[s->Record];
  // The record is updated before anything is drawn: a colour passed as -1 keeps the stored one,
  // and the drawing below reads text and colours back from the record, not from the arguments.
  SetTextWindowTextImpl(s->Record, text, bodyR, bodyG, bodyB, outlineR, outlineG, outlineB);
  ClearTiles(*s);
  const uint8_t* body = r.BodyColor;
  const uint8_t* line = r.OutlineColor;
  // The start at twice the line spacing leaves room above the first line, where ruby goes 10
  // pixels up and emphasis marks 11; a spacing of 6 starts the text at y = 12. Colours are stored
  // B, G, R, hence the indices 2, 1, 0. If the record has no text, the tiles just stay cleared.
  DrawTextToTexture(s, 0, 2 * r.LineSpacing, r.CharsPerLine, r.Lines, r.CharSpacing, r.LineSpacing, r.FontSize, r.Text,
                    r.OutlineOn, body[2], body[1], body[0], line[2], line[1], line[0], 1);
  return 1;
}
