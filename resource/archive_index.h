// Private to resource/: sound-archive index parsing, name search and entry reads over a file or
// a block in memory.
#pragma once
#include <cstdint>
#include <vector>

#include "resource/archive.h"

namespace res {

// Where an archive's bytes come from: the open archive file (positional reads, no shared file
// position) or a block in memory. Offsets are absolute within it.
struct ArchiveSource {
  plat::File* file = nullptr;
  const uint8_t* data = nullptr;
  uint64_t size = 0;

  // Reads exactly n bytes at offset; false on a short read or outside the source.
  bool Read(void* buffer, uint32_t n, uint64_t offset) const;
  bool Holds(const ArchiveEntry& e) const { return uint64_t{e.offset} + e.size <= size; }
};

// Reads and checks the head (the index must fit the source), then restores every record.
// False for a damaged head; records whose data lies outside the source stay in the index (the
// order of the rest is kept) and fail when read.
bool ReadArchiveIndex(const ArchiveSource& source, std::vector<ArchiveEntry>* index);
// Restores a 31-byte complemented name field, always terminated inside the field.
void RestoreArchiveName(const uint8_t* field, char (&name)[31]);
// Binary search in CompareNoCase order; the index or -1.
int32_t SearchArchiveIndex(const std::vector<ArchiveEntry>& index, const char* name);
// The entry's data in a new buffer (size + 1 bytes, zero at the end); the (uncompressed) size,
// 0 with null on any failure.
uint32_t ReadArchiveEntryData(const ArchiveSource& source, const ArchiveEntry& e, uint8_t** out);

}  // namespace res
