// Mixer CPU: 16 streamed-size buffers playing at once (mixed rates and formats), stepped.
#include <benchmark/benchmark.h>
#include <vector>
#include "lib/sound_writer.h"
#include "platform/audio.h"

namespace {

void BM_Mixer16Streams(benchmark::State& state) {
  plat::SetAudioMode(plat::AudioMode::kStepped);
  plat::SoundDevice* device = nullptr;
  if (plat::DirectSoundCreate(&device) != plat::DS_OK) {
    state.SkipWithError("no stepped device");
    return;
  }
  std::vector<plat::SoundBuffer*> buffers;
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
  for (auto _ : state) plat::StepAudio(1024);  // one device period
  state.counters["realtime_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1024 / 48000, benchmark::Counter::kIsRate);
  for (plat::SoundBuffer* b : buffers) plat::ReleaseSoundBuffer(b);
  plat::ReleaseSoundDevice(device);
}
BENCHMARK(BM_Mixer16Streams);

}  // namespace

BENCHMARK_MAIN();
