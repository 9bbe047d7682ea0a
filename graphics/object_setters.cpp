// Object setters: flags, textures, shaders, corners, source rectangles, rotation and scale.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/object.h"
#include "graphics/shader.h"
#include "graphics/texture.h"

// Stores the drawing state of objects in their gObjects entries; apart from one method that
// rewrites texture alpha, the setters only change fields that the renderer reads when it next
// draws the object. The object number is used directly as an index, so callers must pass a valid
// one. The rectangle setters build on the corner setters, while moving, resizing and shifting the
// source work from values stored by earlier calls, so a position and size have to be set first. An
// object's string is a heap copy that its entry owns.
void ShowObjectImpl(int32_t object, int32_t visible) { gObjects[object].Visible = static_cast<uint8_t>(visible); }
void SetObjectPriorityImpl(int32_t object, int32_t priority) {
  gObjects[object].Priority = static_cast<int16_t>(priority);
}
void SetObjectLayersImpl(int32_t object, uint32_t mask) { gObjects[object].LayerMask = mask; }
void SetObjectTextureImpl(int32_t object, int32_t slot) { gObjects[object].Texture = static_cast<int16_t>(slot); }
void SetObjectTargetTextureImpl(int32_t object, int32_t slot) {
  gObjects[object].TargetTexture = static_cast<int16_t>(slot);
}
// A negative second slot means no second texture, which is what MakeObjectTextureOpaqueImpl tests
// for.
void SetObjectTexturePairImpl(int32_t object, int32_t secondSlot, int32_t level) {
  gObjects[object].SecondTexture = static_cast<int16_t>(secondSlot);
  gObjects[object].SecondTextureLevel = static_cast<int16_t>(level);
}

// Drops the second texture and gives the first one full alpha. The texels belong to the texture
// slot, so other objects drawing from the same slot turn opaque too. Without a second texture
// nothing is changed, which makes a repeated call do no work.
void MakeObjectTextureOpaqueImpl(int32_t object) {
  GraphicsObject& o = gObjects[object];
  if (o.Texture < 0 || o.SecondTexture < 0 || o.Texture >= kTextureSlotCount) return;
  o.SecondTexture = -1;
  TextureSlot& s = gTextureSlots[o.Texture];
  // A render target's alpha is never drawn from, and its texels belong to the frames drawn into it.
  if (s.TileState == kTilesRenderTarget || s.TileState == kTilesTargetPending) return;
  if (s.Format != plat::kFormatA8R8G8B8 || s.Tiles == nullptr) return;
  for (int32_t i = 0; i < s.TileColumns * s.TileRows; ++i) {
    plat::GpuLockedRect locked{};
    // A tile that is absent or cannot be locked is skipped, and the rest are still processed.
    if (s.Tiles[i] == nullptr || plat::GpuFailed(plat::GpuLockTexture(s.Tiles[i], 0, nullptr, 0, &locked))) continue;
    for (int32_t y = 0; y < s.TileHeight; ++y) {
      // Rows lie pitch bytes apart, which may be more than TileWidth * 4. An A8R8G8B8 texel is
      // stored as blue, green, red, alpha, so byte 3 is the alpha.
      uint8_t* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
      for (int32_t x = 0; x < s.TileWidth; ++x) row[x * 4 + 3] = 255;
    }
    plat::GpuUnlockTexture(s.Tiles[i], 0);
  }
}

void SetObjectBlendModeImpl(int32_t object, int32_t mode) { gObjects[object].BlendMode = mode; }
void SetObjectFilterImpl(int32_t object, int32_t mode) { gObjects[object].FilterMode = mode; }
void SetObjectFlipImpl(int32_t object, uint32_t bits) { gObjects[object].MirrorBits = bits; }
void SetObjectColorGroupImpl(int32_t object, int32_t group) {
  gObjects[object].ColorGroup = static_cast<int8_t>(group);
}

