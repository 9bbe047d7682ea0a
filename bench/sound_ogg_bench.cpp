// Ogg decoding speed: three minutes of stereo Vorbis through the 4096-byte push decoder, and
// against libvorbisfile on the same file.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>
#include <chrono>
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

struct Memory {
  const std::vector<uint8_t>* data;
  size_t at;
};

size_t ReadMemory(void* ptr, size_t size, size_t n, void* source) {
  auto* m = static_cast<Memory*>(source);
  size_t want = std::min(size * n, m->data->size() - m->at);
  std::memcpy(ptr, m->data->data() + m->at, want);
  m->at += want;
  return size ? want / size : 0;
}

size_t FileDecode(const std::vector<uint8_t>& ogg) {
  Memory m{&ogg, 0};
  OggVorbis_File vf;
  ov_callbacks cb{ReadMemory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&m, &vf, nullptr, 0, cb) != 0) return 0;
  std::vector<char> out(4096);
  size_t total = 0;
  int section = 0;
  long n;
  while ((n = ov_read(&vf, out.data(), static_cast<int>(out.size()), 0, 2, 1, &section)) > 0) total += static_cast<size_t>(n);
  ov_clear(&vf);
  return total;
}

void BM_OggPushDecoder(benchmark::State& state) {
  const auto& ogg = ThreeMinutes();
  for (auto _ : state) benchmark::DoNotOptimize(PushDecode(ogg));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ogg.size()));
}
BENCHMARK(BM_OggPushDecoder)->Unit(benchmark::kMillisecond);

void BM_OggVorbisFile(benchmark::State& state) {
  const auto& ogg = ThreeMinutes();
  for (auto _ : state) benchmark::DoNotOptimize(FileDecode(ogg));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ogg.size()));
}
BENCHMARK(BM_OggVorbisFile)->Unit(benchmark::kMillisecond);

// Both decoders once more, timed together, with their ratio as a counter.
void BM_OggPushToFileRatio(benchmark::State& state) {
  const auto& ogg = ThreeMinutes();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    size_t a = PushDecode(ogg);
    auto t1 = std::chrono::steady_clock::now();
    size_t b = FileDecode(ogg);
    auto t2 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(a + b);
    state.counters["push_over_vorbisfile"] =
        std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count();
    state.counters["same_pcm_bytes"] = a == b ? 1 : 0;
  }
}
BENCHMARK(BM_OggPushToFileRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
