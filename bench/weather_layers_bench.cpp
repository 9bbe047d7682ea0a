// The weather and the overlay layers in a full-render-mode frame: 400 flakes inside the scene
// (800 particle objects released and made again every frame), 32 animation layers in the scene
// (64 playing displays) with fades running, against the same scene with the weather stopped,
// side by side in one process. Reports the CPU time a frame of UpdateWeather, UpdateAnimations,
// UpdateOverlayLayers and RenderFrame for each side (medians, alternating which side runs first),
// the ratio of the whole frames, the draw calls a frame, and the heap allocations a frame of the
// three updaters and of the renderer (0 expected).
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

#include "bench_stage_scene.h"
#include "core/util.h"
#include "graphics/anime.h"
#include "graphics/api.h"
#include "lib/image_writer.h"
#include "lib/sprite_writer.h"
#include "platform/gpu.h"
#include "resource/files.h"
#include "scene/game.h"
#include "scene/overlay_layers.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/weather.h"

namespace {

using kvbench::gAllocations;
using kvbench::Median;
using kvbench::Ms;
using kvbench::SolidPicture;
using kvbench::WriteGameFile;

// What one side holds between its frames: the weather and the objects (the layers and displays
// run on both sides alike).
struct Side {
  // Raw bytes of gWeather, filled and read back with memcpy.
  std::vector<uint8_t> weather = std::vector<uint8_t>(sizeof(WeatherBlock));
  std::vector<GraphicsObject> objects = std::vector<GraphicsObject>(kObjectCount);
  // One sample a frame for each timed stage, in the order the stages run.
  std::vector<double> weatherMs, animMs, layerMs, renderMs;
  void Save() {
    std::memcpy(weather.data(), &gWeather, sizeof gWeather);
    std::memcpy(objects.data(), gObjects, sizeof(GraphicsObject) * kObjectCount);
  }
  // Overwrites the live globals, so whatever they held is lost unless Save was called first.
  void Load() const {
    std::memcpy(&gWeather, weather.data(), sizeof gWeather);
    std::memcpy(gObjects, objects.data(), sizeof(GraphicsObject) * kObjectCount);
  }
};

// Writes the picture and animation files, opens the headless device, sets up the stage and fills
// both sides. The order matters: weather is saved first, and calm is then made from the same scene
// by taking the weather out. It leaves the current directory at dir, and returns false if the
// sprite source does not compile or there is no device in full render mode.
bool BuildScene(const std::filesystem::path& dir, Side* weather, Side* calm) {
  for (const char* d : {"gcn", "bak"}) std::filesystem::create_directories(dir / d);
  std::filesystem::current_path(dir);
  WriteGameFile("bak/B000100.tga", SolidPicture(1280, 720, 0xFF304050u));
  WriteGameFile("gcn/weather.tga", SolidPicture(64, 128, 0xC0FFFFFFu));
  WriteGameFile("gcn/layer.tga", SolidPicture(64, 64, 0xFF80C0E0u));
  kvtool::SpriteFileDesc file;
  std::string error;
  // Two parts cut from one texture, 64 by 64 and 32 by 32, shown in turn inside a loop, so the
  // playing displays keep changing what they draw.
  if (!kvtool::CompileSpriteSource("texture layer.tga\npart\ncell tex=0 src=0,0,64,64\npart\ncell tex=0 src=0,0,32,32\n"
                                   "pattern\nloop 0\nshow 0 3\nshow 1 3\nendloop\nend\n",
                                   &file, &error))
    return false;
  WriteGameFile("gcn/layer.ani", kvtool::WriteSpriteFile(file));
  if (!plat::CreateOffscreenGpuContext(1280, 720)) return false;
  if (CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) != 1 || !IsFullRenderMode()) return false;
  SetGraphicsFolder("gcn");
  CreateBlankTexture(kBgTargetTexture, 2048, 1024);
  CreateBlankTexture(kBgTargetTexture + 1, 2048, 1024);
  SetStageFilterLevel(256, 0);
  ResetColorTone();
  // The middle of the 1280 x 720 screen.
  SetBgViewCentre(640, 360);
  gGameMode = 4;
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  UpdateBgView();
  for (int32_t i = 0; i < kOverlayLayerCount; ++i) {
    OpenOverlayAnimation(i, "layer.ani", 20, "", 256, nullptr, 0);
    // The layers are spread along a diagonal; the last of the 32 is at 1240, 620, still within the
    // screen.
    SetOverlayLayerPos(i, 40 * i, 20 * i);
    // Even layers are given 255 and odd ones 0, so the fades do not all head for the same value.
    FadeOverlayLayer(i, 1, i % 2 ? 0 : 255, 30000);
  }
  // A fixed seed gives each run of the bench the same flakes.
  SeedRandom(7);
  StartWeather(3, 1, 20, 10, 400, 0, 0);
  // All flakes are spawned at once, so the first measured frame already carries the full load.
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) SpawnWeatherParticleKind3(i, 1);
  // One update and one drawn frame come before the save, so the snapshot holds the particle
  // objects of a frame already under way.
  UpdateWeather();
  RenderFrame(1, 0, 0);
  weather->Save();
  // The calm side: no weather, its sheet kept loaded for the other side.
  for (int32_t n = kWeatherObject; n < kWeatherSecondObject + kWeatherParticleCount; ++n) ReleaseObject(n);
  // The block is zeroed only after weather has its copy. ClearWeather is left to the end of the
  // benchmark.
  std::memset(&gWeather, 0, sizeof gWeather);
  calm->Save();
  return true;
}

