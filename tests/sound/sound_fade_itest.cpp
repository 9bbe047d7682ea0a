// Fades over the driven clock: cross-fade restarts, stops during a fade, fades that keep loops.
#include "sound_fixture.h"

namespace {

using kvsoundtest::DecodeOgg;
using kvsoundtest::SoundTest;
using kvsoundtest::ToneOgg;

TEST_F(SoundTest, FadeToSilenceStopsRewindsAndRestartsTheQueuedBgm) {
  AddArchive("BGM", {{"BGM_001.ogg", ToneOgg(300, 144000, 1), false}, {"BGM_002.ogg", ToneOgg(500, 144000, 2), false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(PlayBgmFile(m, &id, 1, 1, 0, 1000, 0, 255), kSoundOk);
  Run(300);
  ASSERT_EQ(PlayBgmFile(m, &id, 2, 1, 0, 1000, 0, 200), kSoundOk);
  SoundObject* s = FindSound(m, id);
  EXPECT_EQ(s->state.load(), kSoundFading);
  EXPECT_EQ(s->restartEntry.load(), Entry(0, "BGM_002.ogg"));
  EXPECT_EQ(m->currentBgm.load(), 2);
  uint32_t fadeStart = plat::TimeGetTime();
  // Halfway the volume is about half way down.
  Run(500);
  int32_t attenuation = 0;
  plat::GetVolume(s->buffer, &attenuation);
  EXPECT_LT(attenuation, -300);
  EXPECT_GT(attenuation, -900);
  uint32_t restartedAt = 0;
  for (int step = 0; step < 200 && restartedAt == 0; ++step) {
    bool queued = HasPendingRestarts(m);
    UpdateSound();  // the frame's sound update restarts the queued track
    SoundObject* now = FindSound(m, id);
    if (queued) {
      ASSERT_NE(now, nullptr);
      EXPECT_EQ(now->entry, Entry(0, "BGM_002.ogg"));
      EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
      EXPECT_EQ(GetSoundVolume(m, id), 200);
      restartedAt = plat::TimeGetTime();
    }
    Run(10);
  }
  ASSERT_NE(restartedAt, 0u);
  EXPECT_GE(restartedAt - fadeStart, 1000u);
  EXPECT_LE(restartedAt - fadeStart, 1200u);
  EXPECT_FALSE(HasPendingRestarts(m));
}

TEST_F(SoundTest, StopDuringAFadeEndsTheFadeThread) {
  AddArchive("BGM", {{"BGM_001.ogg", ToneOgg(300, 144000, 1), false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(PlayBgmFile(m, &id, 1, 0, 0, 0, 0, 255), kSoundOk);
  Run(100);
  ASSERT_EQ(FadeSound(m, id, 0, 5000), kSoundFadeStarted);
  Run(200);
  SoundObject* s = FindSound(m, id);
  EXPECT_EQ(s->fading.load(), 1);
  StopSound(m, id);
  EXPECT_EQ(s->fadeDone.load(), 1);
  EXPECT_EQ(s->fading.load(), 0);
  EXPECT_EQ(s->state.load(), kSoundStopped);
  EXPECT_EQ(s->streamDone.load(), 1);
  std::vector<int16_t> out = Run(100);
  for (int16_t v : out) ASSERT_EQ(v, 0);
  // A released sound with a running fade lets go too.
  ASSERT_EQ(PlaySound(m, id, 0), kSoundOk);
  ASSERT_EQ(FadeSound(m, id, 0, 5000), kSoundFadeStarted);
  Run(50);
  FreeSound(m, id);
  EXPECT_EQ(FindSound(m, id), nullptr);
}

TEST_F(SoundTest, FadeAboveZeroKeepsLoopsAndReaims) {
  std::vector<uint8_t> ogg = ToneOgg(440, 62400);
  AddArchive("Voice", {{"v.ogg", ogg, false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 1), kSoundOk);
  PlaySound(m, id, 2);
  Run(50);
  ASSERT_EQ(FadeSound(m, id, 128, 300), kSoundFadeStarted);
  EXPECT_EQ(GetSoundLoopCount(m, id), 2);  // kept; the refill counts it down at the data's end
  Run(150);
  // Re-aimed half way: from the volume reached so far to 250 over 200 ms.
  ASSERT_EQ(FadeSound(m, id, 250, 200), kSoundFadeStarted);
  int32_t reached = GetSoundVolume(m, id);
  EXPECT_GT(reached, 150);
  EXPECT_LT(reached, 235);
  Run(400);
  SoundObject* s = FindSound(m, id);
  EXPECT_EQ(s->fading.load(), 0);
  EXPECT_EQ(s->state.load(), kSoundPlaying);
  EXPECT_EQ(GetSoundVolume(m, id), 250);
  int32_t attenuation = 1;
  plat::GetVolume(s->buffer, &attenuation);
  EXPECT_EQ(attenuation, VolumeToAttenuation(250, 10));
  // A fade of 0 ms lands at once.
  ASSERT_EQ(FadeSound(m, id, 100, 0), kSoundFadeStarted);
  Run(20);
  EXPECT_EQ(GetSoundVolume(m, id), 100);
  EXPECT_EQ(GetSoundLoopCount(m, id), 1);  // one pass left, not turned into an endless loop
}

}  // namespace
