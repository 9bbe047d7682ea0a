// Private to resource/: little-endian field access and the on-disk layouts of packs and archives.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace res {

inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Paths are built in buffers of this size, as the program always did.
constexpr size_t kPathSize = 260;

// A lead byte of a two-byte Shift-JIS (code page 932) character.
inline bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Resource pack ("KCAP"): 16-byte head, then 44-byte index records.
namespace pack {
constexpr uint32_t kMagic = 0x5041434B;  // "KCAP" read as a little-endian word
constexpr size_t kMagicAt = 0;
constexpr size_t kCountAt = 12;
constexpr size_t kHeadSize = 16;
constexpr size_t kFlagAt = 0;   // 0 stored, else compressed
constexpr size_t kNameAt = 4;   // zero-terminated name
constexpr size_t kNameSize = 32;
constexpr size_t kOffsetAt = 36;  // absolute offset of the data
constexpr size_t kSizeAt = 40;    // stored size
constexpr size_t kRecordSize = 44;
static_assert(kCountAt + 4 == kHeadSize);
static_assert(kNameAt + kNameSize == kOffsetAt && kOffsetAt + 4 == kSizeAt && kSizeAt + 4 == kRecordSize);
// A compressed entry: u32 block size (ignored), u32 uncompressed size, then the stream.
constexpr size_t kBlockHeadSize = 8;
}  // namespace pack

// Sound archive (".PAK"): 8-byte head, then 40-byte index records sorted by name.
namespace arc {
constexpr size_t kCountAt = 4;
constexpr size_t kHeadSize = 8;
constexpr size_t kNameAt = 0;  // complemented name, zero-terminated
constexpr size_t kNameSize = 31;
constexpr size_t kFlagAt = 31;    // 0 stored, else compressed
constexpr size_t kSizeAt = 32;    // stored size
constexpr size_t kOffsetAt = 36;  // absolute offset of the data
constexpr size_t kRecordSize = 40;
static_assert(kCountAt + 4 == kHeadSize);
static_assert(kNameAt + kNameSize == kFlagAt && kFlagAt + 1 == kSizeAt && kSizeAt + 4 == kOffsetAt &&
              kOffsetAt + 4 == kRecordSize);
// A compressed entry: u32 uncompressed size, then the stream.
constexpr size_t kBlockHeadSize = 4;
}  // namespace arc

}  // namespace res
