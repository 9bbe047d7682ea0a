// Ogg decoding speed: three minutes of stereo Vorbis through the 4096-byte push decoder, and
// against libvorbisfile on the same file: every sample compared, the time ratio from the medians
// of alternating rounds.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "bench_pairs.h"
#include "lib/sound_writer.h"
#include "lib/vorbis_memory.h"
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

// The push decoder's whole output, fed in 4096-byte pieces as the stream thread feeds it.
size_t PushDecode(const std::vector<uint8_t>& ogg, std::vector<uint8_t>* pcm = nullptr) {
  OggDecoder* d = NewOggDecoder();
  static std::vector<uint8_t> out(256 * 1024);
  size_t at = 0, total = 0;
  for (;;) {
    int32_t n = static_cast<int32_t>(std::min<size_t>(4096, ogg.size() - at));
    int32_t got = 0;
    int32_t r = OggDecoderDecode(d, ogg.data() + at, n, out.data(), static_cast<int32_t>(out.size()), &got);
    at += static_cast<size_t>(n);
    total += static_cast<size_t>(got);
    if (pcm) pcm->insert(pcm->end(), out.begin(), out.begin() + got);
    if (r != 1) break;
  }
  DeleteOggDecoder(d);
  return total;
}

// libvorbisfile's 16-bit little-endian signed output.
size_t FileDecode(const std::vector<uint8_t>& ogg, std::vector<int16_t>* pcm = nullptr) {
  kvtool::VorbisMemory m{&ogg, 0};
  OggVorbis_File vf;
  if (!kvtool::OpenVorbisMemory(&m, &vf)) return 0;
  std::vector<char> out(4096);
  size_t total = 0;
  int section = 0;
  long n;
  while ((n = ov_read(&vf, out.data(), static_cast<int>(out.size()), 0, 2, 1, &section)) > 0) {
    total += static_cast<size_t>(n);
    if (pcm) {
      const size_t old = pcm->size();
      pcm->resize(old + static_cast<size_t>(n) / 2);
      std::memcpy(pcm->data() + old, out.data(), static_cast<size_t>(n));
    }
  }
  ov_clear(&vf);
  return total;
}


// The conversion as the decoder did it before it went single-pass: through a double multiply
// into an i16 scratch, then byte by byte. Kept here as the reference of the PCM.
int16_t EarlierConversion(float sample) {
  double v = static_cast<double>(sample) * 32767.0;
  if (!(v > -32768.0)) return v != v ? 0 : -32768;
  if (v >= 32767.0) return 32767;
  return static_cast<int16_t>(v);
}

// libvorbisfile's rule: times 32768 in float, rounded to nearest, clipped.
int16_t VorbisfileConversion(float sample) {
  long v = std::lrintf(sample * 32768.f);
  return static_cast<int16_t>(std::clamp<long>(v, -32768, 32767));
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

// Every sample of the push decoder against the earlier conversion of the same floats, and
// libvorbisfile's own 16-bit output against its rule on them.
void CompareSamples() {
  const auto& ogg = ThreeMinutes();
  std::vector<uint8_t> push;
  PushDecode(ogg, &push);
  std::vector<int16_t> file;
  FileDecode(ogg, &file);
  int channels = 0;
  std::vector<float> floats = kvtool::VorbisFileFloats(ogg, &channels);
  size_t samples = push.size() / 2, earlierDiffer = 0, fileRuleDiffer = 0, fileDiffer = 0;
  int maxFileDiff = 0;
  const size_t common = std::min({samples, file.size(), floats.size()});
  for (size_t i = 0; i < common; ++i) {
    const int16_t ours = static_cast<int16_t>(push[2 * i] | (push[2 * i + 1] << 8));
    if (ours != EarlierConversion(floats[i])) ++earlierDiffer;
    if (file[i] != VorbisfileConversion(floats[i])) ++fileRuleDiffer;
    if (file[i] != ours) {
      ++fileDiffer;
      maxFileDiff = std::max(maxFileDiff, std::abs(file[i] - ours));
    }
  }
  std::printf("samples: push decoder %zu, libvorbisfile %zu, float reference %zu (%d channels)\n", samples,
              file.size(), floats.size(), channels);
  std::printf("push decoder against the earlier conversion of the same floats: %zu of %zu samples differ\n",
              earlierDiffer + (samples != floats.size() ? 1 : 0), samples);
  std::printf("libvorbisfile against its rule (x 32768, nearest, clipped) on the same floats: %zu differ\n",
              fileRuleDiffer);
  std::printf("push decoder against libvorbisfile: %zu samples differ, at most by %d: the decoder scales by\n"
              "32767 and truncates toward zero, libvorbisfile scales by 32768 and rounds to nearest\n",
              fileDiffer, maxFileDiff);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CompareSamples();
  const auto& ogg = ThreeMinutes();
  size_t pushBytes = 0, fileBytes = 0;
  const kvbench::PairMedians m = kvbench::AlternatingMedians(
      9, 1, [&] { pushBytes = PushDecode(ogg); }, [&] { fileBytes = FileDecode(ogg); });
  std::printf("push decoder %.1f ms, libvorbisfile %.1f ms: %.3f x libvorbisfile's time (%s PCM bytes)\n",
              m.first * 1e3, m.second * 1e3, m.first / m.second, pushBytes == fileBytes ? "same number of" : "DIFFERENT");
  return 0;
}
