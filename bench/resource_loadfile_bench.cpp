// LoadFile of 10,000 small entries from one pack: every lookup reopens the pack and rereads its
// whole index, as the loader always does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/pack_writer.h"
#include "platform/testhooks.h"
#include "resource/loader.h"
#include "resource_bench_common.h"

namespace {

// Times single-entry loads by name. A pack of generated text entries is written once into a
// temporary folder that becomes the current directory, which lets the loader find it under the
// bare name "scr". Each iteration formats a name, loads that entry, adds its length to the byte
// total and frees the buffer.
constexpr int kEntries = 10000;

std::string EntryName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "B%05d.txt", i);
  return name;
}

struct Game {
  std::string folder;
  Game() : folder(resbench::EnterWorkFolder()) {
    plat::SetScriptedMessageBoxAnswers({});
    std::vector<kvtool::PackInput> entries;
    for (int i = 0; i < kEntries; ++i) {
      std::string text = "entry " + EntryName(i) + " " + std::string(static_cast<size_t>(40 + i % 60), 'a' + i % 26);
      entries.push_back({EntryName(i), std::vector<uint8_t>(text.begin(), text.end()), i % 2 == 0});
    }
    kvtool::WritePack(folder + "/scr.pak", entries);
  }
  ~Game() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

void BM_LoadFileFromPack(benchmark::State& state) {
  // Built on the first call and kept for later ones, so writing the pack stays outside the timed
  // loop; the folder goes at program exit.
  static Game game;
  resbench::QuietDebugOutput quiet;
  int i = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    uint8_t* data = nullptr;
    const std::string name = EntryName(i);
    uint32_t n = LoadFile("scr", name.c_str(), &data);
    if (n == 0) {
      state.SkipWithError("entry not found");
      break;
    }
    bytes += n;
    FreeFileBuffer(data);
    // 7919 shares no factor with 10000, so the walk 0, 7919, 5838, 3757 and so on reaches every
    // entry once before it repeats.
    i = (i + 7919) % kEntries;  // spread over the whole index
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_LoadFileFromPack)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
