// Wait, auto and skip: whether the game is skipping text and how many frames a timed effect takes.
// Durations are given in sixtieths of a second (-1 stands for 15, -2 for 30). Main thread only.
#pragma once
#include <cstdint>

int32_t IsSkipping();
int32_t FramesForWait(int32_t n);
int32_t WaitFramesScaled(int32_t n);
int32_t WaitFramesSkipThird(int32_t n);
int32_t WaitFramesOrZero(int32_t n);
