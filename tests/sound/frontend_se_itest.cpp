// Sound effects on the stepped mixer: handles, the archives they come from, slot fades and stops,
// the "se" switch, soundless slots, the interface volume and a game without a sound device.
#include "frontend_fixture.h"

namespace {

using kvfrontend::FrontEndTest;
using kvfrontend::Tone;
using kvfrontend::WavTone;

// Tests one-shot effects, which sit in gSeHandles, and slots, which add fades, loops and stops.
// There is no SetUp here: each test writes its archives and then calls Start itself, because some
// need an archive left out or another audio mode before InitSound runs. State changes made by the
// calls are read from the globals, and fades and finished sounds are handled in UpdateSound, so
// many checks come only after a frame.
class SeTest : public FrontEndTest {
 protected:
  void WriteGame(bool withBgm = true, bool withFirstEdition = true) {
    if (withBgm) WriteArchive("BGM.PAK", {{"BGM_003.ogg", Tone(440, 1.0), false}});
    WriteArchive("Se.PAK", {{"SE_0001.wav", WavTone(880, 0.05), true},
                            {"SE_0003.ogg", Tone(990, 1.0), false},
                            {"SE_0004.wav", WavTone(700, 2.0), true}});
    WriteArchive("Voice.PAK", {{"0001_0001_01.ogg", Tone(300, 1.0), false}});
    if (withFirstEdition) {
      MakeFolder("AM");
      // Effect 2 exists only in this archive, so playing it shows that the search reaches the AM
      // folder. The folder has to be made before the archive is written.
      WriteArchive("AM/Se.PAK", {{"SE_0002.wav", WavTone(500, 0.05), true}});
    }
  }
};

TEST_F(SeTest, TheNinthEffectOfAFrameIsDroppedAndHandlesFreeNextUpdate) {
  WriteGame();
  Start();
  // No update runs between these calls, so no handle can be freed, and having too many effects
  // shows no box.
  for (int i = 0; i < 9; ++i) PlaySe(1, 255);
  for (int32_t h : gSeHandles) EXPECT_NE(h, -1);
  EXPECT_TRUE(BoxTexts().empty());
  // 4800 frames are 100 ms. The ended effects keep their handles until the update that follows.
  Mix(4800);  // the 50 ms effects end
  UpdateSound();
  for (int32_t h : gSeHandles) EXPECT_EQ(h, -1);
  EXPECT_EQ(gSoundManager->head, nullptr);
}

struct ArchiveCase {
  const char* name;
  bool bgm, firstEdition;
  int32_t se;           // the SE played
  bool sePlays;
  size_t boxes;         // boxes after the SE, a voice and a BGM
};

// GoogleTest finds this by name and prints the case's name in failure messages instead of its raw
// bytes.
void PrintTo(const ArchiveCase& c, std::ostream* os) { *os << c.name; }

class SeArchiveTest : public SeTest, public ::testing::WithParamInterface<ArchiveCase> {};

TEST_P(SeArchiveTest, EachArchiveKeepsItsPlace) {
  const ArchiveCase& c = GetParam();
  WriteGame(c.bgm, c.firstEdition);
  Start();
  PlaySe(c.se, 255);
  EXPECT_EQ(gSeHandles[0] != -1, c.sePlays);
  // The voice must load in every case: a missing BGM archive or first edition folder may not shift
  // the place of the others.
  PlayVoice(0, 1, 1, 1, 255, 0, 1);
  EXPECT_NE(gVoiceChannels[0].id, -1);
  PlayBgm(3, 0, 1, 255, 0, 0);
  EXPECT_EQ(gBgmChannels[gCurrentBgmChannel].id != -1, c.bgm);
  EXPECT_EQ(BoxTexts().size(), c.boxes);
}

// In the second case the missing BGM gives the one box, in the third the missing effect 2. The
// name function matters because test name suffixes may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeArchiveTest,
    ::testing::Values(ArchiveCase{"OnlyInTheFirstEditionsArchive", true, true, 2, true, 0},
                      ArchiveCase{"BgmArchiveMissing", false, true, 1, true, 1},
                      ArchiveCase{"NoFirstEditionFolder", true, false, 2, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeTest, SlotFadeInOfThirtyRunsFrameByFrame) {
  WriteGame();
  Start();
  StartSeSlot(0, 3, 30, 1, 255, 0);
  ASSERT_NE(gSeSlots[0].id, -1);
  EXPECT_EQ(gSeSlots[0].fadeTarget, 255);
  std::vector<int32_t> volumes;
  for (int frame = 0; frame <= 31; ++frame) {
    Frame();
    volumes.push_back(gSeSlots[0].volume);
  }
  // Update k sets 255 * k / 30 cut to a whole number, so 0, 8, 17 and, at k = 15, 127.
  for (int k = 0; k < 30; ++k) EXPECT_EQ(volumes[k], 255 * k / 30) << k;
  EXPECT_EQ(volumes[30], 255);
  EXPECT_EQ(volumes[31], 255);
  EXPECT_EQ(GetSoundVolume(gSoundManager, gSeSlots[0].id), 255);
  EXPECT_EQ(IsSeSlotFadeDone(0), 1);
  EXPECT_EQ(IsSeSlotPlaying(0, 0), 1);
}

TEST_F(SeTest, StopWithAFadeClearsTheSlotAndLaterSlotsWaitAFrame) {
  WriteGame();
  Start();
  StartSeSlot(0, 3, 0, 1, 255, 0);
  // A 120-frame fade outlasts the test, so slot 1's counter is still running at every update.
  StartSeSlot(1, 3, 120, 1, 255, 0);
  // This takes slot 1's counter to 1, and thirty updates in the loop bring it to 31 at index 29.
  Frame();
  StopSeSlot(0, 30);
  EXPECT_EQ(gSeSlots[0].stopAfterFade, 1);
  std::vector<int32_t> counters;
  for (int frame = 0; frame <= 31; ++frame) {
    UpdateSound();
    counters.push_back(gSeSlots[1].counter);
    // From update 30 on the slot has been cleared and its volume no longer follows the fade.
    if (frame < 30) {
      EXPECT_EQ(gSeSlots[0].volume, 255 * (30 - frame) / 30) << frame;
    }
    Mix(800);
  }
  EXPECT_EQ(gSeSlots[0].inUse, 0);
  EXPECT_EQ(gSeSlots[0].id, -1);
  // The update that cleared slot 0 (the 31st) left slot 1 alone.
  EXPECT_EQ(counters[29], 31);
  EXPECT_EQ(counters[30], 31);
  EXPECT_EQ(counters[31], 32);
}

TEST_F(SeTest, SwitchingSeOnAgainRestartsOnlyTheLoopingSlots) {
  WriteGame();
  Start();
  StartSeSlot(0, 3, 0, 1, 200, 0);
  // Effect 4 lasts two seconds and is not looped, so it is still playing when the switch goes off.
  StartSeSlot(1, 4, 0, 0, 200, 0);
  Frame();
  // The looping slot loses its sound but stays in use, which is what lets the later switch-on
  // start it again. The other slot is given up for good.
  SetSeEnabled(0, 0);
  EXPECT_EQ(gSettings.se, 0);
  EXPECT_EQ(gSeSlots[0].inUse, 1);
  EXPECT_EQ(gSeSlots[0].id, -1);
  EXPECT_EQ(gSeSlots[1].inUse, 0);
  EXPECT_EQ(IsSeSlotFadeDone(0), 1);
  Frames(3);
  SetSeEnabled(1, 0);
  ASSERT_NE(gSeSlots[0].id, -1);
  EXPECT_EQ(IsSoundPlaying(gSoundManager, gSeSlots[0].id), kSoundPlaying);
  EXPECT_EQ(gSeSlots[1].inUse, 0);
  Frame();
  EXPECT_EQ(gSeSlots[0].volume, 200);
}

TEST_F(SeTest, ASlotWithoutASoundIsAtItsTargetAtOnce) {
  WriteGame();
  Start();
  gSettings.se = 0;
  StartSeSlot(2, 3, 30, 1, 200, 0);
  EXPECT_EQ(gSeSlots[2].inUse, 1);
  EXPECT_EQ(gSeSlots[2].id, -1);
  // With no sound to fade, the slot counts as finished at once, so a caller waiting for the fade
  // is not held up for 30 frames.
  EXPECT_EQ(IsSeSlotFadeDone(2), 1);
  FadeSeSlot(2, 50, 30);
  EXPECT_EQ(IsSeSlotFadeDone(2), 1);
  StopSeSlot(2, 30);
  // The 30-frame stop also ends in a single update.
  Frame();
  EXPECT_EQ(IsSeSlotFadeDone(2), 1);
  EXPECT_EQ(gSeSlots[2].inUse, 0);
  EXPECT_EQ(IsSeSlotPlaying(2, 1), 0);
}

TEST_F(SeTest, SkippingStopsASlotUnlessItIsKept) {
  WriteGame();
  Start();
  StartSeSlot(0, 3, 0, 1, 255, 0);
  SetSkipping(true);
  // The order matters: asking with 0 while skipping stops the slot, so the query that keeps it has
  // to come first.
  EXPECT_EQ(IsSeSlotPlaying(0, 1), 1);
  EXPECT_EQ(IsSeSlotPlaying(0, 0), 0);
  EXPECT_EQ(gSeSlots[0].inUse, 0);
}

TEST_F(SeTest, LoadOnlyThenPlay) {
  WriteGame();
  Start();
  // The last argument is 1 to load without playing and 2 to play what was loaded; the other tests
  // pass 0 to do both at once.
  StartSeSlot(5, 3, 0, 1, 180, 1);
  ASSERT_NE(gSeSlots[5].id, -1);
  EXPECT_EQ(gSeSlots[5].loadedOnly, 1);
  EXPECT_EQ(IsSoundPlaying(gSoundManager, gSeSlots[5].id), 0);
  StartSeSlot(5, 3, 0, 1, 180, 2);
  EXPECT_EQ(gSeSlots[5].loadedOnly, 0);
  EXPECT_EQ(IsSoundPlaying(gSoundManager, gSeSlots[5].id), kSoundPlaying);
  StartSeSlot(6, 3, 0, 1, 180, 2);  // nothing loaded there
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"サウンド構造体を初期化せずにSEP拡張命令を使いました。[6]\n"});
}

