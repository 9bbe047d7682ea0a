// The front end's smaller calls: volume re-sends from the sound dialog, the pending BGM, the
// pause box, fading out every slot or voice, the voice switches, numbering and the system SEs.
#include "frontend_fixture.h"

namespace {

using kvfrontend::FrontEndTest;
using kvfrontend::Tone;
using kvfrontend::WavTone;

// Calls the front end's entry points and checks the globals they leave and the volumes the sound
// manager received. Two volumes have to be kept apart: a channel's own, from 0 to 255, and the
// sent one, which is the channel's scaled by the overall setting and by the setting for its kind,
// both out of 256. The archives hold just the few sounds used here, and each test begins from the
// state the base fixture resets.
class CallsTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    WriteArchive("BGM.PAK", {{"BGM_003.ogg", Tone(440, 1.0), false}, {"BGM_007.ogg", Tone(500, 1.0), false}});
    WriteArchive("Se.PAK", {{"SE_0003.ogg", Tone(990, 1.0), false},
                            {"SE_8903.wav", WavTone(660, 0.2), true},
                            {"SE_8905.wav", WavTone(880, 0.2), true}});
    WriteArchive("Voice.PAK", {{"2001_0001_01.ogg", Tone(300, 2.0), false}, {"2001_0002_01.ogg", Tone(330, 2.0), false}});
    Start();
  }
};

TEST_F(CallsTest, VolumesAreSentAgainWithTheGivenSetting) {
  PlayBgm(3, 0, 1, 200, 0, 0);
  StartSeSlot(0, 3, 0, 1, 200, 0);
  PlayVoice(0, 1, 2001, 1, 200, 1, 1);
  Frame();
  ApplyBgmVolume(128);
  ApplySeVolume(64);
  ApplyVoiceVolume(0);
  // 200 * 256 * 128 / 65536 is 100: the volume times the overall and the BGM setting, each a
  // fraction of 256.
  EXPECT_EQ(GetSoundVolume(gSoundManager, gBgmChannels[gCurrentBgmChannel].id), 200 * 256 * 128 / 65536);
  EXPECT_EQ(GetSoundVolume(gSoundManager, gSeSlots[0].id), 200 * 256 * 64 / 65536);
  EXPECT_EQ(GetSoundVolume(gSoundManager, gVoiceChannels[0].id), 0);
  // ApplyBgmVolume did not store its 128. Both settings are still 256, so 255 passes through
  // whole.
  EXPECT_EQ(BgmSentVolume(255), 255);
  gSettings.allVolume = 195;
  gSettings.bgmVolume = 134;
  // The products are divided once at the end: 255 * 195 * 134 / 65536 gives 101.
  EXPECT_EQ(BgmSentVolume(255), 255 * 195 * 134 / 65536);
  gSettings.seVolume = 999;  // out of range in the INI: taken as 256
  EXPECT_EQ(SeSentVolume(255), 255 * 195 / 256);
}

TEST_F(CallsTest, APendingBgmPlaysOnceAsked) {
  SetPendingBgm(7);
  // Setting a pending track starts nothing by itself.
  EXPECT_EQ(GetCurrentBgm(), -1);
  PlayPendingBgm();
  EXPECT_EQ(GetCurrentBgm(), 7);
  EXPECT_EQ(gPendingBgm, -1);
  EXPECT_NE(gBgmChannels[gCurrentBgmChannel].id, -1);
  PlayPendingBgm();  // nothing pending
  EXPECT_EQ(GetCurrentBgm(), 7);
}

TEST_F(CallsTest, PauseOnlyMarksTheChannelAndSaysSo) {
  PlayBgm(3, 0, 1, 255, 0, 0);
  Frame();
  EXPECT_EQ(PauseBgm(1), 1);
  EXPECT_EQ(gBgmChannels[gCurrentBgmChannel].state, kBgmPaused);
  EXPECT_EQ(IsBgmSteady(), 0);
  // The mark does not reach the sound, which goes on playing while the channel counts as paused.
  EXPECT_EQ(IsSoundPlaying(gSoundManager, gBgmChannels[gCurrentBgmChannel].id), kSoundPlaying);
  PauseBgm(0);
  EXPECT_EQ(gBgmChannels[gCurrentBgmChannel].state, kBgmPlaying);
  // Both calls show the box, the one that sets the pause and the one that lifts it.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"BGM-PAUSE命令は未実装です", "BGM-PAUSE命令は未実装です"}));
  FadeBgmVolume(50, 10);
  Frames(11);
  EXPECT_EQ(gBgmChannels[gCurrentBgmChannel].volume, 50);
}

