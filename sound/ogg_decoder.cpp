// The Ogg Vorbis push decoder: page capture, the three header phases and PCM conversion.
#include "sound/ogg_decoder.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every call hands its input to the sync state exactly once, whatever the phase.
bool Feed(OggDecoder* d, const uint8_t* input, int32_t bytes) {
  if (bytes <= 0) return true;
  char* buffer = ogg_sync_buffer(&d->sync, kOggPieceBytes);
  if (buffer == nullptr) return false;
  std::memcpy(buffer, input, static_cast<size_t>(bytes));
  return ogg_sync_wrote(&d->sync, bytes) == 0;
}

// 1 with the next whole page in d->page, 0 when more bytes are needed (skipped bytes are passed).
int NextPage(OggDecoder* d) {
  for (;;) {
    int r = ogg_sync_pageout(&d->sync, &d->page);
    if (r != -1) return r;
  }
}

void ClearLogicalStream(OggDecoder* d) {
  ogg_stream_clear(&d->streamState);
  vorbis_block_clear(&d->block);
  vorbis_dsp_clear(&d->dsp);
  vorbis_comment_clear(&d->comment);
  vorbis_info_clear(&d->info);
}

bool UsableInfo(const vorbis_info& info) {
  return (info.channels == 1 || info.channels == 2) && info.rate > 0 && info.rate <= 384000;
}

plat::WaveFormat FormatFromInfo(const vorbis_info& info) {
  return plat::MakePcmFormat(static_cast<uint16_t>(info.channels), static_cast<uint32_t>(info.rate), 16);
}

// Takes the first page into a fresh logical stream and parses its first packet as the
// identification header; false (with the stream cleared) when any step fails.
bool StartLogicalStream(OggDecoder* d) {
  if (ogg_stream_init(&d->streamState, ogg_page_serialno(&d->page)) != 0) return false;
  vorbis_info_init(&d->info);
  vorbis_comment_init(&d->comment);
  bool ok = ogg_stream_pagein(&d->streamState, &d->page) == 0 &&
            ogg_stream_packetout(&d->streamState, &d->packet) == 1 &&
            vorbis_synthesis_headerin(&d->info, &d->comment, &d->packet) == 0 && UsableInfo(d->info);
  if (!ok) ClearLogicalStream(d);
  return ok;
}

struct Output {
  uint8_t* data;
  int32_t capacity;
  int32_t bytes;
  bool failed;
};

// Where the next n converted bytes go: the caller's output while they fit and nothing is held
// back, otherwise the end of the overflow buffer (grown in 1 MB steps); null when that fails.
uint8_t* Reserve(OggDecoder* d, Output* out, int32_t n) {
  if (d->overflowBytes == 0 && out->bytes + n <= out->capacity) {
    uint8_t* at = out->data + out->bytes;
    out->bytes += n;
    return at;
  }
  int64_t need = static_cast<int64_t>(d->overflowBytes) + n;
  if (need > kOggOverflowLimit) {
    out->failed = true;
    return nullptr;
  }
  if (need > d->overflowCapacity) {
    int64_t capacity = d->overflowCapacity;
    while (capacity < need) capacity += kOggOverflowStep;
    auto* grown = static_cast<uint8_t*>(std::realloc(d->overflow, static_cast<size_t>(capacity)));
    if (grown == nullptr) {
      out->failed = true;
      return nullptr;
    }
    d->overflow = grown;
    d->overflowCapacity = static_cast<int32_t>(capacity);
  }
  uint8_t* at = d->overflow + d->overflowBytes;
  d->overflowBytes += n;
  return at;
}

// One sample: times 32767 (exact in double), truncated toward zero, clamped; NaN gives 0.
inline int32_t ToPcm(float sample) {
  double v = static_cast<double>(sample) * 32767.0;
  v = v == v ? v : 0.0;
  v = v < -32768.0 ? -32768.0 : v;
  v = v > 32767.0 ? 32767.0 : v;
  return static_cast<int32_t>(v);
}

