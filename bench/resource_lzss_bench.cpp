// LZSS expansion of a few MB of game-like data against zlib's inflate of the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "resource/lzss.h"
#include "resource_bench_common.h"

namespace {

struct Corpus {
  std::vector<uint8_t> data;
  std::vector<uint8_t> lzss;  // pack-variant block
  std::vector<uint8_t> zlib;

  Corpus() : data(resbench::GameLikeData(4u << 20)) {
    lzss.resize(LzssEncodeBound(static_cast<uint32_t>(data.size())));
    lzss.resize(LzssEncode(lzss.data(), data.data(), static_cast<uint32_t>(data.size())));
    uLongf zsize = compressBound(data.size());
    zlib.resize(zsize);
    compress2(zlib.data(), &zsize, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
    zlib.resize(zsize);
    std::printf("game-like data %zu bytes: LZSS block %zu bytes (ratio %.3f), zlib %zu bytes (ratio %.3f)\n",
                data.size(), lzss.size(), static_cast<double>(lzss.size()) / static_cast<double>(data.size()),
                zlib.size(), static_cast<double>(zlib.size()) / static_cast<double>(data.size()));
  }
};

const Corpus& TheCorpus() {
  static const Corpus corpus;
  return corpus;
}

void BM_LzssPackExpand(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> out(c.data.size());
  resbench::QuietDebugOutput quiet;  // each decode ends with a debug line
  for (auto _ : state) {
    uint32_t n = DecodePackLzss(out.data(), c.lzss.data() + 8, static_cast<uint32_t>(c.lzss.size() - 8),
                                static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
  state.counters["ratio"] = static_cast<double>(c.lzss.size()) / static_cast<double>(c.data.size());
}
BENCHMARK(BM_LzssPackExpand)->Unit(benchmark::kMillisecond);

void BM_LzssArchiveExpand(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(c.data.size())));
  block.resize(LzssEncodeArchive(block.data(), c.data.data(), static_cast<uint32_t>(c.data.size())));
  for (auto _ : state) {
    uint8_t* out = nullptr;
    uint32_t n = DecodeArchiveLzss(static_cast<uint32_t>(block.size() - 4), block.data(), &out);
    benchmark::DoNotOptimize(n);
    std::free(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
  state.counters["ratio"] = static_cast<double>(block.size()) / static_cast<double>(c.data.size());
}
BENCHMARK(BM_LzssArchiveExpand)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> out(c.data.size());
  for (auto _ : state) {
    uLongf n = out.size();
    int rc = uncompress(out.data(), &n, c.zlib.data(), c.zlib.size());
    benchmark::DoNotOptimize(rc);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
  state.counters["ratio"] = static_cast<double>(c.zlib.size()) / static_cast<double>(c.data.size());
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_LzssEncode(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> out(LzssEncodeBound(static_cast<uint32_t>(c.data.size())));
  for (auto _ : state) {
    benchmark::DoNotOptimize(LzssEncode(out.data(), c.data.data(), static_cast<uint32_t>(c.data.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
}
BENCHMARK(BM_LzssEncode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