void SetObjectShaderImpl(int32_t object, float value, int32_t shaderSlot) {
  // With an empty slot the object keeps the shader state it had.
  if (gPixelShaders[shaderSlot] == nullptr) return;
  GraphicsObject& o = gObjects[object];
  o.ShaderOn = 1;
  o.ShaderSlot = shaderSlot;
  // The value travels in the fourth component; ShaderConst1 keeps what an earlier call put there.
  o.ShaderConst0[0] = o.ShaderConst0[1] = o.ShaderConst0[2] = 0.0f;
  o.ShaderConst0[3] = value;
}

void SetObjectShaderConstantsImpl(int32_t object, int32_t shaderSlot, int32_t reg, float x, float y, float z,
                                  float w) {
  if (gPixelShaders[shaderSlot] == nullptr) return;
  GraphicsObject& o = gObjects[object];
  o.ShaderOn = 1;
  o.ShaderSlot = shaderSlot;
  // Register 0 selects the first constant and any other number the second. The one not selected is
  // left alone, so two calls fill both.
  float* c = reg == 0 ? o.ShaderConst0 : o.ShaderConst1;
  c[0] = x, c[1] = y, c[2] = z, c[3] = w;
}

// The corner index must be 0 to 3.
void SetObjectCornerImpl(int32_t object, int32_t corner, float x, float y, float rhw) {
  GraphicsObject& o = gObjects[object];
  o.CornerX[corner] = x;
  o.CornerY[corner] = y;
  o.Rhw[corner] = rhw;
}

void SetObjectCornersImpl(int32_t object, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                          float y3) {
  GraphicsObject& o = gObjects[object];
  o.CornerX[0] = x0, o.CornerY[0] = y0;
  o.CornerX[1] = x1, o.CornerY[1] = y1;
  o.CornerX[2] = x2, o.CornerY[2] = y2;
  o.CornerX[3] = x3, o.CornerY[3] = y3;
}

void SetObjectDestRectImpl(int32_t object, float x, float y, float w, float h) {
  // The corners run top-left, top-right, bottom-left, bottom-right: x 10, y 20, w 100, h 50 gives
  // (10,20), (110,20), (10,70), (110,70).
  SetObjectCornersImpl(object, x, y, x + w, y, x, y + h, x + w, y + h);
  GraphicsObject& o = gObjects[object];
  // A sprite's origin follows its top-left corner, so an origin of its own has to be set after
  // this call, and likewise after MoveObjectImpl.
  if (o.Kind == kObjSprite) o.OriginX = x, o.OriginY = y;
}

// Source and destination get the same width and height, so the picture is mapped without scaling.
void SetObjectRectImpl(int32_t object, float x, float y, float sourceX, float sourceY, float w, float h) {
  SetObjectDestRectImpl(object, x, y, w, h);
  SetObjectSourceRectImpl(object, sourceX, sourceY, w, h);
}

void SetObjectSourceRectImpl(int32_t object, float x, float y, float w, float h) {
  GraphicsObject& o = gObjects[object];
  o.SourceLeft = x;
  o.SourceTop = y;
  o.SourceRight = x + w;
  o.SourceBottom = y + h;
  // Mode 0 marks the rectangle as the source and mode 1 the four free corners; the last of the two
  // setters called decides. The values of the other form stay stored.
  o.SourceMode = 0;
}

void SetObjectMaskRectImpl(int32_t object, float x, float y, float w, float h) {
  GraphicsObject& o = gObjects[object];
  o.MaskLeft = x;
  o.MaskTop = y;
  o.MaskRight = x + w;
  o.MaskBottom = y + h;
}

void SetObjectSourceCornersImpl(int32_t object, float u0, float v0, float u1, float v1, float u2, float v2, float u3,
                                float v3) {
  GraphicsObject& o = gObjects[object];
  o.FreeU[0] = u0, o.FreeV[0] = v0;
  o.FreeU[1] = u1, o.FreeV[1] = v1;
  o.FreeU[2] = u2, o.FreeV[2] = v2;
  o.FreeU[3] = u3, o.FreeV[3] = v3;
  o.SourceMode = 1;
}

