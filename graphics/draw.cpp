// DrawObjectImpl: render target, blend mode, corner transform, colour rule, shapes and circles,
// then the textured paths.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <vector>

#include "core/report.h"
#include "core/settings.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/draw_internal.h"
#include "platform/gpu.h"
#include "platform/text.h"

// Turns one prepared object into device draw calls. DrawObjectImpl picks the render target, sets
// the blend states and has PrepareCorners compute positions and colours; a negative texture number
// then selects a shape, a clear or a circle, and other numbers lead to the textured quads. The
// calls go through DrawPrimitive, which counts them. The kept back buffer and the warning bits
// last across draws until ReleaseDrawTarget, which has to run before the device goes.
uint32_t gDrawCallCount = 0;

namespace {

plat::GpuSurface* gKeptBackBuffer = nullptr;
bool gKeptBackBufferFetched = false;
// Render-target slots whose creation failed and was reported; they are skipped until made again.
std::bitset<kTextureSlotCount> gTargetWarned;

// One message per slot until ReleaseDrawTarget clears the bits; without the bit a failing target
// would bring up a box at every draw.
void WarnTarget(int32_t slot) {
  if (gTargetWarned.test(static_cast<size_t>(slot))) return;
  gTargetWarned.set(static_cast<size_t>(slot));
  WarningBox(nullptr, "%s", SJIS("レンダリングターゲットを生成出来ません"));
}

// Step 3. False when the draw is to be skipped.
bool SelectTarget(const GraphicsObject& o) {
  if (o.TargetTexture < 0) {
    // Set again for every object, because the previous one may have drawn into a texture.
    plat::GpuSetRenderTarget(0, gStretchMode && gStretchTarget ? gStretchTarget : gKeptBackBuffer);
    return true;
  }
  if (o.TargetTexture >= kTextureSlotCount) return false;
  TextureSlot& t = gTextureSlots[o.TargetTexture];
  if (!t.InUse || t.Tiles == nullptr) return false;
  bool made = false;
  // A render-target texture is made on its first use as a target. After a failed creation the
  // state stays pending, and the warning bit is what stops another attempt.
  if (t.TileState == kTilesTargetPending) {
    if (gTargetWarned.test(static_cast<size_t>(o.TargetTexture))) return false;
    plat::GpuRelease(t.Tiles[0]);
    t.Tiles[0] = nullptr;
    plat::GpuResult r = plat::GpuCreateTexture(static_cast<uint32_t>(t.TextureWidth),
                                               static_cast<uint32_t>(t.TextureHeight), 1, plat::kUsageRenderTarget,
                                               static_cast<plat::GpuFormat>(t.Format), plat::kPoolDefault, &t.Tiles[0]);
    if (plat::GpuFailed(r)) {
      WarnTarget(o.TargetTexture);
      return false;
    }
    t.TileState = kTilesRenderTarget;
    made = true;
  }
  if (t.TileState != kTilesRenderTarget || t.Tiles[0] == nullptr) return false;
  plat::GpuSurface* surface = nullptr;
  plat::GpuResult r = plat::GpuGetSurfaceLevel(t.Tiles[0], 0, &surface);
  if (!plat::GpuFailed(r)) r = plat::GpuSetRenderTarget(0, surface);
  // The device holds its own reference to the current target, so the local one can go at once,
  // whether setting it worked or not.
  plat::GpuRelease(surface);
  if (plat::GpuFailed(r)) {
    WarnTarget(o.TargetTexture);
    return false;
  }
  // The clear acts on the current target, so it has to follow GpuSetRenderTarget. A fresh texture
  // starts fully transparent.
  if (made) plat::GpuClear(plat::kClearTarget, 0, 1.0f, 0);
  return true;
}

// Step 4.
void SetBlend(int32_t mode) {
  using namespace plat;
  bool blendOp = (gDeviceCaps.miscCaps & kMiscCapsBlendOp) != 0;
  uint32_t src = kBlendOne, dst = kBlendZero, op = kBlendOpAdd, enable = 1;
  switch (mode) {
    case 1: case 11: src = kBlendSrcAlpha, dst = kBlendInvSrcAlpha; break;
    case 2: src = kBlendOne, dst = kBlendInvSrcAlpha; break;
    case 3: src = kBlendSrcAlpha, dst = kBlendOne; break;
    case 4: src = kBlendSrcAlpha, dst = kBlendInvSrcColor; break;
    // Source times destination counted twice: a source of 0.5 leaves the destination as it is,
    // brighter sources lighten it and darker ones darken it.
    case 5: src = kBlendDestColor, dst = kBlendSrcColor; break;
    case 6: src = kBlendZero, dst = kBlendSrcColor; break;
    case 7:
      // Source times alpha minus the destination. Devices without blend operations multiply
      // instead.
      if (blendOp) src = kBlendSrcAlpha, dst = kBlendOne, op = kBlendOpSubtract;
      else src = kBlendZero, dst = kBlendSrcColor;
      break;
    case 8: src = kBlendZero, dst = kBlendInvSrcColor; break;
    case 9:
      // The destination minus source times alpha. The fallback scales the destination by one minus
      // the source colour, which also darkens but ignores alpha.
      if (blendOp) src = kBlendSrcAlpha, dst = kBlendOne, op = kBlendOpRevSubtract;
      else src = kBlendZero, dst = kBlendInvSrcColor;
      break;
    // Gives s + d - 2sd: a white source inverts the destination, a black one leaves it.
    case 10: src = kBlendInvDestColor, dst = kBlendInvSrcColor; break;
    // Mode 0 and unknown modes overwrite the target, alpha included.
    default: enable = 0; break;
  }
  GpuSetRenderState(kRsAlphaBlendEnable, enable);
  GpuSetRenderState(kRsBlendOp, op);
  GpuSetRenderState(kRsSrcBlend, src);
  GpuSetRenderState(kRsDestBlend, dst);
}

// Untextured drawing takes the diffuse colour and alpha as they are, whatever was set before.
void SetShapeStates() {
  using namespace plat;
  GpuSetPixelShader(nullptr);
  GpuSetTexture(0, nullptr);
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  GpuSetTextureStageState(0, kTssColorArg1, kTaDiffuse);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  GpuSetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
  GpuSetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
}

// VertexCount picks the primitive: 2 a line, 3 a triangle, 4 a strip over corners 0, 1, 2 and 1,
// 2, 3. Any other positive count draws a single point at corner 0, and the array never takes more
// than the four corners there are.
void DrawPolygon(const GraphicsObject& o, const PreparedCorners& c) {
  int32_t n = o.VertexCount;
  if (n <= 0) return;
  ShapeVertex v[4];
  int32_t used = std::min(n, 4);
  for (int32_t i = 0; i < used; ++i) v[i] = {c.x[i], c.y[i], o.Z, 1.0f, c.multiply[i]};
  SetShapeStates();
  switch (n) {
    case 2: DrawPrimitive(plat::kPrimLineList, 1, v, sizeof(ShapeVertex)); break;
    case 3: DrawPrimitive(plat::kPrimTriangleList, 1, v, sizeof(ShapeVertex)); break;
    case 4: DrawPrimitive(plat::kPrimTriangleStrip, 2, v, sizeof(ShapeVertex)); break;
    default: DrawPrimitive(plat::kPrimPointList, 1, v, sizeof(ShapeVertex)); break;
  }
}

// The circle is fitted to the width between corners 0 and 3; the height is not used. Corners (100,
// 50) and (180, 130) give radius 40 around (140, 90). A filled circle blends from colour 0 at the
// centre to colour 1 at the rim.
void DrawCircle(const GraphicsObject& o, const PreparedCorners& c, bool filled) {
  int32_t n = o.VertexCount;
  if (n <= 0) return;
  float r = (c.x[3] - c.x[0]) * 0.5f;
  float cx = c.x[0] + r, cy = c.y[0] + r;
  std::vector<ShapeVertex> v;
  v.reserve(static_cast<size_t>(n) + 2);
  if (filled) v.push_back({cx, cy, o.Z, 1.0f, c.multiply[0]});
  uint32_t rim = filled ? c.multiply[1] : c.multiply[0];
  // Runs to n inclusive: the last point falls back on the first and closes the rim, so n segments
  // need n + 1 rim points.
  for (int32_t k = 0; k <= n; ++k) {
    float a = static_cast<float>(k) * 6.283184f / static_cast<float>(n);
    v.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r, o.Z, 1.0f, rim});
  }
  SetShapeStates();
  DrawPrimitive(filled ? plat::kPrimTriangleFan : plat::kPrimLineStrip, static_cast<uint32_t>(n), v.data(),
                sizeof(ShapeVertex));
}

}  // namespace

