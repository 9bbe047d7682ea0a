// The game's input words (placeholder until input mapping is built).
#pragma once
#include <cstdint>

// The decide word.
int32_t IsDecidePressed();
