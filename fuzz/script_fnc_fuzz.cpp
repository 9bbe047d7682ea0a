// Fuzz target: ".fnc" function definitions and the handler binding on arbitrary bytes.
#include <cstdint>
#include <cstring>

#include "script/vm_private.h"
#include "script_fuzz_common.h"

namespace {
// Only bound, as this target starts no script.
int32_t Handler(ScriptCallBlock*) { return 0; }
const ScriptFunc kHandlers[] = {Handler, Handler, Handler, nullptr};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  ReadFuncTableData(data, size, "fuzz.fnc", kHandlers);
  for (const ScriptFuncDef& def : gScriptFuncDefs) {
    // An argc equal to kScriptArgMax still passes; a name must leave room in its field for the
    // terminator.
    if (def.argc > kScriptArgMax || std::strlen(def.name) >= sizeof(def.name)) __builtin_trap();
  }
  // Definitions and handlers are globals, so both are cleared to keep one input's bindings from
  // reaching the next.
  FreeScriptFuncDefs();
  std::memset(gScriptHandlers, 0, sizeof(gScriptHandlers));
  return 0;
}
