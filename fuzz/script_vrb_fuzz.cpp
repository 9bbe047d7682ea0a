// Fuzz target: "Global.vrb" declarations on arbitrary bytes, then access by name.
#include <cstdint>

#include "script/globals.h"
#include "script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  VKS_ReleaseGlobal(1);
  gGlobalVarCount = ReadGlobalDeclarations(reinterpret_cast<const char*>(data), size, "Global.vrb");
  if (gGlobalVarCount > kGlobalVarMax) __builtin_trap();
  for (int32_t i = 0; i < gGlobalVarCount; ++i) {
    if (gGlobalVars[i].name) GetGlobalType(gGlobalVars[i].name);
  }
  VKS_ReleaseGlobal(1);
  return 0;
}