void ReleaseDrawTarget() {
  plat::GpuRelease(gKeptBackBuffer);
  gKeptBackBuffer = nullptr;
  gKeptBackBufferFetched = false;
  gTargetWarned.reset();
}

void DrawPrimitive(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) {
  ++gDrawCallCount;
  plat::GpuDrawPrimitiveUp(static_cast<plat::GpuPrimitive>(type), count, vertices, stride);
}

// Adds the add and multiply parts of each channel into one brightness of 0 to 510, changes it by
// the group's level, and splits it again: up to 255 into multiply, the rest into add. Level 128
// keeps the brightness. In mode 0, multiply 255 with add 0 becomes 127 at level 64, and 255 plus
// an add of 128 at level 192. The multiply alpha is kept.
void ApplyColorGroup(int32_t group, uint32_t* add, uint32_t* multiply) {
  // Groups outside the table count as off.
  if (group < 0 || group >= kColorGroupCount) return;
  const GlobalColor& g = gGlobalColor[group];
  if (g.mode != 0 && g.mode != 1) return;
  const int32_t levels[3] = {g.red, g.green, g.blue};
  const int shifts[3] = {16, 8, 0};
  uint32_t m = *multiply & 0xFF000000u, a = 0xFF000000u;
  for (int i = 0; i < 3; ++i) {
    int32_t L = levels[i];
    int32_t t = static_cast<int32_t>((*add >> shifts[i]) & 0xFF) + static_cast<int32_t>((*multiply >> shifts[i]) & 0xFF);
    if (g.mode == 0) {
      // Upwards, the level closes a share of the gap to 510, so level 255 reaches full white from
      // any start.
      t = L <= 128 ? (t * L) >> 7 : t + ((L - 128) * (510 - t)) / 127;
    } else {
      // Each level step shifts by 4. The upper half subtracts 510 so that level 255 adds exactly
      // 510, enough to turn black to white; level 0 takes away 512.
      t = L <= 128 ? t + 4 * L - 512 : t + 4 * L - 510;
    }
    t = std::clamp(t, 0, 510);
    uint32_t mc = t < 255 ? static_cast<uint32_t>(t) : 255u;
    uint32_t ac = t < 255 ? 0u : static_cast<uint32_t>(std::min(t - 255, 255));
    m |= mc << shifts[i];
    a |= ac << shifts[i];
  }
  *multiply = m;
  *add = a;
}

