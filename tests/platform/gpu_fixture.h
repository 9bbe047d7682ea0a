// Test fixture of the graphics device: a headless GL context, a device with a back buffer, and
// helpers that draw quads and read pixels back.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gpu.h"

namespace kvtest {

// The textured vertex of the drawer: x, y, z, rhw, diffuse, specular, u, v (32 bytes).
struct GpuVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
static_assert(sizeof(GpuVertex) == 32);

class GpuFixture : public ::testing::Test {
 protected:
  // The window (client) size of the context and the back-buffer size.
  virtual void Sizes(int* windowW, int* windowH, uint32_t* backW, uint32_t* backH) {
    *windowW = 64, *windowH = 48, *backW = 64, *backH = 48;
  }

  void SetUp() override {
    int ww = 0, wh = 0;
    Sizes(&ww, &wh, &backW_, &backH_);
    ASSERT_TRUE(plat::CreateOffscreenGpuContext(ww, wh)) << "no headless GL context";
    ASSERT_TRUE(plat::GpuCreateInstance());
    plat::GpuPresentParams params;
    params.backBufferWidth = backW_;
    params.backBufferHeight = backH_;
    params.vsync = 0;
    ASSERT_EQ(plat::GpuCreateDevice(nullptr, plat::kVertexHardwarePure, params), plat::kGpuOk);
    ASSERT_EQ(plat::GpuGetBackBuffer(0, &back_), plat::kGpuOk);
  }

  void TearDown() override {
    if (plat::GpuHasDevice()) {
      plat::GpuSetRenderTarget(0, back_);
    }
    plat::GpuRelease(back_);
    back_ = nullptr;
    plat::GpuReleaseDevice();
    plat::GpuReleaseInstance();
    plat::GpuClearTestProfile();
    plat::DestroyOffscreenGpuContext();
  }

  // A quad from (x0, y0) to (x1, y1) as a strip, one colour, texture coordinates u0..u1, v0..v1.
  static void DrawQuad(float x0, float y0, float x1, float y1, uint32_t diffuse, uint32_t specular = 0,
                       float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    GpuVertex q[4] = {{x0, y0, 0, 1, diffuse, specular, u0, v0},
                      {x1, y0, 0, 1, diffuse, specular, u1, v0},
                      {x0, y1, 0, 1, diffuse, specular, u0, v1},
                      {x1, y1, 0, 1, diffuse, specular, u1, v1}};
    plat::GpuSetVertexFormat(plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfSpecular | plat::kFvfTex1);
    EXPECT_EQ(plat::GpuDrawPrimitiveUp(plat::kPrimTriangleStrip, 2, q, sizeof(GpuVertex)), plat::kGpuOk);
  }

  // The pixels of a 32-bit render-target surface as 0xAARRGGBB words, top row first.
  static std::vector<uint32_t> ReadPixels(plat::GpuSurface* s, uint32_t* width = nullptr) {
    plat::GpuSurfaceDesc desc{};
    EXPECT_EQ(plat::GpuGetSurfaceDesc(s, &desc), plat::kGpuOk);
    plat::GpuLockedRect lr{};
    std::vector<uint32_t> out;
    if (plat::GpuLockRect(s, nullptr, plat::kLockReadOnly, &lr) != plat::kGpuOk) return out;
    out.resize(static_cast<size_t>(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch;
      for (uint32_t x = 0; x < desc.width; ++x) {
        const uint8_t* p = row + x * 4;
        out[y * desc.width + x] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      }
    }
    plat::GpuUnlockRect(s);
    if (width) *width = desc.width;
    return out;
  }

  // A texture filled from 0xAARRGGBB words through a lock.
  static plat::GpuTexture* MakeTexture(uint32_t w, uint32_t h, plat::GpuFormat format,
                                       const std::vector<uint32_t>& argb) {
    plat::GpuTexture* t = nullptr;
    EXPECT_EQ(plat::GpuCreateTexture(w, h, 1, 0, format, plat::kPoolManaged, &t), plat::kGpuOk);
    if (!t) return nullptr;
    plat::GpuLockedRect lr{};
    EXPECT_EQ(plat::GpuLockTexture(t, 0, nullptr, 0, &lr), plat::kGpuOk);
    for (uint32_t y = 0; y < h; ++y) {
      std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch, &argb[y * w], w * 4);
    }
    EXPECT_EQ(plat::GpuUnlockTexture(t, 0), plat::kGpuOk);
    return t;
  }

  static uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }
  // An 8-bit value of x in 0..1, rounded as the render target stores it.
  static uint32_t Unorm(double x) {
    x = x < 0 ? 0 : x > 1 ? 1 : x;
    return static_cast<uint32_t>(std::floor(x * 255.0 + 0.5));
  }

  plat::GpuSurface* back_ = nullptr;
  uint32_t backW_ = 0, backH_ = 0;
};

}  // namespace kvtest
