// Test fixture of the graphics device start-up: a headless GL context of the screen's size, a
// fixed screen size, scripted message boxes and captured debug lines.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/device.h"
#include "graphics/tone.h"
#include "platform/debug.h"
#include "platform/gpu.h"
#include "platform/testhooks.h"
#include "platform/text.h"

namespace kvtest {

class DeviceFixture : public ::testing::Test {
 protected:
  // The screen (and the context's window) size.
  virtual void Screen(int* w, int* h) { *w = 1280, *h = 720; }

  void SetUp() override {
    Screen(&screenW_, &screenH_);
    plat::SetScreenSizeOverride(screenW_, screenH_);
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
    plat::SetDebugOutputCapture([this](const std::string& line) { debug_ += plat::Cp932ToUtf8(line); });
    ASSERT_TRUE(plat::CreateOffscreenGpuContext(screenW_, screenH_)) << "no headless GL context";
  }

  void TearDown() override {
    ReleaseGraphicsDevice();
    plat::GpuClearTestProfile();
    plat::DestroyOffscreenGpuContext();
    plat::SetDebugOutputCapture(nullptr);
    plat::SetScreenSizeOverride(0, 0);
  }

  // Creation as the shell makes it: windowed 1280 x 720 (or full screen) with the three settings.
  int32_t Create(int32_t stretch, int32_t renderTarget, int32_t fullScreen = 0) {
    return CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, fullScreen, nullptr, 0, stretch, renderTarget);
  }

  // The adapter's real caps, for a fake profile that changes a few of them.
  static plat::GpuCaps RealCaps() {
    plat::GpuCaps caps{};
    EXPECT_TRUE(plat::GpuCreateInstance());
    EXPECT_EQ(plat::GpuGetCaps(&caps), plat::kGpuOk);
    plat::GpuReleaseInstance();
    return caps;
  }

  // Texts of the boxes shown (UTF-8), and whether one contains part.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& box : plat::ShownMessageBoxes()) out.push_back(box.caption + "|" + box.text);
    return out;
  }
  static bool Shown(const std::string& part) {
    for (const std::string& b : Boxes()) {
      if (b.find(part) != std::string::npos) return true;
    }
    return false;
  }

  // The last presented window picture as 0xRRGGBB words.
  std::vector<uint32_t> Presented() {
    std::vector<uint32_t> px(static_cast<size_t>(screenW_) * screenH_);
    EXPECT_TRUE(plat::GpuReadPresentedFrame(reinterpret_cast<uint8_t*>(px.data()), screenW_, screenH_));
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  }
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) const {
    return px[static_cast<size_t>(y) * screenW_ + x];
  }

  int screenW_ = 0, screenH_ = 0;
  std::string debug_;
};

}  // namespace kvtest
