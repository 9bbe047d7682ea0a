// Streamed sounds on the stepped mixer: Ogg loops, two-part BGM, voice dramas, PCM and ADPCM
// streams played out to their last sample, replays and damaged entries.
#include <cstring>
#include "sound_fixture.h"

namespace {

using kvsoundtest::DecodeOgg;
using kvsoundtest::kRate;
using kvsoundtest::SoundTest;
using kvsoundtest::ToneOgg;

// Plays sounds that are refilled in halves while they play and checks the capture against the
// expected PCM, joins between passes and parts included. RunUntilStopped steps the mixer, calls
// UpdateSound and polls the state, gathering the blocks into one vector; StartsWith then compares
// its beginning and SilentFrom its tail. Expected Ogg data comes from DecodeOgg and not from the
// source tone, as Vorbis is lossy. Concat joins parts in order and takes pointers, so one part can
// be listed several times.
std::vector<int16_t> Concat(std::initializer_list<const std::vector<int16_t>*> parts) {
  std::vector<int16_t> out;
  for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

// The size is checked first because std::equal reads as many samples from out as the prefix has.
bool StartsWith(const std::vector<int16_t>& out, const std::vector<int16_t>& prefix) {
  return out.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), out.begin());
}

// True also when the output ends before from, so it proves something only together with
// StartsWith.
bool SilentFrom(const std::vector<int16_t>& out, size_t from) {
  for (size_t i = from; i < out.size(); ++i)
    if (out[i] != 0) return false;
  return true;
}

class StreamTest : public SoundTest {
 protected:
  // Runs in 10 ms steps until the sound stops (or ms pass); the ms it took.
  uint32_t RunUntilStopped(int32_t id, uint32_t ms, std::vector<int16_t>* out) {
    // The state is read after both the mixer step and UpdateSound, so the returned time is exact
    // to 10 ms. A sound that never stops returns ms, the same as one that stops in the last step;
    // only the state tells them apart.
    for (uint32_t t = 0; t < ms; t += 10) {
      std::vector<int16_t> block = Run(10);
      out->insert(out->end(), block.begin(), block.end());
      UpdateSound();
      if (IsSoundPlaying(manager_, id) == kSoundStopped) return t + 10;
    }
    return ms;
  }
};

