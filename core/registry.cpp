// The registry layer: values under the current user's hive at the current key path.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "core/util.h"
#include "platform/profile.h"

char gRegistryKeyPath[260];

namespace {
constexpr int32_t kMoreData = 234;  // ERROR_MORE_DATA

// Reads the value into a private buffer first, so that the caller's buffer is only written when
// the whole value fits; a string value is always handed back terminated.
int32_t ReadValue(const char* name, void* buffer, uint32_t size) {
  if (!plat::RegistryKeyExists(gRegistryKeyPath)) return -1;
  uint32_t type = 0, needed = 0;
  uint8_t probe = 0;
  int32_t result = plat::RegistryQueryValue(gRegistryKeyPath, name, &type, &probe, &needed);
  if (result != 0 && result != kMoreData) return result;
  std::vector<uint8_t> data(needed + 1, 0);
  uint32_t got = needed;
  result = plat::RegistryQueryValue(gRegistryKeyPath, name, &type, data.data(), &got);
  if (result != 0) return result;
  if (got > needed) return kMoreData;
  uint32_t length = got;
  if (type == plat::kRegString && (got == 0 || data[got - 1] != 0)) length = got + 1;  // its missing terminator
  if (length > size) return kMoreData;
  std::memcpy(buffer, data.data(), length);
  return 0;
}
}  // namespace

void SetRegistryKeyPath(const char* path) { CopyTextBounded(gRegistryKeyPath, sizeof gRegistryKeyPath, path); }

void SetSoftwareKeyPath(const char* name) {
  char path[sizeof gRegistryKeyPath];
  const int n = std::snprintf(path, sizeof path, "SoftWare\\%s", name);
  if (n >= static_cast<int>(sizeof path)) path[CharBoundaryPrefix(path, sizeof path - 1)] = 0;
  SetRegistryKeyPath(path);
}

int32_t ReadRegistryValue(const char* name, void* buffer, uint32_t bufferSize) {
  return ReadValue(name, buffer, bufferSize);
}

int32_t ReadRegistrySized(const char* name, void* buffer, uint32_t size) { return ReadValue(name, buffer, size); }

int32_t ReadRegistryDword(const char* name, uint32_t* value) { return ReadValue(name, value, sizeof *value); }

int32_t WriteRegistryDword(const char* name, uint32_t value) {
  return plat::RegistrySetValue(gRegistryKeyPath, name, plat::kRegDword, &value, sizeof value) == 0 ? 1 : 0;
}

int32_t WriteRegistryBinary(const char* name, const void* data, uint32_t size) {
  return plat::RegistrySetValue(gRegistryKeyPath, name, plat::kRegBinary, data, size);
}

int32_t WriteRegistryString(const char* name, const char* text) {
  return plat::RegistrySetValue(gRegistryKeyPath, name, plat::kRegString, text,
                                static_cast<uint32_t>(std::strlen(text) + 1));
}

int32_t DeleteRegistryValue(const char* name) {
  if (!plat::RegistryKeyExists(gRegistryKeyPath)) return -1;
  return plat::RegistryDeleteValue(gRegistryKeyPath, name);
}

// The file dialogs' default folder and extension, kept as "defdir" and "defext".
void LoadDefaultDirExt(const char* name) {
  SetSoftwareKeyPath(name);
  ReadRegistryValue("defdir", gDialogDefaultFolder, sizeof gDialogDefaultFolder);
  ReadRegistryValue("defext", gDialogDefaultExt, sizeof gDialogDefaultExt);
}

void SaveDefaultDirExt(const char* name) {
  SetSoftwareKeyPath(name);
  WriteRegistryString("defdir", gDialogDefaultFolder);
  WriteRegistryString("defext", gDialogDefaultExt);
}
