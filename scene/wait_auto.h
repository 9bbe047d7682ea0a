// Wait, auto and skip: whether text is skipped, whether an advance is due, and frame counts for
// durations in sixtieths of a second (placeholders until wait, auto and skip are built).
#pragma once
#include <cstdint>

int32_t IsSkipping();
int32_t AutoAdvanceDue(int32_t noUserAuto);
int32_t WaitFramesScaled(int32_t n);
int32_t WaitFramesOrZero(int32_t n);
