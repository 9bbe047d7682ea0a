// What the keyboard and mouse file shares with the click regions.
#pragma once
#include <cstdint>

#include "graphics/input.h"

// The scale from window to logical pixels and the letter-box bars in whole logical pixels.
void LetterBox(float* scale, float* offX, float* offY);
// The first region of the active group that is on and holds the point, else -1; nothing outside
// 1..width and 1..height of the logical screen.
int32_t HoverTest(int32_t x, int32_t y);
const InputPlatform& CurrentInputPlatform();