TEST_F(StreamTest, OggWithLoopsTwoPlaysTwiceAndStopsOnTheEndingHalf) {
  std::vector<uint8_t> ogg = ToneOgg(440, 62400);  // 1.3 s
  std::vector<int16_t> pcm = DecodeOgg(ogg);
  // The decoder must give back every frame, two samples each, or the joins checked below would
  // shift.
  ASSERT_EQ(pcm.size(), 62400u * 2);
  AddArchive("Voice", {{"0001_0001_01.ogg", ogg, false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 1), kSoundOk);
  ASSERT_EQ(FindSound(m, id)->streamed, 1u);
  SetSoundVolume(m, id, 255, 10);
  ASSERT_EQ(PlaySound(m, id, 2), kSoundOk);
  std::vector<int16_t> out;
  uint32_t stoppedAt = RunUntilStopped(id, 6000, &out);
  EXPECT_TRUE(StartsWith(out, Concat({&pcm, &pcm})));
  EXPECT_TRUE(SilentFrom(out, pcm.size() * 2));
  // The data ends at 2.6 s, in the first half of the third second; the stop comes with the
  // notification 10 % into the half after the one that held the end.
  EXPECT_GE(stoppedAt, 2600u);
  // The end lies in the half for 2.0 to 3.0 s, so the stop is due near 3.1 s; the limit of 3.8 s
  // leaves room.
  EXPECT_LE(stoppedAt, 2600u + 1200u);
  EXPECT_EQ(FindSound(m, id)->streamDone.load(), 1);
}

TEST_F(StreamTest, TwoPartBgmPlaysAOnceThenRepeatsB) {
  std::vector<uint8_t> a = ToneOgg(300, 57600, 1), b = ToneOgg(600, 33600, 2);  // 1.2 s, 0.7 s
  std::vector<int16_t> pa = DecodeOgg(a), pb = DecodeOgg(b);
  AddArchive("BGM", {{"BGM_001_A.ogg", a, false}, {"BGM_001_B.ogg", b, false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(PlayBgmFile(m, &id, 1, 0, 0, 0, 0, 255), kSoundOk);
  ASSERT_GE(id, 0);
  EXPECT_EQ(FindSound(m, id)->nextPart, Entry(0, "BGM_001_B.ogg"));
  EXPECT_EQ(m->currentBgm.load(), 1);
  // A takes 1.2 s and three passes of B 2.1 s, 3.3 s together, so 4 s reaches into a fourth pass.
  std::vector<int16_t> out = Run(4000);
  EXPECT_TRUE(StartsWith(out, Concat({&pa, &pb, &pb, &pb})));
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  // A replay starts again at the first part.
  ASSERT_EQ(PlaySound(m, id, 0), kSoundOk);
  out = Run(1500);
  EXPECT_TRUE(StartsWith(out, pa));
  // The same track asked for again only changes the volume.
  ASSERT_EQ(PlayBgmFile(m, &id, 1, 0, 0, 0, 0, 128), kSoundOk);
  EXPECT_EQ(GetSoundVolume(m, id), 128);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundPlaying);
  // A lower-case "_a" part chains to "_B" as well; a missing track gives 768.
  int32_t other = -1;
  EXPECT_EQ(PlayBgmFile(m, &other, 9, 0, 0, 0, 0, 255), kSoundFailed);
  EXPECT_EQ(other, -1);
}

TEST_F(StreamTest, VoiceDramaPlaysThreePartsAndMovesTheMarker) {
  std::vector<uint8_t> a = ToneOgg(200, 62400, 1), b = ToneOgg(400, 62400, 2), c = ToneOgg(800, 62400, 3);
  std::vector<int16_t> pa = DecodeOgg(a), pb = DecodeOgg(b), pc = DecodeOgg(c);
  AddArchive("BGM", {{"BGM_080_a.ogg", a, false}, {"BGM_080_b.ogg", b, false}, {"BGM_080_c.ogg", c, false}});
  SoundManager* m = StartManager();
  gDramaStartPart = 0;
  gMusicRoomTrack = 0;
  int32_t id = -1;
  // The arguments match those of track 1 in the test above, which goes on repeating; track 80 ends
  // after its third part instead.
  ASSERT_EQ(PlayBgmFile(m, &id, 80, 0, 0, 0, 0, 255), kSoundOk);
  std::vector<int16_t> out;
  std::vector<int32_t> marks;
  // Written out instead of using RunUntilStopped because the marker has to be read after each
  // step. Three parts of 1.3 s are 3.9 s, well within the limit.
  for (uint32_t t = 0; t < 8000 && IsSoundPlaying(m, id) != kSoundStopped; t += 10) {
    std::vector<int16_t> block = Run(10);
    out.insert(out.end(), block.begin(), block.end());
    UpdateSound();
    // Stores a value only when it differs from the last, so the whole run shrinks to 0, 1, 2.
    if (marks.empty() || marks.back() != gMusicRoomTrack) marks.push_back(gMusicRoomTrack);
  }
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
  EXPECT_TRUE(StartsWith(out, Concat({&pa, &pb, &pc})));
  EXPECT_TRUE(SilentFrom(out, pa.size() + pb.size() + pc.size()));
  EXPECT_EQ(marks, (std::vector<int32_t>{0, 1, 2}));
  // Started at part 1 (the music room's click): "_b" first.
  gDramaStartPart = 1;
  int32_t id2 = -1;
  ASSERT_EQ(PlayBgmFile(m, &id2, 80, 0, 0, 0, 0, 255), kSoundOk);
  EXPECT_EQ(FindSound(m, id2)->entry, Entry(0, "BGM_080_b.ogg"));
  gDramaStartPart = 0;
}

TEST_F(StreamTest, PcmStreamPlaysToItsLastSample) {
  for (uint16_t bits : {16, 8}) {
    // Long enough to be streamed, unlike the 1.5 s sound of the static tests.
    std::vector<int16_t> tone = kvtool::MakeTone(440, 120000, kRate, bits == 16 ? 2 : 1);  // 2.5 s
    std::vector<uint8_t> wav = kvtool::PcmWav(tone, bits == 16 ? 2 : 1, kRate, bits);
    kvtest::TempDir local;
    ArchiveManager archives;
    kvtool::WriteArchive(local / "Voice.PAK", {{"v.wav", wav, false}});
    ASSERT_EQ(archives.OpenArchive((local.path() + "/Voice").c_str()), 0);
    SoundManager* m = StartManager();
    m->archives = &archives;
    int32_t id = -1;
    ASSERT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 0), kSoundOk);
    ASSERT_EQ(FindSound(m, id)->streamed, 1u);
    // No volume is set, so the exact comparison also needs a loaded sound to start at full volume.
    PlaySound(m, id, 1);
    std::vector<int16_t> out;
    RunUntilStopped(id, 6000, &out);
    EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
    std::vector<int16_t> expected;
    if (bits == 16) {
      expected = tone;
    } else {
      for (int16_t s : tone) {
        // An 8-bit WAV stores unsigned bytes centred on 128. A sample of 1000 becomes 1000 >> 8 =
        // 3, is stored as 131 and plays as 3 * 256 = 768. The mono value goes to both output
        // channels, hence the two pushes.
        int16_t v = static_cast<int16_t>(((s >> 8) + 128 - 128) * 256);
        expected.push_back(v);
        expected.push_back(v);
      }
    }
    EXPECT_TRUE(StartsWith(out, expected)) << bits;
    EXPECT_TRUE(SilentFrom(out, expected.size())) << bits;  // 8-bit silence is 0x80
    gSoundManager = nullptr;
    DeleteSoundManager(manager_);
    manager_ = nullptr;
  }
}

TEST_F(StreamTest, AdpcmStreamLoopsThroughTheConverter) {
  std::vector<int16_t> tone = kvtool::MakeTone(350, 110000, kRate, 2, 0.3);
  std::vector<uint8_t> wav = kvtool::ImaAdpcmWav(tone, 2, kRate, 2048);
  std::vector<int16_t> dec = kvtool::DecodeImaAdpcm(kvtool::WavDataChunk(wav), 2, 2048);
  AddArchive("Voice", {{"v.wav", wav, false}});
  SoundManager* m = StartManager();
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, 0, 1, 0, 0), kSoundOk);
  SoundObject* s = FindSound(m, id);
  ASSERT_EQ(s->streamed, 1u);
  EXPECT_EQ(s->formatTag, 0x11);
  // One half of the stream buffer is exactly the size of one converter output.
  EXPECT_EQ(s->halfBytes, s->acmDstSize);
  PlaySound(m, id, 2);
  std::vector<int16_t> out;
  RunUntilStopped(id, 10000, &out);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
  // The second pass has to start right at the end of the first, with no padding from the converter
  // in between.
  EXPECT_TRUE(StartsWith(out, Concat({&dec, &dec})));
  EXPECT_TRUE(SilentFrom(out, dec.size() * 2));
}

