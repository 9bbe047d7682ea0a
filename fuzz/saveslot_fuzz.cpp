// Fuzz target: the slot file's validation and the save line. The bytes are the quick-save slot in
// a folder of its own, loaded with no game running: whatever they hold, the load checks size,
// kind, names and both script images before it replaces anything. The same bytes as a page text
// give a save line that is terminated inside its 64-byte field.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "menus/saveslot.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  static char folder[] = "/tmp/kv-fuzz-slot-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return;
  setenv("KV_HEADLESS", "1", 1);
  std::snprintf(gSaveFolder, sizeof gSaveFolder, "%s", folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  char path[1024];
  if (BuildSlotPath(-1, 0, path, sizeof path)) {
    if (FILE* f = std::fopen((std::string(gSaveFolder) + "/save_Q.sav").c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      LoadSaveSlot(-1, 0);
    }
  }
  const std::string text(reinterpret_cast<const char*>(data), size);
  char line[kSaveLineSize];
  std::memset(line, 0x55, sizeof line);
  MakeSaveLine(text.c_str(), line);
  if (std::memchr(line, 0, sizeof line) == nullptr) __builtin_trap();
  return 0;
}
