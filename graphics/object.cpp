// The object table: creators of every kind and the release of one object or all.
#include "graphics/object.h"

#include <cstdlib>
#include <cstring>

#include "core/util.h"
#include "graphics/anime.h"
#include "graphics/device.h"
#include "graphics/font.h"
#include "graphics/texture.h"

// Fills and empties the entries of one fixed object table. Each creator starts with Begin, which
// releases the entry's former object and sets the common fields; the drawable kinds built here
// from sizes then take Neutral's defaults, and the creator adds what its kind needs. Several
// fields change meaning with Kind, so Kind has to be known before Texture or FilterMode is read.
// An entry owns its Text and, for a sprite, its display, and ReleaseObjectImpl gives up both.
// Object, slot and record numbers are used as indexes unchecked, so callers must pass valid ones.
GraphicsObject gObjects[kObjectCount];
GlobalColor gGlobalColor[kColorGroupCount] = {{128, 128, 128, 2}, {128, 128, 128, 2}, {128, 128, 128, 2},
                                              {128, 128, 128, 2}, {128, 128, 128, 2}, {128, 128, 128, 2},
                                              {128, 128, 128, 2}, {128, 128, 128, 2}};

namespace {

// The fields every creator sets.
GraphicsObject& Begin(int32_t object, int8_t kind, int32_t vertexCount, int32_t priority, int32_t visible) {
  // Releasing first frees what the old object owned and zeroes the entry, so any field that a
  // creator does not set is 0.
  ReleaseObjectImpl(object);
  GraphicsObject& o = gObjects[object];
  o.InUse = 1;
  o.Visible = static_cast<uint8_t>(visible);
  o.Priority = static_cast<int16_t>(priority);
  o.LayerMask = 1;
  o.Kind = kind;
  o.VertexCount = static_cast<uint8_t>(vertexCount);
  // Zero would name a real texture slot, so "none" is written as -1.
  o.TargetTexture = -1;
  o.SecondTexture = -1;
  return o;
}

// Neutral colours, no rotation, unit scale, and the corners and source rectangle of the listed sizes.
void Neutral(GraphicsObject& o, float w, float h, float sourceW, float sourceH) {
  // Adding black and multiplying by white leave a colour as it is, and an rhw of 1 means no
  // perspective.
  for (int i = 0; i < 4; ++i) {
    o.AddColor[i] = 0xFF000000u;
    o.MultiplyColor[i] = 0xFFFFFFFFu;
    o.Rhw[i] = 1.0f;
  }
  o.Rotation = 0.0f;
  o.OriginX = o.OriginY = 0.0f;
  o.ScaleX = o.ScaleY = 1.0f;
  // The corners go top left, top right, bottom left, bottom right; code that changes one of them
  // has to keep this order.
  o.CornerX[0] = 0.0f, o.CornerY[0] = 0.0f;
  o.CornerX[1] = w, o.CornerY[1] = 0.0f;
  o.CornerX[2] = 0.0f, o.CornerY[2] = h;
  o.CornerX[3] = w, o.CornerY[3] = h;
  o.SourceLeft = 0.0f;
  o.SourceTop = 0.0f;
  o.SourceRight = sourceW;
  o.SourceBottom = sourceH;
}

float TexW(int32_t slot) { return gTextureSlots[slot].TextureWidth; }
float TexH(int32_t slot) { return gTextureSlots[slot].TextureHeight; }
float ScreenW() { return static_cast<float>(gScreenObjectSize.width); }
float ScreenH() { return static_cast<float>(gScreenObjectSize.height); }

int32_t TexturedObject(int32_t object, int8_t kind, int32_t slot, int32_t priority, int32_t visible) {
  GraphicsObject& o = Begin(object, kind, 4, priority, visible);
  // Corners and source rectangle get the same size, so the whole texture appears at its own size
  // until a caller changes either.
  Neutral(o, TexW(slot), TexH(slot), TexW(slot), TexH(slot));
  o.Texture = static_cast<int16_t>(slot);
  o.BlendMode = 1;
  return 1;
}

}  // namespace

int32_t CreateTextureObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible) {
  return TexturedObject(object, kObjQuad, slot, priority, visible);
}

int32_t CreateFrameObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible) {
  return TexturedObject(object, kObjFrame, slot, priority, visible);
}

int32_t CreateTextTextureObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible) {
  return TexturedObject(object, kObjTextTexture, slot, priority, visible);
}

int32_t CreateShapeObjectImpl(int32_t object, int32_t vertexCount, int32_t priority, int32_t visible) {
  GraphicsObject& o = Begin(object, kObjQuad, vertexCount, priority, visible);
  // Without a texture there is no source rectangle; the corners start out spanning the whole
  // screen object size.
  Neutral(o, ScreenW(), ScreenH(), 0.0f, 0.0f);
  o.Texture = kTexNone;
  o.BlendMode = 1;
  return 1;
}

