// Shared set-up of the front-end tests: a private game folder with the three sound archives made
// by the fixture tools, the stepped mixer and the driven clock, InitSound over them, and frames
// that run the sound update and then mix one sixtieth of a second.
#pragma once
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <string>
#include <vector>
#include "core/globals.h"
#include "core/settings.h"
#include "lib/archive_writer.h"
#include "lib/sound_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "resource/archive.h"
#include "scene/system_save.h"
#include "sound/sound.h"
#include "support/testsupport.h"

namespace kvfrontend {

constexpr uint32_t kRate = 48000;

// Ogg Vorbis of a stereo tone, seconds long; each (frequency, length) is encoded once.
inline const std::vector<uint8_t>& Tone(double freq, double seconds) {
  static std::map<std::pair<double, double>, std::vector<uint8_t>> cache;
  auto& ogg = cache[{freq, seconds}];
  if (ogg.empty()) {
    const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
    ogg = kvtool::EncodeOggVorbis(kvtool::MakeTone(freq, frames, kRate, 2, 0.4), 2, kRate, 0.4f);
  }
  return ogg;
}

// A stereo 16-bit PCM WAV tone.
inline std::vector<uint8_t> WavTone(double freq, double seconds) {
  return kvtool::PcmWav(kvtool::MakeTone(freq, static_cast<uint32_t>(seconds * kRate), kRate, 2, 0.4), 2, kRate);
}

// The strength of one frequency in the left channel of interleaved stereo samples (Goertzel),
// relative to the signal's length.
inline double ToneStrength(const std::vector<int16_t>& stereo, double freq) {
  const size_t n = stereo.size() / 2;
  if (n == 0) return 0;
  const double w = 2 * M_PI * freq / kRate, coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = 0; i < n; ++i) {
    const double s = stereo[2 * i] / 32768.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - coeff * s1 * s2) / static_cast<double>(n);
}

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAudioMode(plat::AudioMode::kStepped);
    plat::EnableDrivenClock(1000);
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
    ResetFrontEndState();
    SetSysSavePath(dir_.path().c_str());
    // The program's loose-file copies and archive names are relative to the game folder.
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
  }
  void TearDown() override {
    ShutdownSound();
    plat::StopAudioCapture();
    plat::DisableDrivenClock();
    plat::SetAudioMode(plat::AudioMode::kStepped);
    ResetFrontEndState();
    cwd_.reset();
  }

  static void ResetFrontEndState() {
    gSettings.allSound = 1;
    gSettings.bgm = 1;
    gSettings.se = 1;
    gSettings.voice = 1;
    gSettings.allVolume = 256;
    gSettings.bgmVolume = 256;
    gSettings.seVolume = 256;
    gSettings.voiceVolume = 256;
    gSettings.eroVoice = 0;
    gSettings.effectSpeed = 1.0f;
    gSettings.frameRate = 60;
    gSettings.skipAll = 0;
    gUserSkip = 0;
    gScriptAutoMode = 0;
    gFpsOverride = 0;
    gEditionFlag = 1;
    for (auto& s : gCharVoiceSwitches) s = 1;
    gCurrentBgmChannel = 1;
    gCurrentBgm = -1;
    gCurrentBgmVolume = 255;
    gCurrentBgmLoop = 1;
    gPendingBgm = -1;
    gVoiceNumberOffset = 0;
    gVoiceDefaultSpeaker = 0;
    gVoiceScriptOverride = -1;
    gVoiceStartTime = 0;
    for (auto& v : gSystemVariables) v = 0;
  }

  // Skipping as the player's skip word gives it (skip all text).
  static void SetSkipping(bool on) {
    gUserSkip = on ? 1 : 0;
    gSettings.skipAll = on ? 1 : 0;
  }

  // "<game>/<folder><name>.PAK"
  void WriteArchive(const std::string& name, std::vector<kvtool::ArchiveInput> entries) {
    std::string error;
    ASSERT_TRUE(kvtool::WriteArchive(dir_ / name, std::move(entries), &error)) << error;
  }
  void MakeFolder(const std::string& name) { ASSERT_TRUE(plat::CreateDirectoryTree((dir_ / name).c_str())); }

  // InitSound with the mixer's output captured.
  void Start() {
    InitSound();
    plat::StartAudioCapture();
  }

  // One frame: the sound update, then a sixtieth of a second of mixing and clock.
  void Frame() {
    UpdateSound();
    Mix(800);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Mix(uint32_t frames) {
    plat::StepAudio(frames);
    plat::AdvanceDrivenClock(frames * 1000 / kRate);
    if (gSoundManager != nullptr) {
      EXPECT_TRUE(WaitForSoundThreads(gSoundManager));
    }
  }
  // Mixes ms of output without frames and returns what was captured since the last call.
  std::vector<int16_t> Listen(uint32_t ms) {
    plat::TakeAudioCapture();
    for (uint32_t t = 0; t < ms; t += 10) Mix(480);
    return plat::TakeAudioCapture();
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  SoundObject* Sound(int32_t id) { return FindSound(gSoundManager, id); }

  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
};

}  // namespace kvfrontend
