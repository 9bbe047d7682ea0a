// Test fixture of the graphics layer: a headless device of the logical size in its own game folder,
// image files written into its graphics folder, and the finished frame read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/api.h"
#include "lib/image_writer.h"
#include "platform/gpu.h"
#include "platform/testhooks.h"
#include "draw_sanitizer.h"
#include "support/testsupport.h"

namespace kvtest {

class GraphicsTest : public ::testing::Test {
 protected:
  // Settings of the device made for each test.
  virtual int32_t RenderTargetWish() { return 1; }
  virtual void BeforeDevice() {}

  void SetUp() override {
    plat::ClearShownMessageBoxes();
    std::filesystem::create_directories(dir_ / "gcn");
    BeforeDevice();
    ASSERT_TRUE(plat::CreateOffscreenGpuContext(kW, kH)) << "no headless GL context";
    ASSERT_EQ(CreateGraphicsDevice(nullptr, kW, kH, kW, kH, 0, nullptr, 0, 0, RenderTargetWish()), 1);
    SetGraphicsFolder("gcn");
    gVisibleLayers = 0xFFFFFFFFu;
    gDrawCallCount = 0;
  }

  void TearDown() override {
    Frame();  // waits for the device to finish before its objects go
    ReleaseAllGraphics(1);
    ReleaseGraphicsDevice();
    plat::GpuClearTestProfile();
    plat::DestroyOffscreenGpuContext();
    SetGlobalColor(128, 128, 128, 2);
  }

  // Writes a file into the graphics folder.
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(WriteBytes(dir_ / ("gcn/" + name), bytes)); }

  // A 32-bit top-down TGA from 0xAARRGGBB words.
  static std::vector<uint8_t> Tga32(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
    kvtool::TgaFixture f;
    f.width = w;
    f.height = h;
    f.bitsPerPixel = 32;
    f.pixels.resize(argb.size() * 4);
    std::memcpy(f.pixels.data(), argb.data(), f.pixels.size());
    return kvtool::MakeTga(f);
  }
  // A picture of w x h filled by a function of (x, y).
  template <class F>
  static std::vector<uint32_t> Picture(int32_t w, int32_t h, F f) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = f(x, y);
    return p;
  }

  // Writes a 32-bit TGA and loads it into the slot (maximum tile 256); 1 or 0.
  int32_t LoadPicture(int32_t slot, const std::string& name, int32_t w, int32_t h, const std::vector<uint32_t>& argb,
                      uint32_t flags = 1, int32_t fit = 0) {
    Put(name, Tga32(w, h, argb));
    return LoadImageTexture(slot, name.c_str(), flags, 0, 0, nullptr, nullptr, 256, nullptr, 256, fit);
  }
  // A full-screen opaque background shape of one colour, under everything else.
  static void Background(int32_t object, uint32_t rgb) {
    CreateShapeObject(object, 4, -1000, 1);
    SetObjectBlendMode(object, 0);
    SetObjectColor(object, 255, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  // An 8-bit value of x in 0..1 as the target stores it.
  static int32_t Unorm(double x) { return static_cast<int32_t>(x < 0 ? 0 : x > 1 ? 255 : x * 255.0 + 0.5); }
  static int32_t Ch(uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }
  // Colours equal within one step per channel (the device's rounding).
  static ::testing::AssertionResult Near(uint32_t got, uint32_t want) {
    for (int shift : {0, 8, 16}) {
      int d = Ch(got, shift) - Ch(want, shift);
      if (d < -1 || d > 1) {
        char text[64];
        std::snprintf(text, sizeof text, "got %06X want %06X", got & 0xFFFFFF, want & 0xFFFFFF);
        return ::testing::AssertionFailure() << text;
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Renders one frame that starts black.
  int32_t Render() {
    frame_.clear();
    return RenderFrame(1, 0, 0);
  }

  // The back buffer as 0xAARRGGBB words, top row first.
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> out;
    plat::GpuSurface* back = nullptr;
    if (plat::GpuGetBackBuffer(0, &back) != plat::kGpuOk) return out;
    plat::GpuLockedRect lr{};
    plat::GpuSurfaceDesc desc{};
    plat::GpuGetSurfaceDesc(back, &desc);
    if (plat::GpuFormatBytes(desc.format) == 4 && plat::GpuLockRect(back, nullptr, plat::kLockReadOnly, &lr) == plat::kGpuOk) {
      out.resize(static_cast<size_t>(kW) * kH);
      for (int32_t y = 0; y < kH; ++y) {
        std::memcpy(&out[static_cast<size_t>(y) * kW], static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch,
                    kW * 4);
      }
      plat::GpuUnlockRect(back);
    }
    plat::GpuRelease(back);
    return out;
  }
  // One pixel of the back buffer without alpha (the back buffer is opaque).
  uint32_t Pixel(int32_t x, int32_t y) {
    if (frame_.empty()) frame_ = Frame();
    return frame_[static_cast<size_t>(y) * kW + x] & 0x00FFFFFFu;
  }
  void Refresh() { frame_ = Frame(); }

  // The texts of the boxes shown (UTF-8).
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::ShownMessageBoxes()) out.push_back(b.text);
    return out;
  }

  static constexpr int32_t kW = 1280, kH = 720;
  ScopedEnv headless_{"KV_HEADLESS", "1"};
  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
  std::vector<uint32_t> frame_;
};

}  // namespace kvtest
