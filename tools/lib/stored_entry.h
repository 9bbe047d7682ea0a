// One entry as a resource pack or a sound archive stores it, and the writing of the whole file,
// shared by their writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/native_files.h"
#include "resource/lzss.h"

namespace kvtool {

struct StoredEntry {
  std::vector<uint8_t> bytes;
  bool compressed = false;
};

// Through encode (one of the LZSS encoders) when compression is asked for and there is data to
// compress; else the data as it is.
inline StoredEntry StoreEntry(const std::vector<uint8_t>& data, bool compress,
                              uint32_t (*encode)(uint8_t* output, const uint8_t* input, uint32_t size)) {
  if (!compress || data.empty()) return {data, false};
  std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(data.size())));
  block.resize(encode(block.data(), data.data(), static_cast<uint32_t>(data.size())));
  return {std::move(block), true};
}

// Writes the bytes a builder made; empty bytes are the builder's refusal (its *error already set).
inline bool WriteBuiltFile(const std::string& nativePath, const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.empty()) return false;
  if (!WriteFileBytes(nativePath, bytes)) {
    if (error) *error = "cannot write " + nativePath;
    return false;
  }
  return true;
}

}  // namespace kvtool
