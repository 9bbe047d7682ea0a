// The WAV chunk walk shared by static and streamed sounds: "fmt " and "data" found by their ids.
#pragma once
#include <cstdint>
#include <functional>
#include "platform/audio.h"

// On-disk layout of the part of a WAV file the walk reads.
constexpr uint32_t kRiffHeaderBytes = 12;   // "RIFF", u32 size, "WAVE"
constexpr uint32_t kChunkHeaderBytes = 8;   // 4-byte id, u32 size
constexpr uint32_t kFormatBytes = 16;       // tag, channels, rate, bytes per second, align, bits
constexpr uint32_t kFormatExtraAt = 16;     // u16 extra size, then the extra bytes (non-PCM)
static_assert(kFormatExtraAt + 2 == 18, "WAVEFORMATEX with its extra size is 18 bytes");

struct WavInfo {
  plat::WaveFormat format;
  uint32_t dataStart = 0;   // offset of the first sample byte in the entry
  uint32_t dataBytes = 0;   // the data chunk's size, clamped to what the entry holds
};

// Reads up to n bytes at offset of the entry; the count read.
using WavReadFn = std::function<uint32_t(uint32_t offset, uint8_t* buffer, uint32_t n)>;

// 1 when the entry is RIFF/WAVE with a format chunk and a data chunk inside its size, else 0.
// Every other chunk ("bext", "LIST", ...) is skipped; the format is not judged here.
int32_t ParseWav(const WavReadFn& read, uint32_t entryBytes, WavInfo* out);
int32_t ParseWavMemory(const uint8_t* data, uint32_t size, WavInfo* out);
// The PCM formats the buffers take (8 or 16 bits, 1 or 2 channels, block align = channels x
// bits / 8, rate above 0); the bytes per second are recomputed from them.
bool NormalizePcmFormat(plat::WaveFormat* f);
