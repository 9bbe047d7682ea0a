// LZSS expansion of a few MB of game-like data against zlib's inflate of the same data; the speed
// ratios at the end come from the medians of alternating rounds.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_pairs.h"
#include "resource/lzss.h"
#include "resource_bench_common.h"

namespace {

// Measures two LZSS decoders, an LZSS encoder and zlib's inflate on one buffer of generated data,
// which is compressed once and then only read. The benchmark functions fetch that shared buffer
// before their timed loops and count throughput in uncompressed bytes, so formats of different
// compressed size compare directly. After the benchmark library has finished, a separate pass
// times each decoder in alternation with inflate, checks the decoded output and prints the speed
// ratios.
struct Corpus {
  std::vector<uint8_t> data;
  std::vector<uint8_t> lzss;  // pack-variant block
  std::vector<uint8_t> zlib;

  Corpus() : data(resbench::GameLikeData(4u << 20)) {
    lzss.resize(LzssEncodeBound(static_cast<uint32_t>(data.size())));
    // The buffer is first sized to the encoder's bound, then cut to the length the encoder
    // returns, because later calls take the block length from size().
    lzss.resize(LzssEncode(lzss.data(), data.data(), static_cast<uint32_t>(data.size())));
    uLongf zsize = compressBound(data.size());
    zlib.resize(zsize);
    compress2(zlib.data(), &zsize, data.data(), data.size(), Z_DEFAULT_COMPRESSION);
    // compress2 takes the capacity in zsize and leaves the real length there, so this second
    // resize drops the unused tail.
    zlib.resize(zsize);
    std::printf("game-like data %zu bytes: LZSS block %zu bytes (ratio %.3f), zlib %zu bytes (ratio %.3f)\n",
                data.size(), lzss.size(), static_cast<double>(lzss.size()) / static_cast<double>(data.size()),
                zlib.size(), static_cast<double>(zlib.size()) / static_cast<double>(data.size()));
  }
};

const Corpus& TheCorpus() {
  // A function-local static, so the data is generated and compressed on the first call only,
  // whichever benchmark or pass makes it.
  static const Corpus corpus;
  return corpus;
}

void BM_LzssPackExpand(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> out(c.data.size());
  resbench::QuietDebugOutput quiet;  // each decode ends with a debug line
  for (auto _ : state) {
    // The decoder gets the block from its ninth byte on, with the length reduced to match: a block
    // of 1000 bytes is passed as 992.
    const uint32_t n = DecodePackLzss(out.data(), c.lzss.data() + 8, static_cast<uint32_t>(c.lzss.size() - 8),
                                static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(n);
    // Nothing reads the decoded bytes here, so this barrier keeps the compiler from treating the
    // writes to out as dead.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.data.size()));
  // Compressed size over original size, so smaller is better: 1 MB for 4 MB of data shows as 0.25.
  state.counters["ratio"] = static_cast<double>(c.lzss.size()) / static_cast<double>(c.data.size());
}
BENCHMARK(BM_LzssPackExpand)->Unit(benchmark::kMillisecond);

void BM_LzssArchiveExpand(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(c.data.size())));
  block.resize(LzssEncodeArchive(block.data(), c.data.data(), static_cast<uint32_t>(c.data.size())));
  for (auto _ : state) {
    uint8_t* out = nullptr;
    // Unlike the pack call, this one passes the block from its first byte, with a length four less
    // than its size. The decoder hands back its own buffer through out, so allocation and free are
    // part of the measured time.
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
    // uncompress reads n as the capacity and overwrites it with the decoded length, so it is set
    // again in every iteration.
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

// The speed ratios from alternating rounds: LZSS expansion against inflate of the same bytes.
void PrintRatios() {
  const Corpus& c = TheCorpus();
  std::vector<uint8_t> out(c.data.size());
  std::vector<uint8_t> block(LzssEncodeBound(static_cast<uint32_t>(c.data.size())));
  block.resize(LzssEncodeArchive(block.data(), c.data.data(), static_cast<uint32_t>(c.data.size())));
  // Shared by all three lambdas and only ever turned from true to false, so one bad round anywhere
  // shows in the last line printed.
  bool same = true;
  auto pack = [&] {
    const uint32_t n = DecodePackLzss(out.data(), c.lzss.data() + 8, static_cast<uint32_t>(c.lzss.size() - 8),
                                static_cast<uint32_t>(out.size()));
    // Only the length is checked in each round; the bytes are compared once, after the rounds, to
    // keep that work out of the timing.
    same = same && n == c.data.size();
    benchmark::ClobberMemory();
  };
  auto archive = [&] {
    uint8_t* decoded = nullptr;
    const uint32_t n = DecodeArchiveLzss(static_cast<uint32_t>(block.size() - 4), block.data(), &decoded);
    // The length test comes first, so the comparison runs only when the decoder reports a
    // full-sized result.
    same = same && n == c.data.size() && std::equal(c.data.begin(), c.data.end(), decoded);
    std::free(decoded);
  };
  // Inflate has its own output buffer, so out still holds the last pack result when it is compared
  // after the rounds.
  std::vector<uint8_t> inflated(c.data.size());
  auto inflate = [&] {
    uLongf n = inflated.size();
    const int rc = uncompress(inflated.data(), &n, c.zlib.data(), c.zlib.size());
    same = same && rc == Z_OK && n == c.data.size();
    benchmark::ClobberMemory();
  };
  resbench::QuietDebugOutput quiet;  // stderr only; the figures go to stdout
  const kvbench::PairMedians p = kvbench::AlternatingMedians(21, 3, pack, inflate);
  const bool packSame = same && out == c.data;
  const kvbench::PairMedians a = kvbench::AlternatingMedians(21, 3, archive, inflate);
  // The ratio is inflate's time over the LZSS time, so above 1 means LZSS is faster: 10 ms against
  // 8 ms for inflate prints 0.80.
  std::printf("LZSS pack variant: %.3f ms, zlib inflate %.3f ms: %.2f x inflate's speed\n", p.first * 1e3,
               p.second * 1e3, p.second / p.first);
  std::printf("LZSS archive variant: %.3f ms, zlib inflate %.3f ms: %.2f x inflate's speed\n",
               a.first * 1e3, a.second * 1e3, a.second / a.first);
  std::printf("decoded bytes %s\n", packSame && same ? "identical to the data" : "DIFFER from the data");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs even when a command-line filter selects no benchmark, since it builds the shared data
  // itself if nothing has yet.
  PrintRatios();
  return 0;
}
