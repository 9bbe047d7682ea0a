// Text-window records and their drawer: every frame the text is laid out again and each visible
// character drawn as one or two quads cut from the glyph sheets, revealed by the display budget.
#include "graphics/text_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "core/util.h"
#include "graphics/draw.h"
#include "graphics/glyph_tables.h"
#include "graphics/object.h"
#include "graphics/text_engine.h"
#include "graphics/texture.h"
#include "platform/text.h"

// Static storage starts zeroed, so an unused record has InUse 0 and a null Text, which may be
// passed to free.
TextWindowRecord gTextWindows[kTextWindowCount];
TextCellDrawer gTextCellDrawer = DrawObjectImpl;

namespace {

// The Impl functions index gTextWindows directly, so their callers have to make this test, or one
// like it, first.
bool BadRecord(int32_t record) { return record < 0 || record >= kTextWindowCount; }

void SetColor(uint8_t* bgra, int32_t r, int32_t g, int32_t b) {
  // Only the red value is tested: -1 there keeps the whole stored colour, whatever green and blue
  // hold.
  if (r == -1) return;
  bgra[0] = static_cast<uint8_t>(b), bgra[1] = static_cast<uint8_t>(g), bgra[2] = static_cast<uint8_t>(r);
  bgra[3] = 255;
}

// The record an object of kind 11 or 9 draws, or null.
TextWindowRecord* RecordOf(const GraphicsObject* o) {
  if (o == nullptr) return nullptr;
  // Stays -1 for any other kind of object and for a texture number out of range, which the test at
  // the end turns into null.
  int32_t record = -1;
  if (o->Kind == kObjTextWindow) {
    record = o->TextWindow;
  } else if (o->Kind == kObjTextTexture && o->Texture >= 0 && o->Texture < kTextureSlotCount) {
    record = gTextureSlots[o->Texture].Record;
  }
  return BadRecord(record) ? nullptr : &gTextWindows[record];
}

// The glyph-sheet side of the engine: one pass (outline or body) of one window.
class SheetSink final : public TextEngineSink {
 public:
  SheetSink(const GraphicsObject& o, const TextWindowRecord* rec, int32_t fontSize, int32_t budget,
            int32_t stopMark, int32_t fullAlpha, bool outlinePass, int32_t outlineR, int32_t outlineG,
            int32_t outlineB)
      : cell_(o),
        record_(rec),
        fontSize_(fontSize),
        budget_(budget),
        stopMark_(stopMark),
        // 255 is the opaque page: it follows the rules of "everything at once" (-1).
        full_(fullAlpha >= 255 || fullAlpha < 0 ? -1 : fullAlpha),
        outline_(outlinePass),
        outlineColor_(static_cast<uint32_t>((outlineR & 0xFF) << 16 | (outlineG & 0xFF) << 8 | (outlineB & 0xFF))) {
    // Without a record both sizes fall back to the font size, so the body's offset inside the
    // outline cell becomes 0.
    r3_ = rec != nullptr ? rec->OutlineCellSize : fontSize;
    r2_ = rec != nullptr ? rec->BodyGlyphSize : fontSize;
  }

  bool Continue(TextEngine&) override {
    // Both conditions are needed: text before the stop mark is shown whatever the budget, and only
    // what follows it is paid for. With a stop mark of -1 the budget counts from the first
    // character.
    if (budget_ != -1 && shown_ >= budget_ && marks_ >= stopMark_) return false;
    if (pause_ > 0) {
      // A pause takes one unit a step, counted only after the stop mark: the same in one sum.
      if (marks_ < stopMark_) {
        // Text before the stop mark has already been read, so its pauses are dropped without a
        // charge.
        pause_ = 0;
      } else if (budget_ == -1) {
        shown_ += pause_;
        pause_ = 0;
      } else {
        // With a budget of 20, 12 units shown and a pause of 10, 8 are taken, 2 remain and the
        // walk stops. With a budget of 30 the whole pause is paid, shown_ becomes 22 and the walk
        // goes on.
        int64_t take = std::min<int64_t>(pause_, std::max<int64_t>(budget_ - shown_, 0));
        shown_ += take;
        pause_ -= take;
        if (pause_ > 0) return false;
      }
    }
    int64_t a;
    if (marks_ < stopMark_ || budget_ == -1) {
      // Text before the stop mark and text without a budget don't fade; they get the full value at
      // once.
      a = full_;
    } else {
      // A character fades in over the 16 units after its turn comes. With full_ at -1, 4 units
      // left give 64 and 16 give 256, which Color caps at 255. With full_ at 128, 8 units give 64
      // and 16 give exactly 128.
      int64_t left = std::clamp<int64_t>(budget_ - shown_, 0, 16);
      a = full_ == -1 ? 16 * left : left * full_ * 16 / 256;
    }
    alpha_ = a;
    return true;
  }

