// kv-fnc: writes a ".fnc" function-definition file from a readable table.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/native_files.h"
#include "lib/script_tables.h"

// Reads a table as text, has BuildFncFromTable turn it into bytes and writes them to the output
// path, exiting with 1 when one of these steps fails and 2 on a wrong argument count.
int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: kv-fnc TABLE OUT.fnc\n\n%s", FncTableHelp());
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: kv-fnc TABLE OUT.fnc   (kv-fnc --help for the table form)\n");
    return 2;
  }
  std::string text;
  if (!kvtool::ReadTextFile(argv[1], &text)) {
    std::fprintf(stderr, "kv-fnc: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> out;
  std::string error;
  // The bytes are built in memory first, so a table that is refused leaves an existing output file
  // untouched.
  if (!BuildFncFromTable(text, &out, &error)) {
    std::fprintf(stderr, "kv-fnc: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!kvtool::WriteFileBytes(argv[2], out)) {
    std::fprintf(stderr, "kv-fnc: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
