// Tests of the millisecond clock, its 32-bit view, the period calls and the driven clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock.h"

namespace {

struct DrivenClockOff {
  ~DrivenClockOff() { plat::DisableDrivenClock(); }
};

TEST(CoreClock, RealClockStartsAboveZeroAndNeverGoesBack) {
  uint64_t a = plat::NowMs();
  uint64_t b = plat::NowMs();
  EXPECT_GT(a, 0u);
  EXPECT_GE(b, a);
  EXPECT_LE(plat::TimeGetTime() - static_cast<uint32_t>(b), 1000u);  // the low 32 bits, a moment later
}

TEST(CoreClock, PeriodCallsOnlySucceed) {
  plat::TimerCaps caps{};
  EXPECT_EQ(plat::TimeGetDevCaps(&caps), 0u);
  EXPECT_EQ(caps.periodMin, 1u);
  EXPECT_GE(caps.periodMax, caps.periodMin);
  EXPECT_NE(plat::TimeGetDevCaps(nullptr), 0u);
  EXPECT_EQ(plat::TimeBeginPeriod(1), 0u);
  EXPECT_EQ(plat::TimeEndPeriod(1), 0u);
}

TEST(CoreClock, DrivenClockStandsStillUntilMoved) {
  DrivenClockOff off;
  plat::EnableDrivenClock(1000);
  EXPECT_TRUE(plat::IsClockDriven());
  EXPECT_EQ(plat::NowMs(), 1000u);
  EXPECT_EQ(plat::NowMs(), 1000u);
  plat::AdvanceDrivenClock(16);
  EXPECT_EQ(plat::NowMs(), 1016u);
  plat::SetDrivenClock(5);
  EXPECT_EQ(plat::NowMs(), 5u);
  plat::DisableDrivenClock();
  EXPECT_FALSE(plat::IsClockDriven());
}

TEST(CoreClock, SleepOnDrivingThreadAdvancesAtOnce) {
  DrivenClockOff off;
  plat::EnableDrivenClock();
  EXPECT_EQ(plat::NowMs(), 1u);
  plat::SleepMs(60000);  // returns at once: a real minute would time the test out
  EXPECT_EQ(plat::NowMs(), 60001u);
  plat::SleepMs(0);
  EXPECT_EQ(plat::NowMs(), 60001u);
}

TEST(CoreClock, SleepOnOtherThreadDoesNotMoveDrivenClock) {
  DrivenClockOff off;
  plat::EnableDrivenClock(50);
  std::thread other([] { plat::SleepMs(60000); });  // a brief real sleep only
  other.join();
  EXPECT_EQ(plat::NowMs(), 50u);
}

TEST(CoreClock, ThirtyTwoBitViewWraps) {
  DrivenClockOff off;
  plat::EnableDrivenClock(0xFFFFFFFFull);
  EXPECT_EQ(plat::TimeGetTime(), 0xFFFFFFFFu);
  plat::AdvanceDrivenClock(2);
  EXPECT_EQ(plat::NowMs(), 0x100000001ull);
  EXPECT_EQ(plat::TimeGetTime(), 1u);
}

}  // namespace
