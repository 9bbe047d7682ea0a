// Tests of the pixel filters: colour scale tables, colour levels, tone curves of the three file
// sizes with both swap senses, the masked tone, and refused curve files.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/device.h"
#include "graphics/tone.h"
#include "platform/testhooks.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

class ToneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() + "/gcn");
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
    SetGraphicsFolder("gcn");
    BuildScaleTables();
  }
  void TearDown() override { SetGraphicsFolder(nullptr); }
  // A curve file of n curves, curve k mapping v to f(k, v).
  template <typename F>
  void WriteCurves(const char* name, int n, F f) {
    std::vector<uint8_t> data;
    for (int k = 0; k < n; ++k) {
      for (int v = 0; v < 256; ++v) data.push_back(static_cast<uint8_t>(f(k, v)));
    }
    ASSERT_TRUE(WriteBytes(dir_.path() + "/gcn/" + name, data));
  }
  bool Shown(const std::string& part) {
    for (const auto& box : plat::ShownMessageBoxes()) {
      if (box.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
};

TEST_F(ToneTest, ScaleTables) {
  EXPECT_EQ(gScaleTables[256][256], 255);
  EXPECT_EQ(gScaleTables[128][255], 127);
  EXPECT_EQ(gScaleTables[127][76], 37);
  EXPECT_EQ(gScaleTables[0][200], 0);
  EXPECT_EQ(gScaleTables[256][100], 100);
}

TEST_F(ToneTest, ColourLevels) {
  struct Case {
    int32_t level;
    int32_t byteOrder;
    std::array<uint8_t, 4> in, out;  // B, G, R, A
  };
  const Case cases[] = {
      {128, 0, {0, 0, 255, 9}, {37, 37, 164, 9}},   // pure red mixed half way
      {0, 0, {0, 0, 255, 9}, {76, 76, 76, 9}},      // grey: Y = 77 x 255 >> 8
      {0, 1, {255, 0, 0, 9}, {76, 76, 76, 9}},      // byte 0 as red
      {0, 0, {255, 0, 0, 9}, {27, 27, 27, 9}},      // byte 0 as blue
      {256, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},         // full colour
      {300, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},         // clamped to 256
      {-20, 0, {0, 0, 255, 9}, {76, 76, 76, 9}},    // clamped to 0
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 4> px = c.in;
    GrayscaleImage(px.data(), 1, c.level, c.byteOrder);
    EXPECT_EQ(px, c.out) << "level " << c.level << " order " << c.byteOrder;
  }
  uint8_t bgr[6] = {0, 0, 255, 0, 255, 0};
  GrayscaleBgr(bgr, 2, 128);
  EXPECT_EQ(bgr[0], 37);
  EXPECT_EQ(bgr[2], 164);
  EXPECT_EQ(bgr[4], 201);  // green: table[128][255] 127 + table[127][Y 150] 74
  GrayscaleImage(nullptr, 5, 0, 0);                 // nothing to do
}

TEST_F(ToneTest, IdentityAndNegativeCurves) {
  WriteCurves("same.bin", 3, [](int, int v) { return v; });
  WriteCurves("neg.bin", 1, [](int, int v) { return 255 - v; });
  std::array<uint8_t, 8> px = {10, 20, 30, 40, 200, 100, 0, 255};
  std::array<uint8_t, 8> before = px;
  EXPECT_EQ(ApplyToneCurveBgra(px.data(), 2, "same.bin", nullptr, 0), 1);
  EXPECT_EQ(px, before);
  EXPECT_EQ(ApplyToneCurveBgra(px.data(), 2, "neg.bin", nullptr, 0), 1);
  EXPECT_EQ(px, (std::array<uint8_t, 8>{245, 235, 225, 40, 55, 155, 255, 255}));  // alpha kept
  int32_t size = -1;
  EXPECT_EQ(GetToneCurve(&size), nullptr);  // freed after the call
  EXPECT_EQ(size, 0);
}

// Curves that give constants show which curve each channel went through.
TEST_F(ToneTest, CurveChoiceBySizeAndSwapSense) {
  WriteCurves("c768.bin", 3, [](int k, int) { return 10 * (k + 1); });          // r 10, g 20, b 30
  WriteCurves("c1280.bin", 5, [](int k, int v) { return k == 0 ? v / 2 : 10 * k; });  // master halves
  struct Case {
    const char* name;
    bool threeByte;
    int32_t swap;
    uint8_t b, g, r;
  };
  const Case cases[] = {
      {"c768.bin", false, 0, 30, 20, 10}, {"c768.bin", false, 1, 10, 20, 30},
      {"c768.bin", true, 0, 10, 20, 30},  {"c768.bin", true, 1, 30, 20, 10},
      {"c1280.bin", false, 0, 15, 10, 5}, {"c1280.bin", false, 1, 5, 10, 15},
      {"c1280.bin", true, 0, 5, 10, 15},  {"c1280.bin", true, 1, 15, 10, 5},
  };
  for (const Case& c : cases) {
    uint8_t px[4] = {100, 100, 100, 77};
    int32_t r = c.threeByte ? ApplyToneCurveBgr(px, 1, c.name, "gcn", c.swap)
                            : ApplyToneCurveBgra(px, 1, c.name, nullptr, c.swap);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(px[0], c.b) << c.name << " " << c.threeByte << " " << c.swap;
    EXPECT_EQ(px[1], c.g) << c.name;
    EXPECT_EQ(px[2], c.r) << c.name;
    EXPECT_EQ(px[3], 77);  // alpha, or the next pixel of 3-byte data
  }
}

TEST_F(ToneTest, RefusedCurveFilesLeaveThePictureAlone) {
  std::vector<uint8_t> odd(1000, 0);
  ASSERT_TRUE(WriteBytes(dir_.path() + "/gcn/odd.bin", odd));
  uint8_t px[4] = {1, 2, 3, 4};
  EXPECT_EQ(ApplyToneCurveBgra(px, 1, "odd.bin", nullptr, 0), 0);
  EXPECT_TRUE(Shown("サイズが違います。本当にトーンカーブファイルかチェックしてください[odd.bin]"));
  EXPECT_EQ(ApplyToneCurveBgra(px, 1, "none.bin", nullptr, 0), 0);
  EXPECT_TRUE(Shown("トーンカーブファイル[none.bin]がありません"));
  size_t shown = plat::ShownMessageBoxes().size();
  EXPECT_EQ(ApplyToneCurveBgra(px, 1, "", nullptr, 0), 0);
  EXPECT_EQ(ApplyToneCurveBgra(px, 1, nullptr, nullptr, 0), 0);
  EXPECT_EQ(ApplyToneCurveBgra(nullptr, 1, "odd.bin", nullptr, 0), 0);
  EXPECT_EQ(plat::ShownMessageBoxes().size(), shown);  // silently
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[3], 4);
  EXPECT_EQ(LoadToneCurve("odd.bin", nullptr), 0);
}

class MaskedToneTest : public ToneTest {
 protected:
  // A 1280 x 720 mask whose every alpha is a.
  static std::vector<uint8_t> Mask(uint8_t a) {
    std::vector<uint8_t> m(1280u * 720u * 4u, 0);
    for (size_t i = 3; i < m.size(); i += 4) m[i] = a;
    return m;
  }
};

TEST_F(MaskedToneTest, MaskAlphaBlendsTheCurve) {
  WriteCurves("m1280.bin", 5, [](int k, int v) { return k == 0 ? v : 200; });
  WriteCurves("m768.bin", 3, [](int, int) { return 200; });
  std::vector<uint8_t> image(4 * 2 * 2, 100);
  std::vector<uint8_t> clear = Mask(0), full = Mask(255);
  EXPECT_EQ(ApplyToneCurveMasked(image.data(), clear.data(), 0, 0, 2, 1280, 2, "m1280.bin", nullptr, 0), 1);
  EXPECT_EQ(image, std::vector<uint8_t>(16, 100));  // untouched where the mask is clear
  EXPECT_EQ(ApplyToneCurveMasked(image.data(), full.data(), 0, 0, 2, 1280, 2, "m1280.bin", nullptr, 0), 1);
  EXPECT_EQ(image[0], 199);  // (200 x 255) >> 8, one below the curve
  EXPECT_EQ(image[3], 100);  // alpha
  // The short forms change every pixel, also under a clear mask: (255 x c) >> 8.
  std::vector<uint8_t> other(16, 100);
  EXPECT_EQ(ApplyToneCurveMasked(other.data(), clear.data(), 0, 0, 2, 1280, 2, "m768.bin", nullptr, 0), 1);
  EXPECT_EQ(other[0], 99);
}

TEST_F(MaskedToneTest, OnlyThePartOnTheScreenChanges) {
  WriteCurves("zero.bin", 1, [](int, int) { return 0; });
  std::vector<uint8_t> full = Mask(255);
  const int w = 4, h = 3;
  std::vector<uint8_t> image(static_cast<size_t>(w) * h * 4, 100);
  // Standing on the bottom edge, two columns beyond the right edge.
  EXPECT_EQ(ApplyToneCurveMasked(image.data(), full.data(), 1280 - 2, 720 - h, w, 1280, h, "zero.bin", nullptr, 0), 1);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(image[(static_cast<size_t>(y) * w + x) * 4], x < 2 ? 0 : 100) << x << "," << y;
    }
  }
  std::vector<uint8_t> above(static_cast<size_t>(w) * h * 4, 100);
  EXPECT_EQ(ApplyToneCurveMasked(above.data(), full.data(), -10, -10, w, 1280, h, "zero.bin", nullptr, 0), 1);
  EXPECT_EQ(above, std::vector<uint8_t>(above.size(), 100));  // wholly off the screen
  // Positions at the ends of the range: no overflow, nothing changes (and no row is walked).
  for (const auto& [px, py] : {std::pair{INT32_MAX, 0}, std::pair{0, INT32_MAX}, std::pair{INT32_MIN, INT32_MIN}}) {
    EXPECT_EQ(ApplyToneCurveMasked(above.data(), full.data(), px, py, w, 1280, h, "zero.bin", nullptr, 0), 1);
  }
  EXPECT_EQ(above, std::vector<uint8_t>(above.size(), 100));
  // A huge image standing far above the screen reaches it with its last row only.
  std::vector<uint8_t> tall(static_cast<size_t>(w) * 4 * 1000, 100);
  EXPECT_EQ(ApplyToneCurveMasked(tall.data(), full.data(), 0, -999, w, 1280, 1000, "zero.bin", nullptr, 0), 1);
  EXPECT_EQ(tall[static_cast<size_t>(w) * 4 * 998], 100);
  EXPECT_EQ(tall[static_cast<size_t>(w) * 4 * 999], 0);
}

}  // namespace
}  // namespace kvtest
