// kv-curve: writes a tone-curve file (768 bytes: red, green and blue curves) from per-channel
// gains and offsets, for the stage's time-of-day and background tone maps.
#include <cstdio>
#include <cstring>
#include <string>

#include "lib/native_files.h"
#include "lib/stage_images.h"

namespace {

// Reads an output path and two triples of numbers from the command line, has MakeToneCurve build
// the curve bytes from them and writes those to the file. The options may come in any order, and
// the output path and the gains are required. Usage errors exit with 2, a failed write with 1.
const char kHelp[] =
    "usage: kv-curve -o OUT.amp -g R,G,B [-a R,G,B]\n"
    "\n"
    "Each channel's curve maps i to min(255, i * gain + offset), rounded.\n"
    "\n"
    "  -o PATH     the curve file to write\n"
    "  -g R,G,B    the gains (1.0 leaves a channel as it is)\n"
    "  -a R,G,B    the offsets added after the gain (default 0,0,0)\n"
    "  -h, --help  this text\n";

// sscanf returns how many numbers it converted: "1.0,0.9" gives 2 and fails, with out[0] and
// out[1] already overwritten.
bool ParseTriple(const char* text, double out[3]) {
  return std::sscanf(text, "%lf,%lf,%lf", &out[0], &out[1], &out[2]) == 3;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  double gain[3] = {0, 0, 0}, offset[3] = {0, 0, 0};
  bool haveGain = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "kv-curve: %s needs a value (kv-curve --help)\n", a);
      return 2;
    }
    // Steps over the value so that the loop does not take it for an option; offsets such as -5,0,0
    // may therefore begin with a dash.
    const char* v = argv[++i];
    if (!std::strcmp(a, "-o")) {
      output = v;
    } else if (!std::strcmp(a, "-g")) {
      // A malformed triple leaves haveGain false, which the check after the loop answers with the
      // help text. The offsets have no such flag, so -a reports its own error at once.
      haveGain = ParseTriple(v, gain);
    } else if (!std::strcmp(a, "-a")) {
      if (!ParseTriple(v, offset)) {
        std::fprintf(stderr, "kv-curve: -a needs R,G,B\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "kv-curve: unknown option %s (kv-curve --help)\n", a);
      return 2;
    }
  }
  if (output.empty() || !haveGain) {
    std::fputs(kHelp, stderr);
    return 2;
  }
  if (!kvtool::WriteFileBytes(output, kvtool::MakeToneCurve(gain, offset))) {
    std::fprintf(stderr, "kv-curve: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
