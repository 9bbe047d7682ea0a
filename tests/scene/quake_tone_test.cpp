// Tests of the quake (shapes, targets, timed stops) and the colour tone (counter table, return to
// neutral, restarts, resets).
#include <cmath>

#include "core/util.h"
#include "stage_fixture.h"
#include "scene/stage_snapshot.h"

namespace kvtest {
namespace {

// Steps the quake and the colour tone update by update and compares the values with ones worked
// out by hand. StartQuake and StartColorTone store their parameters in gStageViewState;
// UpdateQuake turns them into offsets, rotation and scale in gQuakeOutput, and UpdateColorTone
// moves toneCurrent. All of it is global, so Reset runs before and after each test and between the
// cases of a table. The last test uses the full stage, because it looks at graphics objects.
class QuakeToneTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    gStageViewState = StageViewState{};
    // Neutral output is no offset, no rotation and a scale of 1, not a block of zeros.
    gQuakeOutput = {0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};
    ResetColorTone();
    gSettings.skipAll = 0;
    gUserSkip = 0;
  }
  // n updates of a fresh quake.
  static void Run(int32_t shape, int32_t dir, int32_t a, int32_t s, int32_t n, int32_t d = 0) {
    // The order of the arguments differs: StartQuake takes size, duration, direction and speed,
    // while this helper takes direction, size and speed and puts the duration last. Duration 0
    // means an endless quake.
    StartQuake(shape, a, d, dir, s);
    for (int32_t i = 0; i < n; ++i) UpdateQuake();
  }
  // A turn has 256 steps and an amplitude of 4096, and the fraction is cut towards zero.
  static int32_t Sine(int32_t i) { return static_cast<int32_t>(std::trunc(4096.0 * std::sin(2.0 * M_PI * i / 256.0))); }
};

TEST_F(QuakeToneTest, SineTable) {
  struct Case { int32_t i, want; };
  // The index wraps in both directions: -64 is the same step as 192, and 320 the same as 64.
  for (Case c : {Case{0, 0}, Case{32, 2896}, Case{64, 4096}, Case{128, 0}, Case{192, -4096}, Case{-64, -4096}, Case{320, 4096}})
    EXPECT_EQ(SineEntry(c.i), c.want) << c.i;
}

