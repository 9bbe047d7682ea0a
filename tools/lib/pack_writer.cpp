// Writer of "KCAP" resource packs: records first, data after them, compressed on request.
#include "lib/pack_writer.h"

#include <algorithm>
#include <filesystem>

#include "lib/le_bytes.h"
#include "lib/native_files.h"
#include "lib/stored_entry.h"
#include "platform/text.h"

namespace kvtool {
namespace {

constexpr size_t kHead = 16;
constexpr size_t kRecord = 44;
constexpr size_t kNameField = 32;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return s;
}

}  // namespace

std::vector<uint8_t> BuildPack(const std::vector<PackInput>& entries, std::string* error) {
  std::vector<StoredEntry> blocks;
  for (const PackInput& e : entries) {
    if (e.name.empty() || e.name.size() >= kNameField) {
      if (error) *error = "entry name must be 1 to 31 bytes: \"" + e.name + "\"";
      return {};
    }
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
    std::copy(entries[i].name.begin(), entries[i].name.end(), out.begin() + static_cast<long>(at + 4));
    PutLe32(out, at + 36, static_cast<uint32_t>(offset));
    PutLe32(out, at + 40, static_cast<uint32_t>(block.size()));
    std::copy(block.begin(), block.end(), out.begin() + static_cast<long>(offset));
    offset += block.size();
  }
  return out;
}

bool WritePack(const std::string& nativePath, const std::vector<PackInput>& entries, std::string* error) {
  std::vector<uint8_t> bytes = BuildPack(entries, error);
  if (bytes.empty()) return false;
  if (!WriteFileBytes(nativePath, bytes)) {
    if (error) *error = "cannot write " + nativePath;
    return false;
  }
  return true;
}

bool HasExtension(const std::string& path, const std::vector<std::string>& extensions) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  for (const std::string& e : extensions) {
    std::string want = Lower(e);
    if (!want.empty() && want[0] != '.') want = "." + want;
    if (ext == want) return true;
  }
  return false;
}

bool CollectInputFiles(const std::vector<std::string>& paths, const std::vector<std::string>& entries,
                       std::vector<InputFile>* out, std::string* error) {
  namespace fs = std::filesystem;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      std::vector<std::string> names;
      for (const auto& item : fs::directory_iterator(p, ec)) {
        if (item.is_regular_file(ec)) names.push_back(item.path().filename().string());
      }
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) out->push_back({plat::Utf8ToCp932(n), (fs::path(p) / n).string()});
    } else if (fs::is_regular_file(p, ec)) {
      out->push_back({plat::Utf8ToCp932(fs::path(p).filename().string()), p});
    } else {
      if (error) *error = "no such file or folder: " + p;
      return false;
    }
  }
  for (const std::string& e : entries) {
    size_t eq = e.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == e.size()) {
      if (error) *error = "an entry must be NAME=PATH: " + e;
      return false;
    }
    out->push_back({plat::Utf8ToCp932(e.substr(0, eq)), e.substr(eq + 1)});
  }
  return true;
}

}  // namespace kvtool
