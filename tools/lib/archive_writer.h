// Writer of sound archives (".PAK") for tests, later fixtures and the sample game: names sorted
// in CompareNoCase order and stored complemented in 40-byte records, entries stored as they are or
// compressed in the archive variant of the LZSS codec (zero-filled ring).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

struct ArchiveInput {
  std::string name;           // Shift-JIS bytes, 1 to 30 of them, none 0xFF
  std::vector<uint8_t> data;
  bool compress = false;      // streams (BGM, voices) need stored entries; an empty one is stored
};

// The whole archive: 8-byte head, the records sorted by name, then the data in the same order.
// Empty (with *error) for a bad name or two names equal without regard to case.
std::vector<uint8_t> BuildArchive(std::vector<ArchiveInput> entries, std::string* error = nullptr);
bool WriteArchive(const std::string& nativePath, std::vector<ArchiveInput> entries, std::string* error = nullptr);

}  // namespace kvtool
