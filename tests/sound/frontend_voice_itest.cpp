// Voice channels on the stepped mixer: file names, mutes, ducking of a second voice of the same
// character, skipping, frame-counted fades, the first edition's archive and the done queries.
#include "frontend_fixture.h"
#include "scene/message_window.h"

namespace {

using kvfrontend::FrontEndTest;
using kvfrontend::Tone;

// Archive entries are named speaker_number_character, zero-padded to 4, 4 and 2 digits, and a
// voice can sound only if the name built from its channel fields is present. The 2001 tones in the
// main archive last three seconds, so they outlast the short frame runs in these tests.
class VoiceTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    WriteArchive("BGM.PAK", {});
    WriteArchive("Se.PAK", {});
    WriteArchive("Voice.PAK", {{"1203_0007_03.ogg", Tone(300, 1.0), false},
                               {"2001_0001_01.ogg", Tone(350, 3.0), false},
                               {"2001_0002_01.ogg", Tone(420, 3.0), false},
                               {"2001_0003_02.ogg", Tone(510, 3.0), false},
                               {"0500_0004_00.ogg", Tone(600, 1.0), false},
                               {"9500_0000_01.ogg", Tone(700, 0.5), false}});
    // Number 9 exists only in the AM archive, so a voice that sounds with it must have come from
    // there. The folder has to exist before its archive is written, and both before Start.
    MakeFolder("AM");
    WriteArchive("AM/Voice.PAK", {{"2001_0009_01.ogg", Tone(450, 1.0), false}});
    Start();
  }
};

TEST_F(VoiceTest, FileNamesFromSpeakerNumberAndCharacter) {
  struct Case {
    int32_t offset, override, defaultSpeaker, speaker, number, character;
    int32_t wantSpeaker, wantNumber, wantCharacter;
  };
  const int32_t speakerId = GetSpeakerId();
  // In the first row 5 plus the offset 2 gives number 7, and in the third 3 plus 4 gives 7 too.
  // Speaker -1 means none was given, and an override of -1 means none is set.
  const Case cases[] = {
      {2, -1, 1203, -1, 5, 3, 1203, 7, 3},           // the script's number, offset added
      {0, 2001, 1203, -1, 1, 1, 2001, 1, 1},         // the override wins
      {4, 2001, 1203, 1203, 3, 3, 1203, 7, 3},       // a given speaker wins over both
      {0, -1, 500, -1, 4, -1, 500, 4, speakerId},    // the current speaker's character
  };
  for (const Case& c : cases) {
    gVoiceNumberOffset = c.offset;
    gVoiceScriptOverride = c.override;
    gVoiceDefaultSpeaker = c.defaultSpeaker;
    PlayVoice(0, c.character, c.speaker, c.number, 255, 0, 0);
    const VoiceChannel& ch = gVoiceChannels[0];
    EXPECT_EQ(ch.speaker, c.wantSpeaker);
    EXPECT_EQ(ch.number, c.wantNumber);
    EXPECT_EQ(ch.character, c.wantCharacter);
    char name[64];
    std::snprintf(name, sizeof name, "%04d_%04d_%02d", ch.speaker, ch.number, ch.character);
    // The channel must hold a sound exactly when the archive has the built name, so a missing file
    // is a valid outcome here. In the last row it depends on the current speaker, as only
    // character 00 has 0500_0004.
    EXPECT_EQ(ch.id != -1, OggEntryExists(gSoundManager, gSoundManager->slotVoice, name) == kSoundOk) << name;
  }
  // The check in the loop would also hold if both sides found nothing. This call names an entry
  // that is in the archive, so it has to sound.
  gVoiceNumberOffset = 2;
  gVoiceScriptOverride = -1;
  gVoiceDefaultSpeaker = 1203;
  PlayVoice(1, 3, -1, 5, 255, 0, 0);
  EXPECT_NE(gVoiceChannels[1].id, -1);  // 1203_0007_03
}

TEST_F(VoiceTest, MutedCharactersRecordTheirNumbersButPlayNothing) {
  struct Case {
    int switchIndex;
    int32_t character;
    int32_t muted;
  };
  // Switches do not match characters by index: switch 5 mutes 12 and 13 but not 14, which belongs
  // to switch 6, and character 1 answers to switch 2. Characters -1 and 40 stay audible with the
  // listed switch off.
  const Case cases[] = {{5, 13, 1}, {5, 12, 1}, {5, 14, 0}, {6, 14, 1}, {2, 1, 1}, {2, 0, 0}, {0, 0, 1}, {7, -1, 0},
                        {3, 10, 1}, {3, 40, 0}};
  for (const Case& c : cases) {
    // All switches go back on for each row, so only the one under test can mute.
    for (auto& s : gCharVoiceSwitches) s = 1;
    gCharVoiceSwitches[c.switchIndex] = 0;
    EXPECT_EQ(IsCharacterVoiceMuted(c.character), c.muted) << c.switchIndex << " " << c.character;
  }
  for (auto& s : gCharVoiceSwitches) s = 1;
  gCharVoiceSwitches[2] = 0;
  PlayVoice(2, 1, 2001, 1, 200, 0, 0);
  EXPECT_EQ(gVoiceChannels[2].id, -1);
  EXPECT_EQ(gVoiceChannels[2].speaker, 2001);
  EXPECT_EQ(gVoiceChannels[2].number, 1);
  EXPECT_EQ(gVoiceChannels[2].volume, 200);
}

