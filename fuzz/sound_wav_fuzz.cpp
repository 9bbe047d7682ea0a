// Fuzz target: the WAV chunk walk and the static sound build (formats, sizes, compressed data).
#include <cstddef>
#include <cstdint>
#include <vector>
#include "sound/wav_reader.h"
#include "platform/acm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavInfo w;
  if (size > 0x7FFFFFFF || !ParseWavMemory(data, static_cast<uint32_t>(size), &w)) return 0;
  if (w.dataStart > size || w.dataBytes > size - w.dataStart) __builtin_trap();
  plat::WaveFormat f = w.format;
  if (f.formatTag == plat::kWaveFormatPcm) {
    NormalizePcmFormat(&f);
    return 0;
  }
  // A compressed format goes through the converter the way a static sound does, kept small.
  plat::WaveFormat pcm;
  pcm.formatTag = plat::kWaveFormatPcm;
  if (plat::AcmFormatSuggest(f, &pcm, plat::ACM_FORMATSUGGESTF_WFORMATTAG) != 0) return 0;
  plat::AcmStream* s = nullptr;
  if (plat::AcmStreamOpen(&s, f, pcm, 0) != 0) return 0;
  uint32_t dst = 0;
  uint32_t src = w.dataBytes < 65536 ? w.dataBytes : 65536;
  if (plat::AcmStreamSize(s, src, &dst, plat::ACM_STREAMSIZEF_SOURCE) == 0 && dst <= (64u << 20)) {
    std::vector<uint8_t> in(data + w.dataStart, data + w.dataStart + src), out(dst);
    plat::AcmStreamHeader h;
    h.source = in.data();
    h.sourceLength = src;
    h.destination = out.data();
    h.destinationLength = dst;
    plat::AcmStreamPrepareHeader(s, &h);
    plat::AcmStreamConvert(s, &h, plat::ACM_STREAMCONVERTF_BLOCKALIGN | plat::ACM_STREAMCONVERTF_START |
                                      plat::ACM_STREAMCONVERTF_END);
  }
  plat::AcmStreamClose(s);
  return 0;
}
