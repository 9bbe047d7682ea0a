// Placeholder title menu: it stays open and shows nothing.
#include "menus/menus.h"

int32_t RunTitleScreen() { return -1; }

void OpenSaveLoadMenu(int32_t, int32_t) {}
void OpenQuickSaveLoad(int32_t) {}
void OpenConfigScreen(int32_t) {}
int32_t FindMusicIndex(int32_t) { return -1; }
