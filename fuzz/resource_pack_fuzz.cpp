// Fuzz target: a resource pack file read through its index and entries, and the main loader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "resource/loader.h"
#include "resource_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !resfuzz::WriteWorkFile("scr.pak", data, size)) return 0;
  // Names to look for: those of the first records (so that entry reads are reached) and one that
  // is in no record.
  char names[4][40] = {"absent.txt"};
  for (int i = 1; i < 4; ++i) {
    const size_t at = 16 + 44 * static_cast<size_t>(i - 1) + 4;
    if (at + 32 <= size) std::memcpy(names[i], data + at, 32);
    names[i][32] = 0;
  }
  static const std::string pack = resfuzz::WorkPath("scr.pak");
  static const std::string folder = resfuzz::WorkPath("scr");
  for (const char* name : names) {
    uint8_t* out = nullptr;
    const uint32_t n = LoadResourcePackEntry(pack.c_str(), name, &out);
    if (out) {
      volatile uint8_t last = out[n];  // the terminator must be there
      (void)last;
    }
    FreeFileBuffer(out);
    FindResourcePackEntry(pack.c_str(), name);
    if (name[0]) {
      LoadFile(folder.c_str(), name, &out);
      FreeFileBuffer(out);
    }
    plat::File* handle = nullptr;
    if (OpenResourceFileStream(folder.c_str(), name, &handle) && handle) plat::CloseFile(handle);
  }
  resfuzz::EndInput();
  return 0;
}
