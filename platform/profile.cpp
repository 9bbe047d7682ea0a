// INI profile files: reads and line-preserving writes with the Windows profile functions' rules.
#include "platform/profile.h"

#include <mutex>
#include <string_view>

#include "platform/debug.h"
#include "platform/files.h"
#include "platform/text.h"

namespace plat {
namespace {

// Settings files are small; anything beyond this is not a settings file and is read only this far.
constexpr int64_t kMaxProfileBytes = 16 << 20;

std::mutex& ProfileLock() {
  static std::mutex lock;
  return lock;
}

enum LineKind { kOther, kSection, kKey };

struct Line {
  std::string text;  // the line as in the file, without its line ending
  LineKind kind;
  std::string name;  // section or key name, trimmed
  size_t valueStart; // kKey: where the value begins in text (after '='), npos when no '='
  std::string ending;  // the line's own ending as read ("\r\n" or "\n"); empty: the file's
};

struct Document {
  std::vector<Line> lines;
  std::string eol = "\r\n";  // new files get Windows line endings, existing ones keep theirs
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match without regard to ASCII case; the second byte of a Shift-JIS pair matches exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsCp932LeadByte(static_cast<uint8_t>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (Fold(a[i]) != Fold(b[i])) {
      return false;
    }
  }
  return true;
}

Line ParseLine(std::string text) {
  Line line{std::move(text), kOther, std::string(), std::string::npos, std::string()};
  std::string_view t = Trim(line.text);
  if (t.empty() || t.front() == ';') return line;
  if (t.front() == '[') {
    size_t close = t.find(']');
    line.kind = kSection;
    line.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
    return line;
  }
  line.kind = kKey;
  size_t eq = line.text.find('=');
  line.name = std::string(Trim(std::string_view(line.text).substr(0, eq)));
  line.valueStart = eq == std::string::npos ? std::string::npos : eq + 1;
  return line;
}

// A file too large to be a settings file is damaged: reads give their defaults, and a write
// first moves it aside under a name of its own ("<name>.damaged", then ".damaged1", ...) and then
// starts a fresh file, so that nothing of the player's file is cut away.
void SetDamagedFileAside(const char* file) {
  for (int n = 0; n < 100; ++n) {
    std::string aside = std::string(file) + ".damaged" + (n ? std::to_string(n) : std::string());
    if (PathExists(aside.c_str())) continue;
    const bool moved = MoveFile(file, aside.c_str());
    std::string line = std::string(moved ? "settings file too large, kept aside as " : "settings file too large, cannot be moved aside: ") +
                       (moved ? aside : std::string(file)) + "\n";
    DebugOutput(line.c_str());
    return;
  }
}

bool LoadDocument(const char* file, Document* doc, bool forWrite = false) {
  File* f = OpenFile(file, kRead, kOpenExisting);
  if (!f) return false;
  int64_t size = FileSize(f);
  if (size > kMaxProfileBytes) {
    CloseFile(f);
    if (forWrite) SetDamagedFileAside(file);
    return false;
  }
  std::string bytes(static_cast<size_t>(size < 0 ? 0 : size), '\0');
  int64_t got = ReadFile(f, bytes.data(), bytes.size());
  CloseFile(f);
  if (got < 0) return false;
  bytes.resize(static_cast<size_t>(got));
  size_t firstEnd = bytes.find('\n');
  if (firstEnd != std::string::npos) doc->eol = firstEnd > 0 && bytes[firstEnd - 1] == '\r' ? "\r\n" : "\n";
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string text = bytes.substr(start, end - start);
    // Each line keeps its own ending, so that a write of one key leaves every other line as it
    // was, also in a file of mixed endings.
    std::string ending = end < bytes.size() ? "\n" : "";
    if (!text.empty() && text.back() == '\r') {
      text.pop_back();
      ending = "\r" + ending;
    }
    doc->lines.push_back(ParseLine(std::move(text)));
    doc->lines.back().ending = ending == "\r" ? "\r\n" : ending;
    start = end + 1;
  }
  return true;
}

bool WriteDocument(const char* file, const Document& doc) {
  std::string bytes;
  for (const Line& line : doc.lines) bytes += line.text + (line.ending.empty() ? doc.eol : line.ending);
  if (WriteFileAtomic(file, bytes.data(), bytes.size())) return true;
  DebugOutput((std::string("settings file cannot be replaced, the old one is kept: ") + file + "\n").c_str());
  return false;
}

// The file held in memory between HoldProfileFile and ReleaseProfileFile.
struct HeldFile {
  bool active = false;
  bool dirty = false;
  bool existed = false;
  std::string file;
  Document doc;
};

HeldFile& Held() {
  static HeldFile held;
  return held;
}

bool IsHeld(const char* file) { return Held().active && Held().file == file; }

// Under the profile lock: the document of file, from the held copy or from disk.
bool LoadForUse(const char* file, Document* doc, bool forWrite = false) {
  if (IsHeld(file)) {
    *doc = Held().doc;
    return Held().existed;
  }
  return LoadDocument(file, doc, forWrite);
}

bool SaveDocument(const char* file, const Document& doc) {
  if (IsHeld(file)) {
    Held().doc = doc;
    Held().existed = true;
    Held().dirty = true;
    return true;
  }
  return WriteDocument(file, doc);
}

// Index of the section's header line, or -1. The first of equal sections is the one used. The
// caller's name is trimmed as the file's names are, so that a section or key written with blanks
// around its name is found again.
long FindSection(const Document& doc, std::string_view section) {
  section = Trim(section);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    if (doc.lines[i].kind == kSection && SameName(doc.lines[i].name, section)) return static_cast<long>(i);
  }
  return -1;
}