TEST_F(QuakeToneTest, ShapesGiveTheirOutputs) {
  struct Case {
    int32_t shape, dir, a, s, n, d;
    int32_t x, y;
    float rotation, scale;
  };
  // At speed 8 the table index equals the number of updates. Sine(16) is 1567, and 1567 * 100 /
  // 4096 gives 38; Sine(30) is 2750 and gives 67.
  const int32_t v16 = Sine(16) * 100 / 4096, v30 = Sine(30) * 100 / 4096;
  // A timed wave dies away with the frames left: 30 of 60 remain, so 30 * 67 / 60 gives 33. For
  // shape 15 the speed scales the zoom: 200 gives the 1.36 of shape 2, and 150 gives half the
  // excess, 1.18. Shape 7 leaves the output neutral.
  const Case cases[] = {
      {0, 0, 100, 8, 16, 0, 0, v16, 0.0f, 1.0f},
      {0, 2, 100, 8, 16, 0, -v16, 0, 0.0f, 1.0f},
      {0, 5, 100, 8, 30, 60, 30 * v30 / 60, 30 * -v30 / 60, 0.0f, 1.0f},
      {1, 1, 5, 0, 1, 0, 5, -5, 0.0f, 1.0f},
      {1, 1, 5, 0, 5, 0, -5, 5, 0.0f, 1.0f},
      {2, 0, 10, 0, 3, 0, 0, 0, 0.0f, 1.36f},
      {2, 0, 0, 0, 3, 0, 0, 0, 0.0f, 1.0f},
      {2, 0, -4, 0, 3, 0, 0, 0, 0.0f, 1.0f},
      {12, 1, 50, 2048, 2, 0, 0, 0, 1.0f, 0.5f},
      {12, 0, 50, 2048, 2, 0, 0, 0, -1.0f, 0.5f},
      {12, 1, 2, 0, 30, 60, 0, 0, 270.0f, 1.0f},
      {12, 0, 2, 0, 30, 60, 0, 0, 90.0f, 1.0f},
      {13, 0, 10, 8, 64, 0, 0, 0, -10.0f, 1.0f},
      {13, 0, 10, -8, 64, 0, 0, 0, 10.0f, 1.0f},
      {14, 0, 3, 0, 1, 0, 0, 0, -3.0f, 1.0f},
      {14, 0, 3, 0, 2, 0, 0, 0, 0.0f, 1.0f},
      {14, 0, 3, 0, 4, 0, 0, 0, 3.0f, 1.0f},
      {15, 0, 10, 200, 3, 0, 0, 0, 0.0f, 1.36f},
      {15, 0, 10, 150, 3, 0, 0, 0, 0.0f, 1.18f},
      {15, 0, 0, 150, 3, 0, 0, 0, 0.0f, 1.0f},
      {7, 0, 10, 8, 3, 0, 0, 0, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    Reset();
    Run(c.shape, c.dir, c.a, c.s, c.n, c.d);
    EXPECT_EQ(gQuakeOutput.sceneX, c.x) << c.shape << " " << c.dir << " " << c.n;
    EXPECT_EQ(gQuakeOutput.sceneY, c.y) << c.shape << " " << c.dir << " " << c.n;
    EXPECT_NEAR(gQuakeOutput.sceneRotation, c.rotation, 1e-4) << c.shape << " " << c.dir;
    EXPECT_NEAR(gQuakeOutput.sceneScale, c.scale, 1e-5) << c.shape << " " << c.a;
    // None of these cases sets a target bit, so the window must stay neutral while the scene
    // moves.
    EXPECT_EQ(gQuakeOutput.windowX, 0);
    EXPECT_FLOAT_EQ(gQuakeOutput.windowScale, 1.0f);
  }
}

TEST_F(QuakeToneTest, JoltPicksAnotherDirectionEverySecondFrame) {
  // A fixed seed makes the chosen directions the same on each run.
  SeedRandom(7);
  StartQuake(9, 4, 0, 2, 0);
  int32_t last = 2;
  for (int32_t n = 1; n <= 20; ++n) {
    UpdateQuake();
    int32_t dir = gStageViewState.quakeDirection;
    // Odd updates keep the direction, starting with the 2 given to StartQuake, and even updates
    // choose a new one that must differ from the last.
    if (n % 2 == 1) {
      EXPECT_EQ(dir, last) << n;
    } else {
      EXPECT_NE(dir, last) << n;
    }
    last = dir;
    // The eight directions go round in a circle: 0 and 4 have no x part, and 2 and 6 no y part.
    // Direction 3, for example, gives -4, -4.
    int32_t wantX = (dir == 0 || dir == 4) ? 0 : (dir <= 3 ? -4 : 4);
    int32_t wantY = (dir == 2 || dir == 6) ? 0 : (dir >= 3 && dir <= 5 ? -4 : 4);
    EXPECT_EQ(gQuakeOutput.sceneX, wantX) << n;
    EXPECT_EQ(gQuakeOutput.sceneY, wantY) << n;
  }
}

TEST_F(QuakeToneTest, TargetBits) {
  struct Case { int32_t bits; bool scene, window; };
  // Without bits the scene shakes, 0x100 selects the window and 0x200 selects both. With both bits
  // set, 0x100 wins and the scene stays still.
  for (Case c : {Case{0, true, false}, Case{0x100, false, true}, Case{0x200, true, true}, Case{0x300, false, true}}) {
    Reset();
    // The target bits share one number with the shape, so they are joined with it. Shape 1 shows
    // the target through the offset, and shape 14 below does so through the rotation.
    Run(c.bits | 1, 2, 6, 0, 1);
    EXPECT_EQ(gQuakeOutput.sceneX != 0, c.scene) << c.bits;
    EXPECT_EQ(gQuakeOutput.windowX != 0, c.window) << c.bits;
    Reset();
    Run(c.bits | 14, 0, 6, 0, 1);
    EXPECT_EQ(gQuakeOutput.sceneRotation != 0.0f, c.scene) << c.bits;
    EXPECT_EQ(gQuakeOutput.windowRotation != 0.0f, c.window) << c.bits;
  }
}

TEST_F(QuakeToneTest, TimedQuakeStopsByItselfAndAtOnceWhileSkipping) {
  // Four of the five frames have been used, so the next update is the one that ends the quake and
  // puts the offset back to 0.
  Run(1, 1, 5, 0, 4, 5);
  EXPECT_EQ(IsTimedQuakeRunning(), 1);
  UpdateQuake();
  EXPECT_EQ(IsTimedQuakeRunning(), 0);
  EXPECT_EQ(gStageViewState.quakeActive, 0);
  EXPECT_EQ(gQuakeOutput.sceneX, 0);
  // The test sets both flags to count as skipping; a quake of 60 frames then ends on its first
  // update.
  gSettings.skipAll = 1;
  gUserSkip = 1;
  Run(1, 1, 5, 0, 1, 60);
  EXPECT_EQ(gStageViewState.quakeActive, 0);
  EXPECT_EQ(gQuakeOutput.sceneX, 0);
  // An endless quake is not a timed one.
  Reset();
  Run(1, 1, 5, 0, 3, 0);
  EXPECT_EQ(IsTimedQuakeRunning(), 0);
  EXPECT_EQ(gStageViewState.quakeActive, 1);
  StopQuake();
  EXPECT_EQ(gStageViewState.quakeActive, 0);
}

TEST_F(QuakeToneTest, SpeedEightHasAPeriodOf256Frames) {
  StartQuake(0, 1000, 0, 0, 8);
  std::vector<int32_t> ys;
  for (int32_t n = 1; n <= 512; ++n) {
    UpdateQuake();
    ys.push_back(gQuakeOutput.sceneY);
  }
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(ys[i], ys[i + 256]) << i;
  // The list starts with update 1, so entry 63 is update 64, where the sine is at its full 4096
  // and the offset equals the size.
  EXPECT_EQ(ys[63], 1000);  // n = 64: a quarter turn
}

TEST_F(QuakeToneTest, ToneCounterTableAndSettle) {
  StartColorTone(0, 4, 0, 228, 128, 28);
  // From neutral 128 the step is (228 - 128) / 4 = 25, and the first update already takes one: 128
  // + 25 = 153. Blue goes down by the same amount to 28.
  const int32_t want[4] = {153, 178, 203, 228};
  for (int32_t k = 0; k < 4; ++k) {
    UpdateColorTone();
    EXPECT_EQ(gStageViewState.toneCurrent[0], want[k]) << k;
    EXPECT_EQ(gStageViewState.toneCurrent[1], 128);
    EXPECT_EQ(gStageViewState.toneCurrent[2], 128 - 25 * (k + 1)) << k;
  }
  // The target is reached on the fourth update, but the tone counts as active until a fifth one
  // settles it and stores the target as the next starting value.
  EXPECT_EQ(IsColorToneActive(), 1);
  UpdateColorTone();
  EXPECT_EQ(IsColorToneActive(), 0);
  EXPECT_EQ(gStageViewState.toneFrom[0], 228);
}

TEST_F(QuakeToneTest, ModeOneReturnsToNeutral) {
  StartColorTone(1, 0, 2, 200, 100, 50);
  UpdateColorTone();  // frames 0: at the target on the next frame
  EXPECT_EQ(gStageViewState.toneCurrent[0], 200);
  EXPECT_EQ(IsColorToneActive(), 1);
  UpdateColorTone();
  // The way back takes 2 frames, so the step is (200 - 128) / 2 = 36 and the values run 200, 164,
  // 128. One more update is needed before the tone stops being active.
  EXPECT_EQ(gStageViewState.toneCurrent[0], 164);
  UpdateColorTone();
  EXPECT_EQ(gStageViewState.toneCurrent[0], 128);
  UpdateColorTone();
  EXPECT_EQ(IsColorToneActive(), 0);
  EXPECT_EQ(gStageViewState.toneCurrent[2], 128);
}

TEST_F(QuakeToneTest, SecondStartBeginsFromTheSettledValues) {
  StartColorTone(0, 4, 0, 228, 128, 128);
  UpdateColorTone();
  UpdateColorTone();
  // The first fade stands at 178 and has not settled, so the second starts from the stored 128 and
  // not from 178. Its first step is (28 - 128) / 4 = -25, giving 103.
  StartColorTone(0, 4, 0, 28, 128, 128);
  EXPECT_EQ(gStageViewState.toneCurrent[0], 128);
  UpdateColorTone();
  EXPECT_EQ(gStageViewState.toneCurrent[0], 103);
}

TEST_F(QuakeToneTest, ResetAndRestoreLeaveNoFade) {
  StartColorTone(1, 30, 30, 10, 20, 30);
  UpdateColorTone();
  ResetColorTone();
  EXPECT_EQ(IsColorToneActive(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gStageViewState.toneTarget[i], 128);
  // An update after the reset shows that no part of the cut fade is left to move the values.
  UpdateColorTone();
  EXPECT_EQ(gStageViewState.toneCurrent[0], 128);
  std::vector<uint8_t> snap(kSceneSnapshotSize, 0);
  // The block holds the tone as three little-endian 32-bit values in a row, red, green and blue.
  snap::PutLe32(&snap[kSnapTone], 60);
  snap::PutLe32(&snap[kSnapTone + 4], 70);
  snap::PutLe32(&snap[kSnapTone + 8], 80);
  // A fade towards 200 is pending when the restore comes, so the restore has to cancel it as well
  // as set the values.
  StartColorTone(0, 30, 0, 200, 200, 200);
  RestoreColorToneState(snap.data());
  EXPECT_EQ(IsColorToneActive(), 0);
  UpdateColorTone();
  EXPECT_EQ(gStageViewState.toneCurrent[0], 60);
  EXPECT_EQ(gStageViewState.toneTarget[2], 80);
  int32_t r, g, b;
  GetCurrentColorTone(&r, &g, &b);
  EXPECT_EQ(g, 70);
}

TEST_F(StageTest, QuakeBackdropAndTheSceneScreens) {
  PutBackground(10, 0x808080);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  // With 0x200 scene and window shake together, which is why the two x offsets can be compared
  // below.
  StartQuake(0x200 | 1, 6, 0, 2, 0);
  Step(1);
  EXPECT_TRUE(gObjects[kQuakeBackdropObject].InUse);
  EXPECT_EQ(gObjects[kQuakeBackdropObject].Priority, kQuakeBackdropPriority);
  UpdateBgView();
  // The screen object belongs to the buffer now shown, and UpdateBgView is what carries the quake
  // offset into its corners.
  int32_t sb = kBgScreenObject + gStageViewState.currentBuffer;
  EXPECT_FLOAT_EQ(gObjects[sb].CornerX[0], static_cast<float>(gQuakeOutput.sceneX));
  EXPECT_EQ(gQuakeOutput.windowX, gQuakeOutput.sceneX);
  StopQuake();
  // StopQuake removes the backdrop itself; no further Step runs before this check.
  EXPECT_FALSE(gObjects[kQuakeBackdropObject].InUse);
  EXPECT_TRUE(gObjects[880].InUse == 0);
}

}  // namespace
}  // namespace kvtest