  void Character(TextEngine& e, uint16_t code, bool doubleByte) override {
    // Scales the cells for text whose current size differs from the window's font size. The
    // division relies on DrawTextWindow turning away a font size of 0 or less.
    const float s = static_cast<float>(e.Size) / static_cast<float>(fontSize_);
    const float x = static_cast<float>(e.X);
    float y = static_cast<float>(e.Y);
    uint16_t sheetCode = code;
    if (doubleByte) {
      y += static_cast<float>((fontSize_ - e.Size) / 2);  // smaller text sits centred on the line
      sheetCode = static_cast<uint16_t>(code >> 8 | code << 8);  // as the bytes lie in memory
    } else if (code >= 0xB1 && code <= 0xDD) {
      // The 0xFF prefix tells DrawTextChar that this is one byte and not a swapped pair: 0xB1 goes
      // as 0xFFB1 and is left alone there, while 0x82A0 goes as 0xA082 and is swapped back.
      sheetCode = static_cast<uint16_t>(0xFF00 | code);  // half-width katakana, sign-extended
    }
    const uint32_t color = Color(e);
    if (outline_) {
      DrawTextChar(&cell_, sheetCode, x, y, x + r3_ * s, y + r3_ * s, 0, r3_, color, 1);
    } else {
      // The body is cut from the middle of its cell and placed with the same inset. With a cell of
      // 32 and a body of 24 the offset is 4 on both source and target, so it lines up with the
      // outline drawn by the other pass.
      const int32_t off = (r3_ - r2_) / 2;
      DrawTextChar(&cell_, sheetCode, x + off * s, y + off * s, x + (off + r2_) * s, y + (off + r2_) * s, off, r2_,
                   color, 0);
    }
    if (e.Emphasis && doubleByte) {
      const float cx = static_cast<float>(e.X + e.Size / 2), ey = static_cast<float>(e.Y);
      // 0x4581 is the Shift-JIS middle dot 0x8145 in memory order. Marks, like ruby, come from the
      // 24-pixel cells of variants 2 and 3 and not from the sheets of the text itself.
      DrawTextChar(&cell_, 0x4581, cx - 5 * s, ey - 13, cx + 19 * s, ey + 24 * s - 13, 0, 24, color,
                   outline_ ? 3 : 2);
    }
    // Charged after drawing, since Continue worked out this character's alpha from the units shown
    // before it. Characters before the stop mark cost nothing. The timer carries tenths over: a
    // cost of 10 adds one unit each time, a cost of 5 one unit every second character.
    if (marks_ >= stopMark_) shown_ += AdvanceCharTimer(e.Cost);
  }