// One past the section's last line (the next section's header or the end).
size_t SectionEnd(const Document& doc, long header) {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < doc.lines.size() && doc.lines[i].kind != kSection) ++i;
  return i;
}

long FindKey(const Document& doc, long header, std::string_view key) {
  key = Trim(key);
  size_t end = SectionEnd(doc, header);
  for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
    if (doc.lines[i].kind == kKey && SameName(doc.lines[i].name, key)) return static_cast<long>(i);
  }
  return -1;
}

// The value as read: trimmed, then one pair of matching quotes removed.
std::string ValueOf(const Line& line) {
  std::string_view v = Trim(std::string_view(line.text).substr(line.valueStart));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

// Copies text into out as the profile functions do: at most size - 1 bytes and a terminator.
uint32_t CopyOut(std::string_view text, char* out, uint32_t size) {
  if (!out || size == 0) return 0;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  text.copy(out, n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}

// A list of names separated by zero bytes and ended by two; a list that does not fit is cut to
// size - 2 bytes and still ends in two zeros.
uint32_t CopyList(const std::vector<std::string>& names, char* out, uint32_t size) {
  if (!out || size == 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  std::string list;
  for (const std::string& n : names) {
    list += n;
    list += '\0';
  }
  if (list.size() + 1 <= size) {
    list.copy(out, list.size());
    out[list.size()] = '\0';
    return static_cast<uint32_t>(list.size());
  }
  uint32_t n = size - 2;
  list.copy(out, n);
  out[n] = '\0';
  out[n + 1] = '\0';
  return n;
}

}  // namespace

bool HoldProfileFile(const char* file) {
  if (!file) return false;
  std::lock_guard<std::mutex> hold(ProfileLock());
  HeldFile& held = Held();
  if (held.active) return false;
  held.doc = Document();
  held.existed = LoadDocument(file, &held.doc, true);
  if (!held.existed) held.doc = Document();
  held.file = file;
  held.dirty = false;
  held.active = true;
  return true;
}

bool ReleaseProfileFile(const char* file) {
  if (!file) return false;
  std::lock_guard<std::mutex> hold(ProfileLock());
  HeldFile& held = Held();
  if (!held.active || held.file != file) return false;
  held.active = false;
  const bool ok = !held.dirty || WriteDocument(file, held.doc);
  held.doc = Document();
  held.file.clear();
  return ok;
}

bool ReadProfileValue(const char* section, const char* key, std::string* out, const char* file) {
  if (!section || !key || !file) return false;
  std::lock_guard<std::mutex> hold(ProfileLock());
  Document doc;
  if (!LoadForUse(file, &doc)) return false;
  long header = FindSection(doc, section);
  if (header < 0) return false;
  long at = FindKey(doc, header, key);
  if (at < 0 || doc.lines[static_cast<size_t>(at)].valueStart == std::string::npos) return false;
  if (out) *out = ValueOf(doc.lines[static_cast<size_t>(at)]);
  return true;
}

bool ProfileSectionExists(const char* section, const char* file) {
  if (!section || !file) return false;
  std::lock_guard<std::mutex> hold(ProfileLock());
  Document doc;
  return LoadForUse(file, &doc) && FindSection(doc, section) >= 0;
}

uint32_t GetProfileString(const char* section, const char* key, const char* def, char* out,
                          uint32_t size, const char* file) {
  if (!def) def = "";
  if (!out || size == 0) return 0;
  Document doc;
  {
    std::lock_guard<std::mutex> hold(ProfileLock());
    if (!file || !LoadForUse(file, &doc)) doc.lines.clear();
  }
  std::vector<std::string> names;
  if (!section) {
    for (const Line& line : doc.lines) {
      if (line.kind == kSection) names.push_back(line.name);
    }
    return names.empty() ? CopyOut(def, out, size) : CopyList(names, out, size);
  }
  long header = FindSection(doc, section);
  if (!key) {
    if (header >= 0) {
      size_t end = SectionEnd(doc, header);
      for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        if (doc.lines[i].kind == kKey) names.push_back(doc.lines[i].name);
      }
    }
    return names.empty() ? CopyOut(def, out, size) : CopyList(names, out, size);
  }
  long at = header < 0 ? -1 : FindKey(doc, header, key);
  if (at < 0 || doc.lines[static_cast<size_t>(at)].valueStart == std::string::npos) {
    return CopyOut(def, out, size);
  }
  return CopyOut(ValueOf(doc.lines[static_cast<size_t>(at)]), out, size);
}

int32_t GetProfileInt(const char* section, const char* key, int32_t def, const char* file) {
  std::string value;
  if (!ReadProfileValue(section, key, &value, file) || value.empty()) return def;
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  // Accumulated unsigned: an over-long number wraps as a 32-bit value, as on Windows.
  uint32_t n = 0;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') n = n * 10u + static_cast<uint32_t>(value[i++] - '0');
  if (negative) n = 0u - n;
  return static_cast<int32_t>(n);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !file) return false;
  std::lock_guard<std::mutex> hold(ProfileLock());
  Document doc;
  bool existed = LoadForUse(file, &doc, true);
  long header = FindSection(doc, section);
  if (!key || (!value && header >= 0)) {
    if (header < 0) return true;  // nothing to delete
    if (!key) {
      doc.lines.erase(doc.lines.begin() + header, doc.lines.begin() + static_cast<long>(SectionEnd(doc, header)));
    } else {
      long at = FindKey(doc, header, key);
      if (at < 0) return true;
      doc.lines.erase(doc.lines.begin() + at);
    }
    return SaveDocument(file, doc);
  }
  if (!value) return true;  // deleting from a missing section
  // A value is one line: a line break would split the file's structure, so the text ends there.
  std::string_view v = value;
  v = v.substr(0, v.find_first_of("\r\n"));
  if (header < 0) {
    if (!existed) doc.lines.clear();
    doc.lines.push_back(ParseLine("[" + std::string(section) + "]"));
    doc.lines.push_back(ParseLine(std::string(key) + "=" + std::string(v)));
    return SaveDocument(file, doc);
  }
  long at = FindKey(doc, header, key);
  if (at >= 0) {
    Line& line = doc.lines[static_cast<size_t>(at)];
    std::string ending = std::move(line.ending);
    line = ParseLine(line.name + "=" + std::string(v));
    line.ending = std::move(ending);
  } else {
    // After the section's last non-blank line, so that blank lines before the next section stay.
    size_t insert = SectionEnd(doc, header);
    while (insert > static_cast<size_t>(header) + 1 && Trim(doc.lines[insert - 1].text).empty()) --insert;
    doc.lines.insert(doc.lines.begin() + static_cast<long>(insert), ParseLine(std::string(key) + "=" + std::string(v)));
  }
  return SaveDocument(file, doc);
}

