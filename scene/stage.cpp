// Placeholder stage: no background view or colour tone yet.
#include "scene/stage.h"
#include "scene/characters.h"

void SetStageFilterLevel(int32_t, int32_t) {}
void ResetColorTone() {}
void SetBgViewCentre(int32_t, int32_t) {}

// Nothing moves on the stage: a background shown long ago, no transition, tween, hold or quake.
StageViewState gStageViewState{0, 0, 32, 0};
QuakeOutput gQuakeOutput{0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};
int32_t IsBgTransitionBusy() { return 0; }
int32_t IsBgTweenActive() { return 0; }
int32_t IsTimedQuakeRunning() { return 0; }
int32_t AreCharasSettled() { return 1; }
