// BGM channels on the stepped mixer: the cross-fade frame by frame, re-targets, the quick change,
// stops, skipping, the "bgm" switch, missing and once-played tracks.
#include "frontend_fixture.h"

namespace {

using kvfrontend::FrontEndTest;
using kvfrontend::Tone;
using kvfrontend::ToneStrength;

// Plays tracks from a small archive and reads the channel globals between updates. The base SetUp
// has to run first, as it creates the game folder and resets the state, and Start comes last, once
// the archives exist. The reset leaves channel 1 current, so the first track goes to channel 0 and
// the next to channel 1, and the tests index the channels on that basis. A fade of n frames takes
// n + 1 updates, because the first one only sets the starting volume.
class BgmTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    WriteArchive("BGM.PAK", {{"BGM_003.ogg", Tone(440, 1.0), false},
                             {"BGM_005.ogg", Tone(1320, 1.0), false},
                             {"BGM_004.ogg", Tone(660, 0.3), false}});
    WriteArchive("Se.PAK", {});
    WriteArchive("Voice.PAK", {});
    Start();
  }
};

TEST_F(BgmTest, CrossFadeOverSixtyFramesMarksTheTrackHeard) {
  PlayBgm(3, 0, 1, 255, 0, 0);
  Frames(3);
  ASSERT_EQ(gBgmChannels[0].number, 3);
  ASSERT_EQ(gBgmChannels[0].state, kBgmPlaying);
  // Kept aside because the channel's id goes back to -1 when the fade ends, and the old sound must
  // then be looked up to show that it is gone.
  const int32_t oldId = gBgmChannels[0].id;
  ASSERT_NE(oldId, -1);

  PlayBgm(5, 60, 1, 255, 0, 0);
  // The reset cleared every system variable, so the 1 comes from starting track 5.
  EXPECT_EQ(GetSystemVariable(105), 1u);
  EXPECT_EQ(gCurrentBgmChannel, 1);
  EXPECT_EQ(gCurrentBgm, 5);
  EXPECT_EQ(gBgmChannels[1].state, kBgmFadingIn);
  EXPECT_EQ(gBgmChannels[0].state, kBgmFadingOut);
  // Update n sets the fade-in to 255 n / 60 and the fade-out to 255 (60 - n) / 60.
  std::map<int, std::pair<int32_t, int32_t>> seen;
  // UpdateSound and Mix are called apart here so that the volumes can be read right after the
  // update.
  for (int frame = 0; frame <= 60; ++frame) {
    UpdateSound();
    seen[frame] = {gBgmChannels[0].volume, gBgmChannels[1].volume};
    if (frame == 30) {
      // 255 * 30 / 60 is 127.5, cut to 127. With all settings at 256 the volume sent to the sound
      // equals the channel's.
      EXPECT_EQ(GetSoundVolume(gSoundManager, gBgmChannels[1].id), 127);
      EXPECT_EQ(GetSoundVolume(gSoundManager, oldId), 127);
    }
    Mix(800);
  }
  EXPECT_EQ(seen[0], std::make_pair(255, 0));
  EXPECT_EQ(seen[30], std::make_pair(127, 127));
  EXPECT_EQ(seen[60], std::make_pair(0, 255));
  EXPECT_EQ(gBgmChannels[0].state, kBgmIdle);
  EXPECT_EQ(gBgmChannels[0].number, -1);
  EXPECT_EQ(gBgmChannels[0].id, -1);
  EXPECT_EQ(Sound(oldId), nullptr);
  EXPECT_EQ(gBgmChannels[1].state, kBgmPlaying);
  EXPECT_EQ(IsBgmSteady(), 1);
  // Listen drops what was captured before, so the mixed part of the cross-fade does not count
  // against the new tone.
  std::vector<int16_t> out = Listen(300);
  EXPECT_GT(ToneStrength(out, 1320), 20 * ToneStrength(out, 440));
  EXPECT_GT(GetBgmLevel(0), 0);
}

TEST_F(BgmTest, TheCurrentNumberOnlyRetargetsItsVolume) {
  PlayBgm(5, 0, 1, 255, 0, 0);
  Frames(2);
  const int32_t channel = gCurrentBgmChannel, id = gBgmChannels[channel].id;
  // The same number again keeps the channel and the sound and only starts a fade from 255 to 100.
  PlayBgm(5, 30, 1, 100, 0, 0);
  EXPECT_EQ(gCurrentBgmChannel, channel);
  EXPECT_EQ(gBgmChannels[channel].id, id);
  EXPECT_EQ(gBgmChannels[channel].state, kBgmVolumeFade);
  EXPECT_EQ(gBgmChannels[channel].fadeTarget, 100);
  EXPECT_EQ(gCurrentBgmVolume, 100);
  Frames(31);
  EXPECT_EQ(gBgmChannels[channel].volume, 100);
  EXPECT_EQ(gBgmChannels[channel].state, kBgmPlaying);
}

