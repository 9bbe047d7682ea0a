// Fuzz target: "Sys.sav" on arbitrary bytes: the three blocks loaded, then the read, seen and
// variable queries with numbers from the input.
//
// Input: a mode byte (bit 0: the rest is repeated to the file's full size, so that every block
// holds input; clear: the file is the rest as it is, usually short), then the file's bytes. The
// queries take their numbers from the first bytes of the rest.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/system_save.h"
#include "resource_fuzz_common.h"

namespace {

int32_t I32(const uint8_t* p, size_t size, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at + i < size ? p[at + i] : 0) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  SetSysSavePath(resfuzz::WorkFolder().c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* body = data + 1;
  const size_t bodySize = size - 1;
  if ((data[0] & 1) && bodySize > 0) {
    static std::vector<uint8_t> file(kSysSaveSize);
    for (size_t at = 0; at < file.size(); at += bodySize) {
      std::memcpy(file.data() + at, body, std::min(bodySize, file.size() - at));
    }
    if (!resfuzz::WriteWorkFile("Sys.sav", file.data(), file.size())) return 0;
  } else if (!resfuzz::WriteWorkFile("Sys.sav", body, bodySize)) {
    return 0;
  }
  LoadReadFlags(0);
  LoadSeenFlags(0);
  LoadSystemVariables(0);
  LoadReadFlags(1);
  if (GetSystemVariable(99) != 0) __builtin_trap();  // reserved: always 0 whatever the file holds
  GetSystemVariable(I32(body, bodySize, 0));
  GetSeenFlag(I32(body, bodySize, 4) & 3, I32(body, bodySize, 8));
  // The current script from the input's first bytes (a name of the table or not), then the
  // read test around the numbers it marks.
  char name[16] = {};
  for (size_t i = 0; i < sizeof name - 1 && i < bodySize; ++i) name[i] = static_cast<char>(body[i]);
  SetCurrentScript(name);
  SetCurrentScript(gScriptNames[static_cast<uint32_t>(I32(body, bodySize, 12)) % 224]);
  IsMessageRead();
  SetLineCounter(I32(body, bodySize, 16));
  IsMessageRead();
  GetSystemVariablesBase();
  resfuzz::EndInput();
  return 0;
}
