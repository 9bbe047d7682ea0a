// kv-sjis: turns a readable UTF-8 text file into the Shift-JIS (code page 932) bytes the game
// reads, for the sample game's text files (game_content.ini and the like).
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/native_files.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  if (argc != 3 || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) {
    std::fputs("usage: kv-sjis INPUT.txt OUTPUT\nConverts a UTF-8 text into Shift-JIS (code page 932).\n",
               argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  std::string text, out;
  if (!kvtool::ReadTextFile(argv[1], &text)) {
    std::fprintf(stderr, "kv-sjis: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!plat::TryUtf8ToCp932(text, &out)) {
    std::fprintf(stderr, "kv-sjis: %s holds a character Shift-JIS has not\n", argv[1]);
    return 1;
  }
  if (!kvtool::WriteFileBytes(argv[2], out.data(), out.size())) {
    std::fprintf(stderr, "kv-sjis: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