  void Ruby(TextEngine& e, const char* ruby, int32_t bytes, int32_t characters) override {
    const int64_t w = e.X - e.RubyStartX;
    // A base 96 wide with 4 bytes in 2 characters gives half = (96 - 48) / 2 = 24, so gap = 24,
    // the start moves in by 12 and the characters stand 16 + 24 = 40 pixels apart. If the room is
    // negative, the ruby begins left of its base with no gap.
    const int64_t half = (w - 8 * (bytes + 2)) / 2;
    int64_t gap = 0, start = e.RubyStartX + half;
    if (half > 0) {
      gap = 2 * half / std::max(1, characters);
      start = e.RubyStartX + gap / 2;
    }
    const uint32_t color = Color(e);
    const float y = static_cast<float>(e.Y);
    const auto* p = reinterpret_cast<const uint8_t*>(ruby);
    // The character count alone ends this loop, so it has to agree with the bytes at ruby; the
    // byte count only enters the width above.
    for (int32_t k = 0; k < characters; ++k) {
      uint16_t code;
      // ASCII and the katakana range 0xB1 to 0xDD take one byte, anything else two. The codes get
      // the same form as in Character: a 0xFF prefix for katakana, memory order for pairs.
      if (*p < 0x80 || (*p >= 0xB1 && *p <= 0xDD)) {
        code = *p >= 0x80 ? static_cast<uint16_t>(0xFF00 | *p) : *p;
        p += 1;
      } else {
        code = static_cast<uint16_t>(p[0] | p[1] << 8);
        p += 2;
      }
      const float c = static_cast<float>(start + e.Size / 2 + k * (16 + gap));
      DrawTextChar(&cell_, code, c - 5, y - 13, c + 19, y + 11, 0, 24, color, outline_ ? 3 : 2);
    }
  }

  bool ClickMark(TextEngine&) override {
    // Tested before this mark is counted: a stop mark of 0 stops at the first "\k", 1 at the
    // second, and -1 at none. The mark is counted even when it stops the walk.
    bool stop = stopMark_ != -1 && marks_ >= stopMark_;
    ++marks_;
    return stop;
  }

  // Only stored here; the next Continue charges it. Nothing is overwritten, because Continue lets
  // the walk go on only once the previous pause is down to 0.
  void Pause(TextEngine&, int32_t units) override { pause_ = std::max(units, 0); }

  void LineLimit(TextEngine&) override {
    // The window is laid out anew every frame, so without the flag the box would come back each
    // time.
    if (!gTextLineWarningShown) {
      gTextLineWarningShown = 1;
      WarningBox(nullptr, "%s", SJIS("行数が多すぎます"));
    }
  }

  void TooManyTags(TextEngine&) override {
    // Once for each text of a record: every frame lays the same text out again.
    if (record_ != nullptr && record_->TagOverflowShown) return;
    // The sink sees its record as const, but the record lies in the writable gTextWindows, so this
    // write is allowed. SetTextWindowTextImpl clears the flag, so a new text can warn again.
    if (record_ != nullptr) const_cast<TextWindowRecord*>(record_)->TagOverflowShown = 1;
    WarningBox(nullptr, "%s", SJIS("タグを開き過ぎです。ＭＡＸ １５"));
  }

  void TagBalance(TextEngine&, bool tooManyClosings) override {
    if (gTextTagWarningShown) return;
    gTextTagWarningShown = 1;
    WarningBox(nullptr, "%s",
               tooManyClosings ? SJIS("閉じタグ( > )の数が、開いた数より多くなっています")
                               : SJIS("タグが開いたままになっています。必ず閉じてください"));
  }

  // Judges the alpha set by the last Continue. With full_ at -1 every value passes, so getting to
  // the end of the walk is enough; with 128 the last step must have reached 128.
  bool FullyShown() const { return alpha_ >= full_; }
  int64_t Shown() const { return shown_; }

 private:
  uint32_t Color(const TextEngine& e) const {
    // Covers both ends: -1 means opaque, and the fade's last step of 256 would not fit into eight
    // bits.
    uint32_t a = alpha_ < 0 || alpha_ > 255 ? 255u : static_cast<uint32_t>(alpha_);
    // The outline keeps the one colour given to the constructor; the body follows the engine, so
    // colour tags show only in the body pass.
    uint32_t rgb = outline_ ? outlineColor_
                            : static_cast<uint32_t>((e.BodyR & 0xFF) << 16 | (e.BodyG & 0xFF) << 8 | (e.BodyB & 0xFF));
    return a << 24 | rgb;
  }

  GraphicsObject cell_;
  const TextWindowRecord* record_;
  int32_t fontSize_, budget_, stopMark_;
  int64_t full_;
  bool outline_;
  uint32_t outlineColor_;
  int32_t r2_ = 0, r3_ = 0;
  int64_t shown_ = 0, pause_ = 0, alpha_ = 0;
  int32_t marks_ = 0;
};

}  // namespace

