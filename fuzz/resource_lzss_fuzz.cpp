// Fuzz target: both LZSS decoders on arbitrary streams, and encoder round trips of the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "resource/loader.h"
#include "resource/lzss.h"
#include "resource_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  // Pack variant into a buffer of exactly the capacity taken from the first two bytes.
  const uint32_t capacity = size >= 2 ? (data[0] | (data[1] << 8)) : 0;
  std::vector<uint8_t> out(capacity);
  const uint8_t* stream = size >= 2 ? data + 2 : data;
  if (DecodePackLzss(out.data(), stream, size >= 2 ? n - 2 : n, capacity) > capacity) std::abort();
  // Archive variant: the first four bytes are the claimed size.
  if (size >= 4) {
    std::vector<uint8_t> block(data, data + size);
    uint8_t* decoded = nullptr;
    const uint32_t u = DecodeArchiveLzss(n - 4, block.data(), &decoded);
    if ((u == 0) != (decoded == nullptr) || (decoded && decoded[u] != 0)) std::abort();
    FreeFileBuffer(decoded);
  }
  // Round trips: what the encoders write, the decoders give back.
  std::vector<uint8_t> packed(LzssEncodeBound(n));
  const uint32_t total = LzssEncode(packed.data(), data, n);
  if (n > 0) {
    std::vector<uint8_t> back(n + 1);
    if (total > packed.size() || DecodePackLzss(back.data(), packed.data() + 8, total - 8, n) != n ||
        std::memcmp(back.data(), data, n) != 0) {
      std::abort();
    }
    const uint32_t archived = LzssEncodeArchive(packed.data(), data, n);
    uint8_t* decoded = nullptr;
    if (archived > packed.size() || DecodeArchiveLzss(archived - 4, packed.data(), &decoded) != n ||
        std::memcmp(decoded, data, n) != 0) {
      std::abort();
    }
    FreeFileBuffer(decoded);
  }
  resfuzz::EndInput();
  return 0;
}
