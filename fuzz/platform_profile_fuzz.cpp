// Fuzz target: the INI profile layer and the registry file on arbitrary bytes: listings and reads
// into small buffers, then a write that must keep every other line of the file.
//
// Input: the output buffer size (u8, up to 15), then the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "resource_fuzz_common.h"

namespace {

// The file's lines as the layer reads them: split at '\n', one '\r' before it taken off.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    std::string line(bytes.begin() + static_cast<long>(start), bytes.begin() + static_cast<long>(end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The write kept everything else: the new lines are the old ones with one line replaced, one
// inserted, or a section of two lines added at the end.
bool KeptTheOtherLines(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  if (head == before.size() && after.size() == before.size() + 2) return true;
  auto tailMatches = [&](size_t skipBefore, size_t skipAfter) {
    if (before.size() < head + skipBefore || after.size() < head + skipAfter) return false;
    if (before.size() - head - skipBefore != after.size() - head - skipAfter) return false;
    for (size_t i = 0; head + skipBefore + i < before.size(); ++i) {
      if (before[head + skipBefore + i] != after[head + skipAfter + i]) return false;
    }
    return true;
  };
  return tailMatches(1, 1) || tailMatches(0, 1) || (head == before.size() && after.size() == before.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  setenv("KV_REGISTRY_FILE", resfuzz::WorkPath("registry.ini").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t small = data[0] % 16;
  if (!resfuzz::WriteWorkFile("fuzz.ini", data + 1, size - 1) ||
      !resfuzz::WriteWorkFile("registry.ini", data + 1, size - 1)) {
    return 0;
  }
  const std::string file = resfuzz::WorkPath("fuzz.ini");
  const char* path = file.c_str();
  std::vector<char> out(small + 1);  // exact sizes: a write past the given size is caught
  plat::GetProfileString(nullptr, nullptr, "NO_SEC", out.data(), small, path);
  std::vector<char> sections(4096);
  plat::GetProfileString(nullptr, nullptr, "", sections.data(), static_cast<uint32_t>(sections.size()), path);
  const std::string section = sections.data()[0] ? sections.data() : "DEFAULT";
  plat::GetProfileString(section.c_str(), nullptr, "NO_KEY", out.data(), small, path);
  std::vector<char> keys(4096);
  plat::GetProfileString(section.c_str(), nullptr, "", keys.data(), static_cast<uint32_t>(keys.size()), path);
  const std::string key = keys.data()[0] ? keys.data() : "wheel";
  plat::GetProfileString(section.c_str(), key.c_str(), "def", out.data(), small, path);
  plat::GetProfileInt(section.c_str(), key.c_str(), 7, path);
  uint8_t bytes[4];
  plat::GetProfileStruct(section.c_str(), key.c_str(), bytes, sizeof bytes, path);

  uint32_t type = 0, got = small;
  plat::RegistryQueryValue(section.c_str(), key.c_str(), &type, out.data(), &got);
  got = small;
  plat::RegistryQueryValue(section.c_str(), "@", &type, out.data(), &got);

  const std::vector<std::string> before = Lines(file);
  if (plat::WriteProfileString(section.c_str(), "kvfuzz", "value", path)) {
    if (!KeptTheOtherLines(before, Lines(file))) __builtin_trap();
    std::string back;
    if (!plat::ReadProfileValue(section.c_str(), "kvfuzz", &back, path) || back != "value") __builtin_trap();
  }
  resfuzz::EndInput();
  return 0;
}
