// Writer of "KCAP" resource packs: records first, data after them, compressed on request.
#include "lib/pack_writer.h"

#include <algorithm>

#include "lib/le_bytes.h"
#include "lib/stored_entry.h"

namespace kvtool {
namespace {

constexpr size_t kHead = 16;
// Flag (4 bytes), name (32), data offset (4) and stored size (4).
constexpr size_t kRecord = 44;
constexpr size_t kNameField = 32;

}  // namespace

// Offsets count from the start of the pack. Two blocks of 10 and 5 bytes make 16 + 88 + 15 = 119
// bytes, with data at 104 and 114. A pack without entries still has its 16-byte head, so an empty
// result can only mean failure.
std::vector<uint8_t> BuildPack(const std::vector<PackInput>& entries, std::string* error) {
  std::vector<StoredEntry> blocks;
  for (const PackInput& e : entries) {
    if (e.name.empty() || e.name.size() >= kNameField) {
      if (error) *error = "entry name must be 1 to 31 bytes: \"" + e.name + "\"";
      return {};
    }
    // The blocks are made first because the total size and the offsets depend on their stored
    // lengths, not on the input lengths.
    blocks.push_back(StoreEntry(e.data, e.compress, LzssEncode));
  }
  size_t total = kHead + kRecord * entries.size();
  for (const auto& b : blocks) total += b.bytes.size();
  std::vector<uint8_t> out(total, 0);
  out[0] = 'K';
  out[1] = 'C';
  out[2] = 'A';
  out[3] = 'P';
  PutLe32(out, 12, static_cast<uint32_t>(entries.size()));
  size_t offset = kHead + kRecord * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = kHead + kRecord * i;
    const std::vector<uint8_t>& block = blocks[i].bytes;
    PutLe32(out, at, blocks[i].compressed ? 1 : 0);
    // The buffer starts zeroed and the name is at most 31 bytes, so at least one zero ends it.
    std::copy(entries[i].name.begin(), entries[i].name.end(), out.begin() + static_cast<long>(at + 4));
    PutLe32(out, at + 36, static_cast<uint32_t>(offset));
    PutLe32(out, at + 40, static_cast<uint32_t>(block.size()));
    std::copy(block.begin(), block.end(), out.begin() + static_cast<long>(offset));
    offset += block.size();
  }
  return out;
}

bool WritePack(const std::string& nativePath, const std::vector<PackInput>& entries, std::string* error) {
  return WriteBuiltFile(nativePath, BuildPack(entries, error), error);
}

}  // namespace kvtool
