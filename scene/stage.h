// The stage: background view, colour filters and colour tone (placeholders until the stage is
// built).
#pragma once
#include <cstdint>

#include "scene/quake_tone.h"

// The fields of the background view that the message window reads.
struct StageViewState {
  int32_t quakeActive;
  int32_t kind;      // 0 background, 1 picture "v", 2 picture "h"
  int32_t kindFade;  // frames since the last show, held at 32 when the kind did not change
  int32_t pauseFlag;
};
extern StageViewState gStageViewState;

int32_t IsBgTransitionBusy();
int32_t IsBgTweenActive();

// which 0: background and characters, 1 background only, 2 characters only.
void SetStageFilterLevel(int32_t level, int32_t which);
void ResetColorTone();
// Sets the current and target centre of the background view (logical pixels).
void SetBgViewCentre(int32_t x, int32_t y);
