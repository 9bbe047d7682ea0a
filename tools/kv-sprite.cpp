// kv-sprite: compiles a readable sprite source (textures, parts with cells, patterns with steps)
// into an "INAS" sprite file.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/native_files.h"
#include "lib/sprite_writer.h"

// Reads the source text, compiles it into a sprite description and writes that out as bytes, each
// step ending the program with a message and code 1 if it fails. The output is not touched until
// the whole source has compiled, so a mistake in the source leaves an existing output file as it
// was.
int main(int argc, char** argv) {
  // A count other than 3 settles the test before argv[1] is read, which matters because it is null
  // when no argument was given.
  if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
    // This text is itself the printf format, so a percent sign in it must be doubled.
    std::printf(
        "usage: kv-sprite SOURCE.txt OUTPUT.ani\n"
        "Source statements, one a line ('#' starts a comment):\n"
        "  speed N                    ticks a second at 100 %% speed (60)\n"
        "  texture NAME               the file's next texture (UTF-8 name, stored as Shift-JIS)\n"
        "  part [flags=N] [blend=N] [mirror=N]\n"
        "  cell tex=N src=X,Y,W,H [dst=X,Y] [mirror=N] [hint=N] [draw=N]\n"
        "  pattern                    starts the next pattern\n"
        "  show PART TICKS [MARKER] | loop N | endloop | end | op CODE ARG TICKS\n"
        "Blend kinds: 0 opaque (hint=-2 alpha), 1 additive, 3, 5 multiply, 11 alpha.\n"
        "Mirror bits: 0x10 horizontal, 0x20 vertical.\n");
    return argc == 2 ? 0 : 2;
  }
  std::string source;
  if (!kvtool::ReadTextFile(argv[1], &source)) {
    std::fprintf(stderr, "kv-sprite: cannot read %s\n", argv[1]);
    return 1;
  }
  kvtool::SpriteFileDesc file;
  std::string error;
  if (!kvtool::CompileSpriteSource(source, &file, &error)) {
    std::fprintf(stderr, "kv-sprite: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!kvtool::WriteFileBytes(argv[2], kvtool::WriteSpriteFile(file))) {
    std::fprintf(stderr, "kv-sprite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
