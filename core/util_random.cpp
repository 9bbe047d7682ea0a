// The program's one pseudo-random generator: the classic 15-bit linear congruential sequence.
#include "core/util.h"

namespace {
uint32_t gRandomState = 1;
}

void SeedRandom(uint32_t start) { gRandomState = start; }

int32_t Random15() {
  gRandomState = gRandomState * 214013u + 2531011u;
  return static_cast<int32_t>((gRandomState >> 16) & 0x7FFF);
}

// 0 .. n - 1, spread over the generator's 0..32767 with a 64-bit product; 0 for n <= 0.
int32_t RandomBelow(int32_t n) {
  if (n <= 0) return 0;
  const int64_t value = static_cast<int64_t>(Random15()) * n / 32767;
  return static_cast<int32_t>(value >= n ? n - 1 : value);
}
