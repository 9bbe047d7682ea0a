// Placeholder title menu and menu screens: the title stays open and shows nothing; a menu screen
// opened in the game closes at once and the game plays on.
#include "menus/menus.h"

#include "scene/game.h"

SaveMenuContext gSaveMenuContext{};
int32_t gSaveMenuLoadTab = 0;
int32_t gMenuState = 0;

int32_t RunTitleScreen() { return -1; }

void OpenSaveLoadMenu(int32_t, int32_t) {}
void OpenQuickSaveLoad(int32_t) {}
void OpenConfigScreen(int32_t) {}
int32_t FindMusicIndex(int32_t) { return -1; }

int32_t RunConfigScreen(int32_t) {
  gGameMode = 4;
  return 1;
}
int32_t SaveLoadMenuFrame() {
  gGameMode = 4;
  return 0;
}
void QuickSaveLoadFrame() { gGameMode = 4; }