void BM_WeatherLayersFrame(benchmark::State& state) {
  setenv("KV_HEADLESS", "1", 1);
  // The process id keeps two runs at the same time out of each other's folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv-weather-bench-" + std::to_string(getpid()));
  // Read before BuildScene changes the current directory, so that it can be restored at the end.
  std::filesystem::path home = std::filesystem::current_path();
  Side weather, calm;
  if (!BuildScene(dir, &weather, &calm)) {
    state.SkipWithError("no headless device in full render mode");
    return;
  }
  uint64_t updaterAllocs = 0, renderAllocs = 0, frames = 0;
  uint32_t weatherCalls = 0, calmCalls = 0;
  int32_t objects = 0, displays = 0;
  bool weatherFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      // With weatherFirst true the weather side takes turn 0 and calm turn 1; with it false they
      // swap.
      Side& side = (turn == 0) == weatherFirst ? weather : calm;
      const bool busy = &side == &weather;
      // Loading comes before the first time stamp and saving after the last, so the copying is not
      // in any timed stage.
      side.Load();
      // Reset on each turn, so the count read after RenderFrame belongs to one frame of one side.
      gDrawCallCount = 0;
      const uint64_t a0 = gAllocations.load();
      // Each time stamp ends one stage and starts the next, so the four times add up to the whole
      // frame without a gap.
      auto t0 = std::chrono::steady_clock::now();
      UpdateWeather();
      auto t1 = std::chrono::steady_clock::now();
      UpdateAnimations(60);
      auto t2 = std::chrono::steady_clock::now();
      UpdateOverlayLayers();
      auto t3 = std::chrono::steady_clock::now();
      // Splits the allocations: a0 to a1 belongs to the three updaters, and what follows a1 to
      // RenderFrame.
      const uint64_t a1 = gAllocations.load();
      RenderFrame(1, 0, 0);
      auto t4 = std::chrono::steady_clock::now();
      if (busy) {
        updaterAllocs += a1 - a0;
        // The counter is read before the push_back calls below, because a growing vector would
        // otherwise add its own allocations to the renderer's.
        renderAllocs += gAllocations.load() - a1;
        ++frames;
        weatherCalls = gDrawCallCount;
        objects = 0;
        // The range runs from the first block of particle objects to the end of the second, so
        // both objects of a flake are counted.
        for (int32_t n = kWeatherObject; n < kWeatherSecondObject + kWeatherParticleCount; ++n) objects += gObjects[n].InUse;
        displays = 0;
        // Adds 1 for a display that is both in use and playing; stopped ones are left out.
        for (const SpriteDisplay& d : gSpriteDisplays) displays += d.inUse && d.playState;
      } else {
        calmCalls = gDrawCallCount;
      }
      side.weatherMs.push_back(Ms(t0, t1));
      side.animMs.push_back(Ms(t1, t2));
      side.layerMs.push_back(Ms(t2, t3));
      side.renderMs.push_back(Ms(t3, t4));
      // Each side carries its own weather and objects on to its next turn. The layers and displays
      // are not part of Side, so they advance on every turn, twice per iteration.
      side.Save();
    }
    // Over the 60 iterations each side goes first 30 times.
    weatherFirst = !weatherFirst;
  }
  // The medians are taken stage by stage, so the frame totals below are sums of medians and not
  // the median of whole frames.
  const double w[4] = {Median(weather.weatherMs), Median(weather.animMs), Median(weather.layerMs), Median(weather.renderMs)};
  const double c[4] = {Median(calm.weatherMs), Median(calm.animMs), Median(calm.layerMs), Median(calm.renderMs)};
  const double wt = w[0] + w[1] + w[2] + w[3], ct = c[0] + c[1] + c[2] + c[3];
  const double ratio = ct > 0 ? wt / ct : 0.0;
  state.counters["weather_ms"] = w[0];
  state.counters["animations_ms"] = w[1];
  state.counters["layers_ms"] = w[2];
  state.counters["render_ms"] = w[3];
  state.counters["calm_render_ms"] = c[3];
  state.counters["weather_to_calm"] = ratio;
  // Draw calls come from the last frame of each side, while the allocation figures are averages
  // over all weather frames.
  state.counters["draw_calls"] = weatherCalls;
  state.counters["calm_draw_calls"] = calmCalls;
  state.counters["updater_allocs_per_frame"] = frames ? static_cast<double>(updaterAllocs) / frames : 0.0;
  state.counters["render_allocs_per_frame"] = frames ? static_cast<double>(renderAllocs) / frames : 0.0;
  std::printf("weather and layers frame (%d particle objects, 32 layers, %d playing displays): weather %.3f, "
              "animations %.3f, layers %.3f, render %.3f ms; calm %.3f, %.3f, %.3f, %.3f ms; ratio %.2f; "
              "draw calls %u / %u; allocations a frame: updaters %.2f, render %.2f\n",
              objects, displays, w[0], w[1], w[2], w[3], c[0], c[1], c[2], c[3], ratio, weatherCalls, calmCalls,
              frames ? static_cast<double>(updaterAllocs) / frames : 0.0,
              frames ? static_cast<double>(renderAllocs) / frames : 0.0);
  // Torn down roughly in reverse of the building: weather and layers first, then the graphics
  // objects, the device and last the context it was created on.
  ClearWeather();
  ReleaseAllOverlayLayers();
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyOffscreenGpuContext();
  // The process leaves the bench folder before the folder is deleted.
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}
// The fixed count gives 60 samples for each side and stage.
BENCHMARK(BM_WeatherLayersFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
