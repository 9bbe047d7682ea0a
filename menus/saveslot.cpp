// Save-slot files: the save folder of this edition and the first edition's.
#include "menus/saveslot.h"

#include <cstdio>
#include <string>

#include "core/globals.h"
#include "platform/files.h"
#include "platform/userdirs.h"

namespace {
// Appends "\part" to out (kPathSize bytes); false when it does not fit.
bool AppendFolder(char* out, const char* part) {
  std::string joined = std::string(out) + "\\" + part;
  if (joined.size() >= static_cast<size_t>(kPathSize)) return false;
  std::snprintf(out, kPathSize, "%s", joined.c_str());
  return true;
}
}  // namespace

void GetSaveFolder(int32_t shellFolder, char* out, int32_t firstEdition) {
  (void)shellFolder;  // the program only asks for the documents folder
  const std::string documents = plat::DocumentsFolder();
  out[0] = 0;
  if (documents.size() >= static_cast<size_t>(kPathSize)) return;
  std::snprintf(out, kPathSize, "%s", documents.c_str());
  if (!AppendFolder(out, "Vesk")) {
    out[0] = 0;
    return;
  }
  if (firstEdition) {
    if (!AppendFolder(out, "Kovarine -Ambrel-")) out[0] = 0;
    return;
  }
  plat::CreateDirectoryTree(out);
  if (!AppendFolder(out, gEditionFlag ? "Kovarine Tamberly" : "Kovarine -Vostrel-")) {
    out[0] = 0;
    return;
  }
  plat::CreateDirectory(out);
}
