// Placeholder game modes: the game step does nothing yet and skip is never on.
#include "scene/game.h"

int32_t gGameMode = 0;

int32_t GameModeFrame(int32_t) { return 0; }
void RequestEndGame() { gGameMode = 2; }
int32_t IsSkipping() { return 0; }
void UpdateInputState(int32_t) {}
