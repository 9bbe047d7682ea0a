// The title menu and the menu screens (placeholders until the menus are built).
#pragma once
#include <cstdint>

// One title frame: -1 while the title runs, else the next application state (3 game, 1 quit).
int32_t RunTitleScreen();
