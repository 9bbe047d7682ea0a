// The stage: background view, colour filters and colour tone (placeholders until the stage is
// built).
#pragma once
#include <cstdint>

// which 0: background and characters, 1 background only, 2 characters only.
void SetStageFilterLevel(int32_t level, int32_t which);
void ResetColorTone();
// Sets the current and target centre of the background view (logical pixels).
void SetBgViewCentre(int32_t x, int32_t y);
