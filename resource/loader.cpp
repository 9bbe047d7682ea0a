// The main file loader: the fixed lookup order over loose files, the patch pack and resource packs.
#include "resource/loader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/report.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resource/files.h"
#include "resource/format.h"

namespace {

// A path in a 260-byte buffer; empty (and never used) when it does not fit.
struct Path {
  char text[res::kPathSize] = {};
  bool ok = false;
};

__attribute__((format(printf, 1, 2))) Path MakePath(const char* format, ...) {
  Path p;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(p.text, sizeof p.text, format, args);
  va_end(args);
  p.ok = n >= 0 && n < static_cast<int>(sizeof p.text);
  if (!p.ok) p.text[0] = 0;
  return p;
}

// The first edition's installation folder from the registry, used as a prefix as it is stored
// (it ends with a separator); false, with an empty prefix, when it cannot be read.
bool ReadInstallDir(char (&prefix)[res::kPathSize]) {
  prefix[0] = 0;
  SetRegistryKeyPath("SoftWare\\Vesk\\Kovarine -Ambrel-");
  if (ReadRegistryValue("InstallDir", prefix, sizeof prefix) != 0) {
    prefix[0] = 0;
    return false;
  }
  prefix[sizeof prefix - 1] = 0;
  return true;
}

uint32_t TryPack(const Path& pack, const char* name, uint8_t** out) {
  return pack.ok ? LoadResourcePackEntry(pack.text, name, out) : 0;
}

int32_t FindInPack(const Path& pack, const char* name) {
  return pack.ok ? FindResourcePackEntry(pack.text, name) : 0;
}

// Nor may the "buf" copy be led elsewhere by a link: "buf" itself, every folder on the way down
// to the copy and the copy's own name must be plain entries.
bool BufPathHasNoLinks(const char* folder, const char* name) {
  const Path buf = MakePath("%s\\buf", folder);
  if (!buf.ok || plat::IsSymbolicLink(buf.text)) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(name);
  for (size_t i = 0;; ) {
    if (p[i] == 0 || res::IsSeparator(static_cast<char>(p[i]))) {
      const Path part = MakePath("%s\\buf\\%.*s", folder, static_cast<int>(i), name);
      if (!part.ok || plat::IsSymbolicLink(part.text)) return false;
      if (p[i] == 0) return true;
      ++i;
      continue;
    }
    i += res::IsLeadByte(p[i]) && p[i + 1] ? 2 : 1;
  }
}

}  // namespace

bool IsSafeRelativeName(const char* s) {
  if (!s || !*s || res::IsSeparator(s[0])) return false;
  if (((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) && s[1] == ':') return false;
  const auto* p = reinterpret_cast<const uint8_t*>(s);
  size_t partStart = 0;
  for (size_t i = 0;; ) {
    if (p[i] == 0 || res::IsSeparator(static_cast<char>(p[i]))) {
      if (i - partStart == 2 && p[partStart] == '.' && p[partStart + 1] == '.') return false;
      if (p[i] == 0) return true;
      partStart = ++i;
      continue;
    }
    i += res::IsLeadByte(p[i]) && p[i + 1] ? 2 : 1;
  }
}

uint32_t LoadFile(const char* folder, const char* name, uint8_t** out) {
  *out = nullptr;
  if (!name) return 0;
  if (!folder || !*folder) {
    uint32_t size = LoadFileToHeap(name, out);
    if (size == 0) WarningBox(nullptr, SJIS("ファイルが開けません[%s]"), name);
    return size;
  }
  const Path loose = MakePath("%s\\%s", folder, name);
  if (loose.ok && IsSafeRelativeName(folder) && IsSafeRelativeName(name)) {
    const Path copy = MakePath("%s\\buf\\%s", folder, name);
    if (copy.ok && BufPathHasNoLinks(folder, name)) {
      plat::CopyFile(loose.text, copy.text, true);  // refuses to overwrite; result unused
    }
  }
  if (loose.ok) {
    if (uint32_t size = LoadFileToHeap(loose.text, out)) return size;
  }
  const Path packs[] = {
      MakePath("patch.pak"),
      MakePath("%s.pak", folder),
      MakePath("AM\\%s.pak", folder),
      MakePath("pak\\%s.pak", folder),
  };
  const Path* last = nullptr;
  for (const Path& pack : packs) {
    last = &pack;
    if (uint32_t size = TryPack(pack, name, out)) return size;
  }
  char prefix[res::kPathSize];
  ReadInstallDir(prefix);
  const Path installed = MakePath("%s%s.pak", prefix, folder);
  if (uint32_t size = TryPack(installed, name, out)) return size;
  if (installed.ok) last = &installed;
  WarningBox(nullptr, SJIS("ファイルが開けません[%s %s]"), last->text, name);
  WarningBox(nullptr, SJIS("ファイルが開けません[%s,%s]"), folder, name);
  return 0;
}

int32_t ResourceFileExists(const char* folder, const char* name) {
  if (!name) return 0;
  if (!folder || !*folder) return FileExists(name);
  const Path packs[] = {
      MakePath("%s.pak", folder),
      MakePath("AM\\%s.pak", folder),
      MakePath("pak\\%s.pak", folder),
  };
  for (const Path& pack : packs) {
    if (int32_t index = FindInPack(pack, name)) return index;
  }
  const Path loose = MakePath("%s\\%s", folder, name);
  if (loose.ok && FileExists(loose.text)) return 1;
  char prefix[res::kPathSize];
  if (!ReadInstallDir(prefix)) return 0;
  return FindInPack(MakePath("%s%s.pak", prefix, folder), name);
}

void FreeFileBuffer(void* buffer) { std::free(buffer); }
