// Tests of the stage's picture tools: layouts, masks and tone curves.
#include <gtest/gtest.h>

#include "lib/stage_images.h"

namespace kvtest {
namespace {

// Checks the picture tools on tiny inputs, by reading single bytes whose value can be worked out
// by hand. No device or file is needed.
TEST(StageImages, LayoutDrawsAndReportsItsLine) {
  kvtool::TgaFixture t;
  std::string error;
  ASSERT_TRUE(kvtool::DrawLayout("size 8 4\nfill FF102030\nrect 2 1 2 2 FFFFFFFF # a box\n", &t, &error)) << error;
  ASSERT_EQ(t.pixels.size(), 8u * 4 * 4);
  EXPECT_EQ(t.pixels[0], 0x30);  // blue first
  // Pixel (2, 1) is the box's top left corner; the box covers rows 1 and 2, so row 3 shows the
  // fill again.
  EXPECT_EQ(t.pixels[(1 * 8 + 2) * 4], 0xFF);
  EXPECT_EQ(t.pixels[(3 * 8 + 2) * 4], 0x30);
  EXPECT_FALSE(kvtool::DrawLayout("size 8 4\nrect 1 2\n", &t, &error));
  EXPECT_EQ(error.rfind("line 2", 0), 0u) << error;
  EXPECT_FALSE(kvtool::DrawLayout("fill FF000000\n", &t, &error));
  EXPECT_FALSE(kvtool::DrawLayout("size 0 4\n", &t, &error));
}

TEST(StageImages, MasksAndCurves) {
  kvtool::BmpFixture m;
  ASSERT_TRUE(kvtool::MakeMask("ramp", 256, 2, &m));
  EXPECT_EQ(m.pixels[0], 0);
  EXPECT_EQ(m.pixels[255], 255);
  ASSERT_TRUE(kvtool::MakeMask("radial", 9, 9, &m));
  EXPECT_EQ(m.pixels[4 * 9 + 4], 0);
  EXPECT_EQ(m.pixels[0], 255);
  ASSERT_TRUE(kvtool::MakeMask("blinds", 4, 32, &m));
  EXPECT_EQ(m.pixels[0], 0);
  EXPECT_EQ(m.pixels[1 * 4], 255);
  EXPECT_FALSE(kvtool::MakeMask("stars", 4, 4, &m));
  const double gain[3] = {1.0, 0.5, 2.0}, offset[3] = {0.0, 10.0, 0.0};
  std::vector<uint8_t> c = kvtool::MakeToneCurve(gain, offset);
  ASSERT_EQ(c.size(), 768u);
  EXPECT_EQ(c[100], 100);
  // The second channel gives 100 * 0.5 + 10 = 60, and the third one's 200 * 2 = 400 is clamped to
  // 255.
  EXPECT_EQ(c[256 + 100], 60);
  EXPECT_EQ(c[512 + 200], 255);
}

}  // namespace
}  // namespace kvtest
