// Files by name: voices by name and number, the first edition's BGM archive, messages to the
// diagnostic hook, MPEG layer 3 in WAV, the 3-D calls and the manager's small queries.
#include <cstdarg>
#include <cstring>
#include "core/globals.h"
#include "core/report.h"
#include "platform/text.h"
#include "sound_fixture.h"

namespace {

using kvsoundtest::DecodeOgg;
using kvsoundtest::kRate;
using kvsoundtest::SoundTest;
using kvsoundtest::ToneOgg;

// Plays sounds looked up by name or number and compares what the manager reports with the archives
// built for each test. FilesTest swaps gDebugHook for RecordHook, so messages sent to the hook
// land in gHookLines as UTF-8 and can be compared in order. Archives take slots in the order they
// are added, so empty ones go ahead of the one a test needs, and all of them come before
// StartManager.
std::vector<std::string> gHookLines;
void RecordHook(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gHookLines.push_back(plat::Cp932ToUtf8(line));
}

class FilesTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    gHookLines.clear();
    // Taken after the base set-up and put back before the base tear-down, so what is sent while
    // the manager is deleted goes to the previous hook.
    oldHook_ = gDebugHook;
    gDebugHook = RecordHook;
  }
  void TearDown() override {
    gDebugHook = oldHook_;
    // The flag is a global and would carry the first-edition lookup into the next test.
    gEditionFlag = 0;
    SoundTest::TearDown();
  }
  DebugHookFn oldHook_ = nullptr;
};

