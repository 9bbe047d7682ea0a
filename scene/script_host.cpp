// The script host: the game's root machine and its start, save and restore.
#include "scene/script_host.h"

ScriptVM* gScriptVm = nullptr;

int32_t StartGameScript(const char* name, int32_t entry) {
  (void)name;
  (void)entry;
  return 0;
}
