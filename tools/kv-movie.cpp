// kv-movie: writes a small movie of numbered solid-colour frames and a tone (Ogg Theora, WebM or AVI).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/movie_writer.h"

namespace {

// Collects the movie's options from the command line and passes them to WriteMovie, which makes
// the file and explains a failure in an error text. Options that are not given keep the defaults
// of MovieOptions; only the output path is required. Usage errors exit with 2, a failed write with
// 1.
void Usage() {
  std::printf(
      "usage: kv-movie [options] -o OUTPUT\n"
      "  --size WxH        picture size (64x48)\n"
      "  --frames N        number of frames (8)\n"
      "  --rate R          frames a second (10)\n"
      "  --format F        ogg (Theora, Vorbis), webm (VP8, Vorbis) or avi (VP8, PCM) (ogg)\n"
      "  --no-tone         picture only\n"
      "  --no-picture      the tone alone, in Ogg Vorbis\n");
}

}  // namespace

int main(int argc, char** argv) {
  kvtool::MovieOptions options;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and moves i past it. Only the branches of options with a value
    // call it, so a flag may stand last on the line. It ends the process when no argument is left,
    // so its callers need no test for null.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kv-movie: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--size") {
      // Both numbers must convert: "64x48" gives 2, while "64" gives 1 and is refused.
      if (std::sscanf(next(), "%dx%d", &options.width, &options.height) != 2) {
        std::fprintf(stderr, "kv-movie: --size wants WxH\n");
        return 2;
      }
    } else if (a == "--frames") options.frames = std::atoi(next());
    else if (a == "--rate") options.rate = std::atoi(next());
    else if (a == "--format") {
      if (!kvtool::ParseMovieContainer(next(), &options.container)) {
        std::fprintf(stderr, "kv-movie: unknown format (ogg, webm or avi)\n");
        return 2;
      }
    } else if (a == "--no-tone") options.tone = false;
    else if (a == "--no-picture") options.picture = false;
    else if (a == "-o") out = next();
    else {
      std::fprintf(stderr, "kv-movie: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  if (out.empty()) {
    Usage();
    return 2;
  }
  std::string error;
  if (!kvtool::WriteMovie(out, options, &error)) {
    std::fprintf(stderr, "kv-movie: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
