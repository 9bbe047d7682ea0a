// Whole-file reads and writes through stdio, with every error checked.
#include "lib/native_files.h"

#include <cstdio>

namespace kvtool {

bool WriteFileBytes(const std::string& nativePath, const void* data, size_t size) {
  std::FILE* f = std::fopen(nativePath.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;  // an empty file's data may be null
  // The file is closed even after a failed write, and the close is checked because buffered bytes
  // may fail only then.
  return std::fclose(f) == 0 && ok;
}

bool ReadWholeFile(const std::string& nativePath, std::vector<uint8_t>* data) {
  std::FILE* f = std::fopen(nativePath.c_str(), "rb");
  if (f == nullptr) return false;
  // Cleared only once the file is open: a failed open leaves the caller's data alone, a failed
  // read leaves the part read so far.
  data->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data->insert(data->end(), buffer, buffer + n);
  // A read of 0 bytes means end or error; only ferror tells them apart.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool ReadTextFile(const std::string& nativePath, std::string* text) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(nativePath, &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace kvtool
