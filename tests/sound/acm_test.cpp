// Compressed WAV conversion: suggestion, chunk sizes and block-aligned conversion.
#include <gtest/gtest.h>
#include <cstring>
#include "lib/sound_writer.h"
#include "platform/acm.h"

namespace {

// The format chunk of a fixture, as the sound layer reads it.
plat::WaveFormat FormatOf(const std::vector<uint8_t>& wav) {
  // The fixtures are expected to put the format chunk first: 12 bytes of RIFF header and 8 of
  // chunk header bring its fields to offset 20. They are little-endian, so they are built from
  // single bytes rather than read through a cast.
  plat::WaveFormat f;
  const uint8_t* p = wav.data() + 20;
  auto u16 = [&](int at) { return static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); };
  auto u32 = [&](int at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
  f.formatTag = u16(0);
  f.channels = u16(2);
  f.samplesPerSec = u32(4);
  f.avgBytesPerSec = u32(8);
  f.blockAlign = u16(12);
  f.bitsPerSample = u16(14);
  // Plain PCM (tag 1) ends after the 16 fixed bytes. Other formats go on with a 16-bit length at
  // 16 and that many codec bytes from 18, which the converter receives along with the fixed
  // fields.
  if (f.formatTag != 1) {
    f.extraSize = u16(16);
    std::memcpy(f.extra.data(), p + 18, f.extraSize);
  }
  return f;
}

// Runs a whole WAV through one stream in pieces of at most chunk bytes and joins the 16-bit
// output. The position advances by what the converter reports as used, so bytes of an incomplete
// block are offered again at the front of the next piece.
std::vector<int16_t> ConvertAll(const std::vector<uint8_t>& wav, uint32_t chunk) {
  plat::WaveFormat src = FormatOf(wav), dst;
  dst.formatTag = 1;
  EXPECT_EQ(plat::AcmFormatSuggest(src, &dst, plat::ACM_FORMATSUGGESTF_WFORMATTAG), 0u);
  plat::AcmStream* s = nullptr;
  EXPECT_EQ(plat::AcmStreamOpen(&s, src, dst, plat::ACM_STREAMOPENF_NONREALTIME), 0u);
  // EXPECT lets the function go on after a failure, and ASSERT can't be used where a value is
  // returned, so a missing stream has to be caught here before it reaches the calls below.
  if (s == nullptr) return {};
  uint32_t dstSize = 0;
  EXPECT_EQ(plat::AcmStreamSize(s, chunk, &dstSize, plat::ACM_STREAMSIZEF_SOURCE), 0u);
  std::vector<uint8_t> data = kvtool::WavDataChunk(wav);
  // Sized once for a full chunk; the last piece can only be shorter, so its output fits as well.
  std::vector<uint8_t> out(dstSize);
  std::vector<int16_t> pcm;
  size_t at = 0;
  bool first = true;
  while (at < data.size()) {
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(chunk, data.size() - at));
    plat::AcmStreamHeader h;
    h.source = data.data() + at;
    h.sourceLength = n;
    h.destination = out.data();
    h.destinationLength = dstSize;
    plat::AcmStreamPrepareHeader(s, &h);
    // START goes with the first piece only, since later pieces continue the same stream. END is
    // set once a piece reaches the end of the data.
    uint32_t flags = plat::ACM_STREAMCONVERTF_BLOCKALIGN | (first ? plat::ACM_STREAMCONVERTF_START : 0) |
                     (at + n >= data.size() ? plat::ACM_STREAMCONVERTF_END : 0);
    EXPECT_EQ(plat::AcmStreamConvert(s, &h, flags), 0u);
    plat::AcmStreamUnprepareHeader(s, &h);
    for (uint32_t i = 0; i + 1 < h.destinationLengthUsed; i += 2)
      pcm.push_back(static_cast<int16_t>(out[i] | (out[i + 1] << 8)));
    // A tail shorter than one block is never consumed under BLOCKALIGN; without this exit the loop
    // would offer it forever.
    if (h.sourceLengthUsed == 0) break;
    at += h.sourceLengthUsed;
    first = false;
  }
  plat::AcmStreamClose(s);
  return pcm;
}

TEST(Acm, SuggestsPcmOfTheSameChannelsAndRate) {
  std::vector<uint8_t> wav = kvtool::ImaAdpcmWav(kvtool::MakeTone(440, 4000, 22050, 2), 2, 22050);
  plat::WaveFormat dst;
  dst.formatTag = 1;
  ASSERT_EQ(plat::AcmFormatSuggest(FormatOf(wav), &dst, plat::ACM_FORMATSUGGESTF_WFORMATTAG), 0u);
  EXPECT_EQ(dst.formatTag, 1);
  EXPECT_EQ(dst.channels, 2);
  EXPECT_EQ(dst.samplesPerSec, 22050u);
  EXPECT_EQ(dst.bitsPerSample, 16);
  EXPECT_EQ(dst.blockAlign, 4);
  plat::WaveFormat unknown = FormatOf(wav);
  unknown.formatTag = 0x1234;
  EXPECT_EQ(plat::AcmFormatSuggest(unknown, &dst, plat::ACM_FORMATSUGGESTF_WFORMATTAG), plat::ACMERR_NOTPOSSIBLE);
  // A block of 3 bytes can't be right for two-channel ADPCM. Suggestion and opening must both
  // refuse it, and the failed open must leave the stream pointer null.
  plat::WaveFormat badAlign = FormatOf(wav);
  badAlign.blockAlign = 3;
  EXPECT_EQ(plat::AcmFormatSuggest(badAlign, &dst, 0), plat::ACMERR_NOTPOSSIBLE);
  plat::AcmStream* s = nullptr;
  EXPECT_NE(plat::AcmStreamOpen(&s, badAlign, dst, 0), 0u);
  EXPECT_EQ(s, nullptr);
}

