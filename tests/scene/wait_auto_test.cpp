// Wait, auto and skip: the frame conversions, the skip answers, the auto advance, the character
// intervals, the script waits on frames and on the driven clock, and the timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "scene/input_state.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"

namespace {

class WaitAutoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    gFpsOverride = 0;
    UpdateInputState(1);
    ResetScriptWait();
    gScriptWait = {};
    SetRead(false);
    plat::EnableDrivenClock(1000);
  }
  void TearDown() override {
    plat::DisableDrivenClock();
    ResetSettings();
    gFpsOverride = 0;
    UpdateInputState(1);
    gReplayMode = 0;
  }
  // A replayed scene counts every line as read; otherwise nothing here was read.
  static void SetRead(bool read) {
    std::memset(gReadFlags, 0, sizeof gReadFlags);
    SetLineCounter(0);
    gReplayMode = read ? 1 : 0;
  }
};

TEST_F(WaitAutoTest, FrameConversions) {
  struct Case {
    int32_t n, override;
    float speed;
    bool skipping;
    int32_t scriptAuto;
    int32_t forWait, orZero, skipThird, scaled;
  } const cases[] = {
      {-1, 0, 1.0f, false, 0, 15, 15, 15, 15},
      {-2, 0, 1.0f, false, 0, 30, 30, 30, 30},
      {-2, 30, 1.0f, false, 0, 15, 15, 15, 15},
      {20, 0, 0.0f, false, 0, 20, 20, 20, 0},
      {20, 0, 1.0f, true, 0, 20, 0, 6, 0},
      {20, 0, 0.0f, false, 1, 20, 20, 20, 20},
      {20, 0, 1.0f, true, 2, 20, 20, 20, 20},  // script auto: no skipping
      {7, 30, 1.0f, false, 0, 3, 3, 3, 3},
      {-1, 30, 0.0f, false, 1, 7, 7, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << " override " << c.override << " speed " << c.speed
                                    << " skipping " << c.skipping << " auto " << c.scriptAuto);
    gFpsOverride = c.override;
    gSettings.effectSpeed = c.speed;
    gSettings.skipAll = 1;
    gUserSkip = c.skipping ? 1 : 0;
    gScriptAutoMode = c.scriptAuto;
    EXPECT_EQ(FramesForWait(c.n), c.forWait);
    EXPECT_EQ(WaitFramesOrZero(c.n), c.orZero);
    EXPECT_EQ(WaitFramesSkipThird(c.n), c.skipThird);
    EXPECT_EQ(WaitFramesScaled(c.n), c.scaled);
  }
}

TEST_F(WaitAutoTest, SkipAnswers) {
  struct Case {
    int32_t skipAll;
    bool read, held, user;
    int32_t override, scriptAuto;
    int32_t skipping, active;
  } const cases[] = {
      {0, false, true, false, 0, 0, 0, 0},  // read-only: an unread line is not skipped with Ctrl
      {1, false, true, false, 0, 0, 1, 1},  // skip all: it is
      {0, true, true, false, 0, 0, 1, 1},
      {0, true, false, true, 0, 0, 1, 1},
      {1, false, false, true, 0, 0, 1, 1},
      {1, true, false, false, 0, 0, 0, 0},
      {1, true, true, true, 30, 0, 0, 0},  // an override turns skip off
      {1, false, true, false, 0, 1, 0, 0},  // script auto: only read text
      {1, true, true, false, 0, 1, 0, 1},
      {0, true, false, true, 0, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "all " << c.skipAll << " read " << c.read << " held " << c.held << " user "
                                    << c.user << " override " << c.override << " auto " << c.scriptAuto);
    gSettings.skipAll = c.skipAll;
    SetRead(c.read);
    gInputState[kInputSkipHeld] = c.held;
    gUserSkip = c.user;
    gFpsOverride = c.override;
    gScriptAutoMode = c.scriptAuto;
    EXPECT_EQ(IsSkipping(), c.skipping);
    gUserSkip = c.user;
    EXPECT_EQ(IsSkipActive(), c.active);
  }
}

TEST_F(WaitAutoTest, OverrideClearsUserSkip) {
  gUserSkip = 1;
  gFpsOverride = 30;
  EXPECT_EQ(IsSkipping(), 0);
  EXPECT_EQ(gUserSkip, 0);
}

TEST_F(WaitAutoTest, UserAutoDueOnTheCallAfterAutoMax) {
  gUserAuto = 1;
  ASSERT_EQ(gSettings.autoMax, 137);
  for (int32_t call = 1; call <= 137; ++call) ASSERT_EQ(AutoAdvanceDue(0), 0) << call;
  EXPECT_EQ(AutoAdvanceDue(0), 1);
  EXPECT_EQ(gSettings.autoCounter, 0);
  // Decide answers at once and starts the count again.
  for (int32_t call = 1; call <= 100; ++call) AutoAdvanceDue(0);
  gInputState[kInputDecide] = 1;
  EXPECT_EQ(AutoAdvanceDue(0), 1);
  EXPECT_EQ(gSettings.autoCounter, 0);
  gInputState[kInputDecide] = 0;
  // Without user auto only the player advances: decide, skipping or the wheel.
  EXPECT_EQ(AutoAdvanceDue(1), 0);
  gInputState[kInputWheelDown] = 1;
  EXPECT_EQ(AutoAdvanceDue(1), 1);
}

