// Fuzz target: the ".bnr" code header and entry table on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script/vm_private.h"
#include "script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  static ScriptVM* vm = new ScriptVM;
  InitScriptVm(vm);
  uint8_t* code = static_cast<uint8_t*>(std::malloc(size + 1));
  if (size) std::memcpy(code, data, size);
  if (ReadCodeHeader(vm, code, static_cast<uint32_t>(size), "fuzz.bnr")) {
    vm->code = code;
    vm->codeSize = static_cast<uint32_t>(size);
    vm->state = kVmStopped;
    // Every entry either starts inside the table's limits or is refused.
    for (int32_t k = 0; k < vm->entryCount; ++k) StartScriptEntry(vm, vm->entryId[k], 0);
  } else {
    std::free(code);
  }
  DestroyScriptVm(vm);
  return 0;
}