inline void Put16(uint8_t* at, int32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

#if defined(__SSE2__)
// Four samples by ToPcm's rule, as i32 lanes: widened to double (so the product stays exact), NaN
// zeroed, clamped, truncated.
inline __m128i ToPcm4(const float* from) {
  const __m128 f = _mm_loadu_ps(from);
  const __m128d scale = _mm_set1_pd(32767.0), lo = _mm_set1_pd(-32768.0), hi = _mm_set1_pd(32767.0);
  __m128d a = _mm_mul_pd(_mm_cvtps_pd(f), scale);
  __m128d b = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), scale);
  a = _mm_and_pd(a, _mm_cmpord_pd(a, a));
  b = _mm_and_pd(b, _mm_cmpord_pd(b, b));
  a = _mm_min_pd(_mm_max_pd(a, lo), hi);
  b = _mm_min_pd(_mm_max_pd(b, lo), hi);
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b));
}
#endif

// Converts what the synthesis state holds, in passes of at most samplesPerPass per channel, each
// straight into its place in the output (or the overflow) as interleaved little-endian samples.
void Drain(OggDecoder* d, Output* out) {
  float** pcm = nullptr;
  const int channels = d->info.channels;
  int n;
  while (!out->failed && (n = vorbis_synthesis_pcmout(&d->dsp, &pcm)) > 0) {
    const int m = std::min(n, d->samplesPerPass);
    uint8_t* at = Reserve(d, out, m * channels * 2);
    if (at == nullptr) return;
    if (channels == 2) {
      const float* left = pcm[0];
      const float* right = pcm[1];
      int i = 0;
#if defined(__SSE2__)
      for (; i + 4 <= m; i += 4) {
        const __m128i l = ToPcm4(left + i), r = ToPcm4(right + i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4 * i),
                         _mm_unpacklo_epi16(_mm_packs_epi32(l, l), _mm_packs_epi32(r, r)));
      }
#endif
      for (; i < m; ++i) {
        Put16(at + 4 * i, ToPcm(left[i]));
        Put16(at + 4 * i + 2, ToPcm(right[i]));
      }
    } else {
      const float* mono = pcm[0];
      int i = 0;
#if defined(__SSE2__)
      for (; i + 8 <= m; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2 * i),
                         _mm_packs_epi32(ToPcm4(mono + i), ToPcm4(mono + i + 4)));
      }
#endif
      for (; i < m; ++i) Put16(at + 2 * i, ToPcm(mono[i]));
    }
    vorbis_synthesis_read(&d->dsp, m);
  }
}

}  // namespace

int16_t OggSampleToPcm(float sample) { return static_cast<int16_t>(ToPcm(sample)); }

void OggDecoderInit(OggDecoder* d) {
  *d = OggDecoder{};
  ogg_sync_init(&d->sync);
}

void OggDecoderReset(OggDecoder* d) {
  ogg_sync_clear(&d->sync);
  ClearLogicalStream(d);
  d->formatKnown = 0;
  d->phase = 0;
  d->headersRead = 0;
  d->endOfStream = 0;
  if (d->overflow != nullptr) {
    std::free(d->overflow);
    d->overflow = nullptr;
    d->overflowBytes = 0;
    d->overflowCapacity = 0;
  }
  ogg_sync_init(&d->sync);  // ready for the next stream
}

OggDecoder* NewOggDecoder() {
  auto* d = new OggDecoder;
  OggDecoderInit(d);
  return d;
}

void DeleteOggDecoder(OggDecoder* d) {
  if (d == nullptr) return;
  OggDecoderReset(d);
  ogg_sync_clear(&d->sync);
  delete d;
}

int32_t OggDecoderOpen(OggDecoder* d, const uint8_t* piece, int32_t pieceBytes, plat::WaveFormat* format) {
  if (d == nullptr || format == nullptr) return 0;
  if (d->formatKnown) {
    *format = d->format;
    return 1;
  }
  if (piece == nullptr || pieceBytes <= 0) return 0;
  if (!Feed(d, piece, std::min(pieceBytes, kOggPieceBytes))) return 0;
  int32_t result = 0;
  if (NextPage(d) == 1 && StartLogicalStream(d)) {
    *format = FormatFromInfo(d->info);
    result = 1;
  }
  // Decoding starts afresh from the identification header.
  ogg_sync_clear(&d->sync);
  ClearLogicalStream(d);
  ogg_sync_init(&d->sync);
  return result;
}

