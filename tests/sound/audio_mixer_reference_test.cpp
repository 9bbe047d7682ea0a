// The mixer against a frame-at-a-time model of the same rules (one sample read per channel and
// frame, interpolated between frames, scaled, summed, clipped): the same output samples, cursors
// and play states for every buffer format, rate, volume and loop mode mixed together.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/audio.h"

namespace {

// One voice of the reference mixer. position and step count source frames in 32.32 fixed point,
// and gain is 16.16 with 65536 as full volume. The test fills it by position in braces, so the
// order of the fields matters; playing keeps its default there.
struct Model {
  uint16_t channels, bits;
  std::vector<uint8_t> data;
  uint32_t frames;
  uint64_t position = 0, step;
  int32_t gain;
  bool looping, playing = true;

  // Brings both sample sizes to the 16-bit range: an 8-bit 0 becomes -32768, 128 becomes 0 and 255
  // becomes 32512. A mono buffer gives the same sample to both sides.
  int32_t At(uint32_t frame, int channel) const {
    const uint8_t* p = data.data() + static_cast<size_t>(frame) * channels * bits / 8;
    const int c = channels == 2 ? channel : 0;
    if (bits == 8) return (static_cast<int32_t>(p[c]) - 128) * 256;
    return static_cast<int16_t>(static_cast<uint16_t>(p[2 * c] | (p[2 * c + 1] << 8)));
  }

  // Adds n output frames to acc without clipping, because clipping is only right once all voices
  // are summed. position carries over between calls, so splitting the output into periods doesn't
  // change the result.
  void Mix(int32_t* acc, uint32_t n) {
    const uint64_t end = static_cast<uint64_t>(frames) << 32;
    for (uint32_t i = 0; i < n; ++i) {
      if (position >= end) {
        if (!looping) {
          playing = false;
          break;
        }
        // One subtraction is enough as long as step is not longer than the buffer. Here buffers
        // have at least 50 frames and the largest step is 2.
        position -= end;
      }
      const uint32_t frame = static_cast<uint32_t>(position >> 32);
      const uint32_t frac = static_cast<uint32_t>(position);
      for (int c = 0; c < 2; ++c) {
        int32_t s = At(frame, c);
        if (frac != 0) {
          const uint32_t next = frame + 1;
          // Past the last frame a looping voice blends towards its first frame, while one that
          // plays once blends towards silence.
          const int32_t s1 = next < frames ? At(next, c) : (looping ? At(0, c) : 0);
          // Widened to 64 bits because the difference takes up to 17 bits and frac 32. Halfway
          // from 100 to 200, frac is 0x80000000 and adds 50. The shift rounds negative steps down,
          // which counts as the output is compared exactly.
          s += static_cast<int32_t>((static_cast<int64_t>(s1 - s) * frac) >> 32);
        }
        acc[2 * i + c] += static_cast<int32_t>((static_cast<int64_t>(s) * gain) >> 16);
      }
      position += step;
    }
    // A voice that reaches its end on the last frame of a period stops in that period, not at the
    // start of the next, and its cursor goes back to 0.
    if (position >= end && !looping) playing = false;
    if (!playing) position = 0;
  }
};

TEST(MixerAgainstModel, EveryFormatRateAndVolumeTogether) {
  plat::SetAudioMode(plat::AudioMode::kStepped);
  plat::SoundDevice* device = nullptr;
  ASSERT_EQ(plat::DirectSoundCreate(&device), plat::DS_OK);
  plat::StartAudioCapture();
  // The fixed seed gives the same lengths and sample bytes on each run, so a mismatch can be
  // repeated.
  std::mt19937 gen(31);
  const uint32_t rates[] = {48000, 44100, 22050, 96000, 8000, 11025};
  const int32_t volumes[] = {0, -600, -2500, -10000};
  std::vector<plat::SoundBuffer*> buffers;
  std::vector<Model> models;
  int k = 0;
  for (uint16_t bits : {8, 16})
    for (uint16_t channels : {1, 2})
      for (uint32_t rate : rates)
        for (bool looping : {true, false}) {
          ++k;
          const uint32_t frames = 50 + gen() % 3000;
          plat::BufferDesc d;
          d.flags = 0x818A;
          d.format = plat::MakePcmFormat(channels, rate, bits);
          d.bytes = frames * d.format.blockAlign;
          plat::SoundBuffer* b = nullptr;
          ASSERT_EQ(plat::CreateSoundBuffer(device, d, &b), plat::DS_OK);
          // The step is source frames per output frame at 48000 Hz: 96000 gives exactly 2, 22050
          // gives 0.459375, cut to 32 fraction bits.
          Model m{channels, bits, std::vector<uint8_t>(d.bytes), frames, 0,
                  (static_cast<uint64_t>(rate) << 32) / 48000, 0, looping};
          for (auto& byte : m.data) byte = static_cast<uint8_t>(gen());
          void *p1, *p2;
          uint32_t n1, n2;
          plat::LockBuffer(b, 0, d.bytes, &p1, &n1, &p2, &n2, 0);
          // A lock from offset 0 over the full size doesn't wrap, so the first part covers the
          // whole buffer.
          std::memcpy(p1, m.data.data(), n1);
          plat::UnlockBuffer(b, p1, n1, p2, n2);
          const int32_t volume = volumes[k % 4];
          plat::SetVolume(b, volume);
          // Volume is in hundredths of a decibel: -600 gives 65536 * 10^-0.3, rounded to 32846.
          // The lowest setting needs its own case, since the formula would round to 1 there
          // instead of silence.
          m.gain = volume <= -10000 ? 0 : static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
          if (k % 5 == 0) {  // starts in the middle
            const uint32_t at = (frames / 3) * d.format.blockAlign;
            plat::SetCurrentPosition(b, at);
            m.position = static_cast<uint64_t>(frames / 3) << 32;
          }
          plat::PlayBuffer(b, looping ? plat::DSBPLAY_LOOPING : 0);
          buffers.push_back(b);
          models.push_back(std::move(m));
        }
  // Drops what was captured during setup, so that the first period compares from its first sample.
  plat::TakeAudioCapture();
  for (uint32_t period : {1u, 7u, 480u, 1024u, 333u, 4096u, 2u, 1024u, 9000u, 1024u}) {
    SCOPED_TRACE(period);
    std::vector<int32_t> acc(2 * period, 0);
    for (Model& m : models)
      if (m.playing) m.Mix(acc.data(), period);
    ASSERT_EQ(plat::StepAudio(period), period);
    const std::vector<int16_t> got = plat::TakeAudioCapture();
    ASSERT_EQ(got.size(), acc.size());
    for (size_t i = 0; i < acc.size(); ++i)
      ASSERT_EQ(got[i], std::clamp(acc[i], -32768, 32767)) << "sample " << i;
    for (size_t j = 0; j < buffers.size(); ++j) {
      uint32_t play = 0, status = 0;
      plat::GetCurrentPosition(buffers[j], &play, nullptr);
      plat::GetStatus(buffers[j], &status);
      const Model& m = models[j];
      // The cursor is a byte offset of a whole frame with the fraction dropped: at frame 10.5 of a
      // 16-bit stereo buffer it is 10 * 2 * 16 / 8 = 40.
      EXPECT_EQ(play, static_cast<uint32_t>(m.position >> 32) * m.channels * m.bits / 8) << j;
      EXPECT_EQ((status & plat::DSBSTATUS_PLAYING) != 0, m.playing) << j;
    }
  }
  plat::StopAudioCapture();
  for (plat::SoundBuffer* b : buffers) plat::ReleaseSoundBuffer(b);
  plat::ReleaseSoundDevice(device);
}

}  // namespace