void MoveObjectImpl(int32_t object, float x, float y) {
  GraphicsObject& o = gObjects[object];
  // All corners shift by the distance corner 0 has to travel, so a turned or skewed shape is kept.
  // From (10,20) to (15,18) each corner moves by 5 and -2.
  float dx = x - o.CornerX[0], dy = y - o.CornerY[0];
  for (int i = 0; i < 4; ++i) {
    o.CornerX[i] += dx;
    o.CornerY[i] += dy;
  }
  if (o.Kind == kObjSprite) o.OriginX = x, o.OriginY = y;
}

void ResizeObjectImpl(int32_t object, float w, float h) {
  GraphicsObject& o = gObjects[object];
  // Corner 0 is the anchor. The x of corner 2 and the y of corner 1 are not touched, so the result
  // is a rectangle only if the object was upright before.
  o.CornerX[1] = o.CornerX[3] = o.CornerX[0] + w;
  o.CornerY[2] = o.CornerY[3] = o.CornerY[0] + h;
}

void ResizeObjectAndSourceImpl(int32_t object, float w, float h) {
  ResizeObjectImpl(object, w, h);
  GraphicsObject& o = gObjects[object];
  o.FreeU[1] = o.FreeU[0] + w;
  o.FreeV[1] = o.FreeV[0] + h;
}

void MoveObjectSourceImpl(int32_t object, float x, float y) {
  GraphicsObject& o = gObjects[object];
  // The size must be read before the left and top edges are overwritten. Edges 32 and 96 moved to
  // 64 become 64 and 128.
  float w = o.SourceRight - o.SourceLeft, h = o.SourceBottom - o.SourceTop;
  o.SourceLeft = x;
  o.SourceTop = y;
  o.SourceRight = x + w;
  o.SourceBottom = y + h;
}

void RotateObjectImpl(int32_t object, float centreX, float centreY, float radiusX, float radiusY, float angle) {
  GraphicsObject& o = gObjects[object];
  // Corners 0, 1, 2, 3 keep their roles: top-left, top-right, bottom-left, bottom-right.
  const float offsets[4] = {0.0f, 90.0f, 270.0f, 180.0f};
  for (int i = 0; i < 4; ++i) {
    // The offsets are degrees around the centre, so corner 3 lies opposite corner 0. With y
    // growing downwards, angle 225 gives the upright picture: corner 0 then lies at 225 degrees,
    // up and left, and corner 1 at 315, up and right. The radii reach from the centre to the
    // corners, not to the edges.
    float t = (angle + offsets[i]) / 360.0f * 2.0f * 3.141592f;
    o.CornerX[i] = centreX + radiusX * std::cos(t);
    o.CornerY[i] = centreY + radiusY * std::sin(t);
    o.Rhw[i] = 1.0f;
  }
}

void SetObjectOriginImpl(int32_t object, float x, float y) {
  gObjects[object].OriginX = x;
  gObjects[object].OriginY = y;
}
void SetObjectRotationImpl(int32_t object, float degrees) { gObjects[object].Rotation = degrees; }
void SetObjectScaleImpl(int32_t object, float sx, float sy) {
  gObjects[object].ScaleX = sx;
  gObjects[object].ScaleY = sy;
}

void SetObjectStringImpl(int32_t object, const char* text) {
  GraphicsObject& o = gObjects[object];
  if (!o.InUse) return;
  // The old copy goes first, so text must not point into the object's own string. A null text just
  // clears it, and a failed allocation also leaves it null.
  std::free(o.Text);
  o.Text = nullptr;
  if (text == nullptr) return;
  size_t n = std::strlen(text) + 1;
  o.Text = static_cast<char*>(std::malloc(n));
  if (o.Text != nullptr) std::memcpy(o.Text, text, n);
}

void SetObjectNumberImpl(int32_t object, int32_t value) { gObjects[object].NumberValue = value; }
