// Writer of sound archives: sorted, complemented names and stored or LZSS-compressed entries.
#include "lib/archive_writer.h"

#include <algorithm>

#include "core/util.h"
#include "lib/le_bytes.h"
#include "lib/stored_entry.h"

namespace kvtool {
namespace {

// Lays out a sound archive in memory: the head, a table of fixed-size records, then the data
// blocks. The entries are checked, sorted and searched for equal names before a block is made, so
// a refused list yields an empty result and no partial archive.
constexpr size_t kHead = 8;
// 31 bytes of name, a compressed flag at 31, the stored size at 32 and the offset at 36.
constexpr size_t kRecord = 40;
constexpr size_t kNameText = 30;  // the 31-byte field keeps room for its terminator

}  // namespace

std::vector<uint8_t> BuildArchive(std::vector<ArchiveInput> entries, std::string* error) {
  for (const ArchiveInput& e : entries) {
    // A complemented 0xFF would read back as the terminator.
    if (e.name.empty() || e.name.size() > kNameText || e.name.find('\xFF') != std::string::npos) {
      if (error) *error = "entry name must be 1 to 30 bytes without 0xFF: \"" + e.name + "\"";
      return {};
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const ArchiveInput& a, const ArchiveInput& b) {
    return CompareNoCase(a.name.c_str(), b.name.c_str()) < 0;
  });
  // Sorting has put equal names side by side, so comparing neighbours finds them all.
  for (size_t i = 1; i < entries.size(); ++i) {
    if (CompareNoCase(entries[i - 1].name.c_str(), entries[i].name.c_str()) == 0) {
      if (error) *error = "two entries named \"" + entries[i].name + "\"";
      return {};
    }
  }
  std::vector<StoredEntry> blocks;
  // Made after the sort, so that blocks[i] belongs to entries[i].
  for (const ArchiveInput& e : entries) blocks.push_back(StoreEntry(e.data, e.compress, LzssEncodeArchive));
  size_t total = kHead + kRecord * entries.size();
  for (const auto& b : blocks) total += b.bytes.size();
  // The zero fill also ends the names, whose bytes are complemented: 'A' (0x41) is stored as 0xBE.
  std::vector<uint8_t> out(total, 0);
  PutLe32(out, 4, static_cast<uint32_t>(entries.size()));
  // Offsets count from the start of the archive. With two entries the first block lies at 8 + 2 *
  // 40 = 88; if it has 100 bytes, the second lies at 188.
  size_t offset = kHead + kRecord * entries.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = kHead + kRecord * i;
    for (size_t k = 0; k < entries[i].name.size(); ++k) {
      out[at + k] = static_cast<uint8_t>(~static_cast<uint8_t>(entries[i].name[k]));
    }
    const std::vector<uint8_t>& block = blocks[i].bytes;
    out[at + 31] = blocks[i].compressed ? 1 : 0;
    PutLe32(out, at + 32, static_cast<uint32_t>(block.size()));
    PutLe32(out, at + 36, static_cast<uint32_t>(offset));
    std::copy(block.begin(), block.end(), out.begin() + static_cast<long>(offset));
    offset += block.size();
  }
  return out;
}

bool WriteArchive(const std::string& nativePath, std::vector<ArchiveInput> entries, std::string* error) {
  return WriteBuiltFile(nativePath, BuildArchive(std::move(entries), error), error);
}

}  // namespace kvtool
