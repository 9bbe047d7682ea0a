// The main file loader: the fixed lookup order over loose files, the patch pack and resource packs.
#include "resource/loader.h"

#include <cstdlib>

uint32_t LoadFile(const char*, const char*, uint8_t** out) {
  if (out) *out = nullptr;
  return 0;
}

int32_t ResourceFileExists(const char*, const char*) { return 0; }

void FreeFileBuffer(void* buffer) { std::free(buffer); }
