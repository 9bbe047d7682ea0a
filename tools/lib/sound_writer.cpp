// Sound fixture writers: tones, WAV files (PCM, IMA and MS ADPCM, MPEG silence) and Ogg Vorbis.
#include "sound_writer.h"
#include <vorbis/vorbisenc.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "lib/le_bytes.h"

namespace kvtool {

namespace {

// Builds sound files in memory and takes them apart again. Samples are interleaved 16-bit values;
// the WAV writers turn them into a data block, which WavFile wraps in RIFF chunks, and
// WavDataChunk gets that block back out for the two ADPCM decoders. Encoder and decoder of each
// ADPCM kind share one step function, so the encoder follows exactly the values the decoder will
// produce. Both keep their state in arrays of two, which limits them to one or two channels. Ogg
// Vorbis goes its own way through libvorbis and libogg.
void PutId(std::vector<uint8_t>& v, const std::string& id) {
  // Always four bytes: a shorter id is filled up with spaces and a longer one is cut.
  for (int i = 0; i < 4; ++i) v.push_back(i < static_cast<int>(id.size()) ? static_cast<uint8_t>(id[i]) : ' ');
}
void PutChunk(std::vector<uint8_t>& v, const WavChunk& c) {
  PutId(v, c.id);
  AppendLe32(v, static_cast<uint32_t>(c.data.size()));
  v.insert(v.end(), c.data.begin(), c.data.end());
  // RIFF chunks start on even offsets. The pad byte is not counted in the size field: 3 data bytes
  // give a size of 3 and 12 bytes in the file.
  if (c.data.size() % 2) v.push_back(0);
}
int16_t Rd16(const std::vector<uint8_t>& d, size_t at) {
  // The bytes are joined as an unsigned value first, so FF FF comes out as -1. There is no range
  // check; the callers make sure that at + 1 lies inside the data.
  return static_cast<int16_t>(static_cast<uint16_t>(d[at] | (d[at + 1] << 8)));
}
int16_t Clamp16(int32_t v) {
  return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Indexed by the whole nibble. Bit 3 is the sign and does not affect the step, hence two equal
// halves: magnitudes 0 to 3 lower the step index by one, 4 to 7 raise it by up to 8.
constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

struct ImaState {
  // Wider than a sample, so that a step past the 16-bit range can be clamped instead of wrapping.
  int32_t predictor = 0;
  int32_t index = 0;
};

int16_t ImaExpand(ImaState& s, int nibble) {
  // The exact form of the step product ((2 x magnitude + 1) x step / 8), as libavcodec decodes;
  // the shift-and-add form of older decoders differs from it by rounding only.
  int step = kImaStep[s.index];
  // From predictor 0 and index 0 (step 7), nibble 7 gives 15 x 7 >> 3 = 13. The predictor becomes
  // 13 and the index 8, so the next nibble works with step 16.
  int diff = ((2 * (nibble & 7) + 1) * step) >> 3;
  s.predictor = nibble & 8 ? s.predictor - diff : s.predictor + diff;
  s.predictor = Clamp16(s.predictor);
  s.index = std::clamp(s.index + kImaIndex[nibble], 0, 88);
  return static_cast<int16_t>(s.predictor);
}

// Factors in 1/256 for the next delta, indexed by the unsigned nibble: 230 shrinks it to about
// 0.9, and 768 at code 8, which stands for -8, triples it.
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
// Weights of the last two samples, also in 1/256; pair 0 (256, 0) simply predicts the last sample
// again.
constexpr int kMsCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
constexpr int kMsCoef2[7] = {0, -256, 0, 64, 0, -208, -232};

struct MsState {
  // MsAdpcmWav writes the same 16 into each block header; the two must stay equal, or the encoder
  // tracks other values than the decoder.
  int32_t delta = 16;
  int32_t sample1 = 0;
  int32_t sample2 = 0;
};

// One step with the block's predictor coefficients.
int16_t MsStep(MsState& s, int nibble, int coef1, int coef2) {
  // With sample1 100, delta 16 and pair 0, nibble 15 means -1 and gives 100 - 16 = 84. The new
  // delta would be 230 x 16 >> 8 = 14 and is held at 16.
  int32_t predicted = (s.sample1 * coef1 + s.sample2 * coef2) / 256;
  int32_t signedNibble = nibble & 8 ? nibble - 16 : nibble;
  int32_t v = Clamp16(predicted + signedNibble * s.delta);
  // The old sample1 has to move on before it is overwritten.
  s.sample2 = s.sample1;
  s.sample1 = v;
  s.delta = std::max(16, (kMsAdapt[nibble] * s.delta) >> 8);
  return static_cast<int16_t>(v);
}

// The encoder always uses predictor 0 (sample1 alone), whose arithmetic every decoder agrees on.
int16_t MsExpand(MsState& s, int nibble) { return MsStep(s, nibble, kMsCoef1[0], kMsCoef2[0]); }

// The code whose decoded sample comes closest (the lowest of equal ones), tried on a copy of the
// state; the state then moves on by it, so that the encoder follows the decoder exactly.
template <typename State>
int EncodeNibble(State& s, int16_t sample, int16_t (*expand)(State&, int)) {
  int best = 0;
  int32_t bestError = INT32_MAX;
  for (int n = 0; n < 16; ++n) {
    State t = s;
    // Both operands are promoted to int, so even the widest gap, 65535, does not overflow.
    int32_t err = std::abs(expand(t, n) - sample);
    if (err < bestError) bestError = err, best = n;
  }
  expand(s, best);
  return best;
}

std::vector<int16_t> PadToBlocks(const std::vector<int16_t>& samples, uint16_t channels, size_t perBlock) {
  std::vector<int16_t> padded = samples;
  size_t frames = padded.size() / channels;
  // Empty input still yields one block of silence. With 505 frames per block, 600 frames make 2
  // blocks and grow to 1010 frames.
  size_t blocks = std::max<size_t>(1, (frames + perBlock - 1) / perBlock);
  padded.resize(blocks * perBlock * channels, 0);
  return padded;
}

}  // namespace

std::vector<int16_t> MakeTone(double frequencyHz, uint32_t frames, uint32_t rate, uint16_t channels,
                              double amplitude) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  for (uint32_t i = 0; i < frames; ++i) {
    // The amplitude is a fraction of full scale and has to stay within 1.0 for the result to fit
    // 16 bits. At 1000 Hz and a rate of 48000, frame 12 is the first peak.
    double v = std::sin(2.0 * M_PI * frequencyHz * i / rate) * amplitude * 32767.0;
    for (uint16_t c = 0; c < channels; ++c) out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v));
  }
  return out;
}

