// Path-string functions: extension and name parts, walked by Shift-JIS character.
#include <cstring>

#include "resource/files.h"
#include "resource/format.h"

namespace {

// Offsets of the last '.' and the last separator at offset 1 or later, or -1; the walk takes a
// lead byte and its trail byte together, so a trail byte 0x5C is not a separator.
struct PathMarks {
  long dot = -1;
  long separator = -1;
};

PathMarks FindMarks(const char* path) {
  PathMarks m;
  const auto* p = reinterpret_cast<const uint8_t*>(path);
  for (long i = 0; p[i] != 0;) {
    if (res::IsLeadByte(p[i]) && p[i + 1] != 0) {
      i += 2;
      continue;
    }
    if (i > 0 && p[i] == '.') m.dot = i;
    if (i > 0 && res::IsSeparator(static_cast<char>(p[i]))) m.separator = i;
    ++i;
  }
  return m;
}

// Puts source, when given, into target (moved, as the two may overlap); false when it does not
// fit in targetSize bytes.
bool TakeSource(char* target, const char* source, uint32_t targetSize) {
  if (!source) return true;
  size_t n = std::strlen(source);
  if (n >= targetSize) return false;
  std::memmove(target, source, n + 1);
  return true;
}

}  // namespace

const char* GetFileExtension(const char* name) {
  if (!name) return nullptr;
  PathMarks m = FindMarks(name);
  return m.dot < 0 ? nullptr : name + m.dot + 1;
}

char* ReplaceFileExtension(char* target, const char* source, const char* extension, uint32_t targetSize) {
  if (!target || targetSize == 0 || !TakeSource(target, source, targetSize)) return nullptr;
  PathMarks m = FindMarks(target);
  if (m.dot < 0) return nullptr;
  const char* ext = extension ? extension : "";
  size_t extLength = std::strlen(ext);
  if (static_cast<size_t>(m.dot) + 1 + extLength >= targetSize) return nullptr;
  std::memcpy(target + m.dot + 1, ext, extLength + 1);
  return target;
}

const char* GetFileNamePart(const char* path) {
  if (!path) return nullptr;
  PathMarks m = FindMarks(path);
  return m.separator < 0 ? path : path + m.separator + 1;
}

char* GetDirectoryPart(char* target, const char* path, uint32_t targetSize) {
  if (!target || targetSize == 0 || !TakeSource(target, path, targetSize)) return nullptr;
  PathMarks m = FindMarks(target);
  if (m.separator < 0) return nullptr;
  target[m.separator] = 0;
  return target;
}
