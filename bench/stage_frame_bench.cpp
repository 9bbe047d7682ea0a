// The stage's frame in full render mode: a busy stage (a mask wipe under way, eight characters
// changing, a roll, a tone fade) against the same stage settled, side by side in one process.
// Reports the CPU time of the stage updaters and of RenderFrame per frame for each side (medians,
// alternating which side runs first), their ratio, the draw calls per frame, and the heap
// allocations per frame of the updaters (0 expected).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench_alloc_count.h"
#include "graphics/api.h"
#include "lib/image_writer.h"
#include "lib/stage_images.h"
#include "platform/gpu.h"
#include "resource/files.h"
#include "scene/characters.h"
#include "scene/game.h"
#include "scene/game_content.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::vector<uint8_t> Picture(int32_t w, int32_t h, uint32_t colour) {
  kvtool::TgaFixture f;
  f.width = w;
  f.height = h;
  f.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < f.pixels.size(); i += 4) std::memcpy(&f.pixels[i], &colour, 4);
  return kvtool::MakeTga(f);
}

// What one side of the comparison holds between its frames.
struct Side {
  StageViewState view;
  CharaSlot charas[kCharaSlotCount];
  QuakeOutput quake;
  std::vector<GraphicsObject> objects = std::vector<GraphicsObject>(kObjectCount);
  std::vector<double> updaters, render;
  void Save() {
    view = gStageViewState;
    std::memcpy(charas, gCharaSlots, sizeof charas);
    quake = gQuakeOutput;
    std::memcpy(objects.data(), gObjects, sizeof(GraphicsObject) * kObjectCount);
  }
  void Load() const {
    gStageViewState = view;
    std::memcpy(gCharaSlots, charas, sizeof charas);
    gQuakeOutput = quake;
    std::memcpy(gObjects, objects.data(), sizeof(GraphicsObject) * kObjectCount);
  }
};

void Updaters() {
  UpdateQuake();
  UpdateBgView();
  UpdateColorTone();
  UpdateCharas();
}

bool BuildStage(const std::filesystem::path& dir, Side* settled, Side* busy) {
  for (const char* d : {"gcn", "bak", "char"}) std::filesystem::create_directories(dir / d);
  std::filesystem::current_path(dir);
  std::string content = "[characters]\n";
  for (int c = 0; c < 8; ++c) content += std::to_string(c) + "=c" + std::to_string(c) + "_\n";
  Write("game_content.ini", std::vector<uint8_t>(content.begin(), content.end()));
  for (int c = 0; c < 8; ++c) {
    Write("char/c" + std::to_string(c) + "_000001.tga", Picture(300, 640, 0xFF806040u + c));
    Write("char/c" + std::to_string(c) + "_000002.tga", Picture(300, 560, 0xFF406080u + c));
  }
  Write("bak/B000100.tga", Picture(1280, 720, 0xFF304050u));
  Write("bak/B000110.tga", Picture(1280, 720, 0xFF503040u));
  kvtool::BmpFixture mask;
  kvtool::MakeMask("radial", 1280, 720, &mask);
  Write("gcn/f0002.bmp", kvtool::MakeBmp(mask));
  for (const char* name : {"pf00.psh", "pf01.psh", "pf02.psh", "pf03.psh"})
    std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/sample/gcn/" + name, dir / "gcn" / name,
                               std::filesystem::copy_options::overwrite_existing);
  if (!plat::CreateOffscreenGpuContext(1280, 720)) return false;
  if (CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) != 1 || !IsFullRenderMode()) return false;
  SetGraphicsFolder("gcn");
  for (int i = 0; i < 4; ++i) LoadPixelShader(i, ("pf0" + std::to_string(i) + ".psh").c_str());
  CreateBlankTexture(kBgTargetTexture, 2048, 1024);
  CreateBlankTexture(kBgTargetTexture + 1, 2048, 1024);
  ResetGameContent();
  SetStageFilterLevel(256, 0);
  ResetColorTone();
  SetBgViewCentre(640, 360);
  gGameMode = 4;
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  for (int c = 0; c < 8; ++c) SetChara(c, 1, static_cast<uint32_t>(c % 11), 0, 10 + c, 0, 128, 128, 128, 255, 1);
  for (int i = 0; i < 3; ++i) {
    Updaters();
    RenderFrame(1, 0, 0);
  }
  settled->Save();
  // Long enough that nothing ends while the benchmark runs.
  ShowBackground(11, 128 + 2, 1, 0, 30000, 1, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  for (int c = 0; c < 8; ++c) SetChara(c, 2, static_cast<uint32_t>((c + 3) % 11), 0, 10 + c, 1, 128, 128, 128, 255, 60000);
  StartQuake(13, 4, 0, 0, 16);
  StartColorTone(0, 100000, 0, 200, 150, 90);
  Updaters();
  busy->Save();
  return true;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_StageFrame(benchmark::State& state) {
  setenv("KV_HEADLESS", "1", 1);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv-stage-bench-" + std::to_string(getpid()));
  std::filesystem::path home = std::filesystem::current_path();
  Side settled, busy;
  if (!BuildStage(dir, &settled, &busy)) {
    state.SkipWithError("no headless device in full render mode");
    return;
  }
  uint64_t updaterAllocs = 0, frames = 0;
  uint32_t busyCalls = 0, settledCalls = 0;
  bool busyFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      Side& side = (turn == 0) == busyFirst ? busy : settled;
      side.Load();
      gDrawCallCount = 0;
      uint64_t before = kvbench::gAllocations.load();
      auto t0 = std::chrono::steady_clock::now();
      Updaters();
      auto t1 = std::chrono::steady_clock::now();
      if (&side == &busy) updaterAllocs += kvbench::gAllocations.load() - before, ++frames;
      RenderFrame(1, 0, 0);
      auto t2 = std::chrono::steady_clock::now();
      (&side == &busy ? busyCalls : settledCalls) = gDrawCallCount;
      side.updaters.push_back(Ms(t0, t1));
      side.render.push_back(Ms(t1, t2));
      side.Save();
    }
    busyFirst = !busyFirst;
  }
  double bu = Median(busy.updaters), su = Median(settled.updaters);
  double br = Median(busy.render), sr = Median(settled.render);
  state.counters["busy_updaters_ms"] = bu;
  state.counters["settled_updaters_ms"] = su;
  state.counters["busy_render_ms"] = br;
  state.counters["settled_render_ms"] = sr;
  state.counters["busy_to_settled"] = (su + sr) > 0 ? (bu + br) / (su + sr) : 0.0;
  state.counters["busy_draw_calls"] = busyCalls;
  state.counters["settled_draw_calls"] = settledCalls;
  state.counters["updater_allocs_per_frame"] = frames ? static_cast<double>(updaterAllocs) / frames : 0.0;
  std::printf("stage frame: busy %.3f + %.3f ms, settled %.3f + %.3f ms (updaters + render), ratio %.2f, "
              "draw calls %u / %u, updater allocations a frame %.2f\n",
              bu, br, su, sr, (su + sr) > 0 ? (bu + br) / (su + sr) : 0.0, busyCalls, settledCalls,
              frames ? static_cast<double>(updaterAllocs) / frames : 0.0);
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyOffscreenGpuContext();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