std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples, uint16_t bits) {
  std::vector<uint8_t> out;
  out.reserve(samples.size() * (bits / 8));
  for (int16_t s : samples) {
    // 8-bit WAV samples are unsigned around 128: -32768 becomes 0, 0 becomes 128 and 32767 becomes
    // 255. Any other bit count is written as 16-bit.
    if (bits == 8) out.push_back(static_cast<uint8_t>((s >> 8) + 128));
    else AppendLe16(out, static_cast<uint16_t>(s));
  }
  return out;
}

std::vector<uint8_t> WavFile(uint16_t formatTag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                             uint16_t blockAlign, uint16_t bits, const std::vector<uint8_t>& fmtExtra,
                             const std::vector<uint8_t>& data, const WavOptions& options) {
  WavChunk fmt{"fmt ", {}};
  AppendLe16(fmt.data, formatTag);
  AppendLe16(fmt.data, channels);
  AppendLe32(fmt.data, rate);
  AppendLe32(fmt.data, bytesPerSecond);
  AppendLe16(fmt.data, blockAlign);
  AppendLe16(fmt.data, bits);
  fmt.data.insert(fmt.data.end(), fmtExtra.begin(), fmtExtra.end());
  std::vector<uint8_t> body;
  PutId(body, "WAVE");
  if (options.bextFirst) PutChunk(body, WavChunk{"bext", std::vector<uint8_t>(602, 0)});
  if (!options.fmtAfterBefore) PutChunk(body, fmt);
  for (const WavChunk& c : options.beforeData) PutChunk(body, c);
  if (options.fmtAfterBefore) PutChunk(body, fmt);
  PutId(body, "data");
  // An override changes only the number in the header, never the bytes that follow, so a file can
  // claim more or less data than it holds.
  AppendLe32(body, options.dataSizeOverride >= 0 ? static_cast<uint32_t>(options.dataSizeOverride)
                                            : static_cast<uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  // Counts everything after this field, "WAVE" included: plain PCM with 100 data bytes gives 4 +
  // 24 + 108 = 136.
  AppendLe32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> PcmWav(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                            uint16_t bits, const WavOptions& options) {
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return WavFile(1, channels, rate, rate * align, align, bits, {}, PcmBytes(samples, bits), options);
}

std::vector<uint8_t> ImaAdpcmWav(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                 uint16_t blockAlign) {
  // Each channel spends 4 header bytes, which carry one sample, and every other byte holds two:
  // mono with 256-byte blocks gives 252 x 2 + 1 = 505. What follows the headers must divide into
  // groups of 4 bytes per channel, as the loops below write only whole groups.
  const size_t perBlock = (blockAlign - 4u * channels) * 2u / channels + 1;
  std::vector<int16_t> padded = PadToBlocks(samples, channels, perBlock);
  const size_t blocks = padded.size() / channels / perBlock;
  std::vector<uint8_t> data;
  for (size_t b = 0; b < blocks; ++b) {
    const int16_t* in = padded.data() + b * perBlock * channels;
    ImaState state[2];
    for (int c = 0; c < channels; ++c) {
      // The first sample is stored as it is and the step index starts at 0 in every block, so each
      // block decodes without the ones before it.
      state[c].predictor = in[c];
      state[c].index = 0;
      AppendLe16(data, static_cast<uint16_t>(in[c]));
      // The step index, matching the state above, and a reserved byte.
      data.push_back(0);
      data.push_back(0);
    }
    // After the header: groups of 8 samples per channel, 4 bytes each, channels in turn.
    for (size_t group = 0; group < (perBlock - 1) / 8; ++group)
      for (int c = 0; c < channels; ++c)
        for (int k = 0; k < 8; k += 2) {
          // Sample 0 already sits in the header, so the first group covers samples 1 to 8. The
          // earlier sample of a pair goes into the low nibble.
          size_t i0 = 1 + group * 8 + k;
          int lo = EncodeNibble(state[c], in[i0 * channels + c], ImaExpand);
          int hi = EncodeNibble(state[c], in[(i0 + 1) * channels + c], ImaExpand);
          data.push_back(static_cast<uint8_t>(lo | (hi << 4)));
        }
  }
  std::vector<uint8_t> extra;
  AppendLe16(extra, 2);
  AppendLe16(extra, static_cast<uint16_t>(perBlock));
  // The product is formed in 64 bits because a high rate with a large block can exceed 32. A rate
  // of 44100 with 256-byte mono blocks gives 22355.
  uint32_t bps = static_cast<uint32_t>(static_cast<uint64_t>(rate) * blockAlign / perBlock);
  return WavFile(0x11, channels, rate, bps, blockAlign, 4, extra, data);
}

std::vector<int16_t> DecodeImaAdpcm(const std::vector<uint8_t>& data, uint16_t channels, uint16_t blockAlign) {
  const size_t perBlock = (blockAlign - 4u * channels) * 2u / channels + 1;
  std::vector<int16_t> out;
  // An incomplete block at the end is dropped. Silence added by the encoder's padding stays, so
  // the result can be longer than the samples first encoded.
  for (size_t at = 0; at + blockAlign <= data.size(); at += blockAlign) {
    std::vector<int16_t> block(perBlock * channels);
    ImaState state[2];
    for (int c = 0; c < channels; ++c) {
      state[c].predictor = Rd16(data, at + 4 * c);
      // Keeps an index above 88 in the header from reading past the step table.
      state[c].index = std::clamp<int>(data[at + 4 * c + 2], 0, 88);
      block[c] = static_cast<int16_t>(state[c].predictor);
    }
    size_t p = at + 4u * channels;
    for (size_t group = 0; group < (perBlock - 1) / 8; ++group)
      for (int c = 0; c < channels; ++c)
        for (int k = 0; k < 8; k += 2, ++p) {
          size_t i0 = 1 + group * 8 + k;
          block[i0 * channels + c] = ImaExpand(state[c], data[p] & 15);
          block[(i0 + 1) * channels + c] = ImaExpand(state[c], data[p] >> 4);
        }
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

std::vector<uint8_t> MsAdpcmWav(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                uint16_t blockAlign) {
  // The header takes 7 bytes per channel and carries two samples: mono with 256-byte blocks gives
  // 249 x 2 + 2 = 500.
  const size_t perBlock = (blockAlign - 7u * channels) * 2u / channels + 2;
  std::vector<int16_t> padded = PadToBlocks(samples, channels, perBlock);
  const size_t blocks = padded.size() / channels / perBlock;
  std::vector<uint8_t> data;
  for (size_t b = 0; b < blocks; ++b) {
    const int16_t* in = padded.data() + b * perBlock * channels;
    MsState state[2];
    for (int c = 0; c < channels; ++c) data.push_back(0);  // predictor index
    for (int c = 0; c < channels; ++c) AppendLe16(data, 16);     // delta
    // Sample 1 is the newer of the two, so it comes from frame 1 of the block and sample 2 from
    // frame 0.
    for (int c = 0; c < channels; ++c) AppendLe16(data, static_cast<uint16_t>(in[channels + c]));  // sample 1
    for (int c = 0; c < channels; ++c) AppendLe16(data, static_cast<uint16_t>(in[c]));             // sample 2
    for (int c = 0; c < channels; ++c) {
      state[c].sample1 = in[channels + c];
      state[c].sample2 = in[c];
    }
    // Nibbles high first, channels interleaved sample by sample.
    std::vector<int> nibbles;
    // In stereo this order puts the first channel into the high nibble and the second into the low
    // one of each byte.
    for (size_t i = 2; i < perBlock; ++i)
      for (int c = 0; c < channels; ++c) nibbles.push_back(EncodeNibble(state[c], in[i * channels + c], MsExpand));
    for (size_t i = 0; i + 1 < nibbles.size(); i += 2)
      data.push_back(static_cast<uint8_t>((nibbles[i] << 4) | nibbles[i + 1]));
  }
  std::vector<uint8_t> extra;
  // The size of what follows: 2 bytes for the samples per block, 2 for the number of pairs and 7 x
  // 4 for the pairs.
  AppendLe16(extra, 32);
  AppendLe16(extra, static_cast<uint16_t>(perBlock));
  AppendLe16(extra, 7);
  for (int i = 0; i < 7; ++i) {
    AppendLe16(extra, static_cast<uint16_t>(kMsCoef1[i]));
    AppendLe16(extra, static_cast<uint16_t>(kMsCoef2[i]));
  }
  uint32_t bps = static_cast<uint32_t>(static_cast<uint64_t>(rate) * blockAlign / perBlock);
  return WavFile(2, channels, rate, bps, blockAlign, 4, extra, data);
}

std::vector<int16_t> DecodeMsAdpcm(const std::vector<uint8_t>& data, uint16_t channels, uint16_t blockAlign) {
  std::vector<int16_t> out;
  for (size_t at = 0; at + blockAlign <= data.size(); at += blockAlign) {
    MsState state[2];
    int coef1[2], coef2[2];
    size_t p = at;
    for (int c = 0; c < channels; ++c, ++p) {
      // An index beyond the seven pairs falls back to the last one.
      int k = std::min<int>(data[p], 6);
      coef1[c] = kMsCoef1[k];
      coef2[c] = kMsCoef2[k];
    }
    for (int c = 0; c < channels; ++c, p += 2) state[c].delta = Rd16(data, p);
    for (int c = 0; c < channels; ++c, p += 2) state[c].sample1 = Rd16(data, p);
    for (int c = 0; c < channels; ++c, p += 2) state[c].sample2 = Rd16(data, p);
    // The older sample is played first, so sample2 goes out before sample1.
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(state[c].sample2));
    for (int c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(state[c].sample1));
    size_t n = 0;
    for (; p < at + blockAlign; ++p)
      for (int half = 0; half < 2; ++half, ++n) {
        // n counts nibbles from the start of the block, so the channels alternate in the order the
        // encoder wrote them.
        int c = static_cast<int>(n % channels);
        int nibble = half == 0 ? data[p] >> 4 : data[p] & 15;
        out.push_back(MsStep(state[c], nibble, coef1[c], coef2[c]));
      }
  }
  return out;
}

std::vector<uint8_t> WavDataChunk(const std::vector<uint8_t>& wav) {
  // Skips "RIFF", its size and "WAVE"; the first chunk starts here.
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    // The top byte is widened to unsigned before its shift, since shifting it as an int could
    // reach the sign bit.
    uint32_t size = static_cast<uint32_t>(wav[at + 4] | (wav[at + 5] << 8) | (wav[at + 6] << 16)) |
                    (static_cast<uint32_t>(wav[at + 7]) << 24);
    if (std::memcmp(&wav[at], "data", 4) == 0) {
      // A size larger than the file, as an override can produce, is cut to the bytes that are
      // there.
      size_t end = std::min(wav.size(), at + 8 + size);
      return std::vector<uint8_t>(wav.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                  wav.begin() + static_cast<std::ptrdiff_t>(end));
    }
    at += 8 + size + (size & 1);
  }
  // An empty result stands for a missing data chunk as well as for one without bytes.
  return {};
}

std::vector<uint8_t> Mp3SilenceWav(uint32_t frameCount, uint16_t channels) {
  const size_t frameBytes = 384;  // 144 x 128000 / 48000
  std::vector<uint8_t> data;
  for (uint32_t f = 0; f < frameCount; ++f) {
    size_t at = data.size();
    // The zero bytes behind the four header bytes carry no coded sound, which makes the frame
    // silent.
    data.resize(at + frameBytes, 0);
    data[at] = 0xFF;
    data[at + 1] = 0xFB;                              // MPEG-1 layer 3, no CRC
    data[at + 2] = 0x94;                              // 128 kbit/s, 48 kHz, no padding
    data[at + 3] = channels == 1 ? 0xC4 : 0x04;       // mono or stereo, original
  }
  std::vector<uint8_t> extra;
  // The size of the fields after it: 2 + 4 + 2 + 2 + 2 bytes.
  AppendLe16(extra, 12);
  AppendLe16(extra, 1);      // MPEGLAYER3_ID_MPEG
  AppendLe32(extra, 2);      // padding off
  AppendLe16(extra, static_cast<uint16_t>(frameBytes));
  AppendLe16(extra, 1);
  AppendLe16(extra, 0);
  return WavFile(0x55, channels, 48000, 16000, 1, 0, extra, data);
}

std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                     float quality, int serial) {
  std::vector<uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, static_cast<long>(rate), quality) != 0) {
    // Only the info struct exists so far; the caller sees the failure as an empty result.
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comment, code;
  // The three header packets have to enter the stream in this order, ahead of all audio.
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  // Copies the page at once, since its pointers lead into the stream's own buffers, which later
  // calls reuse. The flush below pushes the headers out on their own pages, so that audio begins
  // on a fresh one.
  auto take = [&](const ogg_page& p) {
    out.insert(out.end(), p.header, p.header + p.header_len);
    out.insert(out.end(), p.body, p.body + p.body_len);
  };
  while (ogg_stream_flush(&os, &page) != 0) take(page);
  const size_t frames = samples.size() / channels;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      // Writing 0 samples tells the encoder that the input has ended. Empty input gets here on the
      // first pass.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(done + i) * channels + c] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // Everything the encoder has ready is drained before the next 1024 frames go in.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0) {
          take(page);
          // The outer loop's only way out: it ends once the page marked as last has been copied.
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
  }
  // Released in the reverse order of dependence: the block and the encoder state refer to the info
  // struct, so that one goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace kvtool
