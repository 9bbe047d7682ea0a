// kv-vrb: writes a "Global.vrb" declaration file from a readable table.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/native_files.h"
#include "lib/script_tables.h"

// Reads a table as text, has it built into the declaration bytes and writes them, stopping with
// code 1 at the first step that fails, so a faulty table does not touch the output.
int main(int argc, char** argv) {
  // Help has to be tested before the argument count, since a lone --help would fail that check.
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: kv-vrb TABLE OUT/Global.vrb\n\n%s", VrbTableHelp());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: kv-vrb TABLE OUT/Global.vrb   (kv-vrb --help for the table form)\n");
    return 2;
  }
  std::string text;
  if (!kvtool::ReadTextFile(argv[1], &text)) {
    std::fprintf(stderr, "kv-vrb: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string out, error;
  if (!BuildVrbFromTable(text, &out, &error)) {
    std::fprintf(stderr, "kv-vrb: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!kvtool::WriteFileBytes(argv[2], out.data(), out.size())) {
    std::fprintf(stderr, "kv-vrb: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
