// The busy-against-settled stage comparison the stage and game-step benchmarks share: the game
// folder and device they build, the two sides' saved state, and the side-by-side loop with its
// report. Include it in the one source file of a benchmark program (it brings the counting
// allocator of bench_alloc_count.h).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

namespace kvbench {

inline void WriteGameFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A 32-bit TGA of one colour.
inline std::vector<uint8_t> SolidPicture(int32_t w, int32_t h, uint32_t colour) {
  kvtool::TgaFixture f;
  f.width = w;
  f.height = h;
  f.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < f.pixels.size(); i += 4) std::memcpy(&f.pixels[i], &colour, 4);
  return kvtool::MakeTga(f);
}

inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// What one side of the comparison holds between its frames.
struct StageSide {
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

// The game folder in dir (eight characters of two poses, two backgrounds, a mask, the shaders), a
// headless device in full render mode, a settled stage saved into settled, then a busy one (a
// mask wipe, every character changing, a roll, a tone fade, and what busier adds) into busy.
inline bool BuildStageSides(const std::filesystem::path& dir, void (*updaters)(), void (*busier)(),
                            StageSide* settled, StageSide* busy) {
  for (const char* d : {"gcn", "bak", "char"}) std::filesystem::create_directories(dir / d);
  std::filesystem::current_path(dir);
  std::string content = "[characters]\n";
  for (int c = 0; c < 8; ++c) content += std::to_string(c) + "=c" + std::to_string(c) + "_\n";
  WriteGameFile("game_content.ini", std::vector<uint8_t>(content.begin(), content.end()));
  for (int c = 0; c < 8; ++c) {
    WriteGameFile("char/c" + std::to_string(c) + "_000001.tga", SolidPicture(300, 640, 0xFF806040u + c));
    WriteGameFile("char/c" + std::to_string(c) + "_000002.tga", SolidPicture(300, 560, 0xFF406080u + c));
  }
  WriteGameFile("bak/B000100.tga", SolidPicture(1280, 720, 0xFF304050u));
  WriteGameFile("bak/B000110.tga", SolidPicture(1280, 720, 0xFF503040u));
  kvtool::BmpFixture mask;
  kvtool::MakeMask("radial", 1280, 720, &mask);
  WriteGameFile("gcn/f0002.bmp", kvtool::MakeBmp(mask));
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
    updaters();
    RenderFrame(1, 0, 0);
  }
  settled->Save();
  // Long enough that nothing ends while the benchmark runs.
  ShowBackground(11, 128 + 2, 1, 0, 30000, 1, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  for (int c = 0; c < 8; ++c) SetChara(c, 2, static_cast<uint32_t>((c + 3) % 11), 0, 10 + c, 1, 128, 128, 128, 255, 60000);
  StartQuake(13, 4, 0, 0, 16);
  StartColorTone(0, 100000, 0, 200, 150, 90);
  busier();
  busy->Save();
  return true;
}

// How a comparison names itself: its temporary folder, its printed line, its step in the line and
// in the counters ("busy_<counter>_ms"), and its allocation counter ("<alloc>_allocs_per_frame").
struct StageSidesLabels {
  const char* folder;
  const char* title;
  const char* step;
  const char* counter;
  const char* alloc;
};

// The two sides frame by frame, alternating which runs first: updaters, then RenderFrame, each
// timed; prints and records the medians, their ratio, the draw calls and the allocations a frame
// of the busy side's updaters.
inline void RunStageSides(benchmark::State& state, const StageSidesLabels& labels, void (*updaters)(),
                          void (*busier)()) {
  setenv("KV_HEADLESS", "1", 1);
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("kv-" + std::string(labels.folder) + "-bench-" + std::to_string(getpid()));
  std::filesystem::path home = std::filesystem::current_path();
  StageSide settled, busy;
  if (!BuildStageSides(dir, updaters, busier, &settled, &busy)) {
    state.SkipWithError("no headless device in full render mode");
    return;
  }
  uint64_t updaterAllocs = 0, frames = 0;
  uint32_t busyCalls = 0, settledCalls = 0;
  bool busyFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      StageSide& side = (turn == 0) == busyFirst ? busy : settled;
      side.Load();
      gDrawCallCount = 0;
      uint64_t before = gAllocations.load();
      auto t0 = std::chrono::steady_clock::now();
      updaters();
      auto t1 = std::chrono::steady_clock::now();
      if (&side == &busy) updaterAllocs += gAllocations.load() - before, ++frames;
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
  const std::string counter(labels.counter), alloc(labels.alloc);
  const double ratio = (su + sr) > 0 ? (bu + br) / (su + sr) : 0.0;
  const double allocs = frames ? static_cast<double>(updaterAllocs) / frames : 0.0;
  state.counters["busy_" + counter + "_ms"] = bu;
  state.counters["settled_" + counter + "_ms"] = su;
  state.counters["busy_render_ms"] = br;
  state.counters["settled_render_ms"] = sr;
  state.counters["busy_to_settled"] = ratio;
  state.counters["busy_draw_calls"] = busyCalls;
  state.counters["settled_draw_calls"] = settledCalls;
  state.counters[alloc + "_allocs_per_frame"] = allocs;
  std::printf("%s: busy %.3f + %.3f ms, settled %.3f + %.3f ms (%s + render), ratio %.2f, "
              "draw calls %u / %u, %s allocations a frame %.2f\n",
              labels.title, bu, br, su, sr, labels.step, ratio, busyCalls, settledCalls, labels.step, allocs);
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyOffscreenGpuContext();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}

}  // namespace kvbench
