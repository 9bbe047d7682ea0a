// The frame loop of the script machine: starting an entry and running a chain once per frame.
#include "script/vm.h"

int32_t StartScriptEntry(ScriptVM* vm, uint32_t entry, uint32_t userParam) {
  if (!vm) return 0;
  vm->userParam = userParam;
  (void)entry;
  return 0;
}

int32_t RunScript(ScriptVM* vm) { return vm ? vm->state : 0; }
