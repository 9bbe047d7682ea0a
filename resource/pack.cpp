// Resource packs ("KCAP"): index reading, name search and entry reads, bounds-checked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/report.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resource/format.h"
#include "resource/loader.h"
#include "resource/lzss.h"

namespace {

using namespace res::pack;

// Looks up entries by name in a pack's index and reads them from the pack file, whole into memory
// or through an open handle. A call that needs the pack opens it afresh through PackIndex, which
// reads the complete index; nothing is cached between calls. ReadEntry checks a record against the
// file size, reads the stored bytes and decodes them when the record is marked as compressed.
// OpenResourceFileStream prefers a loose file in the folder and turns to the pack only without
// one.
struct FileCloser {
  void operator()(plat::File* f) const { plat::CloseFile(f); }
};
using FileHandle = std::unique_ptr<plat::File, FileCloser>;

struct FreeDeleter {
  void operator()(void* p) const { FreeFileBuffer(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

struct PackRecord {
  uint32_t compressed;
  char name[kNameSize + 1];  // the 32-byte field with a terminator that is always there
  uint32_t offset;
  uint32_t size;
};

// An open pack with its whole index; valid only when the magic is right and the index fits.
struct PackIndex {
  FileHandle file;
  uint64_t fileSize = 0;
  std::vector<uint8_t> records;
  uint32_t count = 0;

  bool Open(const char* path) {
    if (!path || !*path || plat::IsDirectory(path)) return false;
    file.reset(plat::OpenFile(path, plat::kRead, plat::kOpenExisting));
    if (!file) return false;
    int64_t size = plat::FileSize(file.get());
    if (size < static_cast<int64_t>(kHeadSize)) return false;
    fileSize = static_cast<uint64_t>(size);
    uint8_t head[kHeadSize];
    if (plat::ReadAt(file.get(), head, kHeadSize, 0) != static_cast<int64_t>(kHeadSize)) return false;
    if (res::Le32(head + kMagicAt) != kMagic) return false;
    count = res::Le32(head + kCountAt);
    // The index must lie inside the file: a damaged count must not become a huge allocation.
    const uint64_t indexSize = uint64_t{count} * kRecordSize;
    if (kHeadSize + indexSize > fileSize) {
      DebugLog("pack %s: index of %u entries does not fit the file\n", path, count);
      return false;
    }
    records.resize(static_cast<size_t>(indexSize));
    // An empty pack is valid: there are no records to read, and a search in it finds nothing.
    return indexSize == 0 ||
           plat::ReadAt(file.get(), records.data(), records.size(), kHeadSize) == static_cast<int64_t>(indexSize);
  }

  // There is no range check here; callers must keep i below count.
  PackRecord Record(uint32_t i) const {
    const uint8_t* p = records.data() + size_t{i} * kRecordSize;
    PackRecord r{};
    r.compressed = res::Le32(p + kFlagAt);
    std::memcpy(r.name, p + kNameAt, kNameSize);
    r.name[kNameSize] = 0;
    r.offset = res::Le32(p + kOffsetAt);
    r.size = res::Le32(p + kSizeAt);
    return r;
  }

  // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and fails for
  // a small file, where 32 bits would wrap to 0x10 and pass.
  bool Fits(const PackRecord& r) const { return uint64_t{r.offset} + r.size <= fileSize; }
};

// lstrcmpi's equality: single-byte letters without regard to case, two-byte characters as they are.
bool SameName(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const uint8_t*>(a);
  const auto* q = reinterpret_cast<const uint8_t*>(b);
  for (;;) {
    // A two-byte character is compared whole, since its trail byte can equal an ASCII letter and
    // must not be folded. A match proves that q holds two non-zero bytes as well, so both pointers
    // can skip two.
    if (res::IsLeadByte(*p) && p[1]) {
      if (p[0] != q[0] || p[1] != q[1]) return false;
      p += 2;
      q += 2;
      continue;
    }
    uint8_t x = *p >= 'A' && *p <= 'Z' ? static_cast<uint8_t>(*p + 0x20) : *p;
    uint8_t y = *q >= 'A' && *q <= 'Z' ? static_cast<uint8_t>(*q + 0x20) : *q;
    if (x != y) return false;
    if (x == 0) return true;
    ++p;
    ++q;
  }
}

// 0-based index of the first record of that name, or -1.
int64_t FindRecord(const PackIndex& pack, const char* name) {
  if (!name) return -1;
  for (uint32_t i = 0; i < pack.count; ++i) {
    // With duplicate names the earliest record wins.
    if (SameName(pack.Record(i).name, name)) return i;
  }
  return -1;
}

void WarnDamaged(const char* name) {
  WarningBox(nullptr,
             SJIS("読み込みデータに異常が認められました。HDDまたはメモリ等にエラーがある可能性があります。\n\n"
                  "オーバークロック等の改造を施している場合は、それを解除して下さい。\n"
                  "また、マシン環境に問題が無いと思われる場合は、HDDのエラーチェックをした上で、\n"
                  "ゲームの再インストールを試して下さい。\nファイル名：[%s]"),
             name);
}

// Reads one entry into a new buffer; 0 (and the warning) when the entry is damaged.
uint32_t ReadEntry(const PackIndex& pack, const PackRecord& r, const char* name, uint8_t** out) {
  // A compressed entry shorter than its 8-byte head would make the stream length below wrap
  // around.
  if (!pack.Fits(r) || (r.compressed && r.size < kBlockHeadSize)) {
    WarnDamaged(name);
    return 0;
  }
  Buffer stored(static_cast<uint8_t*>(std::calloc(size_t{r.size} + 1, 1)));
  if (!stored) return 0;
  if (plat::ReadAt(pack.file.get(), stored.get(), r.size, r.offset) != static_cast<int64_t>(r.size)) {
    WarnDamaged(name);
    return 0;
  }
  if (!r.compressed) {
    // An empty stored entry is not damage: the result is 0 without a warning, and *out stays
    // untouched.
    if (r.size == 0) return 0;
    *out = stored.release();
    return r.size;
  }
  const uint32_t streamLength = r.size - static_cast<uint32_t>(kBlockHeadSize);
  const uint32_t u = res::Le32(stored.get() + 4);
  // The claimed size is allocated before decoding: no more than the stream can expand to.
  if (u > LzssMaxOutput(streamLength)) {
    WarnDamaged(name);
    return 0;
  }
  Buffer decoded(static_cast<uint8_t*>(std::calloc(size_t{u} + 1, 1)));
  if (!decoded) return 0;
  bool overflowed = false;
  const uint32_t produced =
      DecodePackLzss(decoded.get(), stored.get() + kBlockHeadSize, streamLength, u, &overflowed);
  // A stream longer than its size stops at the size: still damage, reported like a short one.
  if (produced != u || overflowed) WarnDamaged(name);
  // A partly decoded entry is still handed out after the warning, with the count really produced;
  // only one without any output fails.
  if (produced == 0) return 0;
  *out = decoded.release();
  return produced;
}

}  // namespace

uint32_t LoadResourcePackEntry(const char* packPath, const char* name, uint8_t** out) {
  PackIndex pack;
  if (!pack.Open(packPath)) return 0;
  int64_t i = FindRecord(pack, name);
  if (i < 0) return 0;
  return ReadEntry(pack, pack.Record(static_cast<uint32_t>(i)), name, out);
}

int32_t FindResourcePackEntry(const char* packPath, const char* name) {
  PackIndex pack;
  if (!pack.Open(packPath)) return 0;
  // The result is 1-based, so the -1 of a failed search becomes 0, the same as for a pack that
  // does not open.
  return static_cast<int32_t>(FindRecord(pack, name) + 1);
}

uint32_t OpenResourceFileStream(const char* folder, const char* name, plat::File** handle) {
  // The handle passed in must be null or open. It is closed before anything else, so a failed call
  // leaves it null.
  if (*handle) {
    plat::CloseFile(*handle);
    *handle = nullptr;
  }
  if (!folder || !name) return 0;
  char path[res::kPathSize];
  // snprintf returns the length it needed, so a result at or above the buffer size means a cut
  // path, which is not tried.
  if (std::snprintf(path, sizeof path, "%s\\%s", folder, name) < static_cast<int>(sizeof path) &&
      !plat::IsDirectory(path)) {
    if (plat::File* f = plat::OpenFile(path, plat::kRead, plat::kOpenExisting)) {
      int64_t size = plat::FileSize(f);
      // An empty file, or one too large for the 32-bit result, is closed and the pack is tried
      // instead.
      if (size > 0 && size < (int64_t{1} << 32)) {
        *handle = f;
        return static_cast<uint32_t>(size);
      }
      plat::CloseFile(f);
    }
  }
  if (std::snprintf(path, sizeof path, "%s.pak", folder) >= static_cast<int>(sizeof path)) return 0;
  PackIndex pack;
  if (!pack.Open(path)) return 0;
  int64_t i = FindRecord(pack, name);
  if (i < 0) return 0;
  PackRecord r = pack.Record(static_cast<uint32_t>(i));
  // The handle is left at the entry's first byte. What follows is the stored form, not decoded,
  // and the pack goes on behind it, so the caller must stop after the returned count.
  if (!pack.Fits(r) || r.size == 0 || plat::SeekFile(pack.file.get(), r.offset, plat::kSeekSet) < 0) return 0;
  *handle = pack.file.release();
  return r.size;
}

void VerifyResourcePack(const char* folder) {
  if (!folder) return;
  char path[res::kPathSize];
  if (std::snprintf(path, sizeof path, "%s.pak", folder) >= static_cast<int>(sizeof path)) return;
  PackIndex pack;
  if (!pack.Open(path)) return;
  // Each entry is freed before the next is loaded, so a large pack is never held in memory whole.
  for (uint32_t i = 0; i < pack.count; ++i) {
    PackRecord r = pack.Record(i);
    DebugLog("%s\n", r.name);
    uint8_t* buffer = nullptr;
    if (LoadFile(folder, r.name, &buffer)) FreeFileBuffer(buffer);
  }
}
