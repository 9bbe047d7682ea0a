// The device made, released and made again in one process, each time in a new game window of a
// window system started again: presents, both window-mode switches and a recovery from a device
// loss work on every device as on the first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/api.h"
#include "platform/gpu.h"
#include "platform/msgbox.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

using namespace plat;

constexpr uint32_t kWindowedStyle = 0x92CB0000u;
constexpr uint32_t kFullScreenStyle = 0x92080000u;
constexpr int kScreenW = 2560, kScreenH = 1080;  // 21:9: full screen shows bands left and right

// The game window's answer to its destruction: the quit of the message loop.
intptr_t GameWindowProc(WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (m == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// Draws a colour into what the scene draws into (the stretch target, or the back buffer).
void FillScene(uint32_t argb) {
  GpuSurface* back = nullptr;
  ASSERT_EQ(GpuGetBackBuffer(0, &back), kGpuOk);
  ASSERT_EQ(GpuSetRenderTarget(0, gStretchMode ? gStretchTarget : back), kGpuOk);
  GpuClear(kClearTarget, argb, 1, 0);
  GpuRelease(back);
}

// The picture the window shows now, as 0xRRGGBB words, and its size.
struct Shown {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x] & 0xFFFFFFu; }
};
Shown Presented() {
  Shown s;
  EXPECT_TRUE(GpuGetPresentedFrameSize(&s.width, &s.height));
  s.px.assign(static_cast<size_t>(s.width) * s.height, 0);
  EXPECT_TRUE(GpuReadPresentedFrame(reinterpret_cast<uint8_t*>(s.px.data()), s.width, s.height));
  return s;
}

class DeviceRecreateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestHooks();
    SetScreenSizeOverride(kScreenW, kScreenH);
    SetScriptedMessageBoxAnswers({});
    ClearShownMessageBoxes();
    // The transition shaders the recovery loads again.
    std::filesystem::create_directories(dir_ / "gcn");
    for (const char* name : {"pf00.psh", "pf01.psh", "pf02.psh", "pf03.psh"}) {
      ASSERT_TRUE(WriteText(dir_ / (std::string("gcn/") + name), "ps_1_1\ntex t0\nmov r0, t0\n"));
    }
    keptWindowMode_ = gWindowMode;
  }

  void TearDown() override {
    ReleaseGraphicsDevice();
    if (IsWindow(window_)) DestroyWindow(window_);
    ShutdownWindowSystem();
    SetScreenSizeOverride(0, 0);
    ResetTestHooks();
    gWindowMode = keptWindowMode_;
  }

  // A window system started (again), the game window at (100, 50) and the device on it.
  void Start(int32_t stretch) {
    ASSERT_TRUE(InitWindowSystem());
    static const bool registered = RegisterWindowClass("KvDeviceRecreate", GameWindowProc, 0);
    (void)registered;
    // A new start has an empty queue: the quit of the window of the last start is gone.
    Message left{};
    EXPECT_FALSE(PeekMessage(&left, nullptr, 0, 0, PM_NOREMOVE)) << "message " << left.message;
    Rect r{0, 0, 1280, 720};
    AdjustWindowRect(&r, kWindowedStyle, false);
    window_ = CreateWindow("KvDeviceRecreate", "recreate", kWindowedStyle, 100, 50, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    gWindowMode = 1;
    SetWindowedPosition(100, 50);
    SetWindowStylesImpl(kWindowedStyle, kFullScreenStyle);
    ASSERT_EQ(CreateGraphicsDevice(window_, 1280, 720, 1280, 720, 0, nullptr, 0, stretch, 1), 1);
    ASSERT_EQ(gStretchMode, stretch);
    SetGraphicsFolder("gcn");
    gVisibleLayers = 0xFFFFFFFFu;
  }

  // The device, the window and the window system go, as at the end of the program.
  void Stop() {
    EXPECT_EQ(ReleaseGraphicsDevice(), 1);
    EXPECT_TRUE(DestroyWindow(window_));
    window_ = nullptr;
    ShutdownWindowSystem();
  }

  // Windowed 1280 x 720 at the windowed position, showing colour.
  void ExpectWindowed(uint32_t rgb) {
    EXPECT_EQ(gWindowMode, 1);
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(window_, GWL_STYLE)), kWindowedStyle);
    Rect client{}, outer{};
    ASSERT_TRUE(GetClientRect(window_, &client));
    ASSERT_TRUE(GetWindowRect(window_, &outer));
    EXPECT_EQ(client.right - client.left, 1280);
    EXPECT_EQ(client.bottom - client.top, 720);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    FillScene(0xFF000000u | rgb);
    EXPECT_EQ(PresentFrame(1280, 720), 0);
    Shown s = Presented();
    ASSERT_EQ(s.width, 1280);
    ASSERT_EQ(s.height, 720);
    EXPECT_EQ(s.At(0, 0), rgb);
    EXPECT_EQ(s.At(1279, 719), rgb);
  }

  // The whole screen, the 16:9 picture between black bands at 320 and 2240.
  void ExpectFullScreen(uint32_t rgb) {
    EXPECT_EQ(gWindowMode, 0);
    EXPECT_EQ(static_cast<uint32_t>(GetWindowLong(window_, GWL_STYLE)), kFullScreenStyle);
    Rect outer{};
    ASSERT_TRUE(GetWindowRect(window_, &outer));
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(outer.right, kScreenW);
    EXPECT_EQ(outer.bottom, kScreenH);
    FillScene(0xFF000000u | rgb);
    EXPECT_EQ(PresentFrame(1280, 720), 0);
    Shown s = Presented();
    ASSERT_EQ(s.width, kScreenW);
    ASSERT_EQ(s.height, kScreenH);
    EXPECT_EQ(s.At(319, 540), 0u);
    EXPECT_EQ(s.At(320, 540), rgb);
    EXPECT_EQ(s.At(2239, 0), rgb);
    EXPECT_EQ(s.At(2240, 1079), 0u);
  }

  // Each switch is carried out by the present after the request.
  void ToFullScreen(uint32_t rgb) {
    EXPECT_EQ(SetWindowClientSize(0, 0, 0), 1);
    FillScene(0xFF000000u | rgb);
    EXPECT_EQ(PresentFrame(1280, 720), 1);
    ExpectFullScreen(rgb);
  }
  void ToWindowed(uint32_t rgb) {
    EXPECT_EQ(SetWindowClientSize(1, 1280, 720), 1);
    EXPECT_EQ(PresentFrame(1280, 720), 1);
    ExpectWindowed(rgb);
  }

  // A loss, the frames that wait and rebuild, then frames drawn again.
  static void LoseAndRecover() {
    GpuInjectDeviceLoss(1);
    EXPECT_EQ(RenderFrame(0, 0, 0), 0);  // lost
    EXPECT_EQ(RenderFrame(0, 0, 0), 0);  // made again
    EXPECT_EQ(gDeviceRestored, 1);
    EXPECT_EQ(gPresentParity, 0);
    for (int32_t slot = 0; slot < 4; ++slot) EXPECT_NE(gPixelShaders[slot], nullptr) << slot;
    EXPECT_EQ(RenderFrame(0, 0, 0), 1);
    SetDeviceRestoredFlag(0);
  }

  // What the release leaves is what a fresh start has.
  static void ExpectFreshState() {
    EXPECT_FALSE(GpuHasDevice());
    EXPECT_FALSE(GpuHasInstance());
    EXPECT_EQ(gDeviceWindow, nullptr);
    EXPECT_EQ(gStretchMode, 0);
    EXPECT_EQ(gStretchTarget, nullptr);
    EXPECT_EQ(gFullRenderMode, 0);
    EXPECT_EQ(gModeSwitchPending, 0);
    EXPECT_EQ(gPresentParity, 0);
    EXPECT_EQ(gScreenObjectSize.width, 800);
    EXPECT_EQ(gScreenObjectSize.height, 600);
    EXPECT_EQ(GetPixelShaderVersion(), 0);
    for (uint8_t support : gFormatSupport) EXPECT_EQ(support, 0);
    // The position and styles given before creation stay for the next one.
    EXPECT_EQ(gWindowedPosition.x, 100);
    EXPECT_EQ(gWindowStyles[1], kFullScreenStyle);
  }

  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
  ScopedEnv headless_{"KV_HEADLESS", "1"};
  WindowHandle window_ = nullptr;
  int32_t keptWindowMode_ = 1;
};

