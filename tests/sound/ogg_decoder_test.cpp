// The Ogg Vorbis push decoder: formats, pieces, held-back output, the end of the data, damage.
#include <gtest/gtest.h>
#include <cstring>
#include "lib/sound_writer.h"
#include "sound/ogg_decoder.h"

namespace {

// last holds the decoder's latest return value: 1 to go on, 0 at the end of the data, -1 on
// failure. If it is still 1 after DecodeAll, the call limit was reached.
struct DecodeResult {
  std::vector<uint8_t> pcm;
  int32_t last = 1;
  int calls = 0;
};

// Feeds the data in 4096-byte pieces (then empty ones) until the decoder reports the end.
DecodeResult DecodeAll(OggDecoder* d, const std::vector<uint8_t>& data, int32_t capacity = 256 * 1024) {
  DecodeResult r;
  std::vector<uint8_t> out(static_cast<size_t>(capacity));
  size_t at = 0;
  while (r.calls < 100000) {
    // With 10000 bytes left the pieces are 4096, 4096 and 1808, then 0 from there on. The empty
    // pieces tell the decoder that no more input will come.
    int32_t n = static_cast<int32_t>(std::min<size_t>(kOggPieceBytes, data.size() - at));
    int32_t got = 0;
    r.last = OggDecoderDecode(d, data.data() + at, n, out.data(), capacity, &got);
    ++r.calls;
    at += static_cast<size_t>(n);
    // Only the first got bytes belong to this call; the rest of the buffer is left over from
    // earlier ones.
    r.pcm.insert(r.pcm.end(), out.begin(), out.begin() + got);
    if (r.last != 1) break;
  }
  return r;
}

std::vector<uint8_t> ToneOgg(uint16_t channels, uint32_t frames, double freq = 440.0) {
  return kvtool::EncodeOggVorbis(kvtool::MakeTone(freq, frames, 48000, channels), channels, 48000);
}

// 0.5 times 32767 is 16383.5 and loses its fraction. The negative case gives -16383, where
// rounding down would give -16384. Not-a-number becomes 0.
TEST(OggDecoder, SampleConversionTruncatesAndClamps) {
  EXPECT_EQ(OggSampleToPcm(1.5f), 32767);
  EXPECT_EQ(OggSampleToPcm(-1.5f), -32768);
  EXPECT_EQ(OggSampleToPcm(0.5f), 16383);
  EXPECT_EQ(OggSampleToPcm(-0.5f), -16383);
  EXPECT_EQ(OggSampleToPcm(0.0f / 0.0f), 0);
}

TEST(OggDecoder, OpenReportsFormatAndCachesIt) {
  std::vector<uint8_t> ogg = ToneOgg(2, 48000);
  OggDecoder* d = NewOggDecoder();
  plat::WaveFormat f;
  ASSERT_EQ(OggDecoderOpen(d, ogg.data(), kOggPieceBytes, &f), 1);
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, 48000u);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(f.blockAlign, 4);
  EXPECT_EQ(f.avgBytesPerSec, 192000u);
  EXPECT_EQ(f.extraSize, 0);
  // Open clears its state again; the decode of the same data starts from the headers.
  DecodeResult r = DecodeAll(d, ogg);
  EXPECT_EQ(r.last, 0);
  // 48000 frames of 4 bytes each: the PCM has the exact length of the source, with no codec
  // padding at either end.
  EXPECT_EQ(r.pcm.size(), 48000u * 4);
  EXPECT_EQ(OggDecoderOpen(d, nullptr, 0, &f), 0);  // reset at the end: nothing cached
  ASSERT_EQ(OggDecoderOpen(d, ogg.data(), kOggPieceBytes, &f), 1);
  OggDecoder* d2 = NewOggDecoder();
  // The stream breaks off after two pieces and the decoder is then deleted. No result is checked,
  // only that both steps complete.
  DecodeAll(d2, std::vector<uint8_t>(ogg.begin(), ogg.begin() + 8192));
  DeleteOggDecoder(d2);
  EXPECT_EQ(OggDecoderOpen(nullptr, ogg.data(), 4096, &f), 0);
  EXPECT_EQ(OggDecoderOpen(d, ogg.data(), 4096, nullptr), 0);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, CachedFormatWhileDecoding) {
  std::vector<uint8_t> ogg = ToneOgg(1, 22050);
  OggDecoder* d = NewOggDecoder();
  std::vector<uint8_t> out(256 * 1024);
  int32_t got = 0;
  ASSERT_EQ(OggDecoderDecode(d, ogg.data(), 4096, out.data(), 256 * 1024, &got), 1);
  plat::WaveFormat f;
  // The decode call before this has read the headers from the first piece, so the format is
  // answered from the decoder's state. After a reset the same call without data fails.
  ASSERT_EQ(OggDecoderOpen(d, nullptr, 0, &f), 1);  // known from the headers: no piece needed
  EXPECT_EQ(f.channels, 1);
  // A pass yields 4096 samples in total, so mono gets 4096 per channel and stereo 2048.
  EXPECT_EQ(d->samplesPerPass, 4096);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, DecodesWholeStreamMonoAndStereo) {
  for (uint16_t ch : {1, 2}) {
    std::vector<int16_t> tone = kvtool::MakeTone(440.0, 96000, 48000, ch);
    std::vector<uint8_t> ogg = kvtool::EncodeOggVorbis(tone, ch, 48000);
    OggDecoder* d = NewOggDecoder();
    DecodeResult r = DecodeAll(d, ogg);
    EXPECT_EQ(r.last, 0);
    ASSERT_EQ(r.pcm.size(), tone.size() * 2) << ch;
    // Lossy, but close to the tone in the middle of the stream.
    double err = 0;
    // The index counts interleaved samples, so in stereo this range covers frames 500 to 999. The
    // limit is a mean error of 800 on the 16-bit scale.
    for (size_t i = 1000; i < 2000; ++i) {
      int16_t s = static_cast<int16_t>(r.pcm[2 * i] | (r.pcm[2 * i + 1] << 8));
      err += std::abs(s - tone[i]);
    }
    EXPECT_LT(err / 1000, 800.0);
    DeleteOggDecoder(d);
  }
}

