// The millisecond clock (real monotonic time or the driven clock of tests) and sleeping.
#include "platform/clock.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace plat {
namespace {

uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Taken when the program is loaded (or at the first reading, should another static initialiser
// read the clock earlier), so that readings start near 1 and are never 0: the program treats 0 as
// "no time yet" in places.
uint64_t ClockStartNs() {
  static const uint64_t start = MonotonicNs();
  return start;
}
[[maybe_unused]] const uint64_t gClockStartTaken = ClockStartNs();

std::atomic<bool> gDriven{false};
std::atomic<uint64_t> gDrivenNowMs{1};
std::atomic<std::thread::id> gDriverThread{};

void SleepRealMs(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  // An absolute wake-up time keeps the total right when a signal interrupts the sleep.
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  uint64_t ns = static_cast<uint64_t>(until.tv_nsec) + static_cast<uint64_t>(ms % 1000) * 1000000ull;
  until.tv_sec += static_cast<time_t>(ms / 1000 + ns / 1000000000ull);
  until.tv_nsec = static_cast<long>(ns % 1000000000ull);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace

uint64_t NowMs() {
  if (gDriven.load(std::memory_order_acquire)) return gDrivenNowMs.load(std::memory_order_acquire);
  return (MonotonicNs() - ClockStartNs()) / 1000000ull + 1;
}

uint32_t TimeGetTime() { return static_cast<uint32_t>(NowMs()); }

void SleepMs(uint32_t ms) {
  if (gDriven.load(std::memory_order_acquire)) {
    if (gDriverThread.load() == std::this_thread::get_id()) {
      gDrivenNowMs.fetch_add(ms, std::memory_order_acq_rel);
      return;
    }
    // Other threads (sound workers) only give up the processor briefly, so that they keep polling
    // while game time stands still.
    SleepRealMs(ms == 0 ? 0 : 1);
    return;
  }
  SleepRealMs(ms);
}

uint32_t TimeGetDevCaps(TimerCaps* caps) {
  if (!caps) return 97;  // TIMERR_NOCANDO
  caps->periodMin = 1;
  caps->periodMax = 1000000;
  return 0;
}

uint32_t TimeBeginPeriod(uint32_t period) { return period == 0 ? 97 : 0; }
uint32_t TimeEndPeriod(uint32_t period) { return period == 0 ? 97 : 0; }

void EnableDrivenClock(uint64_t startMs) {
  gDrivenNowMs.store(startMs, std::memory_order_release);
  gDriverThread.store(std::this_thread::get_id());
  gDriven.store(true, std::memory_order_release);
}

void AdvanceDrivenClock(uint64_t ms) { gDrivenNowMs.fetch_add(ms, std::memory_order_acq_rel); }

void SetDrivenClock(uint64_t nowMs) { gDrivenNowMs.store(nowMs, std::memory_order_release); }

void DisableDrivenClock() { gDriven.store(false, std::memory_order_release); }

bool IsClockDriven() { return gDriven.load(std::memory_order_acquire); }

}  // namespace plat
