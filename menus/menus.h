// The title menu and the menu screens (placeholders until the menus are built).
#pragma once
#include <cstdint>

// One title frame: -1 while the title runs, else the next application state (3 game, 1 quit).
int32_t RunTitleScreen();

// The save and load menu (kind 0 save, 1 load, 2 from the title, 10 quick save; capture: take a
// thumbnail), the quick save and load notice (0 saved, 1 ask and load), the settings screen
// (0 in the game, 1 from the title), and the music index of a BGM number (-1 none).
void OpenSaveLoadMenu(int32_t kind, int32_t capture);
void OpenQuickSaveLoad(int32_t kind);
void OpenConfigScreen(int32_t kind);
int32_t FindMusicIndex(int32_t bgm);
