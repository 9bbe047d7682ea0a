// Placeholder choice menu: nothing saved or restored.
#include "scene/choices.h"

void SaveChoiceState(uint8_t*) {}
void RestoreChoicesV2(const uint8_t*) {}