TEST_F(FilesTest, VoicesByNameAndNumber) {
  std::vector<uint8_t> v = ToneOgg(500, 24000);
  AddArchive("BGM", {});
  AddArchive("Se", {});
  AddArchive("Voice", {{"00003_007_002.ogg", v, false}, {"0001_0002_03.ogg", v, false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(PlayVoiceFile(m, &id, 2, "0001_0002_03", 0, 255), kSoundOk);
  ASSERT_GE(id, 0);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  // Passing 0 gives one pass; passing 1 in the second call below gives a count of 0, which
  // PlaySound takes as repeating without end.
  EXPECT_EQ(GetSoundLoopCount(m, id), 1);
  // Again on the same id: stopped, reopened, played.
  ASSERT_EQ(PlayVoiceFile(m, &id, 2, "0001_0002_03", 1, 200), kSoundOk);
  EXPECT_EQ(GetSoundLoopCount(m, id), 0);
  EXPECT_EQ(GetSoundVolume(m, id), 200);
  EXPECT_EQ(OggEntryExists(m, 2, "0001_0002_03"), 0);
  EXPECT_EQ(OggEntryExists(m, 2, "0001_0002_04"), kSoundFailed);
  int32_t missing = -1;
  EXPECT_EQ(PlayVoiceFile(m, &missing, 2, "9999_0000_00", 0, 255), kSoundFailed);
  EXPECT_EQ(missing, -1);
  SetVoiceNumbering(m, 7, 3);
  int32_t byNumber = -1;
  // The name is built from the second numbering value, the first value, then the number asked for:
  // 3, 7 and 2 become 00003_007_002.
  EXPECT_EQ(PlayVoiceFileByNumber(m, &byNumber, 2, 2, 0, 255, -1), kSoundOk);
  EXPECT_EQ(FindSound(m, byNumber)->entry, Entry(2, "00003_007_002.ogg"));
  // The two OggEntryExists calls leave no line, not even for the miss; only the four play calls
  // do.
  EXPECT_EQ(gHookLines, (std::vector<std::string>{"Voice:0001_0002_03", "Voice:0001_0002_03",
                                                  "Voice 9999_0000_00 が見つかりませんでした",
                                                  "Voice:00003_007_002"}));
  // A voice master of 0 finds the file and plays nothing.
  m->masterVoice = 0;
  int32_t silent = -1;
  EXPECT_EQ(PlayVoiceFile(m, &silent, 2, "0001_0002_03", 0, 255), kSoundOk);
  // kSoundOk alone does not prove that there is a sound: the id stays -1.
  EXPECT_EQ(silent, -1);
}

TEST_F(FilesTest, FirstEditionBgmArchive) {
  std::vector<uint8_t> a = ToneOgg(300, 24000, 1), b = ToneOgg(310, 24000, 2);
  AddArchive("BGM", {{"BGM_002.ogg", a, false}});
  AddArchive("Se", {});
  AddArchive("Voice", {});
  AddArchive("AM_BGM", {{"BGM_005_b.ogg", b, false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  gEditionFlag = 0;
  // Track 5 lies only in slot 3, the second BGM slot StartManager passes, and is not found there
  // while the flag is 0.
  EXPECT_EQ(PlayBgmFile(m, &id, 5, 0, 0, 0, 1, 255), kSoundFailed);
  gEditionFlag = 1;
  ASSERT_EQ(PlayBgmFile(m, &id, 5, 0, 0, 0, 1, 255), kSoundOk);
  EXPECT_EQ(FindSound(m, id)->slot, 3);
  EXPECT_EQ(GetCurrentBgmNumber(m), 5);
  // Another track on a playing id without cross-fade: stopped and reopened at once.
  ASSERT_EQ(PlayBgmFile(m, &id, 2, 0, 0, 500, 0, 255), kSoundOk);
  // The flag is still 1, yet track 2 is found in slot 0: the extra archive adds to the first and
  // does not replace it.
  EXPECT_EQ(FindSound(m, id)->slot, 0);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  // Stopped: reopened and played again.
  StopSound(m, id);
  ASSERT_EQ(PlayBgmFile(m, &id, 2, 0, 0, 0, 0, 255), kSoundOk);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  // No restart while a track change is under way.
  m->bgmChanging = 1;
  QueuePendingRestart(m, id);
  RestartPendingSounds(m);
  EXPECT_TRUE(HasPendingRestarts(m));
  m->bgmChanging = 0;
  RestartPendingSounds(m);  // restartEntry is -1: nothing reopens
  EXPECT_FALSE(HasPendingRestarts(m));
}

TEST_F(FilesTest, MpegLayer3WavPlaysStatic) {
  AddArchive("Se", {{"SE_0009.wav", kvtool::Mp3SilenceWav(40, 2), false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 0), kSoundOk);  // shorter than two chunks: static
  SoundObject* s = FindSound(m, id);
  EXPECT_EQ(s->streamed, 0u);
  // 38 MPEG frames of 1152 samples at 4 bytes are 175104 bytes; a lower bound lets the decoder
  // return slightly less than all 40.
  EXPECT_GE(plat::GetBufferBytes(s->buffer), 38u * 1152 * 4);
  PlaySound(m, id, 1);
  std::vector<int16_t> out = Run(1200);
  for (int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
}

TEST_F(FilesTest, ThreeDimensionalCallsAreStored) {
  AddArchive("BGM", {});
  AddArchive("Se", {{"SE_0001.wav", kvtool::PcmWav(kvtool::MakeTone(440, 4800, kRate, 1), 1, kRate), false}});
  SoundManager* m = StartManager();
  Init3DListener(m, 2.0f);
  Set3DListenerParams(m, 1, 2, 3);
  EXPECT_EQ(plat::GetListenerValues(m->listener).distanceFactor, 2.0f);
  EXPECT_EQ(plat::GetListenerValues(m->listener).position[1], 2.0f);
  int32_t id = Load3DSound(m, 0, 10, 20, 30);
  ASSERT_GE(id, 0);
  SoundObject* s = FindSound(m, id);
  ASSERT_NE(s->buffer3d, nullptr);
  EXPECT_EQ(plat::Get3DBufferValues(s->buffer3d).maxDistance, 250.0f);
  EXPECT_EQ(plat::Get3DBufferValues(s->buffer3d).minDistance, 50.0f);
  SetSoundPosition(m, id, 5, 6, 7);
  EXPECT_EQ(plat::Get3DBufferValues(s->buffer3d).position[2], 7.0f);
  // Starts the buffer without changing the manager's own state, so IsSoundPlaying and FadeOutSound
  // still treat the sound as stopped.
  Play3DSound(m, id, 0);
  EXPECT_EQ(GetSoundVolume(m, id), 255);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);  // played straight on the buffer
  uint32_t status = 0;
  plat::GetStatus(s->buffer, &status);
  EXPECT_EQ(status, plat::DSBSTATUS_PLAYING);
  EXPECT_EQ(Load3DSound(m, 5, 0, 0, 0), -1);
  // Volume 255 with master 5 of 10 is half amplitude: 2000 * log10(0.5) is -602.06, cut to -602.
  ApplySoundMaster(m, id, 5);
  int32_t attenuation = 0;
  plat::GetVolume(s->buffer, &attenuation);
  EXPECT_EQ(attenuation, -602);
  EXPECT_EQ(FadeOutSound(m, id, 100), 0);  // state stopped: no fade
}

}  // namespace
