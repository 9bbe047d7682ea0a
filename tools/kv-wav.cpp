// kv-wav: shows a WAV file's chunks and format, and converts PCM WAV to IMA or MS ADPCM WAV.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "lib/native_files.h"
#include "lib/sound_writer.h"
#include "sound/wav_reader.h"

// Loads a WAV file whole, finds its format and data, then either prints them or encodes the
// samples again as ADPCM. Parsing comes before the command is looked at, so even info needs a file
// with a format and a data chunk. The conversions share one path: check the format, unpack the
// samples, encode, write.
int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "--help";
  if (command == "--help" || command == "-h" || argc < 3) {
    std::printf(
        "usage: kv-wav info FILE.wav          chunks, format and data of a WAV file\n"
        "       kv-wav to-ima IN.wav OUT.wav [BLOCK]   PCM 16-bit to IMA ADPCM (block 1024)\n"
        "       kv-wav to-ms IN.wav OUT.wav [BLOCK]    PCM 16-bit to MS ADPCM (block 1024)\n");
    return command == "--help" || command == "-h" ? 0 : 2;
  }
  std::vector<uint8_t> in;
  if (!kvtool::ReadWholeFile(argv[2], &in)) {
    std::fprintf(stderr, "kv-wav: cannot read %s\n", argv[2]);
    return 1;
  }
  WavInfo w;
  if (!ParseWavMemory(in.data(), static_cast<uint32_t>(in.size()), &w)) {
    std::fprintf(stderr, "kv-wav: %s is not a WAV file with a format and a data chunk\n", argv[2]);
    return 1;
  }
  const plat::WaveFormat& f = w.format;
  if (command == "info") {
    // Chunks start after the 12 bytes of "RIFF", size and "WAVE". Each has an 8-byte head, and an
    // odd size is followed by a padding byte: a 5-byte chunk moves at on by 8 + 5 + 1 = 14. The
    // condition keeps the head reads inside the file.
    for (size_t at = 12; at + 8 <= in.size();) {
      uint32_t size = in[at + 4] | (in[at + 5] << 8) | (in[at + 6] << 16) | (static_cast<uint32_t>(in[at + 7]) << 24);
      std::printf("chunk '%c%c%c%c' at %zu, %u bytes\n", in[at], in[at + 1], in[at + 2], in[at + 3], at, size);
      at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    std::printf("format tag %u, %u channels, %u Hz, %u bytes/s, block %u, %u bits, %u extra bytes\n", f.formatTag,
                f.channels, f.samplesPerSec, f.avgBytesPerSec, f.blockAlign, f.bitsPerSample, f.extraSize);
    std::printf("data at %u, %u bytes\n", w.dataStart, w.dataBytes);
    return 0;
  }
  // Format tag 1 is PCM. While info takes other formats, the loop below reads two bytes a sample,
  // so anything but 16-bit PCM would turn into noise.
  if (argc < 4 || f.formatTag != 1 || f.bitsPerSample != 16 || (f.channels != 1 && f.channels != 2)) {
    std::fprintf(stderr, "kv-wav: %s needs a 16-bit PCM input and an output name\n", command.c_str());
    return 2;
  }
  std::vector<int16_t> samples(w.dataBytes / 2);
  // Samples are little-endian, low byte first: the bytes 34 12 (hex) become 0x1234, and FF FF
  // becomes -1 through the cast.
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(in[w.dataStart + 2 * i] | (in[w.dataStart + 2 * i + 1] << 8));
  const uint16_t block = static_cast<uint16_t>(argc > 4 ? std::atoi(argv[4]) : 1024);
  std::vector<uint8_t> out;
  if (command == "to-ima") out = kvtool::ImaAdpcmWav(samples, f.channels, f.samplesPerSec, block);
  else if (command == "to-ms") out = kvtool::MsAdpcmWav(samples, f.channels, f.samplesPerSec, block);
  else {
    std::fprintf(stderr, "kv-wav: unknown command %s\n", command.c_str());
    return 2;
  }
  if (!kvtool::WriteFileBytes(argv[3], out)) {
    std::fprintf(stderr, "kv-wav: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
