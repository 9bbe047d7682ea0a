// The Ogg Vorbis push decoder: 4096-byte pieces in, interleaved 16-bit PCM out.
//
// Each streamed Ogg sound owns one decoder; only the thread that fills the sound's buffer uses it
// (the main thread for the first half, then the refill thread). The caller reads the archive
// itself and hands every piece over once; the decoder keeps the library state between calls
// and holds back output that does not fit the caller's buffer.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <array>
#include <cstdint>
#include "platform/audio.h"

constexpr int32_t kOggPieceBytes = 4096;
constexpr uint32_t kOggOverflowStep = 0x100000;
// More held-back output than this means the data is damaged (it only grows on bad streams).
constexpr uint32_t kOggOverflowLimit = 64 * kOggOverflowStep;

struct OggDecoder {
  std::array<int16_t, 4096> scratch;  // unused: passes are converted straight into their place
  int32_t samplesPerPass;
  int32_t endOfStream;
  ogg_sync_state sync;
  ogg_stream_state streamState;
  ogg_page page;
  ogg_packet packet;
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  plat::WaveFormat format;
  uint8_t formatKnown;
  uint8_t phase;        // 0 identification header, 1 comment and setup headers, 2 audio
  uint8_t headersRead;
  uint8_t* overflow;
  int32_t overflowBytes;
  int32_t overflowCapacity;
};

void OggDecoderInit(OggDecoder* d);
void OggDecoderReset(OggDecoder* d);
OggDecoder* NewOggDecoder();
void DeleteOggDecoder(OggDecoder* d);
// 1 with the stream's PCM format (16-bit, its channels and rate), 0 without a record, a piece,
// or a usable identification header in it.
int32_t OggDecoderOpen(OggDecoder* d, const uint8_t* piece, int32_t pieceBytes, plat::WaveFormat* format);
// 1 more data may follow, 0 the data has ended (the decoder is reset), -1 damaged data.
int32_t OggDecoderDecode(OggDecoder* d, const uint8_t* input, int32_t inputBytes, uint8_t* output,
                         int32_t capacity, int32_t* outputBytes);
int32_t OggMemoryRead(void* destination, const uint8_t** cursor, uint32_t count);
// One float sample as 16-bit PCM: times 32767, truncated toward zero, clamped.
int16_t OggSampleToPcm(float sample);
