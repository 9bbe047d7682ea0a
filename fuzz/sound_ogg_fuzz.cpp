// Fuzz target: the Ogg Vorbis push decoder on arbitrary bytes, fed in pieces as the refill does.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "sound/ogg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  OggDecoder* d = NewOggDecoder();
  plat::WaveFormat format;
  OggDecoderOpen(d, data, static_cast<int32_t>(size < 4096 ? size : 4096), &format);
  std::vector<uint8_t> out(64 * 1024);
  size_t at = 0;
  // A small output buffer exercises the held-back path; the loop ends with the data or an error.
  for (int calls = 0; calls < 10000; ++calls) {
    int32_t n = static_cast<int32_t>(size - at < 4096 ? size - at : 4096);
    int32_t got = 0;
    int32_t r = OggDecoderDecode(d, data + at, n, out.data(), static_cast<int32_t>(out.size()), &got);
    at += static_cast<size_t>(n);
    if (r != 1) break;
  }
  DeleteOggDecoder(d);
  return 0;
}
