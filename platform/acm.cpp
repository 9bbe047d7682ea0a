// Compressed WAV to PCM conversion on libavcodec, behind the ACM-shaped calls of acm.h.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include "platform/acm.h"

namespace plat {

namespace {

// libavcodec and libavutil are opened at the first compressed sound, not at start-up: linked
// directly, their dependencies (dozens of codec libraries) would be loaded and relocated before
// the first frame of every run.
struct AvFunctions {
  // Each pointer takes its type from the library's header through decltype, which is not evaluated
  // and so creates no link dependency. The leading :: picks the library's function rather than the
  // member of the same name.
  decltype(&::av_channel_layout_default) av_channel_layout_default = nullptr;
  decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
  decltype(&::av_frame_free) av_frame_free = nullptr;
  decltype(&::av_frame_unref) av_frame_unref = nullptr;
  decltype(&::av_get_packed_sample_fmt) av_get_packed_sample_fmt = nullptr;
  decltype(&::av_mallocz) av_mallocz = nullptr;
  decltype(&::av_new_packet) av_new_packet = nullptr;
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;
  decltype(&::av_parser_close) av_parser_close = nullptr;
  decltype(&::av_parser_init) av_parser_init = nullptr;
  decltype(&::av_parser_parse2) av_parser_parse2 = nullptr;
  decltype(&::av_sample_fmt_is_planar) av_sample_fmt_is_planar = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
  decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
};
// Filled by OpenAv and only read afterwards. No pointer in it may be called before LoadAv has
// returned true.
AvFunctions gAv;

// Looks in the codec library first, then in the utility library, so the caller need not know which
// one holds a function. F is deduced from the field, which gives the cast its type.
template <class F>
bool Get(void* codec, void* util, const char* name, F* out) {
  void* f = dlsym(codec, name);
  if (f == nullptr) f = dlsym(util, name);
  *out = reinterpret_cast<F>(f);
  return f != nullptr;
}

// Opens the libraries and finds every function; false when something is missing.
bool OpenAv() {
  // The major version comes from the headers compiled against, because the code reads and writes
  // fields of AVFrame and AVCodecContext directly and their layout may change with a major
  // version. The handles are never closed, so the pointers stay valid for the life of the process.
  void* util = dlopen("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
  void* codec = util ? dlopen("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (codec == nullptr) return false;
  // Stops at the first missing function. The pointers found so far stay in gAv, but LoadAv then
  // reports false and the callers give up.
  return Get(codec, util, "av_channel_layout_default", &gAv.av_channel_layout_default) &&
         Get(codec, util, "av_frame_alloc", &gAv.av_frame_alloc) &&
         Get(codec, util, "av_frame_free", &gAv.av_frame_free) &&
         Get(codec, util, "av_frame_unref", &gAv.av_frame_unref) &&
         Get(codec, util, "av_get_packed_sample_fmt", &gAv.av_get_packed_sample_fmt) &&
         Get(codec, util, "av_mallocz", &gAv.av_mallocz) &&
         Get(codec, util, "av_new_packet", &gAv.av_new_packet) &&
         Get(codec, util, "av_packet_alloc", &gAv.av_packet_alloc) &&
         Get(codec, util, "av_packet_free", &gAv.av_packet_free) &&
         Get(codec, util, "av_packet_unref", &gAv.av_packet_unref) &&
         Get(codec, util, "av_parser_close", &gAv.av_parser_close) &&
         Get(codec, util, "av_parser_init", &gAv.av_parser_init) &&
         Get(codec, util, "av_parser_parse2", &gAv.av_parser_parse2) &&
         Get(codec, util, "av_sample_fmt_is_planar", &gAv.av_sample_fmt_is_planar) &&
         Get(codec, util, "avcodec_alloc_context3", &gAv.avcodec_alloc_context3) &&
         Get(codec, util, "avcodec_find_decoder", &gAv.avcodec_find_decoder) &&
         Get(codec, util, "avcodec_flush_buffers", &gAv.avcodec_flush_buffers) &&
         Get(codec, util, "avcodec_free_context", &gAv.avcodec_free_context) &&
         Get(codec, util, "avcodec_open2", &gAv.avcodec_open2) &&
         Get(codec, util, "avcodec_receive_frame", &gAv.avcodec_receive_frame) &&
         Get(codec, util, "avcodec_send_packet", &gAv.avcodec_send_packet);
}

// True once the libraries are open; tried once, whichever thread asks first.
bool LoadAv() {
  // Initialising a local static is thread-safe: other threads wait here until OpenAv is done. A
  // failure is remembered as well, so the libraries are not looked for again.
  static const bool loaded = OpenAv();
  return loaded;
}

}  // namespace

// One conversion in progress. It owns the codec context, parser, packet and frame, which Free
// releases. Decoder state and carry pass from one AcmStreamConvert call to the next, so the chunks
// of a sound must come in order.
struct AcmStream {
  WaveFormat source;
  WaveFormat destination;
  AVCodecContext* codec = nullptr;
  AVCodecParserContext* parser = nullptr;  // MPEG data only: frames span the caller's chunks
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  uint32_t samplesPerBlock = 0;            // block formats; 0 for MPEG
  std::vector<uint8_t> carry;              // converted bytes that did not fit last time
};

namespace {

// Plain PCM is not in the list, so it ends as AV_CODEC_ID_NONE and SourceUsable turns it down.
AVCodecID CodecFor(uint16_t tag) {
  switch (tag) {
    case kWaveFormatMsAdpcm: return AV_CODEC_ID_ADPCM_MS;
    case kWaveFormatImaAdpcm: return AV_CODEC_ID_ADPCM_IMA_WAV;
    case kWaveFormatMpegLayer3: return AV_CODEC_ID_MP3;
    case kWaveFormatMpeg: return AV_CODEC_ID_MP2;
    case kWaveFormatAlaw: return AV_CODEC_ID_PCM_ALAW;
    case kWaveFormatMulaw: return AV_CODEC_ID_PCM_MULAW;
    case kWaveFormatGsm610: return AV_CODEC_ID_GSM_MS;
    default: return AV_CODEC_ID_NONE;
  }
}

bool IsMpeg(uint16_t tag) {
  return tag == kWaveFormatMpegLayer3 || tag == kWaveFormatMpeg;
}

// Samples per channel in one block of a block format; 0 when the format is unusable.
uint32_t SamplesPerBlock(const WaveFormat& f) {
  const uint32_t ch = f.channels, ba = f.blockAlign;
  switch (f.formatTag) {
    // Each channel has a 7-byte block header that already holds two samples; every further byte
    // holds two 4-bit samples. Mono with 256-byte blocks gives (256 - 7) * 2 + 2 = 500.
    case kWaveFormatMsAdpcm:
      if (ba < 7 * ch) return 0;
      return (ba - 7 * ch) * 2 / ch + 2;
    // A 4-byte header per channel holds one sample, and the data comes in 4-byte groups per
    // channel, so a remainder makes the format unusable. Mono with 256-byte blocks gives 252 * 2 +
    // 1 = 505.
    case kWaveFormatImaAdpcm:
      if (f.bitsPerSample != 4 || ba < 4 * ch || (ba - 4 * ch) % (4 * ch) != 0) return 0;
      return (ba - 4 * ch) * 2 / ch + 1;
    case kWaveFormatAlaw:
    case kWaveFormatMulaw:
      return ba == ch ? 1 : 0;
    case kWaveFormatGsm610:
      return ch == 1 && ba == 65 ? 320 : 0;
    default:
      return 0;
  }
}

// Also keeps later divisions from meeting zero: AcmStreamSize divides by blockAlign for block
// formats and by avgBytesPerSec for MPEG.
bool SourceUsable(const WaveFormat& f) {
  if (CodecFor(f.formatTag) == AV_CODEC_ID_NONE) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.samplesPerSec == 0 || f.samplesPerSec > 384000 || f.blockAlign == 0) return false;
  if (IsMpeg(f.formatTag)) return f.avgBytesPerSec > 0;
  return SamplesPerBlock(f) > 0;
}

// 44,100 Hz stereo at 16 bits gives 44,100 * 4 = 176,400. The limits on rate and channels in
// SourceUsable keep the product within 32 bits.
uint32_t PcmBytesPerSecond(const AcmStream* s) {
  return s->destination.samplesPerSec * s->destination.blockAlign;
}

int16_t FromFloat(float v) {
  float x = v * 32768.0f;
  // Written as a negated comparison so that NaN comes in here too; NaN becomes 0 and anything too
  // low -32768. Both ends are clamped before the cast, because converting a float outside the
  // target's range is undefined. 0.5 gives 16384 and 1.0 gives 32767.
  if (!(x > -32768.0f)) return x != x ? 0 : -32768;
  if (x >= 32767.0f) return 32767;
  return static_cast<int16_t>(x);
}

// Appends one decoded frame as interleaved 16-bit PCM of the destination's channels.
void AppendFrame(AcmStream* s, std::vector<uint8_t>* out) {
  const AVFrame* f = s->frame;
  const int n = f->nb_samples;
  const int have = std::max(1, f->ch_layout.nb_channels);
  const int want = s->destination.channels;
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = gAv.av_sample_fmt_is_planar(fmt) != 0;
  auto sample = [&](int i, int c) -> int16_t {
    // When the frame has fewer channels than wanted, its last channel is repeated, so a mono frame
    // fills both sides of a stereo output.
    int ch = std::min(c, have - 1);
    // Planar frames keep each channel in its own plane. Packed ones interleave them in plane 0,
    // where sample 10 of the right stereo channel is at 10 * 2 + 1 = 21.
    int plane = planar ? ch : 0;
    int index = planar ? i : i * have + ch;
    const uint8_t* base = f->extended_data[plane];
    // Mapping to the packed format lets one case serve both layouts, as the plane and index are
    // already chosen.
    switch (gAv.av_get_packed_sample_fmt(fmt)) {
      case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(base)[index];
      case AV_SAMPLE_FMT_S32: return static_cast<int16_t>(reinterpret_cast<const int32_t*>(base)[index] >> 16);
      case AV_SAMPLE_FMT_FLT: return FromFloat(reinterpret_cast<const float*>(base)[index]);
      case AV_SAMPLE_FMT_DBL: return FromFloat(static_cast<float>(reinterpret_cast<const double*>(base)[index]));
      // Unsigned 8-bit samples are centred on 128: 128 gives 0 and 255 gives 32512.
      case AV_SAMPLE_FMT_U8: return static_cast<int16_t>((base[index] - 128) * 256);
      default: return 0;
    }
  };
  size_t at = out->size();
  // Grows the output once by samples * channels * 2 bytes behind what is already there, so p stays
  // valid through the loop.
  out->resize(at + static_cast<size_t>(n) * want * 2);
  uint8_t* p = out->data() + at;
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < want; ++c) {
      uint16_t v = static_cast<uint16_t>(sample(i, c));
      *p++ = static_cast<uint8_t>(v);
      *p++ = static_cast<uint8_t>(v >> 8);
    }
}

// Sends one packet (null drains) and collects its frames; false when the codec refused it.
bool DecodePacket(AcmStream* s, const uint8_t* data, int size, std::vector<uint8_t>* out) {
  int r;
  if (data == nullptr) {
    r = gAv.avcodec_send_packet(s->codec, nullptr);
  } else {
    gAv.av_packet_unref(s->packet);
    // The data is copied into a packet of its own because libavcodec wants padding bytes behind
    // the input, which the caller's buffer need not have. It also means a packet pointing into the
    // parser's buffer is needed only during this call.
    if (gAv.av_new_packet(s->packet, size) < 0) return false;
    std::memcpy(s->packet->data, data, static_cast<size_t>(size));
    r = gAv.avcodec_send_packet(s->codec, s->packet);
  }
  // AVERROR_EOF means the codec has already been drained, which is not counted as a refusal.
  if (r < 0 && r != AVERROR_EOF) return false;
  // One packet may give no frame, one or several, so frames are taken until the codec has no more.
  while (gAv.avcodec_receive_frame(s->codec, s->frame) == 0) {
    AppendFrame(s, out);
    gAv.av_frame_unref(s->frame);
  }
  return true;
}

// Makes the stream ready for a new sound. The parser is closed and reopened so that part of an old
// frame is not joined to the new data, and carry is emptied so that the old sound's last samples
// are not played first.
void ResetCodec(AcmStream* s) {
  gAv.avcodec_flush_buffers(s->codec);
  if (s->parser != nullptr) {
    gAv.av_parser_close(s->parser);
    s->parser = gAv.av_parser_init(s->codec->codec_id);
  }
  s->carry.clear();
}

// Also takes a stream that AcmStreamOpen has only partly built, since the libav free functions
// accept null objects. The extradata goes with the codec context.
void Free(AcmStream* s) {
  if (s->parser != nullptr) gAv.av_parser_close(s->parser);
  gAv.av_packet_free(&s->packet);
  gAv.av_frame_free(&s->frame);
  gAv.avcodec_free_context(&s->codec);
  delete s;
}

}  // namespace

// Offers 16-bit PCM with the source's channels and rate. A flag marks a field of destination that
// the caller has fixed; if it differs from that one offer the answer is ACMERR_NOTPOSSIBLE and
// destination is unchanged.
uint32_t AcmFormatSuggest(const WaveFormat& source, WaveFormat* destination, uint32_t flags) {
  if (destination == nullptr) return MMSYSERR_INVALPARAM;
  if ((flags & ACM_FORMATSUGGESTF_WFORMATTAG) && destination->formatTag != kWaveFormatPcm)
    return ACMERR_NOTPOSSIBLE;
  // The order matters: an unusable source is refused without opening the libraries, and gAv is
  // used only once LoadAv has succeeded.
  if (!SourceUsable(source) || !LoadAv() || gAv.avcodec_find_decoder(CodecFor(source.formatTag)) == nullptr)
    return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_NCHANNELS) && destination->channels != source.channels)
    return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) && destination->samplesPerSec != source.samplesPerSec)
    return ACMERR_NOTPOSSIBLE;
  if ((flags & ACM_FORMATSUGGESTF_WBITSPERSAMPLE) && destination->bitsPerSample != 16)
    return ACMERR_NOTPOSSIBLE;
  *destination = MakePcmFormat(source.channels, source.samplesPerSec, 16);
  return MMSYSERR_NOERROR;
}

