// Fuzz target: a sound archive opened in the manager, its entries read whole and as streams with
// seeks, and the same bytes as an archive image in memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "resource/archive.h"
#include "resource/loader.h"
#include "resource_fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) || !resfuzz::WriteWorkFile("Se.PAK", data, size)) return 0;
  {
    ArchiveManager m;
    static const std::string archive = resfuzz::WorkPath("Se");
    const int32_t slot = m.OpenArchive(archive.c_str());
    if (slot >= 0) {
      std::vector<uint8_t> buffer(4096);
      const int32_t count = m.GetArchiveEntry(slot, 0) ? 64 : 0;
      for (int32_t i = 0; i < count; ++i) {
        const ArchiveEntry* e = m.GetArchiveEntry(slot, i);
        if (!e) break;
        m.FindArchiveEntry(slot, e->name, 0);
        uint8_t* whole = nullptr;
        const uint32_t n = m.ReadArchiveEntry(slot, i, &whole);
        if (whole && whole[n] != 0) __builtin_trap();
        FreeFileBuffer(whole);
        uint32_t streamSize = 0;
        const int32_t s = m.OpenArchiveEntryStream(slot, i, &streamSize);
        if (s < 0) continue;
        // Seeks and reads steered by the input's own bytes.
        for (size_t k = 0; k + 2 < size && k < 48; k += 3) {
          const int32_t offset = static_cast<int8_t>(data[k]) * 97;
          m.SeekArchiveStream(slot, s, offset, data[k + 1] % 4);
          const uint32_t got = m.ReadArchiveStream(slot, s, buffer.data(), 1 + data[k + 2] * 16u);
          if (got > streamSize) __builtin_trap();
        }
        m.CloseArchiveStream(slot, s);
      }
    }
  }
  uint8_t* out = nullptr;
  FindEntryInArchiveImage("SE_0001.ogg", data, static_cast<uint32_t>(size), &out);
  FreeFileBuffer(out);
  resfuzz::EndInput();
  return 0;
}
