// kv-tone: writes a generated sine tone as PCM WAV, IMA or MS ADPCM WAV, Ogg Vorbis, or MPEG silence.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "lib/native_files.h"
#include "lib/sound_writer.h"

namespace {

// Turns command line options into one block of sound bytes and writes it to the output file. main
// starts from defaults, lets later options overwrite earlier ones and checks the ranges before
// anything is computed. It then makes a 16-bit tone and passes it to the encoder that the format
// name selects. The MPEG silence is the exception: it takes its length and channel count from the
// options and leaves the tone unused.
void Usage() {
  std::printf(
      "usage: kv-tone [options] -o OUTPUT\n"
      "  --freq HZ         tone frequency (440)\n"
      "  --seconds S       length in seconds (1.0)\n"
      "  --rate R          sample rate (48000)\n"
      "  --channels N      1 or 2 (2)\n"
      "  --bits B          8 or 16 for PCM WAV (16)\n"
      "  --amplitude A     0..1 of full scale (0.5)\n"
      "  --format F        wav, ima, msadpcm, ogg or mp3silence (wav)\n"
      "  --block N         ADPCM block size in bytes (1024)\n"
      "  --quality Q       Vorbis quality -0.1..1 (0.4)\n"
      "  --serial N        Ogg stream serial number (1)\n"
      "  --bext            PCM WAV: put a \"bext\" chunk before the format\n");
}

}  // namespace

int main(int argc, char** argv) {
  double freq = 440, seconds = 1.0, amplitude = 0.5, quality = 0.4;
  int rate = 48000, channels = 2, bits = 16, block = 1024, serial = 1;
  bool bext = false;
  std::string format = "wav", out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i onto the value, so that the loop goes on with the option after it; a missing value
    // ends the program with code 2.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kv-tone: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--freq") freq = std::atof(next());
    else if (a == "--seconds") seconds = std::atof(next());
    else if (a == "--rate") rate = std::atoi(next());
    else if (a == "--channels") channels = std::atoi(next());
    else if (a == "--bits") bits = std::atoi(next());
    else if (a == "--amplitude") amplitude = std::atof(next());
    else if (a == "--format") format = next();
    else if (a == "--block") block = std::atoi(next());
    else if (a == "--quality") quality = std::atof(next());
    else if (a == "--serial") serial = std::atoi(next());
    else if (a == "--bext") bext = true;
    else if (a == "-o") out = next();
    else {
      std::fprintf(stderr, "kv-tone: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  // Refusing a negative length here matters because the cast to an unsigned frame count below has
  // no defined result for it. Without -o there is no default output, so the usage is shown.
  if (out.empty() || (channels != 1 && channels != 2) || rate <= 0 || seconds < 0 || (bits != 8 && bits != 16)) {
    Usage();
    return 2;
  }
  // The fraction is cut off: 0.5 s at 11025 Hz gives 5512 frames, not 5512.5.
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  const uint16_t ch = static_cast<uint16_t>(channels);
  std::vector<int16_t> tone = kvtool::MakeTone(freq, frames, static_cast<uint32_t>(rate), ch, amplitude);
  std::vector<uint8_t> data;
  if (format == "wav") {
    kvtool::WavOptions options;
    options.bextFirst = bext;
    // The bit depth and the bext option reach this encoder alone; the other formats ignore them.
    data = kvtool::PcmWav(tone, ch, static_cast<uint32_t>(rate), static_cast<uint16_t>(bits), options);
  } else if (format == "ima") {
    data = kvtool::ImaAdpcmWav(tone, ch, static_cast<uint32_t>(rate), static_cast<uint16_t>(block));
  } else if (format == "msadpcm") {
    data = kvtool::MsAdpcmWav(tone, ch, static_cast<uint32_t>(rate), static_cast<uint16_t>(block));
  } else if (format == "ogg") {
    data = kvtool::EncodeOggVorbis(tone, ch, static_cast<uint32_t>(rate), static_cast<float>(quality), serial);
  } else if (format == "mp3silence") {
    // An MPEG Layer III frame holds 1152 samples at 48000 Hz, so 1 s gives 41 whole frames (41.67
    // cut off). The --rate option has no effect here.
    data = kvtool::Mp3SilenceWav(static_cast<uint32_t>(seconds * 48000 / 1152), ch);
  } else {
    std::fprintf(stderr, "kv-tone: unknown format %s\n", format.c_str());
    return 2;
  }
  // An encoder that returns no bytes ends here too, before a file is written, with the same
  // message as a failed write.
  if (data.empty() || !kvtool::WriteFileBytes(out, data)) {
    std::fprintf(stderr, "kv-tone: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
