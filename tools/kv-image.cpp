// kv-image: writes a plain uncompressed TGA image of one colour, for sample-game pictures that only
// need to exist with the right size and format; a picture drawn from a stage layout (-l) or from a
// skin layout with FreeType labels (--layout, tools/lib/layout_image.h); or a transition mask.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/image_writer.h"
#include "lib/layout_image.h"
#include "lib/native_files.h"
#include "lib/stage_images.h"

namespace {

// Makes one image in one of four ways: from a stage layout, from a skin layout, as a transition
// mask, or as a fill of one colour. main first gathers all options, then tries the ways in that
// order, and the first whose option was given does the work and returns. Each way builds its
// picture in memory and writes the file as its last step. The exit code is 2 for bad arguments and
// 1 when reading, drawing or writing fails.
const char kHelp[] =
    "usage: kv-image -o OUT.tga -s WIDTHxHEIGHT [-c AARRGGBB]\n"
    "       kv-image -o OUT.tga -l LAYOUT.txt    (a picture drawn from a layout file)\n"
    "       kv-image -o OUT.tga --layout SKIN.txt    (a skin picture with FreeType labels: size W H,\n"
    "                        fill X Y W H C, frame X Y W H T C, label X Y PIXELS C TEXT,\n"
    "                        ascii X Y CELLW CELLH PIXELS C)\n"
    "       kv-image -o OUT.bmp -s WxH -m ramp|radial|blinds    (an 8-bit grey transition mask)\n"
    "\n"
    "Writes a 32-bit uncompressed TGA (top row first) filled with one colour.\n"
    "\n"
    "  -o PATH          the image to write\n"
    "  -s WxH           its size in pixels (1 to 4096 each)\n"
    "  -c AARRGGBB      the colour as hexadecimal alpha, red, green, blue (default 00000000)\n"
    "  -h, --help       this text\n";

}  // namespace

int main(int argc, char** argv) {
  // An empty string means that the option was not given; after the loop layout, skin and mask
  // select the way the image is made.
  std::string output, layout, mask, skin;
  int width = 0, height = 0;
  unsigned long color = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kv-image: %s needs a value (kv-image --help)\n", a);
      return 2;
    }
    const char* v = argv[++i];
    if (!std::strcmp(a, "-o")) {
      output = v;
    } else if (!std::strcmp(a, "-s")) {
      // "64" alone converts one number and would leave width at 64, so a failed parse sets width
      // to 0, which the size check of the colour fill refuses.
      if (std::sscanf(v, "%dx%d", &width, &height) != 2) width = 0;
    } else if (!std::strcmp(a, "-l")) {
      layout = v;
    } else if (!std::strcmp(a, "--layout")) {
      skin = v;
    } else if (!std::strcmp(a, "-m")) {
      mask = v;
    } else if (!std::strcmp(a, "-c")) {
      // Exactly eight hexadecimal digits: anything else would silently become another colour.
      bool digits = std::strlen(v) == 8;
      // isxdigit is defined only for unsigned char values and EOF, hence the cast. A wrong length
      // keeps the loop from starting, and the first bad character ends it.
      for (const char* c = v; digits && *c; ++c) digits = std::isxdigit(static_cast<unsigned char>(*c)) != 0;
      // Eight hexadecimal digits fill exactly 32 bits, so the value fits unsigned long on every
      // platform.
      color = digits ? std::strtoul(v, nullptr, 16) : 0;
      if (!digits) {
        std::fprintf(stderr, "kv-image: %s is no colour AARRGGBB (eight hexadecimal digits)\n", v);
        return 2;
      }
    } else {
      std::fprintf(stderr, "kv-image: unknown option %s (kv-image --help)\n", a);
      return 2;
    }
  }
  // Each way also asks for an output path; without -o control falls through to the last check,
  // which prints the help.
  if (!layout.empty() && !output.empty()) {
    std::string text, error;
    kvtool::TgaFixture picture;
    // Only DrawLayout is given the error text, so after a failed read it is still empty and the
    // message says "cannot read".
    if (!kvtool::ReadTextFile(layout, &text) || !kvtool::DrawLayout(text, &picture, &error)) {
      std::fprintf(stderr, "kv-image: %s: %s\n", layout.c_str(), error.empty() ? "cannot read" : error.c_str());
      return 1;
    }
    if (!kvtool::WriteFileBytes(output, kvtool::MakeTga(picture))) {
      std::fprintf(stderr, "kv-image: cannot write %s\n", output.c_str());
      return 1;
    }
    return 0;
  }
  if (!skin.empty() && !output.empty()) {
    std::string text, error;
    kvtool::TgaFixture picture;
    if (!kvtool::ReadTextFile(skin, &text) || !kvtool::RenderLayoutImage(text, &picture, &error)) {
      std::fprintf(stderr, "kv-image: %s: %s\n", skin.c_str(), error.empty() ? "cannot read" : error.c_str());
      return 1;
    }
    if (!kvtool::WriteFileBytes(output, kvtool::MakeTga(picture))) {
      std::fprintf(stderr, "kv-image: cannot write %s\n", output.c_str());
      return 1;
    }
    return 0;
  }
  if (!mask.empty() && !output.empty()) {
    kvtool::BmpFixture bmp;
    // The size goes to MakeMask as it was parsed, 0x0 when -s is absent. A refusal exits with 2
    // because the kind and the size come from the arguments.
    if (!kvtool::MakeMask(mask, width, height, &bmp)) {
      std::fprintf(stderr, "kv-image: mask %s of %dx%d cannot be made\n", mask.c_str(), width, height);
      return 2;
    }
    if (!kvtool::WriteFileBytes(output, kvtool::MakeBmp(bmp))) {
      std::fprintf(stderr, "kv-image: cannot write %s\n", output.c_str());
      return 1;
    }
    return 0;
  }
  // Reached by the colour fill, and by the other ways when -o is absent. The limit of 4096 a side
  // keeps the pixel buffer at 4096 * 4096 * 4 bytes, 64 MiB, or less.
  if (output.empty() || width < 1 || height < 1 || width > 4096 || height > 4096) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  kvtool::TgaFixture tga;
  tga.width = width;
  tga.height = height;
  // The cast comes first so that the whole product is computed in size_t; at four bytes a pixel a
  // 2x3 image takes 24.
  tga.pixels.resize(static_cast<size_t>(width) * height * 4);
  for (size_t p = 0; p < tga.pixels.size(); p += 4) {
    // The low byte goes first, which gives the order blue, green, red, alpha: 80FF4020 is stored
    // as 20 40 FF 80.
    tga.pixels[p + 0] = static_cast<uint8_t>(color);
    tga.pixels[p + 1] = static_cast<uint8_t>(color >> 8);
    tga.pixels[p + 2] = static_cast<uint8_t>(color >> 16);
    tga.pixels[p + 3] = static_cast<uint8_t>(color >> 24);
  }
  if (!kvtool::WriteFileBytes(output, kvtool::MakeTga(tga))) {
    std::fprintf(stderr, "kv-image: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
