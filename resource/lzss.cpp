// LZSS decoders: the pack variant (blank ring, caller's buffer) and the archive variant (zero ring).
//
// Both decode straight into their output, which serves as the ring: the ring position of output
// byte n is (4,078 + n) mod 4,096, so a reference names a distance back into the output. Until
// 4,096 bytes have been produced a reference may reach before the output's start; those bytes come
// from a preamble holding the ring's initial contents in output order. Groups of eight items run
// unchecked, in whole chunks, while input and output have room to spare; the rest of a stream goes
// through the checked path item by item.
#include "resource/lzss.h"

#include <array>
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
constexpr uint32_t kMaxMatch = 18;
// The unchecked path writes whole chunks and may run up to kSlack bytes past an item's end; the
// next items write over those bytes. It runs while the input holds a whole group (17 bytes) and
// kTailInput bytes more, which yield at least kSlack bytes whatever they hold, so that no byte past
// the final count is ever left changed; and while the output holds eight longest references and
// the slack.
constexpr uint32_t kSlack = 24;
constexpr uint32_t kTailInput = 32;
constexpr uint32_t kGroupInput = 17 + kTailInput;
constexpr uint32_t kGroupOutput = 8 * kMaxMatch + kSlack;

// The ring before the first byte, in output order: preamble[j] is ring position (4,078 + j) mod
// 4,096, the byte a reference sees 4,096 - j bytes before the output's start. Positions 4,078 to
// 4,095 (the first 18) start zeroed in both variants, so that a damaged stream reading them before
// writing them gets zeros.
using Preamble = std::array<uint8_t, kRingSize>;
constexpr Preamble MakePreamble(uint8_t fill) {
  Preamble p{};
  for (uint32_t j = kRingSize - kRingStart; j < kRingSize; ++j) p[j] = fill;
  return p;
}
constexpr Preamble kPackPreamble = MakePreamble(0x20);
constexpr Preamble kArchivePreamble = MakePreamble(0x00);

// How a decode ended: the input ran out at a group boundary (1), before an item (2), inside a
// reference (3), or the output would have grown past its capacity (kOverflow).
constexpr int kOverflow = 0;
struct Expansion {
  uint32_t produced;
  int end;
};

inline void Copy8(uint8_t* dst, const uint8_t* src) {
  uint64_t v;
  std::memcpy(&v, src, 8);
  std::memcpy(dst, &v, 8);
}
inline void Copy4(uint8_t* dst, const uint8_t* src) {
  uint32_t v;
  std::memcpy(&v, src, 4);
  std::memcpy(dst, &v, 4);
}

inline void Copy2(uint8_t* dst, const uint8_t* src) {
  uint16_t v;
  std::memcpy(&v, src, 2);
  std::memcpy(dst, &v, 2);
}

// Copies n (1 to 8) bytes that do not overlap, writing nothing past them.
inline void CopyShort(uint8_t* dst, const uint8_t* src, uint32_t n) {
  if (n >= 4) {
    Copy4(dst, src);
    Copy4(dst + n - 4, src + n - 4);
  } else if (n >= 2) {
    Copy2(dst, src);
    dst[n - 1] = src[n - 1];
  } else {
    dst[0] = src[0];
  }
}

// Copies len (Chunk to 18) bytes from d bytes back, in chunks of `Chunk` <= d bytes taken in order, so
// that each chunk reads only bytes already final; the last chunk ends at len and may overlap the
// one before it, writing the same values again. Nothing past len is written.
template <uint32_t Chunk, typename Move>
inline void CopyChunks(uint8_t* dst, const uint8_t* src, uint32_t len, Move move) {
  uint32_t k = 0;
  for (; k + Chunk <= len; k += Chunk) move(dst + k, src + k);
  if (k < len) move(dst + len - Chunk, src + len - Chunk);
}

// Copies a reference of len bytes from distance d (1 to 4,096) back, p bytes into the output.
// The output has room for len bytes at p; nothing past them is written.
inline void CopyReference(uint8_t* out, uint32_t p, uint32_t d, uint32_t len, const Preamble& pre) {
  uint8_t* dst = out + p;
  if (d > p) {  // reaches into the preamble (first 4 KiB only)
    for (uint32_t k = 0; k < len; ++k) {
      const uint32_t at = p + k;
      dst[k] = at >= d ? out[at - d] : pre[kRingSize - d + at];
    }
    return;
  }
  const uint8_t* src = dst - d;
  if (d >= 8) {
    if (len >= 8) {
      CopyChunks<8>(dst, src, len, Copy8);
    } else {
      CopyShort(dst, src, len);
    }
  } else if (d >= 4 && len >= 4) {
    CopyChunks<4>(dst, src, len, Copy4);
  } else if (d == 1) {
    std::memset(dst, src[0], len);
  } else if (d == 2) {  // len >= 3
    CopyChunks<2>(dst, src, len, Copy2);
  } else {
    for (uint32_t k = 0; k < len; ++k) dst[k] = src[k];
  }
}

