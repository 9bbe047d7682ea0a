// Fuzz target: the ".ani" reader on arbitrary bytes (slot 1), then the file's counts walked and
// freed. No device: the file's textures fail to load and are reported as warnings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/anime.h"
#include "platform/testhooks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KV_HEADLESS", "1", 1);
  plat::SetScriptedMessageBoxAnswers({});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);  // exact size, so any over-read is caught
  uint32_t sum = 0;
  if (LoadSpriteFileFromMemory(1, "f.ani", file.data(), static_cast<uint32_t>(file.size()), 1, 0, 0, nullptr,
                               nullptr, 256, nullptr) == 1) {
    const SpriteFile& f = gSpriteFiles[1];
    for (int32_t p = 0; p < f.partCount; ++p)
      for (int32_t c = 0; c < f.parts[p].cellCount; ++c) sum += f.parts[p].cells[c].texture;
    for (int32_t q = 0; q < f.patternCount; ++q)
      for (int32_t s = 0; s <= f.patterns[q].stepCount; ++s) sum += f.patterns[q].steps[s].opcode;
  }
  FreeSpriteFile(1);
  plat::ClearShownMessageBoxes();
  return sum == 0xFFFFFFFFu ? 1 : 0;
}