TEST(OggDecoder, StereoPassesAre2048SamplesPerChannel) {
  std::vector<uint8_t> ogg = ToneOgg(2, 48000);
  OggDecoder* d = NewOggDecoder();
  std::vector<uint8_t> out(256 * 1024);
  int32_t got = 0;
  size_t at = 0;
  // samplesPerPass is checked once phase has reached 2. The PCM of these calls is dropped, as only
  // the decoder's state matters here.
  while (d->phase != 2 && at < ogg.size()) {
    ASSERT_EQ(OggDecoderDecode(d, ogg.data() + at, 4096, out.data(), 256 * 1024, &got), 1);
    at += 4096;
  }
  EXPECT_EQ(d->samplesPerPass, 2048);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, HeldBackOutputComesOutLater) {
  std::vector<uint8_t> ogg = ToneOgg(2, 48000);
  OggDecoder* whole = NewOggDecoder();
  DecodeResult expected = DecodeAll(whole, ogg);
  DeleteOggDecoder(whole);
  OggDecoder* d = NewOggDecoder();
  DecodeResult small = DecodeAll(d, ogg, 1000);  // most output waits in the overflow buffer
  // The small buffer ended the input early; drain what is held back with empty calls.
  std::vector<uint8_t> out(1000);
  // Both conditions are needed: the decoder may want another call with nothing held back, or hold
  // bytes back after its last input. Each call hands out at most 1000 of the 192000 bytes, so the
  // full output takes at least 192 calls.
  while (small.last == 1 || d->overflowBytes > 0) {
    int32_t got = 0;
    small.last = OggDecoderDecode(d, nullptr, 0, out.data(), 1000, &got);
    small.pcm.insert(small.pcm.end(), out.begin(), out.begin() + got);
    if (got == 0 && small.last == 1 && d->overflowBytes == 0) continue;
  }
  EXPECT_EQ(small.last, 0);
  // The output capacity may change how the bytes are split over calls, but not their values or
  // order.
  EXPECT_EQ(small.pcm, expected.pcm);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, EmptyInputAfterTheEndReturnsZeroAndResets) {
  std::vector<uint8_t> ogg = ToneOgg(1, 4800);
  OggDecoder* d = NewOggDecoder();
  DecodeResult r = DecodeAll(d, ogg);
  EXPECT_EQ(r.last, 0);
  // got starts at 5 to prove that the call writes 0 into it even when there is no output.
  int32_t got = 5;
  uint8_t out[16];
  EXPECT_EQ(OggDecoderDecode(d, nullptr, 0, out, 16, &got), 0);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(d->phase, 0);
  EXPECT_EQ(d->formatKnown, 0);
  // The same data again decodes from its headers.
  DecodeResult again = DecodeAll(d, ogg);
  EXPECT_EQ(again.pcm, r.pcm);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, ChainedStreamsDecodeOneAfterTheOther) {
  std::vector<uint8_t> a = ToneOgg(1, 10000, 300.0);
  std::vector<uint8_t> b = kvtool::EncodeOggVorbis(kvtool::MakeTone(600.0, 7000, 48000, 1), 1, 48000, 0.4f, 7);
  std::vector<uint8_t> both = a;
  both.insert(both.end(), b.begin(), b.end());
  OggDecoder* d = NewOggDecoder();
  DecodeResult r = DecodeAll(d, both);
  EXPECT_EQ(r.last, 0);
  // DecodeAll stops at the first return other than 1, so a decoder that reported the end between
  // the two streams would leave 20000 bytes here instead of 34000.
  EXPECT_EQ(r.pcm.size(), (10000u + 7000u) * 2);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, DamagedDataFails) {
  OggDecoder* d = NewOggDecoder();
  std::vector<uint8_t> junk(4096, 0x5A);
  std::vector<uint8_t> out(4096);
  int32_t got = 0;
  EXPECT_EQ(OggDecoderDecode(d, junk.data(), 4096, out.data(), 4096, &got), -1);
  // The reset clears the failed state, so the next result depends on the short piece alone. The
  // same junk then counts as the end of the data and not as damage.
  OggDecoderReset(d);
  EXPECT_EQ(OggDecoderDecode(d, junk.data(), 100, out.data(), 4096, &got), 0);  // short: the end
  plat::WaveFormat f;
  EXPECT_EQ(OggDecoderOpen(d, junk.data(), 4096, &f), 0);
  EXPECT_EQ(OggDecoderDecode(d, junk.data(), 5000, out.data(), 4096, &got), -1);  // oversized piece
  // A stream whose audio pages are damaged: no crash, the data ends or fails.
  std::vector<uint8_t> ogg = ToneOgg(2, 48000);
  // The first 6000 bytes stay intact, so the headers, which fit in the first piece, still parse
  // and the damage meets the audio decoding.
  for (size_t i = 6000; i < ogg.size(); i += 97) ogg[i] ^= 0x55;
  OggDecoderReset(d);
  DecodeResult r = DecodeAll(d, ogg);
  // Both 0 and -1 are accepted. A 1 would mean that the decoder was still asking for more after
  // 100000 calls.
  EXPECT_NE(r.last, 1);
  DeleteOggDecoder(d);
}

TEST(OggDecoder, MemoryReadAdvancesCursor) {
  const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
  const uint8_t* cursor = data;
  uint8_t out[4] = {};
  // The cursor is passed by address and moves by the number of bytes read, so a following read
  // would start at the value 5.
  EXPECT_EQ(OggMemoryRead(out, &cursor, 4), 1);
  EXPECT_EQ(cursor, data + 4);
  EXPECT_EQ(out[3], 4);
}

}  // namespace