// A reference on the unchecked path: the room for len + kSlack bytes at p is there.
inline void FastReference(uint8_t* out, uint32_t p, uint32_t d, uint32_t len, const Preamble& pre) {
  uint8_t* dst = out + p;
  const uint8_t* src = dst - d;
  if (d >= 8) {
    if (d > p) {
      CopyReference(out, p, d, len, pre);
      return;
    }
    Copy8(dst, src);
    Copy8(dst + 8, src + 8);
    if (len > 16) Copy8(dst + 16, src + 16);
  } else if (d > p) {
    CopyReference(out, p, d, len, pre);
  } else if (d >= 4) {
    for (uint32_t k = 0; k < len; k += 4) Copy4(dst + k, src + k);
  } else if (d == 1) {
    std::memset(dst, src[0], kMaxMatch);
  } else {
    for (uint32_t k = 0; k < len; k += 2) Copy2(dst + k, src + k);
  }
}

Expansion Expand(uint8_t* out, uint32_t capacity, const uint8_t* in, uint32_t inputLength, const Preamble& pre) {
  uint32_t p = 0;
  uint32_t i = 0;
  for (;;) {
    while (inputLength - i >= kGroupInput && capacity - p >= kGroupOutput) {
      uint32_t flags = in[i++];
      uint32_t left = 8;  // items of the group still to come
      while (left > 0) {
        if (flags & 1) {
          // A run of literals, up to the group's end.
          const uint32_t n = static_cast<uint32_t>(__builtin_ctz(~flags | (1u << left)));
          Copy8(out + p, in + i);  // the input holds 8 more bytes
          p += n;
          i += n;
          flags >>= n;
          left -= n;
          continue;
        }
        const uint32_t pos = in[i] | ((in[i + 1] & 0xF0u) << 4);
        const uint32_t len = (in[i + 1] & 0x0Fu) + kMinMatch;
        i += 2;
        const uint32_t d = ((kRingStart + p - pos - 1) & kRingMask) + 1;
        FastReference(out, p, d, len, pre);
        p += len;
        flags >>= 1;
        --left;
      }
    }
    // One group with every check.
    if (i >= inputLength) return {p, 1};
    uint32_t flags = in[i++];
    for (int k = 0; k < 8; ++k, flags >>= 1) {
      if (i >= inputLength) return {p, 2};
      const uint8_t c = in[i++];
      if (flags & 1) {
        if (p >= capacity) return {p, kOverflow};
        out[p++] = c;
        continue;
      }
      if (i >= inputLength) return {p, 3};
      const uint8_t c2 = in[i++];
      const uint32_t pos = c | ((c2 & 0xF0u) << 4);
      const uint32_t len = (c2 & 0x0Fu) + kMinMatch;
      const uint32_t d = ((kRingStart + p - pos - 1) & kRingMask) + 1;
      if (capacity - p >= len) {
        CopyReference(out, p, d, len, pre);
        p += len;
        continue;
      }
      for (; p < capacity; ++p) out[p] = p >= d ? out[p - d] : pre[kRingSize - d + p];  // what fits
      return {capacity, kOverflow};
    }
  }
}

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
  const Expansion e = Expand(output, capacity, input, inputLength, kPackPreamble);
  switch (e.end) {
    case kOverflow:
      WarningBox(nullptr, "%s", SJIS("エラーだす"));
      if (overflowed) *overflowed = true;
      break;
    case 1:
      DebugLog("1");
      break;
    case 2:
      DebugLog("2");
      break;
    default:
      DebugLog("3");
      break;
  }
  return e.produced;
}

uint32_t DecodeArchiveLzss(uint32_t inputLength, const uint8_t* block, uint8_t** out) {
  *out = nullptr;
  const uint32_t u = res::Le32(block);
  // A size no stream of this length can produce (0xFFFFFFFF would wrap the allocation) is damage;
  // so is an empty result, which would hand back a buffer with a size of 0.
  if (u == 0 || u > LzssMaxOutput(inputLength)) return 0;
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size_t{u} + 1));
  if (!buffer) return 0;
  const Expansion e = Expand(buffer, u, block + res::arc::kBlockHeadSize, inputLength, kArchivePreamble);
  if (e.end == kOverflow) {
    std::free(buffer);
    return 0;
  }
  // A stream that ends early leaves zeros, not what the heap held, after its last byte.
  std::memset(buffer + e.produced, 0, size_t{u} - e.produced + 1);
  *out = buffer;
  return u;
}