namespace {

// A looping buffer shorter than one source step (one frame at 384 kHz: eight frames per output
// frame) wraps several times per output frame and keeps giving its one frame, never reading past it.
TEST(MixerAgainstModel, ABufferShorterThanOneStepWrapsWithinItself) {
  plat::SetAudioMode(plat::AudioMode::kStepped);
  plat::SoundDevice* device = nullptr;
  ASSERT_EQ(plat::DirectSoundCreate(&device), plat::DS_OK);
  plat::StartAudioCapture();
  plat::BufferDesc d;
  d.flags = 0x818A;
  d.format = plat::MakePcmFormat(1, 384000, 16);
  d.bytes = 2;
  plat::SoundBuffer* b = nullptr;
  ASSERT_EQ(plat::CreateSoundBuffer(device, d, &b), plat::DS_OK);
  void *p1, *p2;
  uint32_t n1, n2;
  plat::LockBuffer(b, 0, 2, &p1, &n1, &p2, &n2, 0);
  const int16_t sample = 1234;
  std::memcpy(p1, &sample, 2);
  plat::UnlockBuffer(b, p1, n1, p2, n2);
  plat::PlayBuffer(b, plat::DSBPLAY_LOOPING);
  plat::TakeAudioCapture();
  ASSERT_EQ(plat::StepAudio(5), 5u);
  // Five output frames of two channels make ten samples. The step is exactly 8 frames, so the
  // fraction stays 0 and the single sample comes out unblended on both sides.
  EXPECT_EQ(plat::TakeAudioCapture(), std::vector<int16_t>(10, sample));
  plat::StopAudioCapture();
  plat::ReleaseSoundBuffer(b);
  plat::ReleaseSoundDevice(device);
}

}  // namespace
