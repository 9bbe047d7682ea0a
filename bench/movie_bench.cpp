// The per-frame cost of movies (CPU time of the process, headless device, Mesa llvmpipe here):
//   fill: an 800 x 600 frame converted into a movie texture's tiles, beside its peer, the same
//         picture copied whole into one texture of the same format (the least an upload costs);
//   screen: the full-screen pass with a 1280 x 720 frame (upload, draw, present), beside its peer,
//         an ordinary game frame of one 1280 x 720 background (render and present).
// Each side runs in turn in the same process, the first side alternating; medians give the ratio.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/api.h"
#include "graphics/movie.h"
#include "lib/image_writer.h"
#include "lib/movie_writer.h"
#include "platform/gpu.h"
#include "platform/media.h"
#include "resource/files.h"

namespace {

// Process time rather than wall time: the work of other threads in this process, such as a
// software rasterizer's workers, counts too, while time spent asleep does not.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in run order. An even count gives the upper
// of the two middle values: 200 samples yield sorted index 100. No samples give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Rows are packed at w * 4 bytes. Each byte is the low 8 bits of i * 7 + n * 13, so pictures 1 and
// 2 differ by 13 (mod 256) at every byte.
std::vector<uint8_t> Picture(int32_t w, int32_t h, int32_t n) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(n) * 13);
  return p;
}

// Holds the device and the process's current directory for one benchmark. Declare it before
// anything that uses the device, so that it is destroyed last.
struct Folder {
  std::filesystem::path dir, home;
  bool ready = false;
  Folder() {
    setenv("KV_HEADLESS", "1", 1);
    dir = std::filesystem::temp_directory_path() / ("kv-movie-bench-" + std::to_string(getpid()));
    home = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "gcn");
    std::filesystem::current_path(dir);
    // The device is tried only once the context exists. The destructor runs whatever ready says.
    ready = plat::CreateOffscreenGpuContext(1280, 720) &&
            CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) == 1;
    SetGraphicsFolder("gcn");
  }
  // Textures go before the device and the device before its context. The directory is left before
  // it is deleted.
  ~Folder() {
    ReleaseAllGraphics(1);
    ReleaseGraphicsDevice();
    plat::DestroyOffscreenGpuContext();
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
  }
};

// Runs both sides `rounds` times, alternating which goes first; the per-frame medians.
template <class A, class B>
void SideBySide(benchmark::State& state, A ours, B peer, const char* what) {
  std::vector<double> a, b;
  int round = 0;
  for (auto _ : state) {
    for (int side = 0; side < 2; ++side) {
      // Round 0 runs ours then peer, round 1 peer then ours: at side 0 of round 1, true == false
      // picks the peer.
      const bool runOurs = (side == 0) == (round % 2 == 0);
      const double t0 = CpuMs();
      // Both sides get the same round number, so n % 2 selects the same picture for each.
      runOurs ? ours(round) : peer(round);
      (runOurs ? a : b).push_back(CpuMs() - t0);
    }
    ++round;
  }
  const double ma = Median(a), mb = Median(b);
  state.counters["ours_ms"] = ma;
  state.counters["peer_ms"] = mb;
  state.counters["ratio"] = mb > 0 ? ma / mb : 0.0;
  std::printf("%s: ours %.3f ms, peer %.3f ms a frame (CPU, medians): ratio %.2f\n", what, ma, mb, mb > 0 ? ma / mb : 0.0);
}

void BM_MovieTextureFill(benchmark::State& state) {
  Folder folder;
  kvtool::MovieOptions options;
  options.width = 800;
  options.height = 600;
  options.frames = 2;
  options.tone = false;
  // The order matters: the movie must be written before the texture is created from it. The bare
  // name resolves because Folder made its directory current.
  if (!folder.ready || !kvtool::WriteMovie((folder.dir / "fill.pak").string(), options) ||
      !CreateMovieTexture(9, "fill.pak")) {
    state.SkipWithError("no headless device or movie");
    return;
  }
  const std::vector<uint8_t> frames[2] = {Picture(800, 600, 1), Picture(800, 600, 2)};
  plat::GpuTexture* whole = nullptr;
  // Slot 9 has its format only after CreateMovieTexture, so the peer texture is created after it.
  plat::GpuCreateTexture(800, 600, 1, 0, static_cast<plat::GpuFormat>(gTextureSlots[9].Format), plat::kPoolManaged,
                         &whole);
  const uint32_t bytes = plat::GpuFormatBytes(static_cast<plat::GpuFormat>(gTextureSlots[9].Format));
  SideBySide(
      state, [&](int n) { UploadMovieFrame(9, frames[n % 2].data(), 800, 600); },
      [&](int n) {
        plat::GpuLockedRect lr{};
        if (plat::GpuLockTexture(whole, 0, nullptr, 0, &lr) != plat::kGpuOk) return;
        // Copied row by row because the locked pitch may be wider than the row. The source stride
        // is 800 * 4 = 3200 bytes; a 2-byte format would take the first 1600 of them, unconverted.
        for (int32_t y = 0; y < 600; ++y) {
          std::memcpy(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(lr.pitch) * y,
                      frames[n % 2].data() + static_cast<size_t>(y) * 3200, 800 * bytes);
        }
        plat::GpuUnlockTexture(whole, 0);
      },
      "movie texture fill 800x600");
  // Released by hand while the device still exists, since Folder's destructor runs at the return.
  plat::GpuRelease(whole);
  FreeTexture(9);
}
// The fixed count makes one run of 200 rounds, hence 200 samples a side.
BENCHMARK(BM_MovieTextureFill)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_MovieScreenPass(benchmark::State& state) {
  Folder folder;
  if (!folder.ready) {
    state.SkipWithError("no headless device");
    return;
  }
  kvtool::TgaFixture f;
  f.width = 1280;
  f.height = 720;
  f.bitsPerPixel = 32;
  f.pixels = Picture(1280, 720, 3);
  const std::vector<uint8_t> tga = kvtool::MakeTga(f);
  // Written under gcn, the folder set as the graphics folder, so the load below names only the
  // file.
  WriteWholeFile("gcn/bg.tga", tga.data(), static_cast<uint32_t>(tga.size()));
  LoadImageTexture(0, "bg.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0);
  CreateTextureObject(0, 0, 100, 1);
  const std::vector<uint8_t> frames[2] = {Picture(1280, 720, 1), Picture(1280, 720, 2)};
  MoviePlayer player;
  MovieObjectInit(&player);
  const plat::Rect client{0, 0, 1280, 720};
  SideBySide(
      state,
      [&](int n) {
        // Only points at the picture's pixels; frames outlives every call.
        plat::MediaFrame frame;
        frame.bgra = frames[n % 2].data();
        frame.width = 1280;
        frame.height = 720;
        DrawMovieFrame(&player, &frame, client, nullptr);
      },
      [&](int) {
        RenderFrame(0, 0, 0);
        PresentFrame(1280, 720);
      },
      "full-screen movie pass 1280x720");
  StopMovie(&player);
}
BENCHMARK(BM_MovieScreenPass)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
