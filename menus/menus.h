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

// The record the save and load menu shares with the quick menu; the chosen slot survives the
// menu's close, for the game mode that enters a loaded game.
struct SaveMenuContext {
  int32_t kind;
  int32_t page[2];
  int32_t chosenSlot;  // 0-99, -1 the quick-save slot
  int32_t capturePending;
  int32_t loaded;
  int32_t saved;
  int32_t newest[2];
};
extern SaveMenuContext gSaveMenuContext;
// The tab of the slot chosen for loading (0 own folder, 1 the first edition's).
extern int32_t gSaveMenuLoadTab;
// The state of whichever menu screen is open; 0 builds the screen on the next call.
extern int32_t gMenuState;

// One frame of the settings screen (1 on the frame it closes), of the save and load menu and of
// the quick save and load notice.
int32_t RunConfigScreen(int32_t fromTitle);
int32_t SaveLoadMenuFrame();
void QuickSaveLoadFrame();
