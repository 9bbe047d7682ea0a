// The cost of a heavy frame: two 1280 x 720 backgrounds in a cross-fade, eight 600 x 720
// characters, 400 small particles and a message window of text cells. Reports the CPU time of
// RenderFrame and the draw calls it makes per frame (headless device, Mesa llvmpipe here).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/api.h"
#include "lib/image_writer.h"
#include "platform/gpu.h"
#include "resource/files.h"

namespace {

void WriteImage(const std::string& path, int32_t w, int32_t h, uint32_t start) {
  kvtool::TgaFixture f;
  f.width = w;
  f.height = h;
  f.bitsPerPixel = 32;
  f.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<uint8_t>((i * 31 + start) >> 3);
  auto bytes = kvtool::MakeTga(f);
  WriteWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Builds the scene once per run in its own temporary folder.
bool BuildScene(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "gcn");
  std::filesystem::current_path(dir);
  if (!plat::CreateOffscreenGpuContext(1280, 720)) return false;
  if (CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) != 1) return false;
  SetGraphicsFolder("gcn");
  WriteImage("gcn/bg0.tga", 1280, 720, 1);
  WriteImage("gcn/bg1.tga", 1280, 720, 2);
  WriteImage("gcn/chara.tga", 600, 720, 3);
  WriteImage("gcn/spark.tga", 16, 16, 4);
  WriteImage("gcn/font.tga", 256, 192, 5);
  int ok = LoadImageTexture(0, "bg0.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) &
           LoadImageTexture(1, "bg1.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) &
           LoadImageTexture(2, "chara.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) &
           LoadImageTexture(3, "spark.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1) &
           LoadImageTexture(4, "font.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1);
  if (!ok) return false;
  CreateTextureObject(0, 0, 100, 1);
  CreateTextureObject(1, 1, 101, 1);
  SetObjectAlpha(1, 128);
  for (int i = 0; i < 8; ++i) {
    CreateTextureObject(10 + i, 2, 200 + i, 1);
    SetObjectSourceRect(10 + i, 0, 0, 600, 720);
    MoveObject(10 + i, static_cast<float>(i * 90 - 100), 0);
  }
  for (int i = 0; i < 400; ++i) {
    CreateTextureObject(100 + i, 3, 300, 1);
    SetObjectRect(100 + i, static_cast<float>(i * 37 % 1280), static_cast<float>(i * 53 % 720), 0, 0, 16, 16);
    SetObjectBlendMode(100 + i, 3);
  }
  CreateShapeObject(600, 4, 400, 1);
  SetObjectDestRect(600, 40, 500, 1200, 200);
  SetObjectColor(600, 160, 0, 0, 0);
  std::string text;
  for (int line = 0; line < 4; ++line) {
    for (int c = 0; c < 40; ++c) text += static_cast<char>('A' + (line * 40 + c) % 60);
    text += '\n';
  }
  CreateStringObject(601, 4, 401, 1, text.c_str());
  SetObjectRect(601, 60, 520, 0, 0, 16, 32);
  return true;
}

void BM_RenderHeavyFrame(benchmark::State& state) {
  setenv("KV_HEADLESS", "1", 1);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv-render-bench-" + std::to_string(getpid()));
  std::filesystem::path home = std::filesystem::current_path();
  if (!BuildScene(dir)) {
    state.SkipWithError("no headless device");
    return;
  }
  uint32_t calls = 0;
  for (auto _ : state) {
    gDrawCallCount = 0;
    benchmark::DoNotOptimize(RenderFrame(1, 0, 0));
    calls = gDrawCallCount;
  }
  state.counters["draw_calls_per_frame"] = calls;
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyOffscreenGpuContext();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RenderHeavyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
