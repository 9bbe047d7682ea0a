// Ogg decoding speed: three minutes of stereo Vorbis through the 4096-byte push decoder.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include "lib/sound_writer.h"
#include "sound/ogg_decoder.h"

namespace {

const std::vector<uint8_t>& ThreeMinutes() {
  static const std::vector<uint8_t> ogg = [] {
    // Three minutes of a stereo chord: a few tones summed, 48 kHz.
    const uint32_t frames = 48000 * 180;
    std::vector<int16_t> a = kvtool::MakeTone(220, frames, 48000, 2, 0.3);
    std::vector<int16_t> b = kvtool::MakeTone(277.2, frames, 48000, 2, 0.2);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<int16_t>(a[i] + b[i]);
    return kvtool::EncodeOggVorbis(a, 2, 48000, 0.4f);
  }();
  return ogg;
}

size_t PushDecode(const std::vector<uint8_t>& ogg) {
  OggDecoder* d = NewOggDecoder();
  std::vector<uint8_t> out(256 * 1024);
  size_t at = 0, total = 0;
  for (;;) {
    int32_t n = static_cast<int32_t>(std::min<size_t>(4096, ogg.size() - at));
    int32_t got = 0;
    int32_t r = OggDecoderDecode(d, ogg.data() + at, n, out.data(), static_cast<int32_t>(out.size()), &got);
    at += static_cast<size_t>(n);
    total += static_cast<size_t>(got);
    if (r != 1) break;
  }
  DeleteOggDecoder(d);
  return total;
}

void BM_OggPushDecoder(benchmark::State& state) {
  const auto& ogg = ThreeMinutes();
  for (auto _ : state) benchmark::DoNotOptimize(PushDecode(ogg));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ogg.size()));
}
BENCHMARK(BM_OggPushDecoder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