int32_t CreateEllipseObjectImpl(int32_t object, int32_t segments, int32_t filled, int32_t priority, int32_t visible) {
  // The number of segments travels in VertexCount, which is cast to a byte, so it has to stay
  // within 0..255.
  GraphicsObject& o = Begin(object, kObjQuad, segments, priority, visible);
  Neutral(o, ScreenW(), ScreenH(), 0.0f, 0.0f);
  // Texture holds a marker here and not a slot. The kind is the same as for a textured quad, so
  // the marker is what tells an ellipse from one.
  o.Texture = filled ? kTexFilledCircle : kTexCircleOutline;
  o.BlendMode = 1;
  return 1;
}

int32_t CreateGridObjectImpl(int32_t object, int32_t step, int32_t priority, int32_t visible) {
  GraphicsObject& o = Begin(object, kObjGrid, 2, priority, visible);
  Neutral(o, ScreenW(), ScreenH(), 0.0f, 0.0f);
  o.Texture = kTexNone;
  // A grid keeps its line step in FilterMode, so a later change of that field changes the step.
  o.FilterMode = step;
  o.BlendMode = 0;
  return 1;
}

int32_t CreateTextWindowObjectImpl(int32_t object, int32_t record, int32_t priority, int32_t visible) {
  const TextWindowRecord& rec = gTextWindows[record];
  // The record's two values are used unscaled as width and height: 600 and 120 give corners and a
  // source rectangle of 600 x 120.
  float w = static_cast<float>(rec.CharsPerLine), h = static_cast<float>(rec.Lines);
  GraphicsObject& o = Begin(object, kObjTextWindow, 4, priority, visible);
  Neutral(o, w, h, w, h);
  o.Texture = static_cast<int16_t>(rec.TextureSlot);
  o.TextWindow = static_cast<int16_t>(record);
  o.BlendMode = 1;
  return 1;
}

int32_t CreateStringObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible, const char* text) {
  GraphicsObject& o = Begin(object, kObjString, 4, priority, visible);
  // The corners cover one tenth of the texture's width but the source rectangle covers all of it:
  // a 320 x 48 texture gives corners of 32 x 48 and a source of 320 x 48.
  Neutral(o, TexW(slot) / 10.0f, TexH(slot), TexW(slot), TexH(slot));
  o.Texture = static_cast<int16_t>(slot);
  o.BlendMode = 1;
  // The object owns this copy and releases it with std::free, so CopyText must return memory from
  // the malloc family. The text passed in must not be the entry's own old Text, which Begin has
  // already freed.
  o.Text = CopyText(text);
  return 1;
}

int32_t CreateNumberObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible, int32_t value,
                               int32_t digitCount, int32_t digitSpacing) {
  GraphicsObject& o = Begin(object, kObjNumber, 4, priority, visible);
  // The same one-tenth width as for a string object, here the cell of a single digit.
  Neutral(o, TexW(slot) / 10.0f, TexH(slot), TexW(slot), TexH(slot));
  o.Texture = static_cast<int16_t>(slot);
  o.BlendMode = 1;
  o.NumberValue = value;
  o.DigitCount = static_cast<int16_t>(digitCount);
  o.DigitSpacing = static_cast<int16_t>(digitSpacing);
  return 1;
}

int32_t CreateSpriteObjectImpl(int32_t object, int32_t spriteFile, int32_t pattern, int32_t playState,
                               int32_t priority, int32_t visible, int32_t repeat, int32_t repeatMode, int32_t option) {
  GraphicsObject& o = Begin(object, kObjSprite, 4, priority, visible);
  // Begin has already cleared the display of a sprite that was in this entry before the new one is
  // requested.
  int32_t display = CreateSpriteDisplay(spriteFile, pattern, playState, repeat, repeatMode, option);
  if (display < 0) {
    ReleaseObjectImpl(object);
    return 0;
  }
  // For a sprite, Texture is the number of its display and not a texture slot; ReleaseObjectImpl
  // relies on this.
  o.Texture = static_cast<int16_t>(display);
  return 1;
}

int32_t CreateKind4ObjectImpl(int32_t object, int32_t, int32_t value, int32_t priority, int32_t visible) {
  // Neutral is not called, so scale, colours and corners stay 0 and the entry only carries its
  // value.
  GraphicsObject& o = Begin(object, kObjStored, 4, priority, visible);
  o.NumberValue = value;
  return 1;
}

void ReleaseObjectImpl(int32_t object) {
  GraphicsObject& o = gObjects[object];
  // An entry not in use owns nothing, so releasing it twice is harmless. Text is null for kinds
  // without one, which std::free accepts.
  if (o.InUse) {
    if (o.Kind == kObjSprite) ClearSpriteDisplay(o.Texture);
    std::free(o.Text);
  }
  // Zeroing comes last because the steps above still read Kind, Texture and Text; it also clears
  // InUse and the freed pointer.
  std::memset(&o, 0, sizeof o);
}

void ReleaseAllObjects() {
  for (int32_t i = 0; i < kObjectCount; ++i) ReleaseObjectImpl(i);
}
