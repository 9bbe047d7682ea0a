// Objects of every kind in a headless game window: each shows where it stands, and the presented
// frame is captured as a PNG (kept at KV_SHOWCASE_PNG when that is set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "graphics/api.h"
#include "lib/image_showcase.h"
#include "platform/gpu.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "draw_sanitizer.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

// Renders a scene twice, once with every object left as the scene builder set it and once with
// only object 0 visible, and compares the two back buffers spot by spot. The setup order matters:
// window system, window, device, then the scene's files and folder, then the scene itself. Both
// pictures come from the back buffer, while the PNG comes from the presented frame.
intptr_t ShowcaseProc(plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) { return plat::DefWindowProc(w, m, wp, lp); }

std::vector<uint32_t> BackBuffer() {
  std::vector<uint32_t> out(1280 * 720);
  plat::GpuSurface* back = nullptr;
  EXPECT_EQ(plat::GpuGetBackBuffer(0, &back), plat::kGpuOk);
  plat::GpuLockedRect lr{};
  EXPECT_EQ(plat::GpuLockRect(back, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
  // Rows are copied one at a time because the locked surface's pitch may exceed the 5120 bytes
  // that 1280 pixels take.
  for (int y = 0; y < 720; ++y) std::memcpy(&out[y * 1280], static_cast<uint8_t*>(lr.bits) + y * lr.pitch, 1280 * 4);
  plat::GpuUnlockRect(back);
  plat::GpuRelease(back);
  return out;
}

TEST(RendererShowcase, EveryKindDrawsInAWindowAndTheFrameIsCaptured) {
  ScopedEnv headless("KV_HEADLESS", "1");
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  plat::ResetTestHooks();
  ASSERT_TRUE(plat::InitWindowSystem());
  plat::RegisterWindowClass("KvShowcase", ShowcaseProc, 0);
  plat::Rect r{0, 0, 1280, 720};
  // Grows the rectangle by the frame so that the client area stays 1280x720. Left and top can
  // become negative, so the window size is taken from differences.
  plat::AdjustWindowRect(&r, 0x92CB0000u, false);
  plat::WindowHandle window =
      plat::CreateWindow("KvShowcase", "showcase", 0x92CB0000u, 0, 0, r.right - r.left, r.bottom - r.top, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(CreateGraphicsDevice(window, 1280, 720, 1280, 720, 0, nullptr, 0, 1, 1), 1);
  ASSERT_TRUE(kvtool::WriteShowcaseFiles(dir / "gcn"));
  SetGraphicsFolder("gcn");
  ASSERT_TRUE(kvtool::BuildShowcaseScene());
  ASSERT_EQ(gFullRenderMode, 1);

  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  // Copied before presenting, so the comparison doesn't depend on what PresentFrame leaves in the
  // back buffer.
  std::vector<uint32_t> all = BackBuffer();
  PresentFrame(1280, 720);
  std::string png = dir / "showcase.png";
  ASSERT_TRUE(plat::CaptureLastFrame(png));
  auto bytes = ReadBytes(png);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes[1], 'P');
  if (const char* keep = std::getenv("KV_SHOWCASE_PNG")) std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);

  // The same frame with the background alone: every object changes its own region.
  for (int n = 1; n < kObjectCount; ++n) gObjects[n].Visible = 0;
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  std::vector<uint32_t> background = BackBuffer();
  for (int i = 0; i < kvtool::kShowcaseSpotCount; ++i) {
    const kvtool::ShowcaseSpot& s = kvtool::kShowcaseSpots[i];
    int changed = 0;
    // The mask drops the alpha byte: a pixel counts once if any colour bit differs.
    for (int y = s.top; y < s.bottom; ++y)
      for (int x = s.left; x < s.right; ++x) changed += (all[y * 1280 + x] ^ background[y * 1280 + x]) & 0xFFFFFF ? 1 : 0;
    EXPECT_GE(changed, 20) << s.what;
  }
  // The object of kind 4 is kept but never drawn.
  EXPECT_EQ(gObjects[17].Kind, 4);
  for (int n = 1; n < kObjectCount; ++n) gObjects[n].Visible = 0;
  // With only object 17 added to the background, the whole frame must match, alpha bytes included.
  gObjects[17].Visible = 1;
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  EXPECT_EQ(BackBuffer(), background);

  // Graphics resources go before the device that holds them, and the device before its window.
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyWindow(window);
  plat::ShutdownWindowSystem();
  plat::ResetTestHooks();
}

}  // namespace
}  // namespace kvtest
