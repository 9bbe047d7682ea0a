// Placeholder title menu: it stays open and shows nothing.
#include "menus/menus.h"

int32_t RunTitleScreen() { return -1; }