TEST_F(SeTest, MissingEffectsWarn) {
  WriteGame();
  Start();
  PlaySe(77, 255);
  StartSeSlot(0, 78, 0, 0, 255, 0);
  // A one-shot effect is reported as .wav only, a slot's as .wav or .ogg.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"SEファイルが見つかりません[0077].wav",
                                                  "SEファイルが見つかりません[0078].wav or .ogg"}));
  EXPECT_EQ(gSeSlots[0].inUse, 0);
}

TEST_F(SeTest, InterfaceVolume) {
  struct Case {
    int32_t all, se, expected;
  };
  // 195 * 195 / 256 is 148.5, cut to 148. Full settings would give 256, so the result is held to
  // 255, also when a setting is above 256.
  for (const Case& c :
       {Case{195, 195, 148}, Case{256, 256, 255}, Case{0, 200, 0}, Case{0, 0, 0}, Case{300, 256, 255}}) {
    gSettings.allVolume = c.all;
    gSettings.seVolume = c.se;
    EXPECT_EQ(UiSoundVolume(), c.expected) << c.all << " " << c.se;
  }
}

TEST_F(SeTest, InterfaceSoundsPlayOnceAtTheInterfaceVolume) {
  WriteArchive("Se.PAK", {{"SE_9211.wav", WavTone(800, 0.05), true}, {"SE_9212.wav", WavTone(810, 0.05), true},
                          {"SE_9213.wav", WavTone(820, 0.05), true}, {"SE_9214.wav", WavTone(830, 0.05), true},
                          {"SE_9015.wav", WavTone(840, 0.05), true}});
  Start();
  // The interface sounds are loaded once by Start and kept, unlike effects that take a handle for
  // each play.
  for (int i = 0; i < 5; ++i) ASSERT_NE(gUiSoundIds[i], -1) << i;
  gSettings.allVolume = 195;
  gSettings.seVolume = 195;
  PlaySystemSe2();
  EXPECT_EQ(IsSoundPlaying(gSoundManager, gUiSoundIds[2]), kSoundPlaying);
  EXPECT_EQ(GetSoundVolume(gSoundManager, gUiSoundIds[2]), 148);
  EXPECT_EQ(GetSoundLoopCount(gSoundManager, gUiSoundIds[2]), 1);
  gSettings.se = 0;
  // A different effect from the one above, as number 2 is still playing and could not show that
  // the switch blocks new plays.
  PlaySystemSe3();
  EXPECT_EQ(IsSoundPlaying(gSoundManager, gUiSoundIds[3]), 0);
}