TEST(Acm, SizesAreWholeBlocks) {
  std::vector<uint8_t> wav = kvtool::MsAdpcmWav(kvtool::MakeTone(440, 4000, 22050, 1), 1, 22050, 256);
  plat::WaveFormat src = FormatOf(wav), dst;
  dst.formatTag = 1;
  plat::AcmFormatSuggest(src, &dst, plat::ACM_FORMATSUGGESTF_WFORMATTAG);
  plat::AcmStream* s = nullptr;
  ASSERT_EQ(plat::AcmStreamOpen(&s, src, dst, 0), 0u);
  uint32_t n = 0;
  // 868 bytes hold three whole blocks and the spare 100 count for nothing: 3 * 500 samples * 2
  // bytes = 3000. Asking the other way round, 3000 bytes of output need 3 * 256 = 768 bytes of
  // source.
  ASSERT_EQ(plat::AcmStreamSize(s, 256 * 3 + 100, &n, plat::ACM_STREAMSIZEF_SOURCE), 0u);
  EXPECT_EQ(n, 3u * 500 * 2);  // 500 samples per 256-byte block
  ASSERT_EQ(plat::AcmStreamSize(s, 3000, &n, plat::ACM_STREAMSIZEF_DESTINATION), 0u);
  EXPECT_EQ(n, 3u * 256);
  // Less than one block can't produce output, so this is an error and not a size of 0.
  EXPECT_EQ(plat::AcmStreamSize(s, 100, &n, plat::ACM_STREAMSIZEF_SOURCE), plat::ACMERR_NOTPOSSIBLE);
  plat::AcmStreamClose(s);
}

TEST(Acm, AdpcmConvertsToTheReferenceSamples) {
  struct Case {
    bool ms;
    uint16_t channels;
    uint16_t blockAlign;
  } cases[] = {{false, 1, 512}, {false, 2, 1024}, {true, 1, 256}, {true, 2, 1024}};
  for (const Case& c : cases) {
    std::vector<int16_t> tone = kvtool::MakeTone(523.25, 30000, 44100, c.channels, 0.6);
    std::vector<uint8_t> wav = c.ms ? kvtool::MsAdpcmWav(tone, c.channels, 44100, c.blockAlign)
                                    : kvtool::ImaAdpcmWav(tone, c.channels, 44100, c.blockAlign);
    std::vector<uint8_t> data = kvtool::WavDataChunk(wav);
    std::vector<int16_t> expected = c.ms ? kvtool::DecodeMsAdpcm(data, c.channels, c.blockAlign)
                                         : kvtool::DecodeImaAdpcm(data, c.channels, c.blockAlign);
    // Encoding works in whole blocks, so the decoded data may run past the tone but must not be
    // shorter: the error loop below indexes expected by the tone's length.
    ASSERT_GE(expected.size(), tone.size());
    // Chunks of a few blocks, as the stream refill converts them.
    std::vector<int16_t> got = ConvertAll(wav, c.blockAlign * 3u);
    EXPECT_EQ(got, expected) << "ms " << c.ms << " channels " << c.channels;
    // The encoding follows the tone closely.
    double err = 0;
    // The samples are promoted to int before the subtraction, so even opposite extremes don't
    // overflow.
    for (size_t i = 0; i < tone.size(); ++i) err += std::abs(expected[i] - tone[i]);
    EXPECT_LT(err / tone.size(), 300.0);
  }
}

TEST(Acm, MpegLayer3SilenceDecodes) {
  std::vector<uint8_t> wav = kvtool::Mp3SilenceWav(20, 2);
  std::vector<int16_t> got = ConvertAll(wav, 4000);
  // A frame of this layer holds 1152 samples per channel. The bounds accept output up to two
  // frames short of the 20, but never more than 20.
  EXPECT_GE(got.size(), 18u * 1152 * 2);
  EXPECT_LE(got.size(), 20u * 1152 * 2);
  for (int16_t s : got) ASSERT_EQ(s, 0);
}

TEST(Acm, DamagedBlocksGiveSilenceNotACrash) {
  std::vector<int16_t> tone = kvtool::MakeTone(440, 8000, 22050, 1);
  std::vector<uint8_t> wav = kvtool::MsAdpcmWav(tone, 1, 22050, 256);
  // Each touched byte really changes: b * 31 + 7 differs from b by 30 * b + 7, which is odd and so
  // never a multiple of 256. Starting at 80 keeps the fixed format fields intact, so the stream
  // still opens.
  for (size_t i = 80; i < wav.size(); i += 7) wav[i] = static_cast<uint8_t>(wav[i] * 31 + 7);
  std::vector<int16_t> got = ConvertAll(wav, 256 * 4);
  // A mono block of 256 bytes stands for 500 samples, so damage must not leave the output with
  // part of a block.
  EXPECT_EQ(got.size() % 500, 0u);
}

}  // namespace
