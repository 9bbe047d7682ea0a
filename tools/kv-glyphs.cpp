// kv-glyphs: draws one glyph sheet of the message font (body or outline, 40- or 24-pixel cells)
// from an installed Japanese font into a 32-bit TGA.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/glyph_sheet.h"
#include "lib/image_writer.h"
#include "lib/native_files.h"

namespace {

// Fills a GlyphSheetOptions from the command line, lets RenderGlyphSheet draw the whole sheet into
// memory and writes the result as a TGA. Options that are not given keep the defaults of
// GlyphSheetOptions. Usage errors exit with 2, a failed drawing or write with 1.
const char kHelp[] =
    "usage: kv-glyphs -o OUT.tga [--cell 40|24] [--outline] [--shadow] [--font FILE[:INDEX]]\n"
    "                 [--mono FILE[:INDEX]]\n"
    "\n"
    "Draws every glyph of the sheet order, white with its coverage in alpha, 80 cells a row and\n"
    "96 rows (glyph g at column g mod 80, row g div 80), as a 32-bit TGA.\n"
    "\n"
    "  -o PATH            the sheet to write\n"
    "  --cell 40|24       40: a 28-pixel em centred in the 32-pixel body area at offset 4 of each\n"
    "                     cell (3200 x 3840); 24: a 14-pixel em centred in the cell (1920 x 2304)\n"
    "  --outline          the outline sheet: the body coverage dilated by 3 pixels (2 for 24)\n"
    "  --shadow           with --outline: a 1-pixel shadow down and right as well\n"
    "  --font FILE[:N]    the font of full-width glyphs (default: Noto Sans CJK JP by fontconfig)\n"
    "  --mono FILE[:N]    the font of half-width glyphs (default: Noto Sans Mono CJK JP)\n"
    "  -h, --help         this text\n";

// Splits FILE:INDEX at the last colon, but only when nothing but digits follows it; otherwise the
// whole text is the path and the index is 0. "a.ttc:2" gives "a.ttc" and 2, while "dir:x/b.otf"
// stays whole.
void SplitFace(const std::string& v, std::string* path, int* index) {
  size_t colon = v.rfind(':');
  // The size test turns away a colon at the very end: find_first_not_of finds nothing there
  // either, and "a.ttc:" would pass as a path with an empty index.
  if (colon != std::string::npos && colon + 1 < v.size() && v.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
    *path = v.substr(0, colon);
    *index = std::atoi(v.c_str() + colon + 1);
  } else {
    *path = v;
    *index = 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  kvtool::GlyphSheetOptions options;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!std::strcmp(a, "--outline")) {
      options.outline = true;
      continue;
    }
    if (!std::strcmp(a, "--shadow")) {
      options.shadow = true;
      continue;
    }
    // The flags without a value must be handled before this test, or one of them as the last
    // argument would be refused.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kv-glyphs: %s needs a value (kv-glyphs --help)\n", a);
      return 2;
    }
    const char* v = argv[++i];
    if (!std::strcmp(a, "-o")) {
      output = v;
    } else if (!std::strcmp(a, "--cell")) {
      // atoi gives 0 for text that is no number, and the check after the loop refuses that like
      // every size but 40 and 24.
      options.cell = std::atoi(v);
    } else if (!std::strcmp(a, "--font")) {
      SplitFace(v, &options.fontPath, &options.fontIndex);
    } else if (!std::strcmp(a, "--mono")) {
      SplitFace(v, &options.monoPath, &options.monoIndex);
    } else {
      std::fprintf(stderr, "kv-glyphs: unknown option %s (kv-glyphs --help)\n", a);
      return 2;
    }
  }
  // A run without --cell passes only if the default in GlyphSheetOptions is one of these two
  // sizes.
  if (output.empty() || (options.cell != 40 && options.cell != 24)) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  kvtool::TgaFixture tga;
  std::string error;
  // The renderer fills the size and the pixels of the same fixture, so MakeTga gets them as a
  // matching set.
  if (!kvtool::RenderGlyphSheet(options, &tga.width, &tga.height, &tga.pixels, &error)) {
    std::fprintf(stderr, "kv-glyphs: %s\n", error.c_str());
    return 1;
  }
  if (!kvtool::WriteFileBytes(output, kvtool::MakeTga(tga))) {
    std::fprintf(stderr, "kv-glyphs: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
