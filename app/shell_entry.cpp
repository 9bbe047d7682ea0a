// Program entry, start-up and shutdown.
#include "app/shell.h"

int WinMain(void*, void*, char*, int) { return 0; }