// The looping voice on channel 1 drops to volume 1 and keeps its old 200 in restoreVolume.
// Stopping the voice on channel 0 starts a 30-frame climb back to that value.
TEST_F(VoiceTest, ASecondVoiceOfTheSameCharacterDucksTheFirstUntilItStops) {
  PlayVoice(1, 1, 2001, 1, 200, 1, 0);
  Frame();
  ASSERT_NE(gVoiceChannels[1].id, -1);
  EXPECT_EQ(gVoiceChannels[1].volume, 200);
  PlayVoice(0, 1, 2001, 2, 255, 0, 0);
  ASSERT_NE(gVoiceChannels[0].id, -1);
  Frame();
  EXPECT_EQ(gVoiceChannels[1].volume, 1);
  EXPECT_EQ(gVoiceChannels[1].restoreVolume, 200);
  EXPECT_EQ(GetSoundVolume(gSoundManager, gVoiceChannels[1].id), 1);
  StopVoice(0, 0);
  EXPECT_EQ(gVoiceChannels[0].id, -1);
  std::vector<int32_t> volumes;
  // The first frame after the stop still shows 1, so reaching 200 takes 31 samples. At index 15
  // the blend is (15 + 3000) / 30, which integer division cuts to 100.
  for (int frame = 0; frame <= 30; ++frame) {
    Frame();
    volumes.push_back(gVoiceChannels[1].volume);
  }
  EXPECT_EQ(volumes[0], 1);
  EXPECT_EQ(volumes[15], (15 * 1 + 200 * 15) / 30);
  EXPECT_EQ(volumes[30], 200);
}

TEST_F(VoiceTest, AnotherCharacterBringsADuckedVoiceBack) {
  PlayVoice(1, 1, 2001, 1, 200, 1, 0);
  PlayVoice(0, 1, 2001, 2, 255, 0, 0);
  Frame();
  ASSERT_EQ(gVoiceChannels[1].volume, 1);
  // Character 2 takes over channel 0, so the reason for ducking is gone. The old volume is back
  // after a single frame, without the climb that follows a plain stop, and restoreVolume is
  // cleared.
  PlayVoice(0, 2, 2001, 3, 255, 0, 0);
  Frame();
  EXPECT_EQ(gVoiceChannels[1].volume, 200);
  EXPECT_EQ(gVoiceChannels[1].restoreVolume, 0);
}

TEST_F(VoiceTest, SkippingStopsANonLoopingVoiceOnChannelZero) {
  PlayVoice(0, 1, 2001, 1, 255, 0, 0);
  ASSERT_NE(gVoiceChannels[0].id, -1);
  SetSkipping(true);
  // The new voice replaces the old one and its number is recorded, yet nothing starts. The empty
  // sound list shows that the old voice was released as well.
  PlayVoice(0, 1, 2001, 2, 255, 0, 0);
  EXPECT_EQ(gVoiceChannels[0].id, -1);
  EXPECT_EQ(gVoiceChannels[0].number, 2);
  EXPECT_EQ(gSoundManager->head, nullptr);
  PlayVoice(0, 1, 2001, 2, 255, 1, 0);  // a looping one still sounds
  EXPECT_NE(gVoiceChannels[0].id, -1);
}

TEST_F(VoiceTest, AFadeOfThirtyTakesThirtyFramesAndIsAtOnceWhileSkipping) {
  PlayVoice(0, 1, 2001, 1, 240, 1, 0);
  Frame();
  StopVoice(0, 30);
  EXPECT_EQ(gVoiceChannels[0].stopAfterFade, 1);
  FadeVoiceChannel(0, 10, 200);  // refused once the stop is set
  EXPECT_EQ(gVoiceChannels[0].fadeTarget, 0);
  // 240 falls by 8 a frame: 240 on the first, 232 on the second, 8 on the thirtieth. The sound is
  // still held at that point, and the next frame releases it.
  for (int frame = 0; frame < 30; ++frame) {
    Frame();
    EXPECT_EQ(gVoiceChannels[0].volume, 240 * (30 - frame) / 30) << frame;
  }
  EXPECT_NE(gVoiceChannels[0].id, -1);
  Frame();
  EXPECT_EQ(gVoiceChannels[0].id, -1);

  PlayVoice(0, 1, 2001, 1, 240, 1, 0);
  Frame();
  SetSkipping(true);
  StopVoice(0, 30);
  Frame();
  EXPECT_EQ(gVoiceChannels[0].id, -1);
}

