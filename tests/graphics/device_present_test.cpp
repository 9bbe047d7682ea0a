// Tests of the device's present: the letter-box and filter-choice rules, the windowed and
// full-screen paths with and without the stretch target, and the window-mode switch requests.
#include "device_fixture.h"

namespace kvtest {
namespace {

using namespace plat;

TEST(LetterBoxTest, SixteenByNinePictureInsideTheScreen) {
  struct Case {
    int32_t w, h;
    Rect box;
  };
  const Case cases[] = {
      {1920, 1080, {0, 0, 1920, 1080}},  // exactly 16:9
      {1024, 768, {0, 96, 1024, 672}},   // 4:3
      {2560, 1080, {320, 0, 2240, 1080}},  // 21:9
      {1280, 1024, {0, 152, 1280, 872}},
      {1366, 768, {0, 0, 1365, 768}},    // a hair wider than 16:9
  };
  for (const Case& c : cases) {
    Rect r = LetterBoxRect(c.w, c.h);
    EXPECT_EQ(r.left, c.box.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.box.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.box.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.box.bottom) << c.w << "x" << c.h;
  }
}

TEST(StretchFilterTest, ByDestinationWidthAndTheStretchCaps) {
  struct Case {
    int32_t width;
    uint32_t caps;
    uint32_t filter;
  };
  const uint32_t all = kFilterCapsMinPoint | kFilterCapsMinLinear | kFilterCapsMagPoint | kFilterCapsMagLinear;
  const Case cases[] = {
      {1280, all, kTexFilterNone},                    // equal: no filter
      {1024, all, kTexFilterLinear},                  // narrower: minification caps
      {1920, all, kTexFilterLinear},                  // wider: magnification caps
      {1024, kFilterCapsMinPoint | kFilterCapsMagLinear, kTexFilterPoint},
      {1920, kFilterCapsMagPoint | kFilterCapsMinLinear, kTexFilterPoint},
      {1920, kFilterCapsMinLinear, kTexFilterNone},
      {800, 0, kTexFilterNone},
  };
  GraphicsSize keptSize = gLogicalSize;
  GpuCaps keptCaps = gDeviceCaps;
  gLogicalSize = {1280, 720};
  for (const Case& c : cases) {
    gDeviceCaps.stretchRectFilterCaps = c.caps;
    EXPECT_EQ(ChooseStretchFilter(c.width), c.filter) << c.width << " caps " << c.caps;
  }
  gLogicalSize = keptSize;
  gDeviceCaps = keptCaps;
}

// Draws a colour into what the scene draws into (the stretch target, or the back buffer).
void FillScene(uint32_t argb) {
  GpuSurface* back = nullptr;
  GpuGetBackBuffer(0, &back);
  GpuSetRenderTarget(0, gStretchMode ? gStretchTarget : back);
  GpuClear(kClearTarget, argb, 1, 0);
  GpuRelease(back);
}

class DevicePresentWindowed : public DeviceFixture {};

TEST_F(DevicePresentWindowed, StretchTargetIntoTheClientArea) {
  ASSERT_EQ(Create(1, 1), 1);
  ASSERT_EQ(gStretchMode, 1);
  FillScene(0xFF204060u);
  int32_t parity = gPresentParity;
  EXPECT_EQ(PresentFrame(1280, 720), 0);
  EXPECT_EQ(gPresentParity, parity ^ 1);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(At(px, 0, 0), 0x204060u);
  EXPECT_EQ(At(px, 1279, 719), 0x204060u);
}

TEST_F(DevicePresentWindowed, BackBufferWithoutStretchMode) {
  ASSERT_EQ(Create(0, 1), 1);
  ASSERT_EQ(gStretchMode, 0);
  FillScene(0xFF604020u);
  PresentFrame(0, 0);
  EXPECT_EQ(At(Presented(), 640, 360), 0x604020u);
}

// Switch requests: the flag is a flag, the last request counts, width 0 changes only the flag.
TEST_F(DevicePresentWindowed, SwitchRequestsAreCarriedOutByTheNextPresent) {
  ASSERT_EQ(Create(0, 1), 1);
  ASSERT_EQ(gWindowMode, 1);
  EXPECT_EQ(SetWindowClientSize(0, 0, 0), 1);  // full screen, size unchanged
  EXPECT_EQ(gDeviceClientSize.width, 1280);
  EXPECT_EQ(SetWindowClientSize(0, 0, 0), 1);  // asked twice
  EXPECT_EQ(PresentFrame(0, 0), 1);
  EXPECT_EQ(gWindowMode, 0);
  EXPECT_EQ(PresentFrame(0, 0), 0);            // one switch
  // Full screen asked for while in full screen, then windowed at 1024 x 576.
  EXPECT_EQ(SetWindowClientSize(1, 1024, 576), 1);
  EXPECT_EQ(gDeviceClientSize.width, 1024);
  EXPECT_EQ(PresentFrame(0, 0), 1);
  EXPECT_EQ(gWindowMode, 1);
  // Full screen and then windowed before a present: the wanted mode is the current one.
  SetWindowClientSize(0, 0, 0);
  EXPECT_EQ(SetWindowClientSize(1, 0, 0), 0);
  EXPECT_EQ(PresentFrame(0, 0), 0);
  EXPECT_EQ(gWindowMode, 1);
  // A new size in windowed mode is taken at once.
  EXPECT_EQ(SetWindowClientSize(1, 800, 450), 0);
  EXPECT_EQ(gDeviceClientSize.width, 800);
  EXPECT_EQ(gDeviceClientSize.height, 450);
}

TEST_F(DevicePresentWindowed, FailedDesktopReadLeavesTheModeAsItWas) {
  ASSERT_EQ(Create(0, 1), 1);
  SetWindowClientSize(0, 0, 0);
  GpuTestProfile profile;
  profile.failDisplayMode = true;
  GpuSetTestProfile(profile);
  EXPECT_EQ(PresentFrame(0, 0), 0);
  EXPECT_EQ(gWindowMode, 1);
  EXPECT_TRUE(Shown("ディスプレイモードの取得に失敗しました。[なにゆえ？]"));
}

class DevicePresent4x3 : public DeviceFixture {
 protected:
  void Screen(int* w, int* h) override { *w = 1024, *h = 768; }
};

TEST_F(DevicePresent4x3, FullScreenBackBufferIsLetterBoxed) {
  ASSERT_EQ(Create(0, 1, 1), 1);
  ASSERT_EQ(gWindowMode, 0);
  FillScene(0xFF3060C0u);
  PresentFrame(0, 0);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(At(px, 512, 95), 0u);
  EXPECT_EQ(At(px, 512, 96), 0x3060C0u);
  EXPECT_EQ(At(px, 0, 671), 0x3060C0u);
  EXPECT_EQ(At(px, 1023, 672), 0u);
}

class DevicePresent21x9 : public DeviceFixture {
 protected:
  void Screen(int* w, int* h) override { *w = 2560, *h = 1080; }
};

TEST_F(DevicePresent21x9, FullScreenStretchTargetIsLetterBoxed) {
  ASSERT_EQ(Create(1, 1, 1), 1);
  ASSERT_EQ(gStretchMode, 1);
  FillScene(0xFF3060C0u);
  PresentFrame(0, 0);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(At(px, 319, 540), 0u);
  EXPECT_EQ(At(px, 320, 540), 0x3060C0u);
  EXPECT_EQ(At(px, 2239, 0), 0x3060C0u);
  EXPECT_EQ(At(px, 2240, 1079), 0u);
}

}  // namespace
}  // namespace kvtest
