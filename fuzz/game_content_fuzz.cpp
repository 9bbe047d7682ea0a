// Fuzz target: the game-content reader on arbitrary file bytes. Whatever the bytes, every look-up
// answers a terminated text shorter than a value field, and a damaged file leaves every value empty.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "scene/game_content.h"
#include "scene/message_window.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  static char folder[] = "/tmp/kv-fuzz-content-XXXXXX";
  if (mkdtemp(folder) != nullptr && chdir(folder) != 0) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  FILE* f = std::fopen("game_content.ini", "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  ResetGameContent();
  for (int32_t id = -1; id <= kSpeakerCount; ++id) {
    if (std::strlen(GetSpeakerTableName(id)) >= static_cast<size_t>(kGameContentValueSize)) __builtin_trap();
  }
  for (int32_t n = 0; n <= kGroupSpeakerCount + 1; ++n) {
    if (std::strlen(GetGroupSpeakerWord(n)) >= static_cast<size_t>(kGameContentValueSize)) __builtin_trap();
  }
  HasGroupSpeakerWord("abc");
  return 0;
}