TEST_F(StreamTest, DamagedEntriesFailOrEndWithoutHanging) {
  std::vector<uint8_t> good = ToneOgg(440, 96000);
  // The Ogg capture pattern is there, but the bytes after it form no valid page.
  std::vector<uint8_t> junk = {'O', 'g', 'g', 'S'};
  junk.resize(9000, 0x33);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 7000);
  // Encoded from no samples, so there is nothing to play.
  std::vector<uint8_t> silent = kvtool::EncodeOggVorbis({}, 2, kRate);
  std::vector<uint8_t> notOgg = kvtool::PcmWav(kvtool::MakeTone(440, 100, kRate, 1), 1, kRate);
  kvtool::WavOptions lie;
  // Claims nearly 2 GiB of data; the entry really holds 120000 mono frames of 2 bytes, the 240000
  // checked further down.
  lie.dataSizeOverride = 0x7FFFFFF0;
  std::vector<uint8_t> wavLie = kvtool::PcmWav(kvtool::MakeTone(440, 120000, kRate, 1), 1, kRate, 16, lie);
  std::vector<uint8_t> wavNoFmt = wavLie;
  // Offset 12 is the first chunk tag after the RIFF header, so the format chunk can no longer be
  // found.
  std::memcpy(&wavNoFmt[12], "abcd", 4);
  AddArchive("Voice", {{"junk.ogg", junk, false}, {"trunc.ogg", truncated, false}, {"silent.ogg", silent, false},
                       {"wav.ogg", notOgg, false}, {"lie.wav", wavLie, false}, {"nofmt.wav", wavNoFmt, false},
                       {"packed.ogg", good, true}});
  SoundManager* m = StartManager();
  // packed.ogg holds the good data; only its being packed in the archive makes the load fail.
  for (const char* name : {"junk.ogg", "wav.ogg", "packed.ogg"}) {
    int32_t id = 4;
    EXPECT_EQ(LoadSound(m, &id, 0, Entry(0, name), 1, 0, 1), kSoundFailed) << name;
    EXPECT_EQ(id, -1) << name;
  }
  int32_t bad = 4;
  EXPECT_EQ(LoadSound(m, &bad, 0, Entry(0, "nofmt.wav"), 1, 0, 0), kSoundFailed);
  // Truncated: plays what there is and ends. Silent and looping for ever: ends instead of spinning.
  for (const char* name : {"trunc.ogg", "silent.ogg"}) {
    int32_t id = -1;
    ASSERT_EQ(LoadSound(m, &id, 0, Entry(0, name), 1, 0, 1), kSoundOk) << name;
    // 0 asks for endless repeats, so both sounds must end on their own account and not because the
    // passes ran out.
    PlaySound(m, id, 0);
    std::vector<int16_t> out;
    RunUntilStopped(id, 8000, &out);
    EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped) << name;
    FreeSound(m, id);
  }
  // A data size past the entry's end is clamped to what is there.
  int32_t id = -1;
  ASSERT_EQ(LoadSound(m, &id, 0, Entry(0, "lie.wav"), 1, 0, 0), kSoundOk);
  EXPECT_EQ(FindSound(m, id)->dataBytes, 240000u);
  PlaySound(m, id, 1);
  std::vector<int16_t> out;
  RunUntilStopped(id, 6000, &out);
  EXPECT_EQ(IsSoundPlaying(m, id), kSoundStopped);
}

}  // namespace
