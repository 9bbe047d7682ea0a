// The textured paths of the object drawer: texture stage and samplers, the tiled quad cut along
// the tile grid, and the two-texture quad with its pixel shader.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/settings.h"
#include "graphics/device.h"
#include "graphics/draw_internal.h"
#include "graphics/shader.h"
#include "platform/gpu.h"

namespace {

// Tile grids larger than this are drawn only up to it (a 4096-texel texture of 16-texel tiles).
constexpr int32_t kMaxGridSide = 256;

uint32_t BestFilter(uint32_t caps, uint32_t gaussian, uint32_t pyramidal, uint32_t anisotropic) {
  if (caps & gaussian) return plat::kTexFilterGaussianQuad;
  if (caps & pyramidal) return plat::kTexFilterPyramidalQuad;
  if (caps & anisotropic) return plat::kTexFilterAnisotropic;
  return plat::kTexFilterLinear;
}

void SetSampler(uint32_t sampler, int32_t filterMode) {
  using namespace plat;
  uint32_t mag = kTexFilterPoint, min = kTexFilterPoint, mip = kTexFilterPoint;
  if (filterMode == 1 || (filterMode == 2 && gScaleLimit == 0)) {
    mag = min = mip = kTexFilterLinear;
  } else if (filterMode == 2) {
    uint32_t caps = gDeviceCaps.textureFilterCaps;
    mip = kTexFilterLinear;
    mag = BestFilter(caps, kFilterCapsMagGaussianQuad, kFilterCapsMagPyramidalQuad, kFilterCapsMagAnisotropic);
    min = BestFilter(caps, kFilterCapsMinGaussianQuad, kFilterCapsMinPyramidalQuad, kFilterCapsMinAnisotropic);
  }
  GpuSetSamplerState(sampler, kSampMagFilter, mag);
  GpuSetSamplerState(sampler, kSampMinFilter, min);
  GpuSetSamplerState(sampler, kSampMipFilter, mip);
  GpuSetSamplerState(sampler, kSampAddressU, kAddressClamp);
  GpuSetSamplerState(sampler, kSampAddressV, kAddressClamp);
}

// One channel of a colour interpolated at (s, t) between the four corners, rounded.
uint32_t Mix(const uint32_t* c, float s, float t) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = static_cast<float>((c[i] >> shift) & 0xFF);
    float l = v[0] + t * (v[2] - v[0]), r = v[1] + t * (v[3] - v[1]);
    float x = std::clamp(l + s * (r - l), 0.0f, 255.0f);
    out |= static_cast<uint32_t>(std::lround(x)) << shift;
  }
  return out;
}

struct GridPoint {
  float x, y;
  uint32_t diffuse, specular;
};

}  // namespace

void SetTextureStates(const GraphicsObject& o, const TextureSlot& slot) {
  using namespace plat;
  GpuSetPixelShader(nullptr);
  GpuSetTextureStageState(0, kTssColorOp, kTopModulate);
  GpuSetTextureStageState(0, kTssColorArg1, kTaTexture);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopModulate);
  // A render-target texture's own alpha is ignored: its alpha is the vertex alpha times itself.
  GpuSetTextureStageState(0, kTssAlphaArg1, slot.TileState == kTilesRenderTarget ? kTaDiffuse : kTaTexture);
  GpuSetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  SetSampler(0, o.FilterMode);
}

