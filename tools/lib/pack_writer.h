// Writer of "KCAP" resource packs for tests, later fixtures and the sample game: entries stored as
// they are or compressed with the program's own LZSS encoder (pack variant).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

struct PackInput {
  std::string name;           // entry name as stored: Shift-JIS bytes, at most 31 of them
  std::vector<uint8_t> data;
  bool compress = true;       // an empty entry is always stored
};

// The whole pack: 16-byte head, 44-byte records in the given order (duplicates allowed, as the
// readers take the first), then the entries' data. Empty (with *error) when a name is empty or
// longer than 31 bytes.
std::vector<uint8_t> BuildPack(const std::vector<PackInput>& entries, std::string* error = nullptr);
bool WritePack(const std::string& nativePath, const std::vector<PackInput>& entries, std::string* error = nullptr);

}  // namespace kvtool
