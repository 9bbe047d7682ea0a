// Placeholder stage: no background view or colour tone yet.
#include "scene/stage.h"

void SetStageFilterLevel(int32_t, int32_t) {}
void ResetColorTone() {}
void SetBgViewCentre(int32_t, int32_t) {}
