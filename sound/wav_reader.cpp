// The WAV chunk walk: bounded by the entry, little-endian fields, format and data by their ids.
#include "sound/wav_reader.h"
#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Finds the format and the sample data of a WAV through a read callback, so the same walk serves
// any source, memory included. ParseWav checks the RIFF header and steps from chunk to chunk until
// it has both parts, in either order, handing the format chunk to ReadFormat. Sizes from the file
// are cut to what the entry holds. NormalizePcmFormat is a separate step for the caller.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadFormat(const WavReadFn& read, uint32_t at, uint32_t size, plat::WaveFormat* f) {
  if (size < kFormatBytes) return false;
  std::array<uint8_t, kFormatExtraAt + 2 + 256> b{};
  const uint32_t want = std::min<uint32_t>(size, static_cast<uint32_t>(b.size()));
  if (read(at, b.data(), want) != want) return false;
  *f = plat::WaveFormat{};
  f->formatTag = U16(&b[0]);
  f->channels = U16(&b[2]);
  f->samplesPerSec = U32(&b[4]);
  f->avgBytesPerSec = U32(&b[8]);
  f->blockAlign = U16(&b[12]);
  f->bitsPerSample = U16(&b[14]);
  // The extra bytes are cut to what was read, at most 256: a size field of 50 with 32 bytes behind
  // it gives extraSize 32.
  if (f->formatTag != plat::kWaveFormatPcm && want >= kFormatExtraAt + 2) {
    uint32_t extra = std::min<uint32_t>(U16(&b[kFormatExtraAt]), want - (kFormatExtraAt + 2));
    f->extraSize = static_cast<uint16_t>(extra);
    std::memcpy(f->extra.data(), &b[kFormatExtraAt + 2], extra);
  }
  return true;
}

}  // namespace

// On 0, out may already be partly filled.
int32_t ParseWav(const WavReadFn& read, uint32_t entryBytes, WavInfo* out) {
  uint8_t head[kRiffHeaderBytes];
  if (entryBytes < kRiffHeaderBytes || read(0, head, kRiffHeaderBytes) != kRiffHeaderBytes) return 0;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
  bool haveFormat = false, haveData = false;
  // 64 bits wide, so a huge chunk size carries it past the end and stops the loop instead of
  // wrapping back into the entry.
  uint64_t at = kRiffHeaderBytes;
  while (at + kChunkHeaderBytes <= entryBytes && !(haveFormat && haveData)) {
    uint8_t chunk[kChunkHeaderBytes];
    if (read(static_cast<uint32_t>(at), chunk, kChunkHeaderBytes) != kChunkHeaderBytes) return 0;
    const uint32_t size = U32(chunk + 4);
    const uint64_t body = at + kChunkHeaderBytes;
    if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
      // The loop condition keeps body within entryBytes, so the subtraction cannot wrap.
      uint32_t inEntry = static_cast<uint32_t>(std::min<uint64_t>(size, entryBytes - body));
      if (!ReadFormat(read, static_cast<uint32_t>(body), inEntry, &out->format)) return 0;
      haveFormat = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      out->dataStart = static_cast<uint32_t>(body);
      out->dataBytes = static_cast<uint32_t>(std::min<uint64_t>(size, entryBytes - body));
      haveData = true;
    }
    // Chunks are padded to even length: body 20 and size 5 lead to 26.
    at = body + size + (size & 1);
  }
  return haveFormat && haveData ? 1 : 0;
}

int32_t ParseWavMemory(const uint8_t* data, uint32_t size, WavInfo* out) {
  return ParseWav(
      [data, size](uint32_t offset, uint8_t* buffer, uint32_t n) -> uint32_t {
        if (offset >= size) return 0;
        uint32_t count = std::min(n, size - offset);
        std::memcpy(buffer, data + offset, count);
        return count;
      },
      size, out);
}

bool NormalizePcmFormat(plat::WaveFormat* f) {
  if (f->formatTag != plat::kWaveFormatPcm) return false;
  if (f->channels != 1 && f->channels != 2) return false;
  if (f->bitsPerSample != 8 && f->bitsPerSample != 16) return false;
  // Two channels of 16 bits need a blockAlign of 4; at 44100 samples the rate below becomes 176400
  // bytes.
  if (f->samplesPerSec == 0 || f->blockAlign != f->channels * f->bitsPerSample / 8) return false;
  f->avgBytesPerSec = f->samplesPerSec * f->blockAlign;
  f->extraSize = 0;
  return plat::IsUsablePcmFormat(*f);
}