void PrepareCorners(const GraphicsObject& o, PreparedCorners* out) {
  float c = std::cos(o.Rotation * 0.0174532924f), s = std::sin(o.Rotation * 0.0174532924f);
  // A negative source start moves the object right or down by the scaled amount: SourceLeft -8 at
  // ScaleX 2 moves it 16 to the right.
  float shiftX = o.SourceLeft < 0.0f ? o.ScaleX * o.SourceLeft : 0.0f;
  float shiftY = o.SourceTop < 0.0f ? o.ScaleY * o.SourceTop : 0.0f;
  for (int i = 0; i < 4; ++i) {
    float dx = o.CornerX[i] - o.OriginX, dy = o.CornerY[i] - o.OriginY;
    // Mirroring flips around the origin before the rotation: with the origin at 30, a corner at 10
    // lands on 50.
    if (o.MirrorBits & 1u) dx = -dx;
    if (o.MirrorBits & 2u) dy = -dy;
    // The scale comes after the rotation and so works along the screen axes; unequal scales skew a
    // rotated object. Positive angles turn counter-clockwise on screen.
    out->x[i] = (c * dx + s * dy) * o.ScaleX + o.OriginX - shiftX;
    out->y[i] = (c * dy - s * dx) * o.ScaleY + o.OriginY - shiftY;
    out->add[i] = o.AddColor[i];
    out->multiply[i] = o.MultiplyColor[i];
    ApplyColorGroup(o.ColorGroup, &out->add[i], &out->multiply[i]);
  }
}

int32_t DrawObjectImpl(const GraphicsObject& o) {
  // Has to come before SelectTarget, which replaces render target 0. The flag is set whatever the
  // call returned, so the fetch runs once until ReleaseDrawTarget.
  if (!gKeptBackBufferFetched) {
    plat::GpuRelease(gKeptBackBuffer);
    gKeptBackBuffer = nullptr;
    plat::GpuGetRenderTarget(0, &gKeptBackBuffer);
    gKeptBackBufferFetched = true;
  }
  if (!SelectTarget(o)) return 0;
  SetBlend(o.BlendMode);
  PreparedCorners c;
  PrepareCorners(o, &c);

  if (o.Texture < 0) {
    switch (o.Texture) {
      case kTexNone: DrawPolygon(o, c); break;
      // Clears the selected target to transparent black; corners, colours and blend mode play no
      // part.
      case kTexClear: plat::GpuClear(plat::kClearTarget, 0, 1.0f, 0); break;
      case kTexFilledCircle: DrawCircle(o, c, true); break;
      case kTexCircleOutline: DrawCircle(o, c, false); break;
      default: break;
    }
    return 0;
  }
  if (o.Texture >= kTextureSlotCount) return 0;
  const TextureSlot& slot = gTextureSlots[o.Texture];
  if (!slot.InUse || slot.Tiles == nullptr) return 0;
  SetTextureStates(o, slot);
  // Source coordinates are given for the full-size picture. In a slot marked Half they are halved,
  // so a SourceRight of 512 becomes 256.
  float div = slot.Half ? 0.5f : 1.0f;
  float left = o.SourceLeft * div, right = o.SourceRight * div, top = o.SourceTop * div, bottom = o.SourceBottom * div;
  if (o.SecondTexture >= 0) {
    DrawTwoTextureQuad(o, slot, c, left, right, top, bottom);
  } else {
    DrawTiledQuad(o, slot, c, left, right, top, bottom);
  }
  return 0;
}
