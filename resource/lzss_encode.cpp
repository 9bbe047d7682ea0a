// LZSS encoder: binary-tree match search over the 4,096-byte ring, references of 3 to 18 bytes.
#include <cstring>

#include "resource/format.h"
#include "resource/lzss.h"

namespace {

constexpr int32_t kN = 4096;         // ring size
constexpr int32_t kF = 18;           // longest match
constexpr int32_t kThreshold = 2;    // a match must be longer than this to become a reference
constexpr int32_t kNil = kN;         // the trees' empty marker
constexpr int32_t kPalette = 1024;   // palette form: 256 four-byte entries stored as they are

// The ring, with its first kF - 1 bytes mirrored after its end so that comparisons can run past
// position 4,095, and the trees: one right-child root per first byte at kN + 1 + byte.
uint8_t gText[kN + kF - 1];
int32_t gLeft[kN + 1];
int32_t gRight[kN + 257];
int32_t gParent[kN + 1];
int32_t gMatchPosition;
int32_t gMatchLength;

// Encodes size bytes into out as a stream for a ring that starts filled with fill; the stream
// length. out must hold size + ceil(size / 8) bytes.
uint32_t EncodeStream(uint8_t* out, const uint8_t* input, uint32_t size, uint8_t fill) {
  uint32_t written = 0;
  uint32_t in = 0;
  InitLzssTrees();
  uint8_t group[17];
  group[0] = 0;
  int32_t groupLength = 1;
  uint8_t mask = 1;
  int32_t s = 0;
  int32_t r = kN - kF;
  std::memset(gText, fill, static_cast<size_t>(r));
  std::memset(gText + r, 0, sizeof gText - static_cast<size_t>(r));
  std::memset(gText + kN, fill, kF - 1);
  int32_t len = 0;
  for (; len < kF && in < size; ++len) gText[r + len] = input[in++];
  if (len == 0) return 0;
  for (int32_t i = 1; i <= kF; ++i) InsertLzssNode(r - i);
  InsertLzssNode(r);
  do {
    if (gMatchLength > len) gMatchLength = len;
    if (gMatchLength <= kThreshold) {
      gMatchLength = 1;
      group[0] |= mask;
      group[groupLength++] = gText[r];
    } else {
      group[groupLength++] = static_cast<uint8_t>(gMatchPosition);
      group[groupLength++] =
          static_cast<uint8_t>(((gMatchPosition >> 4) & 0xF0) | (gMatchLength - (kThreshold + 1)));
    }
    mask = static_cast<uint8_t>(mask << 1);
    if (mask == 0) {
      std::memcpy(out + written, group, static_cast<size_t>(groupLength));
      written += static_cast<uint32_t>(groupLength);
      group[0] = 0;
      groupLength = 1;
      mask = 1;
    }
    const int32_t lastMatchLength = gMatchLength;
    int32_t i = 0;
    for (; i < lastMatchLength && in < size; ++i) {
      const uint8_t c = input[in++];
      DeleteLzssNode(s);
      gText[s] = c;
      if (s < kF - 1) gText[s + kN] = c;
      s = (s + 1) & (kN - 1);
      r = (r + 1) & (kN - 1);
      InsertLzssNode(r);
    }
    while (i++ < lastMatchLength) {
      DeleteLzssNode(s);
      s = (s + 1) & (kN - 1);
      r = (r + 1) & (kN - 1);
      if (--len) InsertLzssNode(r);
    }
  } while (len > 0);
  if (groupLength > 1) {
    std::memcpy(out + written, group, static_cast<size_t>(groupLength));
    written += static_cast<uint32_t>(groupLength);
  }
  return written;
}

}  // namespace

void InitLzssTrees() {
  for (int32_t i = kN + 1; i <= kN + 256; ++i) gRight[i] = kNil;
  for (int32_t i = 0; i < kN; ++i) gParent[i] = kNil;
}

// Inserts the string of kF bytes at position into its tree and leaves the longest match with an
// earlier string in gMatchPosition / gMatchLength; a string equal over all kF bytes replaces the
// older node, which is dropped.
void InsertLzssNode(int32_t position) {
  const uint8_t* key = &gText[position];
  int32_t cmp = 1;
  int32_t p = kN + 1 + key[0];
  gRight[position] = gLeft[position] = kNil;
  gMatchLength = 0;
  for (;;) {
    if (cmp >= 0) {
      if (gRight[p] != kNil) {
        p = gRight[p];
      } else {
        gRight[p] = position;
        gParent[position] = p;
        return;
      }
    } else {
      if (gLeft[p] != kNil) {
        p = gLeft[p];
      } else {
        gLeft[p] = position;
        gParent[position] = p;
        return;
      }
    }
    int32_t i = 1;
    for (; i < kF; ++i) {
      cmp = key[i] - gText[p + i];
      if (cmp != 0) break;
    }
    if (i > gMatchLength) {
      gMatchPosition = p;
      gMatchLength = i;
      if (gMatchLength >= kF) break;
    }
  }
  gParent[position] = gParent[p];
  gLeft[position] = gLeft[p];
  gRight[position] = gRight[p];
  gParent[gLeft[p]] = position;
  gParent[gRight[p]] = position;
  if (gRight[gParent[p]] == p) {
    gRight[gParent[p]] = position;
  } else {
    gLeft[gParent[p]] = position;
  }
  gParent[p] = kNil;
}

void DeleteLzssNode(int32_t p) {
  if (gParent[p] == kNil) return;
  int32_t q;
  if (gRight[p] == kNil) {
    q = gLeft[p];
  } else if (gLeft[p] == kNil) {
    q = gRight[p];
  } else {
    q = gLeft[p];
    if (gRight[q] != kNil) {
      do {
        q = gRight[q];
      } while (gRight[q] != kNil);
      gRight[gParent[q]] = gLeft[q];
      gParent[gLeft[q]] = gParent[q];
      gLeft[q] = gLeft[p];
      gParent[gLeft[p]] = q;
    }
    gRight[q] = gRight[p];
    gParent[gRight[p]] = q;
  }
  gParent[q] = gParent[p];
  if (gRight[gParent[p]] == p) {
    gRight[gParent[p]] = q;
  } else {
    gLeft[gParent[p]] = q;
  }
  gParent[p] = kNil;
}

uint32_t LzssEncode(uint8_t* output, const uint8_t* input, uint32_t size) {
  res::PutLe32(output + 4, size);
  if (size == 0) return 0;
  uint32_t total = res::pack::kBlockHeadSize +
                   EncodeStream(output + res::pack::kBlockHeadSize, input, size, 0x20);
  res::PutLe32(output, total);
  return total;
}

uint32_t LzssEncodeWithPalette(uint8_t* output, const uint8_t* pixels, const uint8_t* palette,
                               uint32_t totalInputSize, uint32_t uncompressedSize) {
  res::PutLe32(output + 4, uncompressedSize);
  std::memcpy(output + res::pack::kBlockHeadSize, palette, kPalette);
  const uint32_t pixelBytes = totalInputSize > kPalette ? totalInputSize - kPalette : 0;
  uint32_t total = res::pack::kBlockHeadSize + kPalette +
                   EncodeStream(output + res::pack::kBlockHeadSize + kPalette, pixels, pixelBytes, 0x20);
  res::PutLe32(output, total);
  return total;
}

uint32_t LzssEncodeArchive(uint8_t* output, const uint8_t* input, uint32_t size) {
  res::PutLe32(output, size);
  return res::arc::kBlockHeadSize + EncodeStream(output + res::arc::kBlockHeadSize, input, size, 0x00);
}
