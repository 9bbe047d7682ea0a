// Side-by-side timing for the benchmarks that compare the program with a peer: both sides run in
// the same process, round after round, the side that goes first alternating; the figures are the
// medians of the rounds, so one slow round (another process, a page fault) does not decide them.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace kvbench {

struct PairMedians {
  double first;   // a run of the first side (seconds, or microseconds from AlternatingMicros)
  double second;  // a run of the second side
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of `rounds` samples time(a) and time(b), the side that goes first alternating.
template <typename Time, typename A, typename B>
PairMedians AlternatingRounds(int rounds, Time&& time, A& a, B& b) {
  std::vector<double> ta, tb;
  ta.reserve(static_cast<size_t>(rounds));
  tb.reserve(static_cast<size_t>(rounds));
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      ta.push_back(time(a));
      tb.push_back(time(b));
    } else {
      tb.push_back(time(b));
      ta.push_back(time(a));
    }
  }
  return {Median(ta), Median(tb)};
}

// Runs a() and b() `rounds` times each, `reps` calls per timed sample, alternating the order.
template <typename A, typename B>
PairMedians AlternatingMedians(int rounds, int reps, A&& a, B&& b) {
  using Clock = std::chrono::steady_clock;
  auto time = [reps](auto& f) {
    const auto start = Clock::now();
    for (int r = 0; r < reps; ++r) f();
    return std::chrono::duration<double>(Clock::now() - start).count() / reps;
  };
  a();  // warm both up once (caches, first-touch allocations)
  b();
  return AlternatingRounds(rounds, time, a, b);
}

// One call of a() and one of b() a round, without a warm-up (the first rounds count, as in a game's
// first frames); the medians in microseconds.
template <typename A, typename B>
PairMedians AlternatingMicros(int rounds, A&& a, B&& b) {
  using Clock = std::chrono::steady_clock;
  auto time = [](auto& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  };
  return AlternatingRounds(rounds, time, a, b);
}

}  // namespace kvbench
