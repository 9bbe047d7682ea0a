// One entry as a resource pack or a sound archive stores it, shared by their writers.
#pragma once
#include <cstdint>
#include <vector>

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

}  // namespace kvtool
