// The developer module's hooks. The module is the maker's Windows library and is never loaded on
// this system, so each hook answers as when the library is absent.
#include "script/globals.h"

int32_t OpenGlobalDialog() { return 0; }
int32_t CloseGlobalDialog() { return 0; }
int32_t IsGlobalDialog() { return 0; }
