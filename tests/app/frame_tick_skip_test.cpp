// The frame tick while skipping read text: every tick steps the game, due or not.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "scene/frame.h"
#include "scene/wait_auto.h"

namespace {

class FrameTickSkipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnableDrivenClock(1000);
    gFramePacing = {};
    gFpsOverride = 0;
    gMenuCommandMark = 0;
    gWindowMode = 1;
    gMenuPopupState = 0;
    gAppState = kAppGame;  // no script machine: the game step only asks the game modes
  }
  void TearDown() override {
    plat::DisableDrivenClock();
    gAppState = kAppTitle;
    ResetSettings();
  }
  static int32_t StepsOverTicks(int32_t ticks) {
    const int32_t before = gFramePacing.totalSteps;
    for (int32_t i = 0; i < ticks; ++i) {
      plat::SetDrivenClock(1000 + static_cast<uint64_t>(i));
      FrameTick(60);
    }
    return gFramePacing.totalSteps - before;
  }
};

TEST_F(FrameTickSkipTest, EveryTickStepsWhileSkipping) {
  EXPECT_EQ(StepsOverTicks(10), 1);  // one step in 10 ms at 60 a second
  gFramePacing = {};
  gSettings.skipAll = 1;
  gUserSkip = 1;
  ASSERT_EQ(IsSkipping(), 1);
  EXPECT_EQ(StepsOverTicks(10), 10);
}

}  // namespace
