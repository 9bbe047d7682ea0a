// Fuzz target: "GlobalDebug.dat" overrides on arbitrary bytes over a table of every type.
#include <cstdint>
#include <cstring>

#include "script/globals.h"
#include "script_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  static const char kTable[] = "1,a,1\n2,b,2\n3,c,3\n4,d,4\n5,e,five\n5,a,dup\n";
  VKS_ReleaseGlobal(1);
  gGlobalVarCount = ReadGlobalDeclarations(kTable, std::strlen(kTable), "Global.vrb");
  ApplyGlobalDebugData(data, size, "GlobalDebug.dat");
  ReadGlobalFlagData(data, size);
  FreeGlobalFlagTable();
  VKS_ReleaseGlobal(1);
  return 0;
}