TEST_F(WaitAutoTest, ScriptAutoAdvancesEveryInterval) {
  EXPECT_EQ(SetScriptAutoMode(2, 3), 1);
  int32_t due[8];
  for (int32_t& d : due) d = AutoAdvanceDue(0);
  const int32_t expected[8] = {0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_TRUE(std::equal(due, due + 8, expected));
  // Decide on a read line cuts the interval short, not on an unread one.
  gInputState[kInputDecide] = 1;
  EXPECT_EQ(AutoAdvanceDue(0), 0);
  SetRead(true);
  EXPECT_EQ(AutoAdvanceDue(0), 1);
}

TEST_F(WaitAutoTest, CharIntervals) {
  struct Case {
    float msgWait;
    int32_t override, expected;
  } const cases[] = {{0.5f, 0, 4}, {1.0f, 0, 2}, {2.0f, 0, 1}, {0.0f, 0, 9999},
                     {0.5f, 30, 8}, {1.0f, 30, 4}, {2.0f, 30, 2}, {0.0f, 30, 9999},
                     {1e-30f, 0, 9999}};  // a stored speed near 0 shows all rather than overflowing
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "msg_wait " << c.msgWait << " override " << c.override);
    gFpsOverride = c.override;
    gSettings.textSpeed = c.msgWait;
    gSettings.effectSpeed = c.msgWait;
    EXPECT_EQ(AutoCharInterval(), c.expected);
    EXPECT_EQ(TextCharInterval(), c.expected);
  }
  gSettings.textSpeed = 1.0f;
  gInputState[kInputDecide] = 1;  // a click shows the rest of the page
  EXPECT_EQ(AutoCharInterval(), 9999);
  gInputState[kInputDecide] = 0;
  // Under script auto: 120 / rate, or everything on decide with mode 1 on a read line.
  SetScriptAutoMode(1, 30);
  EXPECT_EQ(AutoCharInterval(), 2);
  gInputState[kInputDecide] = 1;
  EXPECT_EQ(AutoCharInterval(), 2);
  SetRead(true);
  EXPECT_EQ(AutoCharInterval(), 9999);
  SetScriptAutoMode(2, 30);
  EXPECT_EQ(AutoCharInterval(), 2);
}

TEST_F(WaitAutoTest, FrameWaitEndsOnItsCall) {
  struct Case {
    int32_t frames, endsOnCall;
  } const cases[] = {{0, 2}, {1, 2}, {2, 2}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    int32_t call = 1;
    while (WaitElapsed(c.frames, 0, 0, 0) == 0 && call < 100) ++call;
    EXPECT_EQ(call, c.endsOnCall);
  }
}

TEST_F(WaitAutoTest, MillisecondWaitOnTheDrivenClock) {
  for (const uint64_t start : {uint64_t{1000}, uint64_t{0xFFFFFF00}}) {  // also across the 32-bit wrap
    SCOPED_TRACE(start);
    plat::SetDrivenClock(start);
    EXPECT_EQ(WaitElapsed(500, 1, 0, 0), 0);
    plat::AdvanceDrivenClock(499);
    EXPECT_EQ(WaitElapsed(500, 1, 0, 0), 0);
    plat::AdvanceDrivenClock(1);
    EXPECT_EQ(WaitElapsed(500, 1, 0, 0), 1);
  }
}

TEST_F(WaitAutoTest, WaitEndedByThePlayer) {
  SetRead(true);
  gInputState[kInputDecide] = 1;
  EXPECT_EQ(WaitElapsed(100, 0, 0, 0), 0);  // mode 0: a click does not end it
  EXPECT_EQ(WaitElapsed(100, 0, 0, 1), 1);  // mode 1 on a read line
  ResetScriptWait();
  SetRead(false);
  EXPECT_EQ(WaitElapsed(100, 0, 0, 1), 0);  // not on an unread line
  ResetScriptWait();
  gInputState[kInputDecide] = 0;
  gSettings.skipAll = 1;
  gUserSkip = 1;
  EXPECT_EQ(WaitElapsed(100, 0, 1, 0), 0);  // noSkip
  EXPECT_EQ(WaitElapsed(100, 0, 0, 0), 1);  // skipping
}

TEST_F(WaitAutoTest, NewGameResetsTheWaitCounter) {
  EXPECT_EQ(WaitElapsed(10, 0, 0, 0), 0);
  EXPECT_EQ(WaitElapsed(10, 0, 0, 0), 0);
  ResetScriptWait();  // what a new game and a restored slot do
  int32_t call = 1;
  while (WaitElapsed(3, 0, 0, 0) == 0 && call < 100) ++call;
  EXPECT_EQ(call, 3);
}

TEST_F(WaitAutoTest, ScriptTimer) {
  StartScriptTimer(100);
  EXPECT_EQ(GetScriptTimer(), -100);
  EXPECT_EQ(IsTimerRunning(50), 1);
  plat::AdvanceDrivenClock(149);
  EXPECT_EQ(IsTimerRunning(50), 1);
  EXPECT_EQ(GetScriptTimer(), 49);
  plat::AdvanceDrivenClock(1);
  EXPECT_EQ(IsTimerRunning(50), 0);
  StartScriptTimer(100);
  SetRead(true);
  gInputState[kInputSkipHeld] = 1;
  EXPECT_EQ(IsTimerRunning(50), 0);
}

TEST_F(WaitAutoTest, ScriptWaitRecord) {
  struct Case {
    int32_t kind, limit;
    bool skipping;
    int32_t ticks;
  } const cases[] = {{0, 6, false, 6}, {0, 6, true, 1}, {1, 6, true, 2}, {2, -1, true, 15}, {-1, 4, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " limit " << c.limit);
    gSettings.skipAll = 1;
    gUserSkip = c.skipping ? 1 : 0;
    SetScriptWait(c.kind, c.limit);
    int32_t ticks = 1;
    while (TickScriptWait() == 0 && ticks < 100) ++ticks;
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(gScriptWait.armed, 0u);
    EXPECT_EQ(TickScriptWait(), 0);
  }
}

}  // namespace
