// Shared set-up of the sound tests: archives made by the fixture tools in a private folder, the
// stepped mixer, the driven clock and a sound manager over them.
#pragma once
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "lib/archive_writer.h"
#include "lib/sound_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "resource/archive.h"
#include "sound/sound.h"
#include "support/testsupport.h"

namespace kvsoundtest {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kBlockFrames = 480;  // 10 ms steps of the mixer

inline std::vector<uint8_t> Bytes16(const std::vector<int16_t>& s) {
  return kvtool::PcmBytes(s, 16);
}

// All PCM the decoder gives for an Ogg file fed in 4096-byte pieces.
inline std::vector<int16_t> DecodeOgg(const std::vector<uint8_t>& ogg) {
  OggDecoder* d = NewOggDecoder();
  std::vector<uint8_t> out(256 * 1024), pcm;
  size_t at = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    int32_t n = static_cast<int32_t>(std::min<size_t>(4096, ogg.size() - at));
    int32_t got = 0;
    int32_t r = OggDecoderDecode(d, ogg.data() + at, n, out.data(), 256 * 1024, &got);
    at += static_cast<size_t>(n);
    pcm.insert(pcm.end(), out.begin(), out.begin() + got);
    if (r != 1) break;
  }
  DeleteOggDecoder(d);
  std::vector<int16_t> samples(pcm.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
  return samples;
}

// A stereo 48 kHz tone as Ogg Vorbis (frames per channel).
inline std::vector<uint8_t> ToneOgg(double freq, uint32_t frames, int serial = 1) {
  return kvtool::EncodeOggVorbis(kvtool::MakeTone(freq, frames, kRate, 2, 0.4), 2, kRate, 0.4f, serial);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAudioMode(plat::AudioMode::kStepped);
    plat::EnableDrivenClock(1000);
  }
  void TearDown() override {
    if (manager_ != nullptr) {
      gSoundManager = nullptr;
      DeleteSoundManager(manager_);
    }
    delete archives_;
    plat::StopAudioCapture();
    plat::DisableDrivenClock();
  }

  // Writes the archive "<dir>/<name>.PAK" and opens it into the next slot.
  int32_t AddArchive(const std::string& name, std::vector<kvtool::ArchiveInput> entries) {
    if (archives_ == nullptr) archives_ = new ArchiveManager;
    std::string error;
    EXPECT_TRUE(kvtool::WriteArchive(dir_ / (name + ".PAK"), std::move(entries), &error)) << error;
    return archives_->OpenArchive((dir_.path() + "/" + name).c_str());
  }

  // The manager over slots 0 (BGM), 1 (SE), 2 (voice); masters 10.
  SoundManager* StartManager(uint8_t slotBgm2 = 3, uint8_t slotSe2 = 4, uint8_t slotVoice2 = 5) {
    if (archives_ == nullptr) archives_ = new ArchiveManager;
    manager_ = NewSoundManager();
    CreateSoundManager(manager_, nullptr, archives_, 0, 1, 2, slotBgm2, slotSe2, slotVoice2, 10, 10, 10, 0);
    gSoundManager = manager_;
    plat::StartAudioCapture();
    return manager_;
  }

  // Steps the mixer by ms in 10 ms blocks, letting the sound threads handle each block, and
  // returns the captured output.
  std::vector<int16_t> Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      plat::StepAudio(kBlockFrames);
      plat::AdvanceDrivenClock(10);
      EXPECT_TRUE(WaitForSoundThreads(manager_));
    }
    return plat::TakeAudioCapture();
  }

  int32_t Entry(int32_t slot, const char* name) { return archives_->FindArchiveEntry(slot, name, 0); }

  kvtest::TempDir dir_;
  ArchiveManager* archives_ = nullptr;
  SoundManager* manager_ = nullptr;
};

}  // namespace kvsoundtest