int32_t CreateTextWindow(int32_t slot, int32_t record, const char* text, int32_t fontSize, int32_t charsPerLine,
                         int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t bodyGlyphSize,
                         int32_t outlineCellSize, int32_t outlineOn, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                         int32_t outlineR, int32_t outlineG, int32_t outlineB, int32_t rubyOn) {
  if (BadRecord(record)) {
    DebugLog("CreateTextWindow: record %d out of range\n", record);
    return 0;
  }
  return CreateTextWindowImpl(slot, record, text, fontSize, charsPerLine, lines, charSpacing, lineSpacing,
                              bodyGlyphSize, outlineCellSize, outlineOn, bodyR, bodyG, bodyB, outlineR, outlineG,
                              outlineB, rubyOn);
}

int32_t SetTextWindowText(int32_t record, const char* text, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                          int32_t outlineR, int32_t outlineG, int32_t outlineB) {
  if (BadRecord(record)) return 0;
  return SetTextWindowTextImpl(record, text, bodyR, bodyG, bodyB, outlineR, outlineG, outlineB);
}

int32_t SetTextWindowColors(int32_t record, int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR,
                            int32_t outlineG, int32_t outlineB) {
  if (BadRecord(record)) return 0;
  return SetTextWindowColorsImpl(record, bodyR, bodyG, bodyB, outlineR, outlineG, outlineB);
}

int32_t ClearTextWindow(int32_t record) {
  // Unlike the other operations this reports 1 for a bad number: there is nothing to clear.
  if (BadRecord(record)) return 1;
  return ClearTextWindowImpl(record);
}

int32_t SetTextStringNoOp(int32_t, const char*) { return 0; }

int32_t CreateTextWindowImpl(int32_t slot, int32_t record, const char* text, int32_t fontSize, int32_t charsPerLine,
                             int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t bodyGlyphSize,
                             int32_t outlineCellSize, int32_t outlineOn, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                             int32_t outlineR, int32_t outlineG, int32_t outlineB, int32_t rubyOn) {
  // Refused before the record is touched, so a failed call leaves the old window as it was.
  if (fontSize <= 0) {
    // Every character is scaled by its size over this one.
    DebugLog("CreateTextWindow: font size %d refused\n", fontSize);
    return 0;
  }
  TextWindowRecord& r = gTextWindows[record];
  // The old text is owned by the record and has to be freed before the reset below drops its
  // pointer. The text argument must not be that same buffer, since it is copied only afterwards.
  std::free(r.Text);
  r = TextWindowRecord{};
  // These fields are int8_t, so the values have to lie within -128 to 127 to be kept unchanged.
  r.FontSize = static_cast<int8_t>(fontSize);
  r.BodyGlyphSize = static_cast<int8_t>(bodyGlyphSize);
  r.OutlineCellSize = static_cast<int8_t>(outlineCellSize);
  r.CharsPerLine = static_cast<int8_t>(charsPerLine);
  r.Lines = static_cast<int8_t>(lines);
  r.CharSpacing = static_cast<int8_t>(charSpacing);
  r.LineSpacing = static_cast<int8_t>(lineSpacing);
  r.OutlineOn = static_cast<int8_t>(outlineOn);
  r.RubyOn = static_cast<int8_t>(rubyOn);
  // The mask turns -1 into 255, so SetColor can't take it for "keep": a fresh record has no
  // earlier colour to hold on to.
  SetColor(r.BodyColor, bodyR & 0xFF, bodyG, bodyB);
  SetColor(r.OutlineColor, outlineR & 0xFF, outlineG, outlineB);
  r.InUse = 1;
  r.Text = CopyText(text);
  r.TextureSlot = slot;
  // With both at -1 the window shows its whole text at once until a stop mark or a budget is set.
  r.StopMark = -1;
  r.Budget = -1;
  return 1;
}

