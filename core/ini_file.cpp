// The INI layer over the profile functions: the current INI file, integer and text values, structs,
// deletions and listings.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "platform/files.h"
#include "platform/profile.h"

char gIniPath[kPathSize];

namespace {

// Set when the last SetIniFile path did not fit, or its folder is empty (a save folder that could
// not be formed): the file then counts as one that cannot be opened, so reads give their defaults
// and writes do nothing, never landing in the game's or the root folder.
bool gIniPathTooLong = false;

constexpr uint32_t kTextBufferSize = 1024;

const char* Section(const char* section) { return section ? section : "DEFAULT"; }

// The file a call works on, or null when it has none.
const char* FileFor(const char* file) {
  if (file) return file;
  if (gIniPathTooLong) return nullptr;
  return gIniPath[0] ? gIniPath : "default.ini";
}

}  // namespace

void SetIniFile(const char* folder, const char* name, int32_t* exists) {
  const int n = folder ? std::snprintf(gIniPath, sizeof gIniPath, "%s\\%s.ini", folder, name)
                       : std::snprintf(gIniPath, sizeof gIniPath, ".\\%s.ini", name);
  gIniPathTooLong = n < 0 || n >= static_cast<int>(sizeof gIniPath) || (folder && !folder[0]);
  if (gIniPathTooLong) gIniPath[0] = 0;
  if (exists) {
    plat::File* f = gIniPathTooLong ? nullptr : plat::OpenFile(gIniPath, plat::kRead, plat::kOpenExisting);
    *exists = f ? 1 : 0;
    if (f) plat::CloseFile(f);
  }
}

int32_t ReadIniInt(const char* key, int32_t def, const char* section, const char* file) {
  const char* path = FileFor(file);
  return path ? plat::GetProfileInt(Section(section), key, def, path) : def;
}

void WriteIniInt(const char* key, int32_t value, const char* section, const char* file) {
  const char* path = FileFor(file);
  if (!path) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  plat::WriteProfileString(Section(section), key, text, path);
}

// Texts are stored behind a '_' mark (WriteIniString) so that leading blanks survive; the mark is
// taken off again here. A text without the mark is returned whole.
int32_t ReadIniString(const char* key, char* out, const char* def, uint32_t size, const char* section,
                      const char* file) {
  if (size == 0) return 0;
  const char* path = FileFor(file);
  if (!def) def = "";
  if (!path) {
    CopyTextBounded(out, size, def);
    return 0;
  }
  std::vector<char> temp(size + 1, 0);
  plat::GetProfileString(Section(section), key, def, temp.data(), size + 1, path);
  const char* text = temp.data();
  if (std::strcmp(text, def) != 0 && text[0] == '_') ++text;
  CopyTextBounded(out, size, text);
  return 0;
}

void WriteIniString(const char* key, const char* value, const char* section, const char* file) {
  const char* path = FileFor(file);
  if (!path) return;
  char text[kTextBufferSize] = "_";
  CopyTextBounded(text + 1, sizeof text - 1, value ? value : "");
  plat::WriteProfileString(Section(section), key, text, path);
}

int32_t ReadIniStruct(const char* key, void* buffer, uint32_t size, const char* section, const char* file) {
  const char* path = FileFor(file);
  return (path && plat::GetProfileStruct(Section(section), key, buffer, size, path)) ? 0 : 1;
}

int32_t WriteIniStruct(const char* key, const void* buffer, uint32_t size, const char* section, const char* file) {
  const char* path = FileFor(file);
  return (path && plat::WriteProfileStruct(Section(section), key, buffer, size, path)) ? 0 : 1;
}

int32_t DeleteIniKey(const char* key, const char* section, const char* file) {
  const char* path = FileFor(file);
  return (path && plat::WriteProfileString(Section(section), key, nullptr, path)) ? 0 : 1;
}

int32_t DeleteIniSection(const char* section, const char* file) {
  const char* path = FileFor(file);
  return (path && plat::WriteProfileString(Section(section), nullptr, nullptr, path)) ? 0 : 1;
}

// The names come back separated by zero bytes; 1 when there are none.
int32_t ListIniKeys(char* buffer, uint32_t size, const char* section, const char* file) {
  const char* path = FileFor(file);
  if (size < 2) return 1;
  std::memset(buffer, 0, size);
  if (!path) return 1;
  const uint32_t n = plat::GetProfileString(Section(section), nullptr, "NO_KEY", buffer, size, path);
  return (n == 0 || std::strcmp(buffer, "NO_KEY") == 0) ? 1 : 0;
}

int32_t ListIniSections(char* buffer, uint32_t size, const char* file) {
  const char* path = FileFor(file);
  if (size < 2) return 1;
  std::memset(buffer, 0, size);
  if (!path) return 1;
  const uint32_t n = plat::GetProfileString(nullptr, nullptr, "NO_SEC", buffer, size, path);
  return (n == 0 || std::strcmp(buffer, "NO_SEC") == 0) ? 1 : 0;
}
