// The sound blocks of the scene snapshot: their bytes at the places written out by hand, and a
// write, clear and restore that brings back the same tracks, slots and voices.
#include <cstring>
#include "frontend_fixture.h"

namespace {

using kvfrontend::FrontEndTest;
using kvfrontend::Tone;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class SnapshotTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    WriteArchive("BGM.PAK", {{"BGM_005.ogg", Tone(440, 1.0), false}, {"BGM_006.ogg", Tone(550, 1.0), false}});
    WriteArchive("Se.PAK", {{"SE_0003.ogg", Tone(990, 1.0), false}, {"SE_0004.ogg", Tone(770, 2.0), false}});
    WriteArchive("Voice.PAK", {{"1203_0007_03.ogg", Tone(300, 1.0), false}, {"1203_0008_01.ogg", Tone(320, 2.0), false}});
    Start();
  }

  // The scene the tests save: BGM 5 current, BGM 6 on channel 2, a looping and a single SE, a
  // looping and a single voice, the two voice words.
  void BuildScene() {
    PlayBgm(5, 0, 1, 200, 0, 0);
    StartBgmChannel(2, 6, 0, 1, 180, 1, 0);
    StartSeSlot(3, 3, 0, 1, 150, 0);
    StartSeSlot(4, 4, 0, 0, 120, 0);
    gVoiceNumberOffset = 2;
    PlayVoice(1, 3, 1203, 5, 210, 1, 1);
    PlayVoice(2, 1, 1203, 6, 190, 0, 1);
    gVoiceChannels[1].restoreVolume = 77;
    gVoiceDefaultSpeaker = 1203;
    Frames(2);
  }
};

TEST_F(SnapshotTest, FieldsSitAtTheirPlaces) {
  BuildScene();
  std::vector<uint8_t> snap(kSceneSnapshotSize, 0xEE);
  SaveSoundSnapshot(snap.data());
  // BGM: field f of record r at 3836 + 16 f + 4 r.
  EXPECT_EQ(U32(snap, 3836), 5u);
  EXPECT_EQ(U32(snap, 3852), 1u);
  EXPECT_EQ(U32(snap, 3868), 1u);
  EXPECT_EQ(U32(snap, 3884), 200u);
  for (size_t at : {3840, 3856, 3872, 3888}) EXPECT_EQ(U32(snap, at), 0u) << at;
  EXPECT_EQ(U32(snap, 3844), 6u);
  EXPECT_EQ(U32(snap, 3860), static_cast<uint32_t>(kBgmPlaying));
  EXPECT_EQ(U32(snap, 3876), 1u);
  EXPECT_EQ(U32(snap, 3892), 180u);
  EXPECT_EQ(U32(snap, 3848), 0xFFFFFFFFu);  // channel 3: no number
  // SE: columns inUse, number, loop, target of 16 slots from 3900.
  EXPECT_EQ(U32(snap, 3900 + 12), 1u);
  EXPECT_EQ(U32(snap, 3964 + 12), 3u);
  EXPECT_EQ(U32(snap, 4028 + 12), 1u);
  EXPECT_EQ(U32(snap, 4092 + 12), 150u);
  EXPECT_EQ(U32(snap, 3900 + 16), 1u);
  EXPECT_EQ(U32(snap, 4028 + 16), 0u);
  EXPECT_EQ(U32(snap, 3900), 0u);
  // Voices: columns flag, character, speaker, number, fade start, restore volume of 4 channels.
  EXPECT_EQ(U32(snap, 4220 + 4), 1u);
  EXPECT_EQ(U32(snap, 4236 + 4), 3u);
  EXPECT_EQ(U32(snap, 4252 + 4), 1203u);
  EXPECT_EQ(U32(snap, 4268 + 4), 7u);
  EXPECT_EQ(U32(snap, 4284 + 4), 210u);
  EXPECT_EQ(U32(snap, 4300 + 4), 77u);
  for (size_t col = 0; col < 6; ++col) EXPECT_EQ(U32(snap, 4220 + 16 * col + 8), 0u) << col;  // not looping
  EXPECT_EQ(U32(snap, 4364), 1203u);
  EXPECT_EQ(U32(snap, 4372), 2u);
  // Nothing else is touched.
  EXPECT_EQ(snap[3835], 0xEE);
  EXPECT_EQ(snap[4316], 0xEE);
  EXPECT_EQ(snap[4368], 0xEE);
  EXPECT_EQ(snap[4376], 0xEE);
}

TEST_F(SnapshotTest, WriteClearRestoreBringsBackTheSameSounds) {
  BuildScene();
  std::vector<uint8_t> snap(kSceneSnapshotSize, 0);
  SaveSoundSnapshot(snap.data());
  // Clear everything, as a new game would.
  StopBgm(0);
  for (int c = 0; c < kBgmChannelCount; ++c) FadeOutBgmChannel(c, 1);
  StopAllSounds();
  for (int v = 0; v < kVoiceChannelCount; ++v) StopVoice(v, 0);
  gVoiceNumberOffset = 0;
  gVoiceDefaultSpeaker = 0;
  Frames(3);
  for (const BgmChannel& c : gBgmChannels) ASSERT_EQ(c.state, kBgmIdle);
  ASSERT_EQ(gSoundManager->head, nullptr);

  RestoreSoundSnapshot(snap.data());
  RestoreVoiceSnapshotWords(snap.data());
  Frames(3);
  EXPECT_EQ(gCurrentBgm, 5);
  const BgmChannel& current = gBgmChannels[gCurrentBgmChannel];
  EXPECT_EQ(current.number, 5);
  EXPECT_EQ(current.volume, 200);
  EXPECT_EQ(current.loop, 1);
  EXPECT_NE(current.id, -1);
  EXPECT_EQ(gBgmChannels[2].number, 6);
  EXPECT_EQ(gBgmChannels[2].volume, 180);
  EXPECT_NE(gBgmChannels[2].id, -1);
  EXPECT_EQ(gBgmChannels[3].state, kBgmIdle);
  EXPECT_EQ(gSeSlots[3].inUse, 1);
  EXPECT_EQ(gSeSlots[3].number, 3);
  EXPECT_EQ(gSeSlots[3].volume, 150);
  EXPECT_NE(gSeSlots[3].id, -1);
  EXPECT_EQ(gSeSlots[4].inUse, 0);  // it did not loop
  const VoiceChannel& v = gVoiceChannels[1];
  EXPECT_EQ(v.speaker, 1203);
  EXPECT_EQ(v.number, 7);
  EXPECT_EQ(v.character, 3);
  EXPECT_EQ(v.loop, 1);
  EXPECT_EQ(v.restoreVolume, 77);
  EXPECT_NE(v.id, -1);
  EXPECT_EQ(gVoiceChannels[2].id, -1);
  EXPECT_EQ(gVoiceNumberOffset, 2);
  EXPECT_EQ(gVoiceDefaultSpeaker, 1203);
  EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
