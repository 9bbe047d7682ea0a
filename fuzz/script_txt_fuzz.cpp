// Fuzz target: the ".txt" string-table cut (both tables) on arbitrary bytes.
#include <cstdint>

#include "script/vm_private.h"
#include "script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  static ScriptVM* vm = new ScriptVM;
  InitScriptVm(vm);
  const char* text = reinterpret_cast<const char*>(data);
  CutStringTable(vm->strings, text, size, "fuzz.txt", true);
  CutStringTable(vm->auxStrings, text, size, "fuzz.txt", false);
  DestroyScriptVm(vm);
  return 0;
}