uint32_t AcmStreamOpen(AcmStream** out, const WaveFormat& source, const WaveFormat& destination,
                       uint32_t) {
  if (out == nullptr) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  // Only the encoding is converted. Channels and rate must match, as nothing here resamples.
  if (!SourceUsable(source) || !IsUsablePcmFormat(destination) || destination.bitsPerSample != 16 ||
      destination.channels != source.channels || destination.samplesPerSec != source.samplesPerSec)
    return ACMERR_NOTPOSSIBLE;
  if (!LoadAv()) return ACMERR_NOTPOSSIBLE;
  const AVCodec* codec = gAv.avcodec_find_decoder(CodecFor(source.formatTag));
  if (codec == nullptr) return ACMERR_NOTPOSSIBLE;
  auto* s = new AcmStream;
  s->source = source;
  s->destination = destination;
  // 0 marks an MPEG stream; AcmStreamSize and AcmStreamConvert choose their path by this value.
  s->samplesPerBlock = IsMpeg(source.formatTag) ? 0 : SamplesPerBlock(source);
  s->codec = gAv.avcodec_alloc_context3(codec);
  s->packet = gAv.av_packet_alloc();
  s->frame = gAv.av_frame_alloc();
  if (s->codec == nullptr || s->packet == nullptr || s->frame == nullptr) {
    Free(s);
    return MMSYSERR_NOMEM;
  }
  // The decoder reads these fields while it is being opened, so they must be set before
  // avcodec_open2.
  s->codec->sample_rate = static_cast<int>(source.samplesPerSec);
  gAv.av_channel_layout_default(&s->codec->ch_layout, source.channels);
  s->codec->block_align = source.blockAlign;
  s->codec->bits_per_coded_sample = source.bitsPerSample;
  // From bytes to bits: 16,000 bytes a second is 128,000 bits a second.
  s->codec->bit_rate = static_cast<int64_t>(source.avgBytesPerSec) * 8;
  if (source.extraSize > 0) {
    size_t n = std::min<size_t>(source.extraSize, source.extra.size());
    // Must come from the library's allocator, because the codec context frees it, and needs zeroed
    // padding behind the data. n never exceeds what source.extra holds.
    s->codec->extradata = static_cast<uint8_t*>(gAv.av_mallocz(n + AV_INPUT_BUFFER_PADDING_SIZE));
    if (s->codec->extradata != nullptr) {
      std::memcpy(s->codec->extradata, source.extra.data(), n);
      s->codec->extradata_size = static_cast<int>(n);
    }
  }
  if (gAv.avcodec_open2(s->codec, codec, nullptr) < 0) {
    Free(s);
    return ACMERR_NOTPOSSIBLE;
  }
  if (IsMpeg(source.formatTag)) {
    s->parser = gAv.av_parser_init(codec->id);
    if (s->parser == nullptr) {
      Free(s);
      return ACMERR_NOTPOSSIBLE;
    }
  }
  *out = s;
  return MMSYSERR_NOERROR;
}

