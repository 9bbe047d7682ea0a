// Whole files on the native file system, for the tools' writers and programs: every tool reads
// and writes through these, so that a failure anywhere (open, read, write or close) is reported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

// Creates or replaces the file with the bytes; false when it cannot be opened, written or closed.
bool WriteFileBytes(const std::string& nativePath, const void* data, size_t size);
inline bool WriteFileBytes(const std::string& nativePath, const std::vector<uint8_t>& data) {
  return WriteFileBytes(nativePath, data.data(), data.size());
}
// The whole file; false when it cannot be opened or read (a folder cannot be read).
bool ReadWholeFile(const std::string& nativePath, std::vector<uint8_t>* data);
bool ReadTextFile(const std::string& nativePath, std::string* text);

}  // namespace kvtool