TEST_F(VoiceTest, TheFirstEditionsArchiveIsTheFallback) {
  PlayVoice(0, 1, 2001, 9, 255, 0, 0);
  ASSERT_NE(gVoiceChannels[0].id, -1);
  EXPECT_EQ(Sound(gVoiceChannels[0].id)->slot, gSoundManager->slotVoice2);
  // With the flag cleared the fallback is not used, so the same request finds no file and also
  // ends the voice that was playing.
  gEditionFlag = 0;
  PlayVoice(0, 1, 2001, 9, 255, 0, 0);
  EXPECT_EQ(gVoiceChannels[0].id, -1);
}

TEST_F(VoiceTest, DoneQueries) {
  PlayVoice(0, 1, 2001, 1, 255, 0, 0);
  struct Case {
    const char* name;
    int32_t withInput, force, voice, skipping, scriptAuto;
    bool sounding;
    int32_t done;
  };
  const Case cases[] = {
      {"force, sounding", 0, 1, 1, 0, 0, true, 0},
      {"force, silent", 0, 1, 1, 0, 0, false, 1},
      {"plain, sounding", 0, 0, 1, 0, 0, true, 0},
      {"plain, voice off", 0, 0, 0, 0, 0, true, 1},
      {"input, sounding", 1, 0, 1, 0, 0, true, 0},
      {"input, skipping", 1, 0, 1, 1, 0, true, 1},
      {"input, script auto", 1, 0, 1, 0, 1, true, 1},
      {"input, silent", 1, 0, 1, 0, 0, false, 1},
  };
  for (const Case& c : cases) {
    gSettings.voice = c.voice;
    SetSkipping(c.skipping != 0);
    gScriptAutoMode = c.scriptAuto;
    // Channel 0 holds the three-second voice and channel 3 has had none, so they stand for
    // sounding and silent. No frame runs inside the loop, so channel 0 keeps sounding for every
    // row.
    EXPECT_EQ(IsVoiceDone(c.sounding ? 0 : 3, c.withInput, c.force), c.done) << c.name;
  }
  gScriptAutoMode = 0;
}

TEST_F(VoiceTest, ElapsedTimeCountsFromTheLastStartOnChannelZero) {
  PlayVoice(0, 1, 2001, 1, 255, 0, 0);
  EXPECT_EQ(HasVoiceTimeElapsed(100), 0);
  // Five frames must stay below 100 ms and seven must reach it.
  Frames(5);
  EXPECT_EQ(HasVoiceTimeElapsed(100), 0);
  Frames(2);
  EXPECT_EQ(HasVoiceTimeElapsed(100), 1);
  // The difference is taken in unsigned 32 bits, as the millisecond clock wraps.
  gVoiceStartTime = 0xFFFFFFF0u;
  // Cut to 32 bits the clock reads 20, and 20 - 0xFFFFFFF0 wraps to 36, which is past 30 but short
  // of 40.
  plat::SetDrivenClock(0x100000000ull + 20);
  EXPECT_EQ(HasVoiceTimeElapsed(30), 1);
  EXPECT_EQ(HasVoiceTimeElapsed(40), 0);
}

TEST_F(VoiceTest, TheVoiceScreensSamplesAndTheLevels) {
  // Sample 1 plays entry 9500_0000_01 on channel 0, for one pass only.
  PlayVoiceSample(1, 180);
  ASSERT_NE(gVoiceChannels[0].id, -1);
  EXPECT_EQ(gVoiceChannels[0].volume, 180);
  EXPECT_EQ(GetSoundLoopCount(gSoundManager, gVoiceChannels[0].id), 1);
  Frames(5);
  EXPECT_GT(GetVoiceLevel(0), 0);
  PlayVoiceSample(2, 180);  // "9500_0001_02" is not there
  StopVoice(0, 0);
  EXPECT_EQ(GetVoiceLevel(0), 0);
}

TEST_F(VoiceTest, WithTheAutoHideWordCharacterZeroStaysSilent) {
  gSettings.eroVoice = 1;
  SetWindowAutoHide(1);
  // The entry 0500_0004_00 exists, and the same call sounds once the word is cleared, so the
  // silence comes from the word and not from a missing file.
  PlayVoice(0, 0, 500, 4, 255, 0, 0);
  EXPECT_EQ(gVoiceChannels[0].id, -1);
  SetWindowAutoHide(0);
  PlayVoice(0, 0, 500, 4, 255, 0, 0);
  EXPECT_NE(gVoiceChannels[0].id, -1);
}

TEST_F(VoiceTest, ChannelsOutsideTheFourAreIgnored) {
  PlayVoice(4, 1, 2001, 1, 255, 0, 0);
  StopVoice(-1, 0);
  FadeVoiceChannel(9, 10, 0);
  // A channel that does not exist counts as done, so a caller waiting on it would not hang.
  EXPECT_EQ(IsVoiceDone(5, 0, 1), 1);
  EXPECT_EQ(gSoundManager->head, nullptr);
}

}  // namespace