TEST_F(CallsTest, FadingOutEverySlotAndEveryVoice) {
  StartSeSlot(0, 3, 0, 1, 255, 0);
  StartSeSlot(1, 3, 0, 1, 255, 0);
  PlayVoice(0, 1, 2001, 1, 255, 1, 1);
  PlayVoice(1, 2, 2001, 2, 255, 1, 1);
  Frame();
  FadeOutAllSeSlots(10);
  FadeOutAllVoices(10);
  Frames(12);
  // For effects the fade also frees the slot.
  EXPECT_EQ(gSeSlots[0].inUse, 0);
  EXPECT_EQ(gSeSlots[1].inUse, 0);
  EXPECT_EQ(gVoiceChannels[0].volume, 0);
  EXPECT_NE(gVoiceChannels[0].id, -1);  // a fade without the stop keeps the voice
}

TEST_F(CallsTest, VoiceSwitchAndTheSecondChannelsReturn) {
  PlayVoice(1, 1, 2001, 1, 180, 1, 1);
  Frame();
  FadeVoiceChannel(1, 0, 1);
  Frame();
  // At 1 the channel is neither silent nor at its own 180, which leaves the restore something to
  // raise.
  ASSERT_EQ(gVoiceChannels[1].volume, 1);
  RestoreSecondVoiceVolume();  // channel 0 is silent: back to 180 over 30 frames
  Frames(31);
  EXPECT_EQ(gVoiceChannels[1].volume, 180);
  SetVoiceEnabled(0, 0);
  EXPECT_EQ(gSettings.voice, 0);
  Frame();
  // The switch takes effect on a running voice by the next update.
  EXPECT_EQ(gVoiceChannels[1].volume, 0);
  SetVoiceEnabled(1, 0);
  EXPECT_EQ(gSettings.voice, 1);
}

TEST_F(CallsTest, NumberOffsetAndSpeakerOverride) {
  AddVoiceNumberOffset(3);
  AddVoiceNumberOffset(2);
  EXPECT_EQ(gVoiceNumberOffset, 5);
  // Offsets add up, 3 + 2 = 5, but 0 clears the sum instead of adding nothing.
  AddVoiceNumberOffset(0);
  EXPECT_EQ(gVoiceNumberOffset, 0);
  AddVoiceNumberOffset(4);
  // A speaker of -1 leaves the offset alone, while a real number sets the override and clears it.
  SetVoiceSpeaker(-1);
  EXPECT_EQ(gVoiceNumberOffset, 4);
  SetVoiceSpeaker(2001);
  EXPECT_EQ(gVoiceScriptOverride, 2001);
  EXPECT_EQ(gVoiceNumberOffset, 0);
  // 37 and 26 are mapped to 99 and 98; the other two numbers tried come back unchanged.
  EXPECT_EQ(MapVoiceCharacter(37), 99);
  EXPECT_EQ(MapVoiceCharacter(26), 98);
  EXPECT_EQ(MapVoiceCharacter(38), 38);
  EXPECT_EQ(MapVoiceCharacter(100), 100);
}

TEST_F(CallsTest, TheSystemEffectsAndStoppingEverything) {
  PlaySystemSe8903();
  PlaySystemSe8905();
  PlayTitleSe8905();
  int busy = 0;
  for (int32_t h : gSeHandles) busy += h != -1;
  // Each of the three calls takes a handle of its own.
  EXPECT_EQ(busy, 3);
  StartSeSlot(2, 3, 0, 1, 255, 0);
  StopAllSounds();
  for (int32_t h : gSeHandles) EXPECT_EQ(h, -1);
  EXPECT_EQ(gSeSlots[2].inUse, 0);
  // An empty list shows that the sounds themselves were released, not only the handles and slots
  // cleared.
  EXPECT_EQ(gSoundManager->head, nullptr);
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
