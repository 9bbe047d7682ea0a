// LZSS decoders: the pack variant (blank ring, caller's buffer) and the archive variant (zero ring).
#include "resource/lzss.h"

#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "resource/format.h"

namespace {

constexpr uint32_t kRingSize = 4096;
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr uint32_t kRingStart = 4078;  // first write position
constexpr uint32_t kMinMatch = 3;

// Shared by every pack decode; the pack decoder runs on the main thread only.
uint8_t gPackRing[kRingSize];

}  // namespace

uint32_t LzssMaxOutput(uint32_t streamLength) {
  // Every stream byte yields at most nine output bytes (a two-byte reference yields 18), plus one
  // reference's worth for a last group cut short.
  uint64_t most = uint64_t{streamLength} * 9 + 18;
  return most < kLzssOutputLimit ? static_cast<uint32_t>(most) : kLzssOutputLimit;
}

uint32_t DecodePackLzss(uint8_t* output, const uint8_t* input, uint32_t inputLength, uint32_t capacity,
                        bool* overflowed) {
  if (overflowed) *overflowed = false;
  // The ring's last 18 positions are cleared too: a damaged stream that reads them before writing
  // them then gets zeros, not what the previous decode left there.
  std::memset(gPackRing, 0x20, kRingStart);
  std::memset(gPackRing + kRingStart, 0, kRingSize - kRingStart);
  uint32_t r = kRingStart;
  uint32_t produced = 0;
  uint32_t in = 0;
  uint32_t flags = 0;
  for (;;) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= inputLength) {
        DebugLog("1");
        break;
      }
      flags = input[in++] | 0xFF00u;
    }
    if (in >= inputLength) {
      DebugLog("2");
      break;
    }
    uint8_t c = input[in++];
    if (flags & 1) {
      if (produced >= capacity) {
        WarningBox(nullptr, "%s", SJIS("エラーだす"));
        if (overflowed) *overflowed = true;
        return produced;
      }
      output[produced++] = c;
      gPackRing[r] = c;
      r = (r + 1) & kRingMask;
      continue;
    }
    if (in >= inputLength) {
      DebugLog("3");
      break;
    }
    uint8_t c2 = input[in++];
    uint32_t pos = c | ((c2 & 0xF0u) << 4);
    uint32_t len = (c2 & 0x0Fu) + kMinMatch;
    for (uint32_t k = 0; k < len; ++k) {
      if (produced >= capacity) {
        WarningBox(nullptr, "%s", SJIS("エラーだす"));
        if (overflowed) *overflowed = true;
        return produced;
      }
      uint8_t b = gPackRing[(pos + k) & kRingMask];
      output[produced++] = b;
      gPackRing[r] = b;
      r = (r + 1) & kRingMask;
    }
  }
  return produced;
}

uint32_t DecodeArchiveLzss(uint32_t inputLength, const uint8_t* block, uint8_t** out) {
  *out = nullptr;
  const uint32_t u = res::Le32(block);
  // A size no stream of this length can produce (0xFFFFFFFF would wrap the allocation) is damage;
  // so is an empty result, which would hand back a buffer with a size of 0.
  if (u == 0 || u > LzssMaxOutput(inputLength)) return 0;
  uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size_t{u} + 1, 1));
  if (!buffer) return 0;
  const uint8_t* input = block + res::arc::kBlockHeadSize;
  uint8_t ring[kRingSize] = {};
  uint32_t r = kRingStart;
  uint32_t produced = 0;
  int64_t left = inputLength;
  uint32_t flags = 0;
  for (;;) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (--left < 0) break;
      flags = *input++ | 0xFF00u;
    }
    if (--left < 0) break;
    uint8_t c = *input++;
    if (flags & 1) {
      if (produced >= u) goto overflow;
      buffer[produced++] = c;
      ring[r] = c;
      r = (r + 1) & kRingMask;
      continue;
    }
    if (--left < 0) break;
    uint8_t c2 = *input++;
    uint32_t pos = c | ((c2 & 0xF0u) << 4);
    uint32_t len = (c2 & 0x0Fu) + kMinMatch;
    for (uint32_t k = 0; k < len; ++k) {
      if (produced >= u) goto overflow;
      uint8_t b = ring[(pos + k) & kRingMask];
      buffer[produced++] = b;
      ring[r] = b;
      r = (r + 1) & kRingMask;
    }
  }
  buffer[u] = 0;
  *out = buffer;
  return u;
overflow:
  std::free(buffer);
  return 0;
}
