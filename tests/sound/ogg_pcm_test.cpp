// The push decoder's PCM sample for sample: every float libvorbis gives, through the conversion
// rule (times 32767, truncated toward zero, clamped), in both channel layouts and with clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "lib/sound_writer.h"
#include "lib/vorbis_memory.h"
#include "sound/ogg_decoder.h"

namespace {

// The stream's float samples, interleaved, as libvorbisfile hands them out.
std::vector<float> Floats(const std::vector<uint8_t>& ogg) {
  // The call needs somewhere to put the channel count, but the comparison runs over interleaved
  // samples and has no use for it.
  int channels = 0;
  return kvtool::VorbisFileFloats(ogg, &channels);
}

std::vector<uint8_t> PushDecode(const std::vector<uint8_t>& ogg) {
  OggDecoder* d = NewOggDecoder();
  std::vector<uint8_t> pcm, out(100000);
  size_t at = 0;
  for (int calls = 0; calls < 100000; ++calls) {
    int32_t n = static_cast<int32_t>(std::min<size_t>(kOggPieceBytes, ogg.size() - at));
    int32_t got = 0;
    int32_t r = OggDecoderDecode(d, ogg.data() + at, n, out.data(), static_cast<int32_t>(out.size()), &got);
    at += static_cast<size_t>(n);
    pcm.insert(pcm.end(), out.begin(), out.begin() + got);
    // The result is not passed on, so a decode that fails midway shows up in the caller as PCM of
    // the wrong length.
    if (r != 1) break;
  }
  DeleteOggDecoder(d);
  return pcm;
}

TEST(OggPcm, EverySampleFollowsTheConversionRule) {
  struct Case {
    const char* what;
    uint16_t channels;
    uint32_t frames;
    bool square;  // a full-scale square wave: decoded floats overshoot 1.0 and clip
  };
  // None of the lengths is a multiple of the pass size, so the last pass is a partial one: 48001
  // stereo frames are 23 passes of 2048 and 897 more.
  const Case cases[] = {{"stereo tone", 2, 48001, false}, {"mono tone", 1, 30007, false},
                        {"stereo square", 2, 20003, true}, {"mono square", 1, 20005, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> samples = kvtool::MakeTone(330.0, c.frames, 48000, c.channels, 0.5);
    if (c.square) {
      for (int16_t& s : samples) s = s >= 0 ? 32767 : -32768;
    }
    const std::vector<uint8_t> ogg = kvtool::EncodeOggVorbis(samples, c.channels, 48000);
    const std::vector<float> floats = Floats(ogg);
    const std::vector<uint8_t> pcm = PushDecode(ogg);
    // This must hold before the loop, which reads two PCM bytes for each float.
    ASSERT_EQ(pcm.size(), floats.size() * 2);
    size_t clipped = 0, mismatches = 0;
    for (size_t i = 0; i < floats.size(); ++i) {
      // Truncation comes before the clamp and the cast last, so the value fits. A float of 1.2
      // gives 39320.4, then 39320, then 32767.
      double v = std::trunc(static_cast<double>(floats[i]) * 32767.0);
      const int32_t expected = static_cast<int32_t>(std::fmin(std::fmax(v, -32768.0), 32767.0));
      if (expected == 32767 || expected == -32768) ++clipped;
      const int16_t got = static_cast<int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
      // The rule is worked out here on its own, so an error shared by the decoder and
      // OggSampleToPcm would still be counted.
      if (got != expected || got != OggSampleToPcm(floats[i])) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    if (c.square) {
      EXPECT_GT(clipped, 100u) << "the square wave reaches the clamp";
    }
  }
}

// The scale is 32767 on both sides, so -1.0 gives -32767 and only values slightly below it reach
// -32768. -1.00001 scales to about -32767.3 and truncates to -32767, while -1.0001 scales to about
// -32770.3 and is clamped.
TEST(OggPcm, ConversionEdgesOfTheRule) {
  const struct {
    float in;
    int16_t out;
  } cases[] = {{1.0f, 32767},          {-1.0f, -32767},       {1e9f, 32767},  {-1e9f, -32768},
               {INFINITY, 32767},      {-INFINITY, -32768},   {NAN, 0},       {-0.0f, 0},
               {0.99999f, 32766},      {-1.00001f, -32767},   {-1.0001f, -32768}};
  for (const auto& c : cases) EXPECT_EQ(OggSampleToPcm(c.in), c.out) << c.in;
}

}  // namespace
