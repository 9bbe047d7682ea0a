// Sound-archive index: head check, complemented names, binary search and whole-entry reads.
#include "resource/archive_index.h"

#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "core/util.h"
#include "platform/files.h"
#include "resource/format.h"
#include "resource/lzss.h"

namespace res {

bool ArchiveSource::Read(void* buffer, uint32_t n, uint64_t offset) const {
  if (offset + n > size) return false;
  if (n == 0) return true;
  if (data) {
    std::memcpy(buffer, data + offset, n);
    return true;
  }
  return file && plat::ReadAt(file, buffer, n, offset) == static_cast<int64_t>(n);
}

void RestoreArchiveName(const uint8_t* field, char (&name)[31]) {
  std::memcpy(name, field, sizeof name);
  // Each byte before the terminator is stored complemented; the length is taken again after every
  // byte, so a stored 0xFF ends the name.
  for (size_t i = 0; i < strnlen(name, sizeof name); ++i) name[i] = static_cast<char>(~name[i]);
  name[sizeof name - 1] = 0;
}

bool ReadArchiveIndex(const ArchiveSource& source, std::vector<ArchiveEntry>* index) {
  index->clear();
  uint8_t head[arc::kHeadSize];
  if (!source.Read(head, arc::kHeadSize, 0)) return false;
  const uint32_t count = Le32(head + arc::kCountAt);
  const uint64_t indexSize = uint64_t{count} * arc::kRecordSize;
  if (arc::kHeadSize + indexSize > source.size || count > 0x7FFFFFFF) return false;
  std::vector<uint8_t> records(static_cast<size_t>(indexSize));
  if (!source.Read(records.data(), static_cast<uint32_t>(indexSize), arc::kHeadSize)) return false;
  index->resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = records.data() + size_t{i} * arc::kRecordSize;
    ArchiveEntry& e = (*index)[i];
    RestoreArchiveName(p + arc::kNameAt, e.name);
    e.compressed = p[arc::kFlagAt];
    e.size = Le32(p + arc::kSizeAt);
    e.offset = Le32(p + arc::kOffsetAt);
  }
  return true;
}

int32_t SearchArchiveIndex(const std::vector<ArchiveEntry>& index, const char* name) {
  if (!name || index.empty()) return -1;
  int64_t low = 0;
  int64_t high = static_cast<int64_t>(index.size());
  int64_t middle = high / 2;
  for (;;) {
    const int cmp = CompareNoCase(index[static_cast<size_t>(middle)].name, name);
    if (cmp == 0) return static_cast<int32_t>(middle);
    if (cmp < 0) {
      low = middle;
    } else {
      high = middle;
    }
    // When the middle cannot move, the range holds nothing untested.
    const int64_t next = (low + high) / 2;
    if (next == middle) return -1;
    middle = next;
  }
}

uint32_t ReadArchiveEntryData(const ArchiveSource& source, const ArchiveEntry& e, uint8_t** out) {
  *out = nullptr;
  if (!source.Holds(e) || e.size == 0) return 0;
  if (e.compressed && e.size < arc::kBlockHeadSize) return 0;
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size_t{e.size} + 1));
  if (!block) return 0;
  if (!source.Read(block, e.size, e.offset)) {
    std::free(block);
    return 0;
  }
  block[e.size] = 0;
  if (!e.compressed) {
    *out = block;
    return e.size;
  }
  const uint32_t size = DecodeArchiveLzss(e.size - static_cast<uint32_t>(arc::kBlockHeadSize), block, out);
  std::free(block);
  return size;
}

}  // namespace res
