// kv-asm: assembles a script's text form into NAME.bnr and NAME.txt.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/native_files.h"
#include "lib/script_asm.h"

// Reads one script source and has AssembleScriptToFiles write the results into the given folder
// under the given name, exiting with 1 when reading or assembling fails and 2 on a wrong argument
// count.
int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: kv-asm SOURCE.vks OUT_FOLDER NAME\n\n%s", ScriptAsmHelp());
    return 0;
  }
  // argc counts the program name too, so 4 means exactly three arguments.
  if (argc != 4) {
    std::fprintf(stderr, "usage: kv-asm SOURCE.vks OUT_FOLDER NAME   (kv-asm --help for the text form)\n");
    return 2;
  }
  std::string text;
  if (!kvtool::ReadTextFile(argv[1], &text)) {
    std::fprintf(stderr, "kv-asm: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string error;
  if (!AssembleScriptToFiles(text, argv[2], argv[3], &error)) {
    std::fprintf(stderr, "kv-asm: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
