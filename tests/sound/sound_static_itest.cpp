// Static sounds: PCM and ADPCM WAV to the captured output, "bext", repeats, stop, levels, refusals.
#include "platform/testhooks.h"
#include "sound_fixture.h"

namespace {

using kvsoundtest::kRate;
using kvsoundtest::SoundTest;

// Plays sounds held whole in one buffer and compares the captured output sample by sample with the
// source or with the fixture tool's own decoding. A playback test adds an archive, starts the
// manager, loads, plays, and then steps the mixer with Run, whose result holds only what was
// captured since the last call. Head cuts that capture to the length of the expected data; a
// capture that is too short stays short, so the comparison fails instead of reading past the end.
std::vector<int16_t> Head(const std::vector<int16_t>& v, size_t n) {
  return std::vector<int16_t>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
}

TEST_F(SoundTest, StaticPcmWavPlaysItsSamples) {
  std::vector<int16_t> tone = kvtool::MakeTone(440, 4800, kRate, 2);
  AddArchive("Se", {{"SE_0001.wav", kvtool::PcmWav(tone, 2, kRate), true}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 0, 0, 0), kSoundOk);
  ASSERT_GE(id, 0);
  SoundObject* s = FindSound(m, id);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->streamed, 0u);
  // Volume 255 at master 10 is an attenuation of 0, so the samples pass unchanged and can be
  // compared exactly.
  SetSoundVolume(m, id, 255, 10);
  ASSERT_EQ(PlaySound(m, id, 1), kSoundOk);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  std::vector<int16_t> out = Run(200);
  EXPECT_EQ(Head(out, tone.size()), tone);
  for (size_t i = tone.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
  FreeSound(m, id);
  EXPECT_EQ(FindSound(m, id), nullptr);
  EXPECT_EQ(FindFreeSoundId(m), 0);
}

TEST_F(SoundTest, StaticAdpcmWavPlaysTheDecodedSamples) {
  for (bool ms : {true, false}) {
    std::vector<int16_t> tone = kvtool::MakeTone(660, 9000, kRate, 2, 0.3);
    std::vector<uint8_t> wav = ms ? kvtool::MsAdpcmWav(tone, 2, kRate, 1024) : kvtool::ImaAdpcmWav(tone, 2, kRate, 1024);
    std::vector<int16_t> expected = ms ? kvtool::DecodeMsAdpcm(kvtool::WavDataChunk(wav), 2, 1024)
                                       : kvtool::DecodeImaAdpcm(kvtool::WavDataChunk(wav), 2, 1024);
    // Each pass has its own archive manager, so that Se is slot 0 both times; the fixture's
    // manager would open the second one in slot 1.
    kvtest::TempDir local;
    ArchiveManager archives;
    kvtool::WriteArchive(local / "Se.PAK", {{"SE_0002.wav", wav, false}});
    ASSERT_EQ(archives.OpenArchive((local.path() + "/Se").c_str()), 0);
    SoundManager* m = StartManager();
    m->archives = &archives;
    int32_t id = -1;
    ASSERT_EQ(LoadSound(m, &id, 0, 0, 0, 0, 0), kSoundOk) << ms;
    SetSoundVolume(m, id, 255, 10);
    PlaySound(m, id, 1);
    std::vector<int16_t> out = Run(300);
    EXPECT_EQ(Head(out, expected.size()), expected) << ms;
    FreeSound(m, id);
    // The sound manager points at the local archives and has to go before they leave scope.
    // Clearing manager_ keeps TearDown from deleting it again.
    gSoundManager = nullptr;
    DeleteSoundManager(manager_);
    manager_ = nullptr;
  }
}

TEST_F(SoundTest, ShortPcmIsNeverStreamedAndBextIsSkipped) {
  std::vector<int16_t> tone = kvtool::MakeTone(300, 72000, kRate, 1);  // 1.5 s
  kvtool::WavOptions bext;
  bext.bextFirst = true;
  AddArchive("Voice", {{"a.wav", kvtool::PcmWav(tone, 1, kRate), false},
                       {"b.wav", kvtool::PcmWav(tone, 1, kRate, 16, bext), false}});
  SoundManager* m = StartManager();
  // 1.5 s is too short to stream: the direct call refuses, while LoadSound, asked to stream below,
  // falls back to a static buffer.
  EXPECT_EQ(OpenStreamSound(m, 5, 0, Entry(0, "a.wav"), 0), -1);
  for (const char* name : {"a.wav", "b.wav"}) {
    int32_t id = -1;
    ASSERT_EQ(LoadSound(m, &id, 0, Entry(0, name), 1, 0, 0), kSoundOk) << name;
    SoundObject* s = FindSound(m, id);
    EXPECT_EQ(s->streamed, 0u) << name;
    // 72000 mono frames of 2 bytes; the bext chunk of b.wav adds nothing.
    EXPECT_EQ(plat::GetBufferBytes(s->buffer), 144000u);
  }
}

TEST_F(SoundTest, StaticRepeatsAndStop) {
  std::vector<int16_t> tone = kvtool::MakeTone(500, 2400, kRate, 2);  // 50 ms
  AddArchive("Se", {{"SE_0003.wav", kvtool::PcmWav(tone, 2, kRate), false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 0, 0, 0), kSoundOk);
  ASSERT_EQ(PlaySound(m, id, 2), kSoundOk);
  std::vector<int16_t> out = Run(200);
  std::vector<int16_t> twice = tone;
  twice.insert(twice.end(), tone.begin(), tone.end());
  // The pass ends with a block; the repeat thread replays it before the next block: no gap.
  EXPECT_EQ(Head(out, twice.size()), twice);
  for (size_t i = twice.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
  // Looped, then stopped: the position goes back to 0 and the thread-free stop is immediate.
  ASSERT_EQ(PlaySound(m, id, 0), kSoundOk);
  // 120 ms is past two passes of 50 ms, so a sound that is still playing must be looping.
  Run(120);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  StopSound(m, id);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
  // Non-zero at first, so that the 0 below has to come from the call.
  uint32_t play = 1, write = 1;
  plat::GetCurrentPosition(FindSound(m, id)->buffer, &play, &write);
  EXPECT_EQ(play, 0u);
  // Repeating, stopped in the middle: the repeat thread ends and nothing is replayed.
  ASSERT_EQ(PlaySound(m, id, 5), kSoundOk);
  // 30 ms is inside the first 50 ms pass, with four repeats still to come.
  Run(30);
  StopSound(m, id);
  EXPECT_EQ(FindSound(m, id)->streamThread == nullptr || FindSound(m, id)->streamDone.load() == 1, true);
  out = Run(200);
  for (int16_t v : out) ASSERT_EQ(v, 0);
  EXPECT_EQ(FadeSound(m, id, 0, 100), 0);  // stopped: no fade
}

TEST_F(SoundTest, LevelsReadBothRegionsOfAWrappedLock) {
  // A 100 ms loud left / quiet right buffer, looped; the 1024 bytes at the write cursor wrap.
  std::vector<int16_t> lr;
  for (int i = 0; i < 4800; ++i) {
    lr.push_back(10000);
    lr.push_back(-2000);
  }
  AddArchive("Se", {{"SE_0004.wav", kvtool::PcmWav(lr, 2, kRate), false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 0, 0, 0), kSoundOk);
  int32_t left = 1, right = 1;
  GetSoundLevel(m, id, &left, &right);
  EXPECT_EQ(left, 0);  // not playing
  PlaySound(m, id, 0);
  // Stepped directly, as Run moves only in 480-frame blocks. After 4220 frames the write cursor,
  // 480 ahead, is at 4700. The 1024 bytes read are 256 stereo frames: 100 up to the end and 156
  // from the start.
  plat::StepAudio(4800 - 480 - 100);  // the write cursor sits 100 frames before the end
  GetSoundLevel(m, id, &left, &right);
  EXPECT_EQ(left, 10000);
  // The right channel holds -2000; levels are magnitudes.
  EXPECT_EQ(right, 2000);
}

TEST_F(SoundTest, RefusedStaticFormats) {
  std::vector<uint8_t> wav24 = kvtool::WavFile(1, 2, kRate, kRate * 6, 6, 24, {}, std::vector<uint8_t>(600));
  // Two 16-bit channels need a block of 4 bytes, not 3.
  std::vector<uint8_t> badAlign = kvtool::WavFile(1, 2, kRate, kRate * 4, 3, 16, {}, std::vector<uint8_t>(600));
  std::vector<uint8_t> unknown = kvtool::WavFile(0x1234, 2, kRate, 1000, 4, 16, {0, 0}, std::vector<uint8_t>(600));
  kvtool::WavOptions noData;
  std::vector<uint8_t> truncated = kvtool::PcmWav(kvtool::MakeTone(440, 1000, kRate, 2), 2, kRate);
  truncated.resize(40);  // the data chunk's header is cut off
  AddArchive("Se", {{"a.wav", wav24, false}, {"b.wav", badAlign, false}, {"c.wav", unknown, false},
                    {"d.wav", truncated, false}, {"e.wav", {'R', 'I', 'F', 'F'}, false}});
  // Answers any message box a refusal raises, so that the test does not wait for a user.
  plat::SetScriptedMessageBoxAnswers({1, 1, 1, 1, 1});
  plat::ClearShownMessageBoxes();
  SoundManager* m = StartManager();
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) {
    int32_t id = 3;
    EXPECT_EQ(LoadSound(m, &id, 0, Entry(0, name), 0, 0, 0), kSoundFailed) << name;
    EXPECT_EQ(id, -1);
  }
  EXPECT_EQ(m->head, nullptr);
  // None of the five failed loads keeps an id.
  EXPECT_EQ(FindFreeSoundId(m), 0);
}

}  // namespace