int32_t SetTextWindowTextImpl(int32_t record, const char* text, int32_t bodyR, int32_t bodyG, int32_t bodyB,
                              int32_t outlineR, int32_t outlineG, int32_t outlineB) {
  TextWindowRecord& r = gTextWindows[record];
  if (!r.InUse) return 0;
  SetColor(r.BodyColor, bodyR, bodyG, bodyB);
  SetColor(r.OutlineColor, outlineR, outlineG, outlineB);
  // The old text is gone before the new one is copied, so text must not point into the record's
  // own buffer.
  std::free(r.Text);
  r.Text = CopyText(text);
  r.TagOverflowShown = 0;
  // Progress starts over only when there is new text; if the copy is null, the stop mark, budget
  // and results stay as they were.
  if (r.Text != nullptr) {
    r.StopMark = -1;
    r.Budget = -1;
    r.EndReached = 0;
    r.LastResult = 0;
  }
  return 1;
}

// Text and display progress stay untouched, so a window can change colour halfway through its
// reveal.
int32_t SetTextWindowColorsImpl(int32_t record, int32_t bodyR, int32_t bodyG, int32_t bodyB, int32_t outlineR,
                                int32_t outlineG, int32_t outlineB) {
  TextWindowRecord& r = gTextWindows[record];
  if (!r.InUse) return 0;
  SetColor(r.BodyColor, bodyR, bodyG, bodyB);
  SetColor(r.OutlineColor, outlineR, outlineG, outlineB);
  return 1;
}

int32_t ClearTextWindowImpl(int32_t record) {
  std::free(gTextWindows[record].Text);
  // Zeroing also nulls the freed pointer, so clearing or creating the same record again doesn't
  // free it twice.
  gTextWindows[record] = TextWindowRecord{};
  return 1;
}

int32_t DrawTextWindow(const GraphicsObject* object, int32_t startX, int32_t startY, int32_t charsPerLine,
                       int32_t lines, int32_t charSpacing, int32_t lineSpacing, int32_t* endX, int32_t* endY,
                       int32_t fontSize, const char* text, int32_t budget, int32_t stopMark, int32_t bodyR,
                       int32_t bodyG, int32_t bodyB, int32_t fullAlpha, int32_t outlinePass, int32_t outlineR,
                       int32_t outlineG, int32_t outlineB, int32_t* endReached, int32_t rubyOn) {
  // Set before the early return, so the caller gets usable values even when nothing is drawn.
  if (endX) *endX = startX;
  if (endY) *endY = startY;
  if (endReached) *endReached = 0;
  // Nothing to draw counts as finished, so a caller waiting for the end isn't held up.
  if (text == nullptr || object == nullptr || fontSize <= 0) {
    if (endReached) *endReached = 1;
    return 1;
  }
  // The carried tenths are shared by all text. Starting from 0 makes every call count alike;
  // otherwise the outline and body passes of one frame could reveal different amounts.
  AdvanceCharTimer(-1);
  TextLayoutParams p{startX, startY, charsPerLine, lines, charSpacing, lineSpacing, fontSize, rubyOn, 0, true, false};
  TextEngine e(p, bodyR & 0xFF, bodyG & 0xFF, bodyB & 0xFF);
  SheetSink sink(*object, RecordOf(object), fontSize, budget, stopMark, fullAlpha, outlinePass != 0, outlineR,
                 outlineG, outlineB);
  TextEnd end = e.Run(text, sink);
  // Stays 0 when the sink stopped the walk for lack of budget. The line limit counts as the end
  // whatever the fade, as nothing more can be laid out; the text's end and the stop mark also wait
  // for the fade.
  int32_t reached = 0;
  if (end == TextEnd::kLineLimit) {
    reached = 1;
  } else if (end == TextEnd::kText || end == TextEnd::kClickMark) {
    reached = sink.FullyShown() ? 1 : 0;
  }
  if (endReached) *endReached = reached;
  // Ended just after a break: the click-wait icon goes behind the last character, not on the next line.
  int64_t ex = e.X, ey = e.Y;
  // Steps back only if the last line ended at most one character cell past the full width, which
  // leaves room for a hanging character. With spacing 2, size 24 and 20 characters per line the
  // limit is 26 * 21 = 546 pixels.
  if (e.X == startX && e.Y != startY &&
      e.PrevLineEnd - startX <= static_cast<int64_t>(charSpacing + fontSize) * (charsPerLine + 1)) {
    ex = e.PrevLineEnd;
    ey = e.Y - e.LineHeight - lineSpacing;
  }
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (endX) *endX = clamp32(ex);
  if (endY) *endY = clamp32(ey);
  if (reached) return 1;
  // 16 units is the length of one character's fade: with 20 units shown, a budget of 36 gives 1
  // and a budget of 35 gives 0.
  return sink.Shown() <= static_cast<int64_t>(budget) - 16 ? 1 : 0;
}

