// The per-kind expansion of the frame renderer: plain objects, sprite displays, text, and the
// composite kinds drawn as prepared copies (line grid, nine-slice frame, ASCII string, number).
#include <cstdlib>

#include "graphics/anime.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/object.h"
#include "graphics/texture.h"

namespace {

// Expands each kind of object into simple draws. DrawObjectByKind chooses the routine; grid,
// frame, string and number copy the object, change the copy's corners and source rectangle for
// each piece, and pass it to DrawObjectImpl. Rotation, scale and colour groups are applied there,
// around the origin the pieces share, so a composite turns and scales as one. The text kinds go to
// DrawTextWindow with a record from gTextWindows instead.
void SetRect(GraphicsObject& o, float x0, float x1, float y0, float y1) {
  o.CornerX[0] = x0, o.CornerY[0] = y0;
  o.CornerX[1] = x1, o.CornerY[1] = y0;
  o.CornerX[2] = x0, o.CornerY[2] = y1;
  o.CornerX[3] = x1, o.CornerY[3] = y1;
}

void DrawGrid(const GraphicsObject& o) {
  // For a grid, FilterMode holds the line distance. Zero or less would keep the loops below from
  // ever ending.
  int32_t step = o.FilterMode;
  if (step <= 0) return;
  GraphicsObject line = o;
  // The end is exclusive: from 0 to 100 with step 25, lines stand at 0, 25, 50 and 75.
  for (float x = static_cast<float>(static_cast<int32_t>(o.CornerX[0])); x < o.CornerX[3]; x += static_cast<float>(step)) {
    // Just corners 0 and 1 are moved, the two that DrawPolygon joins when the object's VertexCount
    // is 2.
    line.CornerX[0] = x, line.CornerY[0] = 0.0f;
    line.CornerX[1] = x, line.CornerY[1] = o.CornerY[3];
    DrawObjectImpl(line);
  }
  for (float y = static_cast<float>(static_cast<int32_t>(o.CornerY[0])); y < o.CornerY[3]; y += static_cast<float>(step)) {
    line.CornerX[0] = 0.0f, line.CornerY[0] = y;
    line.CornerX[1] = o.CornerX[3], line.CornerY[1] = y;
    DrawObjectImpl(line);
  }
}

void DrawFrame(const GraphicsObject& o) {
  // Cut to whole texels: a source 50 wide gives cells of 16, and the last 2 columns stay unused.
  float cw = static_cast<float>(static_cast<int32_t>((o.SourceRight - o.SourceLeft) / 3.0f));
  float ch = static_cast<float>(static_cast<int32_t>((o.SourceBottom - o.SourceTop) / 3.0f));
  float x0 = o.CornerX[0], x1 = o.CornerX[1], y0 = o.CornerY[0], y1 = o.CornerY[2];
  // The outer pieces keep their source size and the middle takes up the rest: from 100 to 400 with
  // cells of 16 the edges are 100, 116, 384 and 400. The frame must be at least two cells wide and
  // high, or the middle edges cross.
  const float dx[4] = {x0, x0 + cw, x1 - cw, x1};
  const float dy[4] = {y0, y0 + ch, y1 - ch, y1};
  GraphicsObject piece = o;
  for (int i = 0; i < 9; ++i) {
    int col = i % 3, row = i / 3;
    SetRect(piece, dx[col], dx[col + 1], dy[row], dy[row + 1]);
    piece.SourceLeft = o.SourceLeft + col * cw;
    piece.SourceRight = o.SourceLeft + (col + 1) * cw;
    piece.SourceTop = o.SourceTop + row * ch;
    piece.SourceBottom = o.SourceTop + (row + 1) * ch;
    DrawObjectImpl(piece);
  }
}

// A copy moved by whole cells: top corners by the top edge's cell width, bottom corners by the
// bottom edge's; left corners by the left edge's cell height, right corners by the right edge's.
void MoveByCells(const GraphicsObject& o, GraphicsObject& copy, float columns, float lines) {
  float top = o.CornerX[1] - o.CornerX[0], bottom = o.CornerX[3] - o.CornerX[2];
  float leftH = o.CornerY[2] - o.CornerY[0], rightH = o.CornerY[3] - o.CornerY[1];
  const float widths[4] = {top, top, bottom, bottom};
  const float heights[4] = {leftH, rightH, leftH, rightH};
  for (int i = 0; i < 4; ++i) {
    // Always counted from the original's corners, so the copy can be reused for every cell without
    // adding up shifts.
    copy.CornerX[i] = o.CornerX[i] + columns * widths[i];
    copy.CornerY[i] = o.CornerY[i] + lines * heights[i];
  }
}

// Moves the source by whole cells of its own size, so the object's source rectangle has to cover
// the first cell of the sheet.
void MoveSource(const GraphicsObject& o, GraphicsObject& copy, float across, float down) {
  float w = o.SourceRight - o.SourceLeft, h = o.SourceBottom - o.SourceTop;
  copy.SourceLeft = o.SourceLeft + across * w;
  copy.SourceRight = o.SourceRight + across * w;
  copy.SourceTop = o.SourceTop + down * h;
  copy.SourceBottom = o.SourceBottom + down * h;
}

void DrawString(const GraphicsObject& o) {
  if (o.Text == nullptr) return;
  GraphicsObject cell = o;
  int32_t column = 0, line = 0;
  for (const char* p = o.Text; *p; ++p) {
    // Read as unsigned; where char is signed, bytes from 128 up would otherwise turn negative.
    int32_t b = static_cast<unsigned char>(*p);
    if (b == 10) {
      column = 0;
      ++line;
      continue;
    }
    // Bytes outside the sheet's 32..127 leave their cell empty.
    if (b > 32 && b < 128) {
      MoveByCells(o, cell, static_cast<float>(column), static_cast<float>(line));
      // The sheet has 16 characters to a row, starting at the space. 'A' is 65, so 33 gives column
      // 1, row 2.
      MoveSource(o, cell, static_cast<float>((b - 32) % 16), static_cast<float>((b - 32) / 16));
      DrawObjectImpl(cell);
    }
    // Bytes that draw nothing, the space among them, still take up a cell.
    ++column;
  }
}

// DigitCount sets the layout: 0 uses as many cells as the value has digits, a positive count
// aligns right without leading zeros, a negative one fills with zeros. For 42, a count of 4 draws
// 4 and 2 in the last two cells, and -4 draws 0042. Digits beyond the count are lost: 1234 with 3
// shows 234.
void DrawNumber(const GraphicsObject& o) {
  // A negative value shows the digits of its magnitude.
  int64_t v = o.NumberValue < 0 ? -static_cast<int64_t>(o.NumberValue) : o.NumberValue;
  int32_t d = o.DigitCount;
  int32_t n = d != 0 ? std::abs(d) : 1;
  if (d == 0) {
    for (int64_t rest = v / 10; rest > 0; rest /= 10) ++n;
  }
  float top = o.CornerX[1] - o.CornerX[0], bottom = o.CornerX[3] - o.CornerX[2];
  float p = o.DigitSpacing;
  GraphicsObject cell = o;
  // Goes from the rightmost cell to the left, because the remainder by 10 yields the lowest digit
  // first.
  for (int32_t k = n - 1; k >= 0; --k) {
    int32_t digit = static_cast<int32_t>(v % 10);
    v /= 10;
    float shift[4] = {k * (top + p), k * (top + p), k * (bottom + p), k * (bottom + p)};
    for (int i = 0; i < 4; ++i) {
      cell.CornerX[i] = o.CornerX[i] + shift[i];
      cell.CornerY[i] = o.CornerY[i];
    }
    MoveSource(o, cell, static_cast<float>(digit), 0.0f);
    DrawObjectImpl(cell);
    // Tested after drawing, so a value of 0 still shows one digit.
    if (d > 0 && v == 0) break;
  }
}

void DrawText(const GraphicsObject& o, int32_t record, bool textWindow) {
  if (record < 0 || record >= kTextWindowCount) return;
  TextWindowRecord& r = gTextWindows[record];
  int32_t alpha = static_cast<int32_t>(o.MultiplyColor[0] >> 24);
  auto pass = [&](int32_t outlinePass, int32_t br, int32_t bg, int32_t bb, int32_t orr, int32_t og, int32_t ob) {
    r.LastResult = DrawTextWindow(&o, 0, r.LineSpacing, r.CharsPerLine, r.Lines, r.CharSpacing, r.LineSpacing, &r.EndX,
                                  &r.EndY, r.FontSize, r.Text, r.Budget, r.StopMark, br, bg, bb, alpha, outlinePass,
                                  orr, og, ob, &r.EndReached, r.RubyOn);
  };
  if (textWindow) {
    // The colour bytes are stored blue first, hence the reversed indices.
    const uint8_t* b = r.BodyColor;
    const uint8_t* l = r.OutlineColor;
    // The outline goes first so that the body lies on top of it; LastResult then holds the body
    // pass's result.
    if (r.OutlineOn) pass(1, b[2], b[1], b[0], l[2], l[1], l[0]);
    pass(0, b[2], b[1], b[0], l[2], l[1], l[0]);
  } else {
    uint32_t m = o.MultiplyColor[0];
    // A text texture takes its body colour from corner 0's multiply colour and is drawn in a
    // single pass, with the outline flag passed on and a black outline colour.
    pass(r.OutlineOn, (m >> 16) & 0xFF, (m >> 8) & 0xFF, m & 0xFF, 0, 0, 0);
  }
}

}  // namespace

// The index is not checked here, so n must be a valid entry of gObjects. Kinds without a case draw
// nothing.
void DrawObjectByKind(int32_t n) {
  const GraphicsObject& o = gObjects[n];
  switch (o.Kind) {
    case kObjQuad:
    case kObjQuad2: DrawObjectImpl(o); break;
    // For this kind, Texture holds the number of a sprite display, not a texture slot.
    case kObjSprite: DrawSpriteDisplay(o.Texture, &o); break;
    case kObjGrid: DrawGrid(o); break;
    case kObjFrame: DrawFrame(o); break;
    case kObjString: DrawString(o); break;
    case kObjNumber: DrawNumber(o); break;
    case kObjTextTexture:
      // The slot is checked before its Record is read; DrawText then checks the record number
      // itself.
      if (o.Texture >= 0 && o.Texture < kTextureSlotCount && gTextureSlots[o.Texture].InUse) {
        DrawText(o, gTextureSlots[o.Texture].Record, false);
      }
      break;
    case kObjTextWindow: DrawText(o, o.TextWindow, true); break;
    default: break;
  }
}
