// Placeholder game modes: the game step does nothing yet.
#include "scene/game.h"

int32_t gGameMode = 0;

int32_t GameModeFrame(int32_t) { return 0; }
void RequestEndGame() { gGameMode = 2; }