void DrawTextChar(GraphicsObject* copy, uint16_t code, float left, float top, float right, float bottom,
                  int32_t sourceOffset, int32_t sourceSize, uint32_t color, int32_t variant) {
  // Works on its own copy, so the caller can pass the same object for the next character.
  GraphicsObject cell = *copy;
  const TextWindowRecord* rec = RecordOf(copy);
  // Only a cell exactly OutlineCellSize wide keeps the object's filter mode. Scaled text gets 1,
  // and so does an unscaled body glyph smaller than the outline cell.
  if (rec != nullptr && right - left != static_cast<float>(rec->OutlineCellSize)) cell.FilterMode = 1;
  // The sheets sit in four texture slots in a row from the object's own: 0 body, 1 outline, then 2
  // and 3 the same pair for ruby and emphasis marks.
  cell.Texture = static_cast<int16_t>(copy->Texture + variant);
  // Turns memory order back into lead byte high for the lookup: 0xA082 becomes 0x82A0. Single
  // bytes and the prefixed katakana 0xFFB1 to 0xFFDD stay as they are.
  if (code >= 0x100 && !(code >= 0xFFB1 && code <= 0xFFDD)) code = static_cast<uint16_t>(code >> 8 | code << 8);
  const int32_t g = MapSjisToGlyph(code, 1);
  const int32_t pitch = SheetCellPitch(variant);
  // Glyphs fill the sheet row by row: the remainder gives the column and the quotient the row,
  // each times the cell pitch. The offset then skips the margin around a body glyph.
  cell.SourceLeft = static_cast<float>(g % kSheetColumns * pitch + sourceOffset);
  cell.SourceTop = static_cast<float>(g / kSheetColumns * pitch + sourceOffset);
  cell.SourceRight = cell.SourceLeft + static_cast<float>(sourceSize);
  cell.SourceBottom = cell.SourceTop + static_cast<float>(sourceSize);
  cell.SourceMode = 0;
  // Only corner 0 of the object is used, as the origin; its other corners have no effect on the
  // size or shape of the cell.
  const float x0 = copy->CornerX[0], y0 = copy->CornerY[0];
  cell.CornerX[0] = x0 + left, cell.CornerY[0] = y0 + top;
  cell.CornerX[1] = x0 + right, cell.CornerY[1] = y0 + top;
  cell.CornerX[2] = x0 + left, cell.CornerY[2] = y0 + bottom;
  cell.CornerX[3] = x0 + right, cell.CornerY[3] = y0 + bottom;
  for (int i = 0; i < 4; ++i) {
    cell.MultiplyColor[i] = color;
    cell.AddColor[i] = 0xFF000000u;
  }
  cell.BlendMode = 1;
  gTextCellDrawer(cell);
}

// Unlike DrawTextChar, it keeps the object's texture, source rectangle, filter mode and AddColor,
// and replaces only the corners, the multiply colour and the blend mode.
void DrawTextQuad(GraphicsObject* copy, float left, float top, float right, float bottom, uint32_t color) {
  GraphicsObject cell = *copy;
  const float x0 = copy->CornerX[0], y0 = copy->CornerY[0];
  cell.CornerX[0] = x0 + left, cell.CornerY[0] = y0 + top;
  cell.CornerX[1] = x0 + right, cell.CornerY[1] = y0 + top;
  cell.CornerX[2] = x0 + left, cell.CornerY[2] = y0 + bottom;
  cell.CornerX[3] = x0 + right, cell.CornerY[3] = y0 + bottom;
  for (int i = 0; i < 4; ++i) cell.MultiplyColor[i] = color;
  cell.BlendMode = 1;
  gTextCellDrawer(cell);
}