TEST_F(SeTest, WithoutASoundDeviceNothingLoadsAndNoBoxShows) {
  WriteGame();
  // Set after the base SetUp chose the stepped mode and before Start, so InitSound finds no
  // device. The manager is still created but is not ready.
  plat::SetAudioMode(plat::AudioMode::kNone);
  Start();
  ASSERT_NE(gSoundManager, nullptr);
  EXPECT_EQ(gSoundManager->ready, 0u);
  // Effect 77 and track 9 are in no archive and would show a box if a device were present.
  PlaySe(77, 255);
  PlaySe(1, 255);
  StartSeSlot(0, 3, 30, 1, 255, 0);
  PlayBgm(9, 0, 1, 255, 0, 0);
  PlayVoice(0, 1, 1, 1, 255, 0, 0);
  PlaySystemSe0();
  for (int i = 0; i < 3; ++i) UpdateSound();
  EXPECT_TRUE(BoxTexts().empty());
  for (int32_t h : gSeHandles) EXPECT_EQ(h, -1);
  EXPECT_EQ(gSeSlots[0].id, -1);
}

TEST_F(SeTest, SlotsOutsideTheSixteenAreIgnored) {
  WriteGame();
  Start();
  // Slots run from 0 to 15, so 16 and -1 are the nearest numbers outside.
  StartSeSlot(16, 3, 0, 1, 255, 0);
  StartSeSlot(-1, 3, 0, 1, 255, 0);
  StopSeSlot(99, 0);
  EXPECT_EQ(IsSeSlotPlaying(16, 1), 0);
  EXPECT_EQ(gSoundManager->head, nullptr);
}

}  // namespace