void DrawTiledQuad(const GraphicsObject& o, const TextureSlot& slot, const PreparedCorners& c, float left, float right,
                   float top, float bottom) {
  if (right == left || bottom == top) return;
  const float tw = slot.TileWidth, th = slot.TileHeight;
  if (tw <= 0.0f || th <= 0.0f) return;
  const int32_t stride = slot.TileColumns;
  const int32_t nc = std::min<int32_t>(slot.TileColumns, kMaxGridSide);
  const int32_t nr = std::min<int32_t>(slot.TileRows, kMaxGridSide);
  std::array<float, kMaxGridSide + 1> uL, uR, vT, vB;
  for (int32_t k = 0; k <= nc; ++k) {
    uL[k] = std::clamp((left - k * tw) / tw, 0.0f, 1.0f);
    uR[k] = std::clamp((right - k * tw) / tw, 0.0f, 1.0f);
  }
  for (int32_t k = 0; k <= nr; ++k) {
    vT[k] = std::clamp((top - k * th) / th, 0.0f, 1.0f);
    vB[k] = std::clamp((bottom - k * th) / th, 0.0f, 1.0f);
  }
  const bool free = o.SourceMode != 0;
  if (free) {
    uL[0] = o.FreeU[0] / tw;
    uR[0] = o.FreeU[1] / tw;
    vT[0] = o.FreeV[0] / th;
    vB[0] = o.FreeV[1] / th;
  }
  const float offset = gVertexOffset;
  plat::GpuSetVertexFormat(plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1);

  // Grid points of one row boundary: t is the fraction of the source height above it.
  // Two rows of grid points, swapped from row to row; only the first nc + 1 of each are used, all
  // written before they are read (no clearing: this runs for every textured object every frame).
  std::array<GridPoint, kMaxGridSide + 1> rows[2];
  GridPoint* upper = rows[0].data();
  GridPoint* lower = rows[1].data();
  auto rowPoints = [&](float t, GridPoint* out) {
    float lx = c.x[0] + t * (c.x[2] - c.x[0]), ly = c.y[0] + t * (c.y[2] - c.y[0]);
    float rx = c.x[1] + t * (c.x[3] - c.x[1]), ry = c.y[1] + t * (c.y[3] - c.y[1]);
    float sum = 0.0f;
    for (int32_t col = 0; col <= nc; ++col) {
      float s = sum * tw / (right - left);
      out[col] = {lx + s * (rx - lx), ly + s * (ry - ly), Mix(c.multiply, s, t), Mix(c.add, s, t)};
      if (col < nc) sum += uR[col] - uL[col];
    }
  };
  rowPoints(0.0f, upper);
  float rowSum = 0.0f;
  for (int32_t r = 0; r < nr; ++r) {
    rowSum += vB[r] - vT[r];
    float t = rowSum * th / (bottom - top);
    rowPoints(t, lower);
    bool rowShown = vT[r] != vB[r] && top < (r + 1) * th && r * th < bottom;
    for (int32_t col = 0; rowShown && col < nc; ++col) {
      plat::GpuTexture* tile = slot.Tiles[r * stride + col];
      if (uL[col] == uR[col] || tile == nullptr || !(left < (col + 1) * tw && col * tw < right)) continue;
      QuadVertex v[4];
      if (free) {
        for (int i = 0; i < 4; ++i) {
          v[i] = {o.CornerX[i] - offset, o.CornerY[i] - offset, o.Z, o.Rhw[i], c.multiply[i], c.add[i],
                  o.FreeU[i] / tw, o.FreeV[i] / th};
        }
      } else {
        const GridPoint* p[4] = {&upper[col], &upper[col + 1], &lower[col], &lower[col + 1]};
        const float u[4] = {uL[col], uR[col], uL[col], uR[col]};
        const float vv[4] = {vT[r], vT[r], vB[r], vB[r]};
        for (int i = 0; i < 4; ++i) {
          v[i] = {p[i]->x - offset, p[i]->y - offset, o.Z, o.Rhw[i], p[i]->diffuse, p[i]->specular, u[i], vv[i]};
        }
      }
      plat::GpuSetTexture(0, tile);
      DrawPrimitive(plat::kPrimTriangleStrip, 2, v, sizeof(QuadVertex));
      plat::GpuSetTexture(0, nullptr);
    }
    std::swap(upper, lower);
  }
}

void DrawTwoTextureQuad(const GraphicsObject& o, const TextureSlot& slot, const PreparedCorners& c, float left,
                        float right, float top, float bottom) {
  if (o.SecondTexture >= kTextureSlotCount) return;
  const TextureSlot& second = gTextureSlots[o.SecondTexture];
  if (slot.Tiles[0] == nullptr || !second.InUse || second.Tiles == nullptr || second.Tiles[0] == nullptr) return;
  float w = slot.TextureWidth, h = slot.TextureHeight;
  if (w <= 0.0f || h <= 0.0f) return;
  const float u[4] = {left / w, right / w, left / w, right / w};
  const float v[4] = {top / h, top / h, bottom / h, bottom / h};
  Quad2Vertex q[4];
  for (int i = 0; i < 4; ++i) q[i] = {c.x[i], c.y[i], 0.0f, 1.0f, c.multiply[i], c.add[i], u[i], v[i], u[i], v[i]};
  plat::GpuSetTexture(0, slot.Tiles[0]);
  plat::GpuSetTexture(1, second.Tiles[0]);
  // Only sampler 0 follows the object's filter mode; sampler 1 keeps its own settings (point
  // filtering and wrapped addressing unless something else set them).
  plat::GpuPixelShader* shader = nullptr;
  if (o.ShaderOn && o.ShaderSlot >= 0 && o.ShaderSlot < 16) shader = gPixelShaders[o.ShaderSlot];
  if (shader != nullptr) {
    plat::GpuSetPixelShaderConstantF(0, o.ShaderConst0, 1);
    plat::GpuSetPixelShader(shader);
  }
  plat::GpuSetVertexFormat(plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex2);
  DrawPrimitive(plat::kPrimTriangleStrip, 2, q, sizeof(Quad2Vertex));
  plat::GpuSetTexture(0, nullptr);
  plat::GpuSetTexture(1, nullptr);
  if (shader != nullptr) plat::GpuSetPixelShader(nullptr);
}
