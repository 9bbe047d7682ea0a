// Millisecond clock, sleep and the timer-period calls, with a clock that tests drive.
//
// The program reads time only through these calls. NowMs() is a 64-bit monotonic count of
// milliseconds since the process started; TimeGetTime() is its 32-bit view (timeGetTime), which
// wraps after 49.7 days like any 32-bit millisecond count. Any thread may call them.
//
// Driven clock (tests, deterministic runs): after EnableDrivenClock() the clock stands still
// until AdvanceDrivenClock() moves it, and SleepMs() on the thread that enabled it advances the
// clock by the requested time and returns at once; other threads sleep for real (about 1 ms)
// without moving it. DisableDrivenClock() returns to the real clock.
#pragma once
#include <cstdint>

namespace plat {

uint64_t NowMs();          // monotonic milliseconds, 64-bit
uint32_t TimeGetTime();    // timeGetTime: the low 32 bits of NowMs()
void SleepMs(uint32_t ms); // Sleep

// timeGetDevCaps / timeBeginPeriod / timeEndPeriod: Linux sleeps are already fine-grained, so the
// caps report a 1 ms minimum and the period calls only succeed (0 = TIMERR_NOERROR).
struct TimerCaps {
  uint32_t periodMin;
  uint32_t periodMax;
};
uint32_t TimeGetDevCaps(TimerCaps* caps);
uint32_t TimeBeginPeriod(uint32_t period);
uint32_t TimeEndPeriod(uint32_t period);

void EnableDrivenClock(uint64_t startMs = 1);
void AdvanceDrivenClock(uint64_t ms);
void SetDrivenClock(uint64_t nowMs);
void DisableDrivenClock();
bool IsClockDriven();

}  // namespace plat
