// Game modes inside the game state (placeholders until the game modes are built).
#pragma once
#include <cstdint>

#include "scene/input_state.h"  // UpdateInputState
#include "scene/wait_auto.h"    // IsSkipping

// 0 new game, 1 from a loaded slot, 2 end-of-game fade, 3 back to title, 4 play, 5 settings,
// 6 save and load menu, 7 quick save or load.
extern int32_t gGameMode;

// One game-mode step: 0 play, 1 a menu screen is open, 2 back to the title.
int32_t GameModeFrame(int32_t unused);
// Starts the end-of-game fade that returns to the title.
void RequestEndGame();
