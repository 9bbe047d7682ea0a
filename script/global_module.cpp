// The developer module's hooks. The module is the maker's Windows library and is never loaded on
// this system (no library is ever loaded by name), so each hook answers as when it is absent.
#include "script/globals.h"

void* gGlobalDebugModule = nullptr;

int32_t NotifyGlobalUpdate(int32_t index, int32_t which) {
  (void)index;
  (void)which;
  return 0;
}

void NotifyAllGlobals() {
  for (int32_t i = 0; i < gGlobalVarCount && i < kGlobalVarMax; ++i) NotifyGlobalUpdate(i, 0);
}

int32_t OpenGlobalDialog() { return 0; }
int32_t CloseGlobalDialog() { return 0; }
int32_t IsGlobalDialog() { return 0; }
int32_t GetGlobalDebugFlag() { return gGlobalDebugFlag; }
