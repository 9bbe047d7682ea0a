// The application globals with their start values (see globals.h).
#include "core/globals.h"

// Defines the storage behind the externs in globals.h. The arrays without an initialiser are
// zero-filled by static initialisation, before any code runs, so the folders and the script name
// read as empty strings until something sets them.
void* gInstance = nullptr;
const char* gWindowTitle = "Kovarine -Vostrel-";
const char* gWindowClassName = "Kovarine -Vostrel-CN";
uint8_t gFirstFrame = 0;
char gStartDirectory[kPathSize];
char gCurrentScriptName[kScriptNameBufferSize];
char gStartLabel[kStartLabelSize] = "0";
char gSaveFolder[kPathSize];
char gFirstEditionFolder[kPathSize];
int32_t gEditionFlag = 1;
int32_t gDebugBuild = 0;

plat::WindowHandle gMainWindow = nullptr;
plat::MenuHandle gMainMenu = nullptr;
plat::WindowHandle gMenuPopupWindow = nullptr;
int32_t gMenuPopupState = 0;
int32_t gAppActive = 0;
int32_t gWindowMinimised = 0;
int32_t gSystemMinimised = 0;
int32_t gWindowClosing = 0;

int32_t gFrameResetRequest = 0;
int32_t gFpsOverride = 0;
int32_t gMenuCommandMark = 0;
