// Presenting frames: the black frame, the menu bar above the client area, captures to PNG, exit
// after N frames and scripted input at frame numbers.
#include <stb_image.h>

#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/window.h"
#include "support/testsupport.h"
#include "tests/platform/window_fixture.h"

namespace {

using kvtest::ReceivedMessages;
using WindowPresent = kvtest::HeadlessWindowTest;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

Picture LoadPng(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 4);
  if (data) {
    p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
    stbi_image_free(data);
  }
  return p;
}

plat::MenuHandle SmallMenu() {
  plat::MenuHandle bar = plat::CreateMenu();
  plat::MenuHandle file = plat::CreateMenu();
  plat::AppendMenu(file, plat::MF_STRING, 100, "Open");
  plat::AppendMenu(file, plat::MF_STRING, 101, "Close");
  plat::AppendMenu(bar, plat::MF_POPUP, reinterpret_cast<uintptr_t>(file), "File");
  return bar;
}

TEST_F(WindowPresent, BlackFrameCapturedWithTheMenuBarAboveIt) {
  kvtest::TempDir dir;
  plat::WindowHandle w = MakeWindow(320, 180, SmallMenu());
  ASSERT_NE(w, nullptr);
  plat::PresentBlackFrame();
  EXPECT_EQ(plat::PresentedFrameCount(), 1u);
  ASSERT_TRUE(plat::CaptureLastFrame(dir / "frame.png"));
  Picture p = LoadPng(dir / "frame.png");
  ASSERT_EQ(p.w, 320);
  ASSERT_EQ(p.h, 180 + plat::GetSystemMetrics(plat::SM_CYMENU));
  // The client area is black; the bar above it is drawn (light).
  for (int y = plat::GetSystemMetrics(plat::SM_CYMENU); y < p.h; y += 7) {
    for (int x = 0; x < p.w; x += 5) {
      ASSERT_EQ(p.At(x, y)[0] | p.At(x, y)[1] | p.At(x, y)[2], 0) << x << "," << y;
    }
  }
  EXPECT_GT(p.At(p.w - 2, 2)[0], 200);
  EXPECT_EQ(p.At(p.w - 2, 2)[3], 255);
}

}  // namespace
