// Game modes inside the game state: a new game, the entry from a loaded slot, play, the menu
// screens over it, and the end-of-game fade back to the title; after the mode's work the stage's
// per-frame updaters run in every mode. Main thread only.
#pragma once
#include <cstdint>

#include "scene/input_state.h"  // UpdateInputState
#include "scene/wait_auto.h"    // IsSkipping

// 0 new game, 1 from a loaded slot, 2 end-of-game fade, 3 back to title, 4 play, 5 settings,
// 6 save and load menu, 7 quick save or load.
extern int32_t gGameMode;
// The end-of-game fade's frame counter, 0..17.
extern int32_t gEndGameCounter;

// Fixed numbers of the game modes.
constexpr int32_t kDebugFontTexture = 442;
constexpr int32_t kEndCoverObject = 1;
constexpr int32_t kBackToTitleMenuEntry = 40068;

// One game-mode step: 0 play, 1 a menu screen is open (the script must not run next frame),
// 2 back to the title.
int32_t GameModeFrame(int32_t unused);
// Starts the end-of-game fade that returns to the title.
void RequestEndGame();
// 1 while a full-screen movie player exists.
int32_t IsMoviePlaying();
// The reset at the end of the fade: the window, sounds, layers, graphics and stage settings go,
// auto and skip end, and a black cover hides the screen until the title draws.
void EndGameReset();
