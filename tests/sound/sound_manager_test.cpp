// The sound manager: the volume formula, the id bitmap, device set-up without and with a device.
#include "sound_fixture.h"

namespace {

using kvsoundtest::SoundTest;

// Checks the manager's bookkeeping more than its playback: the volume curve, the bitmap that hands
// out ids, and what a new manager holds with and without an audio device. The curve needs no
// manager and runs as a plain test; the rest start one through the fixture. The audio mode has to
// be chosen before StartManager, since the device is set up there.
TEST(SoundVolume, AttenuationTable) {
  // The result is in hundredths of a decibel, 2000 * log10(volume / 255 * master / 10), cut toward
  // zero: 64 at master 10 is -1200.72 and gives -1200. A volume of zero or less, or a master of 0,
  // gives the floor of -10000.
  struct Case {
    float volume;
    int32_t master;
    int32_t expected;
  } cases[] = {{255, 10, 0}, {128, 10, -598}, {1, 10, -4813}, {0, 10, -10000},
               {255, 0, -10000}, {-3, 10, -10000}, {255, 5, -602}, {64, 10, -1200}};
  for (const Case& c : cases)
    EXPECT_EQ(VolumeToAttenuation(c.volume, c.master), c.expected) << c.volume << " " << c.master;
}

TEST_F(SoundTest, IdBitmap) {
  SoundManager* m = StartManager();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(FindFreeSoundId(m), i);
    MarkSoundId(m, i, 1);
  }
  MarkSoundId(m, 2, 0);
  // The lowest free id is handed out, not the one after the last.
  EXPECT_EQ(FindFreeSoundId(m), 2);
  auto before = m->idBitmap;
  MarkSoundId(m, 1024, 1);
  MarkSoundId(m, -1, 1);
  EXPECT_EQ(m->idBitmap, before);
  // Some ids are marked twice here, so marking must set the bit and not flip it.
  for (int i = 0; i < kSoundIdCount; ++i) MarkSoundId(m, i, 1);
  EXPECT_EQ(FindFreeSoundId(m), -1);
  // No free id: a load fails with 768 and holds no id.
  int32_t id = 7;
  EXPECT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 1), kSoundFailed);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(FindSound(m, -1), nullptr);
}

TEST_F(SoundTest, ManagerRecordsAndKeepAlive) {
  SoundManager* m = StartManager();
  EXPECT_EQ(m->ready, 1u);
  ASSERT_NE(m->keepAlive, nullptr);
  uint32_t status = 0;
  plat::GetStatus(m->keepAlive, &status);
  EXPECT_EQ(status, plat::DSBSTATUS_PLAYING | plat::DSBSTATUS_LOOPING);
  int32_t v = 0;
  plat::GetVolume(m->keepAlive, &v);
  EXPECT_EQ(v, -10000);
  EXPECT_EQ(plat::GetBufferBytes(m->keepAlive), 48000u);
  std::vector<int16_t> out = Run(20);
  for (int16_t s : out) ASSERT_EQ(s, 0);
  SetVoiceNumbering(m, 5, 3);
  SetVoiceNumbering(m, -1, -1);
  // The two calls leave A at 6, one above the 5 given, and B at the given 3.
  EXPECT_EQ(m->voiceNumberA, 6);
  EXPECT_EQ(m->voiceNumberB, 3);
  // No sound has id 9; each query answers with its own default.
  EXPECT_EQ(GetSoundLoopCount(m, 9), 1);
  EXPECT_EQ(GetSoundEntry(m, 9), -1);
  EXPECT_EQ(GetSoundVolume(m, 9), 0);
  Init3DListener(m, 1.0f);
  ASSERT_NE(m->listener, nullptr);
  EXPECT_EQ(plat::GetListenerValues(m->listener).rolloffFactor, 5.0f);
  EXPECT_EQ(plat::GetListenerValues(m->listener).position[0], 65535.0f);
}

TEST_F(SoundTest, WithoutADeviceNothingLoads) {
  plat::SetAudioMode(plat::AudioMode::kNone);
  AddArchive("BGM", {{"BGM_001.ogg", kvsoundtest::ToneOgg(440, 48000), false}});
  SoundManager* m = StartManager();
  EXPECT_EQ(m->ready, 0u);
  int32_t id = -1;
  EXPECT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 1), kSoundOk);  // refused quietly
  EXPECT_EQ(id, -1);
  EXPECT_EQ(m->head, nullptr);
  EXPECT_EQ(PlayBgmFile(m, &id, 1, 0, 0, 0, 0, 255), kSoundFailed);
  EXPECT_EQ(PlaySound(m, 0, 1), kSoundFailed);
  // Has to cope with a manager that has no device and no sounds.
  UpdateSound();
}

TEST_F(SoundTest, DummyDriverGivesAWorkingDevice) {
  kvtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  plat::SetAudioMode(plat::AudioMode::kDevice);
  SoundManager* m = StartManager();
  EXPECT_EQ(m->ready, 1u);
  EXPECT_FALSE(plat::EnumerateSoundDevices().empty());
}

}  // namespace
