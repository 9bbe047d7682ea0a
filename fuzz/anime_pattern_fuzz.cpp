// Fuzz target: the pattern walk on arbitrary steps. The first 8 bytes choose the display's play
// options, rate and speed; every further 8 bytes are one step (opcode, argument, duration, marker).
// The file has two parts of one cell; the display is stepped for 64 frames, with the look-ahead
// when the option is on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/anime.h"

namespace {

template <typename T>
T* Alloc(size_t n) {
  return static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const size_t stepCount = (size - 8) / 8;  // the walk adds no end step of its own: M + 1 = stepCount
  if (stepCount == 0) return 0;
  SpriteFile& f = gSpriteFiles[3];
  FreeSpriteFileImpl(3);
  f.inUse = 1;
  f.speed = data[0] % 121;
  f.partCount = 2;
  f.parts = Alloc<SpritePart>(2);
  for (int32_t p = 0; p < 2; ++p) {
    f.parts[p].cellCount = 1;
    f.parts[p].cells = Alloc<SpriteCell>(1);
    f.parts[p].cells[0].draw = 1;
  }
  f.patternCount = 1;
  f.patterns = Alloc<SpritePattern>(1);
  f.patterns[0].stepCount = static_cast<int32_t>(stepCount - 1);
  f.patterns[0].steps = Alloc<SpriteStep>(stepCount);
  for (size_t s = 0; s < stepCount; ++s) {
    const uint8_t* b = data + 8 + 8 * s;
    SpriteStep& step = f.patterns[0].steps[s];
    step.opcode = static_cast<uint16_t>(b[0] | (b[1] << 8));
    step.argument = static_cast<uint16_t>(b[2] | (b[3] << 8));
    step.duration = static_cast<uint16_t>(b[4] | (b[5] << 8));
    step.marker = static_cast<int16_t>(b[6] | (b[7] << 8));
  }
  f.textureCount = 0;
  for (int16_t& t : f.textures) t = -1;
  const int32_t display = CreateSpriteDisplay(3, 0, 1, data[1] & 1, data[2] % 4, data[3] & 1);
  if (display >= 0) {
    SetSpriteDisplaySpeed(display, static_cast<int8_t>(data[4]) * 4);
    const int32_t rate = static_cast<int8_t>(data[5]);
    for (int32_t frame = 0; frame < 64; ++frame) {
      if (frame == 20 && (data[6] & 1)) BreakSpriteDisplayLoop(display);
      if (frame == 30 && (data[6] & 2)) RequestSpriteDisplayLoopExit(display);
      UpdateAnimations(rate);
      TakeSpriteDisplayMarker(display);
    }
    ClearSpriteDisplay(display);
  }
  FreeSpriteFileImpl(3);
  return 0;
}
