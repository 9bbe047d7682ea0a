// Game modes inside the game state, skip state and the game's input block (placeholders until the
// scene runtime is built).
#pragma once
#include <cstdint>

// 0 new game, 1 from a loaded slot, 2 end-of-game fade, 3 back to title, 4 play, 5 settings,
// 6 save and load menu, 7 quick save or load.
extern int32_t gGameMode;

// One game-mode step: 0 play, 1 a menu screen is open, 2 back to the title.
int32_t GameModeFrame(int32_t unused);
// Starts the end-of-game fade that returns to the title.
void RequestEndGame();
// Nonzero while user skip applies to the current text.
int32_t IsSkipping();
// reset nonzero clears the 27 input words; 0 rebuilds them from this frame's keys and mouse.
void UpdateInputState(int32_t reset);
