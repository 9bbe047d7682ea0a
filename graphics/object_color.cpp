// Object colours: the colour rule of the tone setters, alpha, plain colours, the global colour
// groups, and the text-window accessors.
#include <algorithm>

#include "graphics/font.h"
#include "graphics/object.h"
#include "graphics/texture.h"

namespace {

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

// One corner by the colour rule. Textured objects: below 128 the texture is multiplied by 2c/255,
// from 128 up 2c - 256 is added; shapes take the channels as their colour.
void RuleCorner(GraphicsObject& o, int corner, int32_t alpha, int32_t r, int32_t g, int32_t b) {
  // Without the clamp, an alpha of 256 would lose its top bit in the shift and become 0, fully
  // transparent.
  uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  // The rule is picked by the texture held at the time of the call, so set the texture before the
  // colour. The shape branch leaves AddColor as it was.
  if (o.Texture < 0) {
    o.MultiplyColor[corner] = a << 24 | (static_cast<uint32_t>(r) & 0xFF) << 16 | (static_cast<uint32_t>(g) & 0xFF) << 8 |
                              (static_cast<uint32_t>(b) & 0xFF);
    return;
  }
  uint32_t mul = a << 24, add = 0xFF000000u;
  const int32_t c[3] = {r, g, b};
  const int shifts[3] = {16, 8, 0};
  for (int i = 0; i < 3; ++i) {
    uint32_t m, d;
    // Worked values: 64 multiplies by 128 and adds 0; 128 gives 255 and 0, the unchanged texture;
    // 192 gives 255 and adds 128. Negative levels count as 0.
    if (c[i] < 128) {
      m = static_cast<uint32_t>(std::max(2 * c[i], 0));
      d = 0;
    } else {
      m = 255;
      // The limit matters above 255: 300 would give 344 and spill into the next channel's byte.
      d = static_cast<uint32_t>(std::min(2 * c[i] - 256, 255));
    }
    mul |= m << shifts[i];
    add |= d << shifts[i];
  }
  // Both colours are replaced, so on a textured object SetObjectAddColor must come after a tone or
  // colour setter to last.
  o.MultiplyColor[corner] = mul;
  o.AddColor[corner] = add;
}

int32_t CornerAlpha(const GraphicsObject& o, int corner) {
  return static_cast<int32_t>(Channel(o.MultiplyColor[corner], 24));
}

// The text-window record an object reads; null when it names none.
TextWindowRecord* RecordOf(int32_t object) {
  const GraphicsObject& o = gObjects[object];
  int32_t record = -1;
  if (o.Kind == kObjTextWindow) {
    record = o.TextWindow;
  } else if (o.Texture >= 0 && o.Texture < kTextureSlotCount) {
    record = gTextureSlots[o.Texture].Record;
  }
  // Covers both sources at once, including the -1 left when neither branch applied.
  if (record < 0 || record >= kTextWindowCount) return nullptr;
  return &gTextWindows[record];
}

}  // namespace

void SetObjectColorImpl(int32_t object, int32_t alpha, int32_t r, int32_t g, int32_t b) {
  for (int i = 0; i < 4; ++i) RuleCorner(gObjects[object], i, alpha, r, g, b);
}

void SetObjectCornerColorImpl(int32_t object, int32_t corner, int32_t alpha, int32_t r, int32_t g, int32_t b) {
  RuleCorner(gObjects[object], corner, alpha, r, g, b);
}

void SetObjectBrightnessImpl(int32_t object, int32_t v) {
  GraphicsObject& o = gObjects[object];
  // Alpha is read per corner before that corner is rewritten, so an alpha gradient survives.
  for (int i = 0; i < 4; ++i) RuleCorner(o, i, CornerAlpha(o, i), v, v, v);
}

void SetObjectToneImpl(int32_t object, int32_t r, int32_t g, int32_t b) {
  GraphicsObject& o = gObjects[object];
  for (int i = 0; i < 4; ++i) RuleCorner(o, i, CornerAlpha(o, i), r, g, b);
}

void SetObjectAlphaImpl(int32_t object, int32_t alpha) {
  GraphicsObject& o = gObjects[object];
  uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  // Replaces only the top byte, giving all four corners the same alpha and keeping their colours.
  for (uint32_t& m : o.MultiplyColor) m = (m & 0x00FFFFFFu) | a << 24;
}

void SetObjectRGBImpl(int32_t object, int32_t r, int32_t g, int32_t b) {
  GraphicsObject& o = gObjects[object];
  uint32_t rgb = static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 | static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
                 static_cast<uint32_t>(std::clamp(b, 0, 255));
  // Bypasses the 128 rule and leaves AddColor alone: on a textured object 128 roughly halves the
  // channel.
  for (uint32_t& m : o.MultiplyColor) m = (m & 0xFF000000u) | rgb;
}

void SetObjectAddColorImpl(int32_t object, int32_t r, int32_t g, int32_t b) {
  GraphicsObject& o = gObjects[object];
  uint32_t rgb = static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 | static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
                 static_cast<uint32_t>(std::clamp(b, 0, 255));
  for (uint32_t& a : o.AddColor) a = 0xFF000000u | rgb;
}

void SetGlobalColorImpl(int32_t r, int32_t g, int32_t b, int32_t mode) {
  gGlobalColor[0].red = static_cast<uint8_t>(std::clamp(r, 0, 255));
  gGlobalColor[0].green = static_cast<uint8_t>(std::clamp(g, 0, 255));
  gGlobalColor[0].blue = static_cast<uint8_t>(std::clamp(b, 0, 255));
  gGlobalColor[0].mode = static_cast<uint8_t>(mode);
}

int32_t SetTextWindowStopMarkImpl(int32_t object, int32_t mark) {
  TextWindowRecord* r = RecordOf(object);
  if (r == nullptr) return 0;
  r->StopMark = mark;
  // Returns the flag as it stands; setting the mark does not reset it.
  return r->EndReached;
}

int32_t SetTextWindowBudgetImpl(int32_t object, int32_t budget) {
  TextWindowRecord* r = RecordOf(object);
  if (r == nullptr) return 0;
  r->Budget = budget;
  return r->LastResult;
}

int32_t GetTextWindowEndPositionImpl(int32_t object, int32_t* x, int32_t* y) {
  TextWindowRecord* r = RecordOf(object);
  // Either pointer may be null. Without a record zeros are written, so the caller never reads
  // stale values.
  if (x) *x = r ? r->EndX : 0;
  if (y) *y = r ? r->EndY : 0;
  return 1;
}