uint32_t AcmStreamClose(AcmStream* s) {
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  Free(s);
  return MMSYSERR_NOERROR;
}

uint32_t AcmStreamSize(AcmStream* s, uint32_t input, uint32_t* output, uint32_t flags) {
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (output == nullptr) return MMSYSERR_INVALPARAM;
  *output = 0;
  const uint64_t pcmBlock = static_cast<uint64_t>(s->destination.blockAlign);
  uint64_t result;
  if (s->samplesPerBlock > 0) {
    const uint64_t decodedBlock = s->samplesPerBlock * pcmBlock;
    // Counts whole blocks only. With 256-byte blocks of 500 mono samples (1,000 bytes of PCM),
    // 1,000 source bytes hold 3 blocks and give 3,000 bytes.
    if (flags & ACM_STREAMSIZEF_DESTINATION) result = input / decodedBlock * s->source.blockAlign;
    else result = input / s->source.blockAlign * decodedBlock;
  } else {
    // MPEG: no fixed ratio; the sizes follow the stream's average rate, the destination side
    // rounded up to whole frames so that a chunk's output always fits.
    const uint64_t pcm = PcmBytesPerSecond(s), src = s->source.avgBytesPerSec;
    // 1152 is the number of samples per channel in a Layer II or MPEG-1 Layer III frame; in 16-bit
    // stereo that is 4,608 bytes.
    const uint64_t frameBytes = 1152 * pcmBlock;
    if (flags & ACM_STREAMSIZEF_DESTINATION) {
      result = input * src / pcm;
    } else {
      // 1,600 bytes at 16,000 a second into 176,400 a second is 17,640 bytes, or 3 whole frames;
      // adding 2 gives 5 frames, 23,040 bytes.
      result = (input * pcm + src - 1) / src;
      result = (result / frameBytes + 2) * frameBytes;
    }
  }
  // Input shorter than one block comes to 0 and is reported as not possible.
  if (result == 0 || result > 0x7FFFFFFF) return ACMERR_NOTPOSSIBLE;
  *output = static_cast<uint32_t>(result);
  return MMSYSERR_NOERROR;
}