TEST_F(BgmTest, QuickChangeStartsAtFullVolumeAndFadesTheOldOverFifteen) {
  PlayBgm(3, 0, 1, 255, 0, 0);
  Frames(2);
  PlayBgm(5, -2, 1, 255, 0, 0);
  EXPECT_EQ(gBgmChannels[1].volume, 255);
  // After 15 updates the old track is still fading out; the sixteenth clears it.
  Frames(15);
  EXPECT_EQ(gBgmChannels[0].state, kBgmFadingOut);
  Frame();
  EXPECT_EQ(gBgmChannels[0].state, kBgmIdle);
  EXPECT_EQ(gBgmChannels[1].state, kBgmPlaying);
}

TEST_F(BgmTest, NumberTwoHundredStops) {
  PlayBgm(3, 0, 1, 255, 0, 0);
  Frames(2);
  // 200 acts as a stop, not as a track. The current number becomes -1 at once, while the channel
  // stays busy until its fade ends.
  PlayBgm(200, 30, 1, 255, 0, 0);
  EXPECT_EQ(gCurrentBgm, -1);
  EXPECT_EQ(gBgmChannels[0].state, kBgmFadingOut);
  Frames(31);
  EXPECT_EQ(IsBgmStopped(), 1);
  EXPECT_EQ(gBgmChannels[0].id, -1);
}

TEST_F(BgmTest, SkippingEndsEveryFadeInTheNextUpdate) {
  PlayBgm(3, 0, 1, 255, 0, 0);
  Frames(2);
  PlayBgm(5, 60, 1, 200, 0, 0);
  SetSkipping(true);
  // One update takes a 60-frame fade to its own target, 200 and not full volume, and frees the old
  // channel.
  Frame();
  EXPECT_EQ(gBgmChannels[1].state, kBgmPlaying);
  EXPECT_EQ(gBgmChannels[1].volume, 200);
  EXPECT_EQ(gBgmChannels[0].state, kBgmIdle);
}

TEST_F(BgmTest, WithBgmOffOnlyTheRequestIsKeptUntilItIsSwitchedOn) {
  // Written directly, so that PlayBgm itself meets the switch turned off.
  gSettings.bgm = 0;
  PlayBgm(5, 0, 0, 180, 0, 0);
  EXPECT_EQ(gCurrentBgm, 5);
  EXPECT_EQ(gCurrentBgmVolume, 180);
  EXPECT_EQ(gCurrentBgmLoop, 0);
  for (const BgmChannel& c : gBgmChannels) EXPECT_EQ(c.state, kBgmIdle);
  // The kept request starts now, with a fade of 60 frames to its volume of 180, although PlayBgm
  // had asked for none.
  SetBgmEnabled(1, 0);
  EXPECT_EQ(gSettings.bgm, 1);
  const BgmChannel& c = gBgmChannels[gCurrentBgmChannel];
  EXPECT_EQ(c.number, 5);
  EXPECT_EQ(c.state, kBgmFadingIn);
  EXPECT_EQ(c.fadeFrames, 60);
  EXPECT_EQ(c.fadeTarget, 180);
  EXPECT_NE(c.id, -1);
}

TEST_F(BgmTest, AMissingTrackWarnsOnceAndRunsSilently) {
  PlayBgm(9, 10, 1, 255, 0, 0);
  Frames(20);
  // One box in 20 updates: the missing file is reported at the start and not again by each update.
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"BGMのデータがありません[bgm_009.ogg]"});
  const BgmChannel& c = gBgmChannels[gCurrentBgmChannel];
  EXPECT_EQ(c.number, 9);
  EXPECT_EQ(c.id, -1);
  // The channel runs its 10-frame fade to the end even with no sound behind it.
  EXPECT_EQ(c.state, kBgmPlaying);
  EXPECT_EQ(c.volume, 255);
  EXPECT_EQ(c.levelLeft, 0);
}

TEST_F(BgmTest, ATrackPlayedOnceEndsIdle) {
  PlayBgm(4, 0, 0, 255, 0, 0);
  Frame();
  EXPECT_EQ(IsBgmStopped(), 0);
  // The stream plays out its buffer halves after the data ends (within about two seconds).
  int frames = 1;
  // The limit of 300 frames, five seconds, makes a track that never ends fail the test instead of
  // hanging it.
  while (frames < 300 && !IsBgmStopped()) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(IsBgmStopped(), 1);
  EXPECT_EQ(gBgmChannels[0].number, -1);
  EXPECT_EQ(gBgmChannels[0].id, -1);
  EXPECT_EQ(gSoundManager->head, nullptr);
}

TEST_F(BgmTest, ChannelsOutsideTheFourAreIgnored) {
  // Valid channels are 0 to 3, so 4 is the first one past the end. Such calls change nothing and
  // show no box.
  StartBgmChannel(4, 3, 0, 1, 255, 1, 0);
  FadeOutBgmChannel(-1, 10);
  PauseBgmChannel(7, 1);
  for (const BgmChannel& c : gBgmChannels) EXPECT_EQ(c.number, -1);
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