TEST_F(DeviceRecreateTest, EveryDeviceOfTheProcessPresentsSwitchesAndRecovers) {
  struct Cycle {
    int32_t stretch;
    uint32_t rgb;
    bool lossInFullScreen;
    bool oddPresentsBefore;  // leaves the parity at 1 at the release
  };
  const Cycle cycles[] = {
      {0, 0x3060C0u, false, true}, {1, 0xC06030u, false, false}, {0, 0x20A040u, true, true}, {1, 0x808020u, true, true}};
  for (const Cycle& c : cycles) {
    SCOPED_TRACE("stretch " + std::to_string(c.stretch) + ", loss in full screen " + std::to_string(c.lossInFullScreen));
    Start(c.stretch);
    if (HasFatalFailure()) return;
    EXPECT_EQ(gPresentParity, 0);
    ExpectWindowed(c.rgb);
    ToFullScreen(c.rgb);
    if (c.lossInFullScreen) {
      LoseAndRecover();
      ExpectFullScreen(c.rgb);
    }
    ToWindowed(c.rgb);
    if (!c.lossInFullScreen) {
      LoseAndRecover();
      ExpectWindowed(c.rgb);
    }
    // The device made again switches both ways as the first did.
    ToFullScreen(c.rgb ^ 0xFFFFFFu);
    ToWindowed(c.rgb ^ 0xFFFFFFu);
    // A switch asked for and never carried out: the next device must not inherit it.
    EXPECT_EQ(SetWindowClientSize(0, 0, 0), 1);
    if (c.oddPresentsBefore) PresentBackBuffer(nullptr, nullptr);
    EXPECT_EQ(gModeSwitchPending, 1);
    EXPECT_EQ(gWindowMode, 1);
    Stop();
    ExpectFreshState();
    // Between two devices a request resizes no window.
    EXPECT_EQ(SetWindowClientSize(1, 1024, 576), 0);
  }
  EXPECT_TRUE(ShownMessageBoxes().empty());
}

}  // namespace
}  // namespace kvtest
