// Mixer CPU: 16 streamed-size buffers playing at once (mixed rates and formats), stepped; the
// share of one core is printed from the median of timed rounds of device periods.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_pairs.h"
#include "lib/sound_writer.h"
#include "platform/audio.h"

namespace {

constexpr uint32_t kPeriod = 1024;  // frames of one device period at 48 kHz

struct SixteenStreams {
  plat::SoundDevice* device = nullptr;
  std::vector<plat::SoundBuffer*> buffers;

  SixteenStreams() {
    plat::SetAudioMode(plat::AudioMode::kStepped);
    if (plat::DirectSoundCreate(&device) != plat::DS_OK) {
      device = nullptr;
      return;
    }
    const uint32_t rates[4] = {48000, 44100, 22050, 32000};
    for (int i = 0; i < 16; ++i) {
      uint16_t channels = i % 3 == 0 ? 1 : 2;
      uint32_t rate = rates[i % 4];
      plat::BufferDesc d;
      d.flags = 0x818A;
      d.format = plat::MakePcmFormat(channels, rate, 16);
      d.bytes = 2 * d.format.avgBytesPerSec;  // two halves of a second, as a stream has
      plat::SoundBuffer* b = nullptr;
      plat::CreateSoundBuffer(device, d, &b);
      std::vector<uint8_t> pcm = kvtool::PcmBytes(kvtool::MakeTone(200 + 50 * i, 2 * rate, rate, channels, 0.05), 16);
      void *p1, *p2;
      uint32_t n1, n2;
      plat::LockBuffer(b, 0, d.bytes, &p1, &n1, &p2, &n2, 0);
      std::copy(pcm.begin(), pcm.begin() + n1, static_cast<uint8_t*>(p1));
      plat::UnlockBuffer(b, p1, n1, p2, n2);
      plat::SetVolume(b, -600 * (i % 4));
      plat::PlayBuffer(b, plat::DSBPLAY_LOOPING);
      buffers.push_back(b);
    }
  }
  ~SixteenStreams() {
    for (plat::SoundBuffer* b : buffers) plat::ReleaseSoundBuffer(b);
    if (device) plat::ReleaseSoundDevice(device);
  }
};

void BM_Mixer16Streams(benchmark::State& state) {
  SixteenStreams streams;
  if (!streams.device) {
    state.SkipWithError("no stepped device");
    return;
  }
  for (auto _ : state) plat::StepAudio(kPeriod);
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPeriod / 48000, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mixer16Streams);

// Rounds of 200 periods (4.3 s of sound each); the median round's time over the sound's length.
void PrintCoreShare() {
  SixteenStreams streams;
  if (!streams.device) return;
  constexpr int kPeriodsPerRound = 200;
  std::vector<double> rounds;
  for (int r = 0; r < 21; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int p = 0; p < kPeriodsPerRound; ++p) plat::StepAudio(kPeriod);
    rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  const double sound = static_cast<double>(kPeriodsPerRound) * kPeriod / 48000.0;
  std::printf("mixer, 16 streams: %.3f ms per %.2f s of sound: %.3f %% of one core (median of 21 rounds)\n",
              kvbench::Median(rounds) * 1e3, sound, 100.0 * kvbench::Median(rounds) / sound);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintCoreShare();
  return 0;
}