int32_t OggDecoderDecode(OggDecoder* d, const uint8_t* input, int32_t inputBytes, uint8_t* output,
                         int32_t capacity, int32_t* outputBytes) {
  if (outputBytes == nullptr) return -1;
  *outputBytes = 0;
  if (d == nullptr || inputBytes < 0 || inputBytes > kOggPieceBytes || (inputBytes > 0 && input == nullptr) ||
      capacity < 0 || (capacity > 0 && output == nullptr))
    return -1;
  Output out{output, capacity, 0, false};
  if (d->overflowBytes > 0) {
    const int32_t n = std::min(d->overflowBytes, capacity);
    if (n > 0) std::memcpy(output, d->overflow, static_cast<size_t>(n));
    out.bytes = n;
    if (n == d->overflowBytes) {
      std::free(d->overflow);
      d->overflow = nullptr;
      d->overflowBytes = 0;
      d->overflowCapacity = 0;
    } else {
      std::memmove(d->overflow, d->overflow + n, static_cast<size_t>(d->overflowBytes - n));
      d->overflowBytes -= n;
    }
    if (inputBytes == 0) {
      *outputBytes = out.bytes;
      return 1;
    }
  }
  if (!Feed(d, input, inputBytes)) return -1;

  if (d->phase == 0) {
    d->endOfStream = 0;
    if (NextPage(d) != 1) {
      *outputBytes = out.bytes;
      if (d->overflowBytes > 0) return 1;  // the last stream's tail is still to be taken
      if (inputBytes < kOggPieceBytes) {
        OggDecoderReset(d);
        return 0;
      }
      return -1;
    }
    if (!StartLogicalStream(d)) return -1;
    d->format = FormatFromInfo(d->info);
    d->formatKnown = 1;
    d->headersRead = 0;
    d->phase = 1;
  }

  if (d->phase == 1) {
    while (d->headersRead < 2) {
      int r = ogg_stream_packetout(&d->streamState, &d->packet);
      if (r == 1) {
        if (vorbis_synthesis_headerin(&d->info, &d->comment, &d->packet) != 0) return -1;
        ++d->headersRead;
        continue;
      }
      if (r < 0) return -1;
      if (NextPage(d) == 1) {
        if (ogg_stream_pagein(&d->streamState, &d->page) != 0) return -1;
        continue;
      }
      *outputBytes = out.bytes;
      return inputBytes == 0 ? -1 : 1;
    }
    d->samplesPerPass = kOggPieceBytes / d->info.channels;
    if (vorbis_synthesis_init(&d->dsp, &d->info) != 0) return -1;
    if (vorbis_block_init(&d->dsp, &d->block) != 0) return -1;
    d->phase = 2;
  }

  while (!d->endOfStream) {
    if (NextPage(d) != 1) {
      if (inputBytes > 0) {
        *outputBytes = out.bytes;
        return 1;
      }
      d->endOfStream = 1;  // the data stopped without a last page
      break;
    }
    if (ogg_stream_pagein(&d->streamState, &d->page) != 0) return -1;
    for (;;) {
      int r = ogg_stream_packetout(&d->streamState, &d->packet);
      if (r == 0) break;
      if (r < 0) continue;
      if (vorbis_synthesis(&d->block, &d->packet) == 0) {
        vorbis_synthesis_blockin(&d->dsp, &d->block);
        Drain(d, &out);
        if (out.failed) return -1;
      }
    }
    if (ogg_page_eos(&d->page)) d->endOfStream = 1;
  }
  ClearLogicalStream(d);
  d->phase = 0;
  *outputBytes = out.bytes;
  return 1;
}

int32_t OggMemoryRead(void* destination, const uint8_t** cursor, uint32_t count) {
  std::memcpy(destination, *cursor, count);
  *cursor += count;
  return 1;
}
