// The application shell: program entry, start-up and shutdown, the main window and its message loop.
#pragma once
#include <cstdint>

int WinMain(void* instance, void* previousInstance, char* commandLine, int showCommand);