bool GetProfileStruct(const char* section, const char* key, void* data, uint32_t size, const char* file) {
  if (!data && size > 0) return false;
  std::string text;
  if (!ReadProfileValue(section, key, &text, file)) return false;
  if (text.size() != (static_cast<size_t>(size) + 1) * 2) return false;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::vector<uint8_t> bytes(size + 1u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int hi = digit(text[2 * i]);
    int lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  uint8_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  if (sum != bytes[size]) return false;
  for (uint32_t i = 0; i < size; ++i) static_cast<uint8_t*>(data)[i] = bytes[i];
  return true;
}

bool WriteProfileStruct(const char* section, const char* key, const void* data, uint32_t size,
                        const char* file) {
  if (!key) return WriteProfileString(section, nullptr, nullptr, file);
  if (!data) return WriteProfileString(section, key, nullptr, file);
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve((static_cast<size_t>(size) + 1) * 2);
  uint8_t sum = 0;
  for (uint32_t i = 0; i < size; ++i) {
    uint8_t b = static_cast<const uint8_t*>(data)[i];
    sum = static_cast<uint8_t>(sum + b);
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  text += kHex[sum >> 4];
  text += kHex[sum & 15];
  return WriteProfileString(section, key, text.c_str(), file);
}

}  // namespace plat
