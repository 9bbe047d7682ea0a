// Reader of the game-content file: sections of numbered entries, read once.
#include "scene/game_content.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/report.h"
#include "core/util.h"
#include "platform/text.h"
#include "resource/files.h"
#include "resource/loader.h"

namespace {

// Looks up text by section and number in a file that is loaded and parsed on the first lookup,
// then kept in memory. If reading fails, a warning is shown and lookups find nothing until
// ResetGameContent allows another attempt.
constexpr const char* kFileName = "game_content.ini";
constexpr uint32_t kMaxFileSize = 1u << 20;

struct Content {
  bool read = false;
  std::map<std::string, std::map<int32_t, std::string>> sections;
};
Content gContent;

std::string Trim(const std::string& t) {
  // The carriage return is trimmed only at the end, which handles CRLF lines.
  size_t a = 0, b = t.size();
  while (a < b && (t[a] == ' ' || t[a] == '\t')) ++a;
  while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t' || t[b - 1] == '\r')) --b;
  return t.substr(a, b - a);
}

bool ParseKey(const std::string& t, int32_t* key) {
  // Nine digits at most keep the key within int32_t; 999999999 still fits.
  if (t.empty() || t.size() > 9) return false;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  *key = static_cast<int32_t>(std::strtol(t.c_str(), nullptr, 10));
  return true;
}

// False at the first line that is neither blank, a comment, a section nor "number=text".
bool Parse(const char* text, uint32_t size) {
  std::string section;
  uint32_t pos = 0;
  while (pos < size) {
    uint32_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    std::string line = Trim(std::string(text + pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // A name needs at least one character, so "[]" is refused.
      if (line.back() != ']' || line.size() < 3) return false;
      section = line.substr(1, line.size() - 2);
      continue;
    }
    // Only the first equals sign splits: "5=a=b" stores "a=b" under 5.
    size_t eq = line.find('=');
    int32_t key = 0;
    if (eq == std::string::npos || section.empty() || !ParseKey(Trim(line.substr(0, eq)), &key)) return false;
    std::string value = Trim(line.substr(eq + 1));
    char bounded[kGameContentValueSize];
    CopyTextBounded(bounded, sizeof bounded, value.c_str());
    // A repeated key replaces the earlier value, and a repeated section adds to the first.
    gContent.sections[section][key] = bounded;
  }
  return true;
}

void ReadOnce() {
  if (gContent.read) return;
  // Set before loading, so a bad file is not reread and reported at each lookup.
  gContent.read = true;
  uint8_t* data = nullptr;
  uint32_t size = LoadFileToHeap(kFileName, &data);
  bool ok = size > 0 && size <= kMaxFileSize && std::memchr(data, 0, size) == nullptr &&
            Parse(reinterpret_cast<const char*>(data), size);
  FreeFileBuffer(data);
  if (!ok) {
    // Parse may have stored entries before the bad line; none are kept.
    gContent.sections.clear();
    WarningBox(nullptr, SJIS("[%s] ゲームデータが読めません"), kFileName);
  }
}

}  // namespace

const char* GetGameContentValue(const char* section, int32_t key) {
  ReadOnce();
  auto s = gContent.sections.find(section ? section : "");
  if (s == gContent.sections.end()) return "";
  auto e = s->second.find(key);
  // The pointer refers to the stored string and is invalid after ResetGameContent.
  return e == s->second.end() ? "" : e->second.c_str();
}

const char* GetCharaCodePrefix(int32_t number) {
  if (number < 0 || number > 37) return "";
  return GetGameContentValue("characters", number);
}

void ResetGameContent() {
  gContent.sections.clear();
  gContent.read = false;
}
