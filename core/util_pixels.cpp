// Memory copy and pixel-run fills of 1 to 4 bytes per pixel.
#include <cstring>

#include "core/util.h"

// The vector paths of old processors only changed speed; the library copy is as fast here.
void FastCopy(void* target, const void* source, uint32_t count) { std::memmove(target, source, count); }

// Stores single bytes, low byte first, so the target needs no alignment and the layout is the same
// on any host: 0x1234 becomes 34 12. The count is in pixels, so the target must hold 2 * count
// bytes.
void Fill16(void* target, uint32_t count, uint16_t value) {
  uint8_t* p = static_cast<uint8_t*>(target);
  for (uint32_t i = 0; i < count; ++i, p += 2) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
  }
}

void Fill24(void* target, uint32_t count, uint32_t value) {
  uint8_t* p = static_cast<uint8_t*>(target);
  for (uint32_t i = 0; i < count; ++i, p += 3) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    // Bits 24-31 are dropped, and no fourth byte is touched: 0x11223344 becomes 44 33 22.
    p[2] = static_cast<uint8_t>(value >> 16);
  }
}

void Fill32(void* target, uint32_t count, uint32_t value) {
  uint8_t* p = static_cast<uint8_t*>(target);
  for (uint32_t i = 0; i < count; ++i, p += 4) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
  }
}

// Returns 0 with nothing written for a null target or an unsupported pixel size; a count of 0
// still returns 1.
int32_t FillPixels(void* target, uint32_t count, int32_t bytesPerPixel, uint32_t value) {
  if (!target) return 0;
  switch (bytesPerPixel) {
    // Pixels equal bytes here, so count passes unscaled.
    case 1: std::memset(target, static_cast<int>(value & 0xFF), count); return 1;
    case 2: Fill16(target, count, static_cast<uint16_t>(value)); return 1;
    case 3: Fill24(target, count, value); return 1;
    case 4: Fill32(target, count, value); return 1;
    default: return 0;
  }
}
