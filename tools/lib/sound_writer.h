// Writers of sound fixtures: generated tones, PCM and ADPCM WAV files, Ogg Vorbis and MPEG WAV.
//
// Everything here is built from readable parameters (frequency, length, format), so tests and the
// sample game make their sounds themselves. The ADPCM encoders come with reference decoders that
// give the exact samples a player must produce from the encoded data.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

// A sine tone, interleaved 16-bit samples (the same value on every channel).
std::vector<int16_t> MakeTone(double frequencyHz, uint32_t frames, uint32_t rate, uint16_t channels,
                              double amplitude = 0.5);
// Samples as little-endian bytes, 8-bit (unsigned, from the high byte) or 16-bit.
std::vector<uint8_t> PcmBytes(const std::vector<int16_t>& samples, uint16_t bits);

struct WavChunk {
  std::string id;  // four characters
  std::vector<uint8_t> data;
};

struct WavOptions {
  bool bextFirst = false;             // a "bext" chunk right after the header
  std::vector<WavChunk> beforeData;   // chunks between the format and the data
  bool fmtAfterBefore = false;        // put the beforeData chunks ahead of the format chunk
  int64_t dataSizeOverride = -1;      // a data size field that lies (damaged fixtures)
};

// A whole RIFF/WAVE file. fmtExtra: the bytes after the 16-byte format (for non-PCM, with the
// u16 extra size in front).
std::vector<uint8_t> WavFile(uint16_t formatTag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                             uint16_t blockAlign, uint16_t bits, const std::vector<uint8_t>& fmtExtra,
                             const std::vector<uint8_t>& data, const WavOptions& options = {});
std::vector<uint8_t> PcmWav(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                            uint16_t bits = 16, const WavOptions& options = {});

// ADPCM WAV files; the samples are padded with silence to whole blocks.
std::vector<uint8_t> ImaAdpcmWav(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                 uint16_t blockAlign = 1024);
std::vector<uint8_t> MsAdpcmWav(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                uint16_t blockAlign = 1024);
// The samples a decoder gives for the encoded blocks of those files (their data chunk).
std::vector<int16_t> DecodeImaAdpcm(const std::vector<uint8_t>& data, uint16_t channels, uint16_t blockAlign);
std::vector<int16_t> DecodeMsAdpcm(const std::vector<uint8_t>& data, uint16_t channels, uint16_t blockAlign);
// Extracts the data chunk of a WAV file (empty when there is none).
std::vector<uint8_t> WavDataChunk(const std::vector<uint8_t>& wav);

// MPEG layer 3 in WAV: frames of silence (48 kHz, 128 kbit/s, 1152 samples each).
std::vector<uint8_t> Mp3SilenceWav(uint32_t frameCount, uint16_t channels);

// Ogg Vorbis of interleaved samples (libvorbisenc, quality -0.1 .. 1.0); the same input gives the
// same bytes. serial: the logical stream's serial number.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate,
                                     float quality = 0.4f, int serial = 1);

}  // namespace kvtool
