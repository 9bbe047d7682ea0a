// Pixel tests of the stage on the real headless device: the mask wipe per softness, the screen
// cross-fade, a push, and a clear that ends black in both render modes.
#include <cmath>

#include "stage_fixture.h"

namespace kvtest {
namespace {

// Black picture 10 on screen, white picture 20 coming in with the given transition over d frames.
void StartWhiteOverBlack(StageTest* t, int32_t transition, int32_t d, int32_t softness) {
  (void)t;
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  UpdateBgView();
  ShowBackground(20, transition, 1, 0, d, softness, 0, 0, 1.0f, 1.0f, 0.0f, 0);
}

TEST_F(StageTest, MaskWipeOverARampPerSoftness) {
  ASSERT_EQ(IsFullRenderMode(), 1);
  PutBackground(10, 0x000000);
  PutBackground(20, 0xFFFFFF);
  // The mask rises from 0 at the left edge to 255 at x = 1275.
  PutMask("f0001.bmp", 1280, 720, [](int32_t x, int32_t) { return static_cast<uint8_t>(x * 255 / 1275 > 255 ? 255 : x * 255 / 1275); });
  const float kSlope[4] = {2.0f, 1.5f, 1.25f, 1.125f};
  const float kGain[4] = {1.0f, 2.0f, 4.0f, 8.0f};  // the edge sharpness of the four shaders
  for (int32_t softness = 0; softness < 4; ++softness) {
    for (int32_t a : {0, 128, 255}) {
      ResetStageBlocks();
      StartWhiteOverBlack(this, 129, 255, softness);
      ASSERT_EQ(gStageViewState.transition, 129);
      ApplyBgTransitionFrame(a, 255);
      std::vector<uint32_t> px = Render();
      ASSERT_FALSE(px.empty());
      for (int32_t x : {0, 320, 640, 960, 1270}) {
        float m = static_cast<float>(x * 255 / 1275) / 255.0f;
        float c = kSlope[softness] * static_cast<float>(a) / 256.0f - 1.0f;
        float alpha = std::clamp(kGain[softness] * (m + c), 0.0f, 1.0f);
        int32_t want = static_cast<int32_t>(std::lround(alpha * 255.0f));
        EXPECT_NEAR(Ch(At(px, x, 360), 8), want, 4) << "softness " << softness << " a " << a << " x " << x;
      }
    }
  }
}

TEST_F(StageTest, ScreenCrossFadeFollowsTheSquareOfItsAlpha) {
  PutBackground(10, 0x000000);
  PutBackground(20, 0xFFFFFF);
  for (int32_t a : {64, 128, 192, 255}) {
    ResetStageBlocks();
    StartWhiteOverBlack(this, 1, 255, 0);
    ApplyBgTransitionFrame(a, 255);
    std::vector<uint32_t> px = Render();
    ASSERT_FALSE(px.empty());
    float f = static_cast<float>(a) / 255.0f;
    EXPECT_NEAR(Ch(At(px, 640, 360), 16), std::lround(255.0f * f * f), 4) << a;
  }
}

TEST_F(StageTest, PushMovesBothScenes) {
  PutBackground(10, 0x0000FF);
  PutBackground(20, 0xFF0000);
  StartWhiteOverBlack(this, 18, 255, 0);
  ApplyBgTransitionFrame(128, 255);  // E = 128^2 x 1280 / 65536 = 320
  std::vector<uint32_t> px = Render();
  ASSERT_FALSE(px.empty());
  EXPECT_LT(Ch(At(px, 300, 360), 16), 8);   // left of the new scene: the old one (blue) or black
  EXPECT_GT(Ch(At(px, 340, 360), 16), 40);  // the new scene (red) from x = 320 on
  EXPECT_LT(Ch(At(px, 340, 360), 0), 8);
}

TEST_F(StageTest, ClearEndsBlack) {
  PutBackground(10, 0xFFFFFF);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  EXPECT_EQ(Render()[640 + 360 * kW], 0xFFFFFFu);
  ShowBackground(-10, 1, 0, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(5);
  std::vector<uint32_t> mid = Render();
  EXPECT_GT(Ch(At(mid, 640, 360), 16), 10);
  EXPECT_LT(Ch(At(mid, 640, 360), 16), 250);
  Step(5);
  EXPECT_EQ(Render()[640 + 360 * kW], 0u);
}

TEST_F(SimpleStageTest, ClearEndsBlack) {
  PutBackground(10, 0xFFFFFF);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  EXPECT_EQ(Render()[640 + 360 * kW], 0xFFFFFFu);
  ShowBackground(-10, 1, 0, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(10);
  EXPECT_EQ(Render()[640 + 360 * kW], 0u);
}

}  // namespace
}  // namespace kvtest