uint32_t AcmStreamPrepareHeader(AcmStream* s, AcmStreamHeader* h) {
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (h == nullptr || h->source == nullptr || h->destination == nullptr) return MMSYSERR_INVALPARAM;
  // Only sets a flag. AcmStreamConvert relies on the pointer checks made here, so a header given
  // other buffers should be prepared again.
  h->prepared = true;
  return MMSYSERR_NOERROR;
}

uint32_t AcmStreamUnprepareHeader(AcmStream* s, AcmStreamHeader* h) {
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (h == nullptr) return MMSYSERR_INVALPARAM;
  h->prepared = false;
  return MMSYSERR_NOERROR;
}

uint32_t AcmStreamConvert(AcmStream* s, AcmStreamHeader* h, uint32_t flags) {
  if (s == nullptr) return MMSYSERR_INVALHANDLE;
  if (h == nullptr) return MMSYSERR_INVALPARAM;
  if (!h->prepared) return ACMERR_UNPREPARED;
  if (flags & ACM_STREAMCONVERTF_START) ResetCodec(s);
  std::vector<uint8_t> made;
  // Output starts with the PCM left over from the last call. This follows the reset above, so a
  // START call begins with nothing left over.
  made.swap(s->carry);
  uint32_t used = 0;
  if (s->samplesPerBlock > 0) {
    const uint32_t ba = s->source.blockAlign;
    const size_t decodedBlock = static_cast<size_t>(s->samplesPerBlock) * s->destination.blockAlign;
    // Stops when the destination is full or less than a block remains. The unread tail is not
    // counted in used, so the caller has to pass it in again. With 1,000-byte decoded blocks and
    // room for 1,500, two blocks are decoded and 500 bytes go to carry.
    while (used + ba <= h->sourceLength && made.size() < h->destinationLength) {
      size_t before = made.size();
      if (!DecodePacket(s, h->source + used, static_cast<int>(ba), &made) || made.size() == before)
        made.resize(before + decodedBlock, 0);  // a damaged block plays as silence
      used += ba;
    }
  } else {
    const uint8_t* data = h->source;
    int left = static_cast<int>(h->sourceLength);
    bool end = (flags & ACM_STREAMCONVERTF_END) != 0;
    // Once the input is used up, END keeps the loop going with null data, which makes the parser
    // hand out the frame it still holds; an empty packet then ends it.
    while (left > 0 || end) {
      uint8_t* packet = nullptr;
      int packetSize = 0;
      int n = gAv.av_parser_parse2(s->parser, s->codec, &packet, &packetSize, left > 0 ? data : nullptr,
                               left, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
      if (n < 0) break;
      data += n;
      left -= n;
      if (packetSize > 0) DecodePacket(s, packet, packetSize, &made);
      if (left <= 0 && packetSize == 0) break;
    }
    // The parser keeps any unfinished frame and carry keeps PCM that does not fit, so source bytes
    // passed in again would be decoded twice.
    used = h->sourceLength;
    if (end) {
      // Draining brings out frames the decoder was holding back. A drained codec takes no more
      // packets until it is flushed, hence the next call.
      DecodePacket(s, nullptr, 0, &made);
      gAv.avcodec_flush_buffers(s->codec);
    }
  }
  const size_t fits = std::min<size_t>(made.size(), h->destinationLength);
  if (fits > 0) std::memcpy(h->destination, made.data(), fits);
  // What does not fit waits here. After the last chunk, further calls without START, even with an
  // empty source, bring out the rest.
  s->carry.assign(made.begin() + static_cast<std::ptrdiff_t>(fits), made.end());
  h->sourceLengthUsed = used;
  h->destinationLengthUsed = static_cast<uint32_t>(fits);
  return MMSYSERR_NOERROR;
}

}  // namespace plat
