// Compressed WAV conversion in the shape of the Audio Compression Manager, on libavcodec.
//
// A WAV whose format tag is not PCM is turned into 16-bit PCM of the same channels and rate:
// AcmFormatSuggest names the destination, AcmStreamOpen makes a converter, AcmStreamSize tells
// how many destination bytes a source chunk gives (or the source needed for a destination size),
// and AcmStreamConvert converts one header's source bytes, reporting the bytes used and made.
// Formats: MS ADPCM (2), IMA ADPCM (0x11), MPEG layer 3 (0x55) and the others ACM offers that
// libavcodec decodes (MPEG layers 1/2 0x50, A-law 6, mu-law 7, GSM 6.10 0x31).
// Block formats convert whole blocks; MPEG data is framed across calls (a header with
// ACM_STREAMCONVERTF_START begins afresh, ACM_STREAMCONVERTF_END gives out what is held).
// Output that does not fit a header's destination is kept for the next call.
// A stream is used by one thread at a time; different streams may be used at once.
#pragma once
#include <cstdint>
#include "platform/audio.h"

namespace plat {

constexpr uint32_t MMSYSERR_NOERROR = 0, MMSYSERR_INVALHANDLE = 5, MMSYSERR_NOMEM = 7,
                   MMSYSERR_INVALFLAG = 10, MMSYSERR_INVALPARAM = 11, ACMERR_NOTPOSSIBLE = 512,
                   ACMERR_UNPREPARED = 514;
constexpr uint32_t ACM_FORMATSUGGESTF_WFORMATTAG = 0x00010000, ACM_FORMATSUGGESTF_NCHANNELS = 0x00020000,
                   ACM_FORMATSUGGESTF_NSAMPLESPERSEC = 0x00040000,
                   ACM_FORMATSUGGESTF_WBITSPERSAMPLE = 0x00080000;
constexpr uint32_t ACM_STREAMOPENF_NONREALTIME = 0x00000004;
constexpr uint32_t ACM_STREAMSIZEF_SOURCE = 0x00000000, ACM_STREAMSIZEF_DESTINATION = 0x00000001;
constexpr uint32_t ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004, ACM_STREAMCONVERTF_START = 0x00000010,
                   ACM_STREAMCONVERTF_END = 0x00000020;

constexpr uint16_t kWaveFormatMsAdpcm = 0x0002, kWaveFormatAlaw = 0x0006, kWaveFormatMulaw = 0x0007,
                   kWaveFormatImaAdpcm = 0x0011, kWaveFormatGsm610 = 0x0031,
                   kWaveFormatMpeg = 0x0050, kWaveFormatMpegLayer3 = 0x0055;

// ACMSTREAMHEADER: the caller's source and destination of one conversion.
struct AcmStreamHeader {
  uint32_t status = 0;
  bool prepared = false;
  uint8_t* source = nullptr;
  uint32_t sourceLength = 0;
  uint32_t sourceLengthUsed = 0;
  uint8_t* destination = nullptr;
  uint32_t destinationLength = 0;
  uint32_t destinationLengthUsed = 0;
};

struct AcmStream;

// The PCM format for a source; the flags name the destination fields the caller fixed.
uint32_t AcmFormatSuggest(const WaveFormat& source, WaveFormat* destination, uint32_t flags);
uint32_t AcmStreamOpen(AcmStream** out, const WaveFormat& source, const WaveFormat& destination,
                       uint32_t flags);
uint32_t AcmStreamClose(AcmStream* stream);
uint32_t AcmStreamSize(AcmStream* stream, uint32_t input, uint32_t* output, uint32_t flags);
uint32_t AcmStreamPrepareHeader(AcmStream* stream, AcmStreamHeader* header);
uint32_t AcmStreamUnprepareHeader(AcmStream* stream, AcmStreamHeader* header);
uint32_t AcmStreamConvert(AcmStream* stream, AcmStreamHeader* header, uint32_t flags);

}  // namespace plat
