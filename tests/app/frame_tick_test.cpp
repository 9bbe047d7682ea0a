// Frame pacing on the driven clock: early ticks only redraw, late ticks leave catch-up steps
// without drawing, lateness is capped, a redraw request drops the backlog, the rate override, the
// once-a-second rate line, 64-bit due times, the menu hold-off and the quit state done once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "scene/frame.h"
#include "scene/system_save.h"
#include "support/testsupport.h"

namespace {

class FrameTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnableDrivenClock(1000);
    gFramePacing = {};
    gAppState = kAppTitle;  // the title placeholder stays open: each step does nothing else
    gFrameResetRequest = 0;
    gFpsOverride = 0;
    gMenuCommandMark = 0;
    gQuitStateDone = 0;
    gWindowMode = 1;
    gMenuPopupState = 0;
  }
  void TearDown() override {
    plat::SetDebugOutputCapture(nullptr);
    plat::DisableDrivenClock();
  }
  // One message-loop tick at time t.
  static void TickAt(uint64_t t) {
    plat::SetDrivenClock(t);
    FrameTick(60);
  }
  static int32_t Steps() { return gFramePacing.totalSteps; }
  static int32_t Draws() { return gFramePacing.totalDraws; }
};

TEST_F(FrameTickTest, EarlyTickOnlyRedrawsAndLateTickLeavesCatchUpSteps) {
  TickAt(1000);  // the first tick is due at once
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(Draws(), 1);
  EXPECT_EQ(gFramePacing.nextDue, 1016u);
  TickAt(1015);  // 1 ms before the due time
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(Draws(), 2);
  TickAt(1056);  // 40 ms late: steps and draws, two frames to catch up
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(Draws(), 3);
  EXPECT_EQ(gFramePacing.catchUp, 2);
  EXPECT_EQ(gFramePacing.nextDue, 1072u);
  TickAt(1072);  // the next due tick steps without drawing
  TickAt(1073);  // so does the one after it: the due time has not moved
  EXPECT_EQ(Steps(), 4);
  EXPECT_EQ(Draws(), 3);
  EXPECT_EQ(gFramePacing.catchUp, 0);
  TickAt(1074);  // the following due tick steps and draws again
  EXPECT_EQ(Steps(), 5);
  EXPECT_EQ(Draws(), 4);
  EXPECT_EQ(gFramePacing.nextDue, 1090u);
}

TEST_F(FrameTickTest, LatenessIsCappedAt100Ms) {
  TickAt(1000);
  TickAt(1016 + 250);
  EXPECT_EQ(gFramePacing.catchUp, 6);
  EXPECT_EQ(gFramePacing.lateness, 0);
}

TEST_F(FrameTickTest, RedrawRequestDropsTheBacklog) {
  TickAt(1000);
  for (int32_t request : {1, 2}) {
    gFrameResetRequest = request;
    const uint64_t due = gFramePacing.nextDue;
    TickAt(due + 40);
    EXPECT_EQ(gFramePacing.catchUp, 0) << request;
    EXPECT_EQ(gFramePacing.lateness, 0) << request;
    EXPECT_EQ(gFrameResetRequest, 0) << request;
  }
}

TEST_F(FrameTickTest, RateOverrideSetsTheInterval) {
  gFpsOverride = 30;
  TickAt(2000);
  EXPECT_EQ(gFramePacing.nextDue, 2033u);
  gFpsOverride = -5;  // a broken override falls back to 60 instead of dividing by zero
  TickAt(2033);
  EXPECT_EQ(gFramePacing.nextDue, 2049u);
}

TEST_F(FrameTickTest, OnceASecondTheRatesGoToTheDebugOutput) {
  std::vector<std::string> lines;
  plat::SetDebugOutputCapture([&](const std::string& text) { lines.push_back(text); });
  // A tick every millisecond: due every 16 ms (62.5 steps a second), every tick draws.
  for (uint64_t t = 1000; t <= 2100; ++t) TickAt(t);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "frame:63/1000\n");  // 64 steps and 1,008 draws over 1,008 ms
  lines.clear();
  // Ticks exactly on a 60-a-second beat (17, 17, 16 ms), each one due.
  gFramePacing = {};
  uint64_t t = 5000;
  const uint64_t beat[3] = {17, 17, 16};
  for (int i = 0; i < 140; ++i) {
    TickAt(t);
    if (i == 30) TickAt(t + 1);  // one early redraw within the second
    t += beat[i % 3];
  }
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], "frame:60/60\n");
}

TEST_F(FrameTickTest, DueTimesDoNotStallPastTheThirtyTwoBitWrap) {
  const uint64_t wrap = uint64_t{1} << 32;
  TickAt(wrap - 8);
  TickAt(wrap + 8);  // 16 ms later, across the wrap of the 32-bit millisecond count
  TickAt(wrap + 24);
  EXPECT_EQ(Steps(), 3);
  EXPECT_EQ(gFramePacing.nextDue, wrap + 40);
}

TEST_F(FrameTickTest, InputIsHeldForTwoStepsAfterAMenuCommand) {
  gMenuCommandMark = 2;
  TickAt(1000);
  EXPECT_EQ(gMenuCommandMark, 1);
  TickAt(1016);
  EXPECT_EQ(gMenuCommandMark, 0);
  TickAt(1032);
  EXPECT_EQ(gMenuCommandMark, 0);
}

TEST_F(FrameTickTest, QuitStateDoesItsWorkOnce) {
  kvtest::TempDir dir;
  SetSysSavePath(dir.path().c_str());
  gAppState = kAppQuit;
  TickAt(1000);
  EXPECT_EQ(gQuitStateDone, 1);
  const std::string sysSave = dir / "Sys.sav";
  EXPECT_TRUE(plat::PathExists(sysSave.c_str()));  // the saves were written
  ASSERT_TRUE(plat::DeleteFile(sysSave.c_str()));
  TickAt(1016);  // the state stays 1 until the quit message arrives; nothing is done again
  TickAt(1032);
  EXPECT_EQ(gAppState, kAppQuit);
  EXPECT_FALSE(plat::PathExists(sysSave.c_str()));
}

}  // namespace
