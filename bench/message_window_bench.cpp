// The message window's frame cost: the frame functions (window, buttons, choices) with their text
// in three scenes (a page typing out with plate and bar, the backlog view with four rows, eight
// choices), side by side with the render of the same frame on the headless device, alternating
// which goes first; the ratio from the medians. Allocations of the frame functions are counted
// (the target is none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench_alloc_count.h"
#include "bench_glyph_sheet.h"
#include "bench_pairs.h"
#include "core/settings.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "lib/image_writer.h"
#include "lib/native_files.h"
#include "platform/gpu.h"
#include "platform/text.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "scene/input_state.h"
#include "scene/message_window.h"

namespace {

std::string Page() {
  return plat::Utf8ToCp932("静かな午後だった。\\k窓の外では、風が木々を揺らしている。遠くで鐘が鳴った。一つ、二つ。");
}

struct Scene {
  std::filesystem::path dir, home;
  bool Build() {
    setenv("KV_HEADLESS", "1", 1);
    dir = std::filesystem::temp_directory_path() / ("kv-window-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "gcn");
    home = std::filesystem::current_path();
    const std::filesystem::path game = std::filesystem::path(KV_BINARY_DIR) / "sample-game";
    std::error_code e;
    std::filesystem::copy(game / "gcn", dir / "gcn", std::filesystem::copy_options::recursive, e);
    std::filesystem::copy(game / "game_content.ini", dir / "game_content.ini", e);
    std::filesystem::current_path(dir);
    if (!kvbench::OpenDeviceWithGlyphSheet()) return false;
    for (int k = 0; k < 4; ++k) LoadImageTexture(452 + k, "sheet.tga", 0x805, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0);
    SettingsBlock& s = gSettings;
    s.winAlpha = 207, s.winAlphaVis = 134, s.winAlphaNovel = 134, s.winAlphaCommand = 134, s.winDisp = 1;
    gVisibleLayers = 0xFFFFFFFFu;
    InitMouse(1280, 720);
    SetMouseWindowSize(1280, 720);
    ClearMessageState();
    ClearBacklog();
    gMessageWindow.speakerId = -1;
    LoadWindowSkin();
    return true;
  }
  // Build(), or the benchmark skipped with an error when it fails.
  bool Ready(benchmark::State& state) {
    if (Build()) return true;
    state.SkipWithError("no headless device");
    return false;
  }
  ~Scene() {
    CloseChoices();
    if (gMessageWindow.open) CloseMessageWindow(0, 0);
    ReleaseAllGraphics(1);
    ReleaseGraphicsDevice();
    plat::DestroyOffscreenGpuContext();
    std::filesystem::current_path(home);
    std::error_code e;
    std::filesystem::remove_all(dir, e);
  }
};

void Frames() {
  UpdateInputState(1);
  gInputState[kInputPointerX] = 600;
  gInputState[kInputPointerY] = 700;  // over the bar: its hover steps run too
  HandleWindowButtons();
  MessageWindowFrame();
  ChoiceFrame();
}

// Runs the scene's frame functions against its render; keep() puts the scene back in its state
// outside the timed part.
template <class Keep>
void Measure(benchmark::State& state, const char* name, Keep keep) {
  double frame = 0, render = 0;
  long news = 0, frames = 0;
  auto a = [&] {
    keep();
    const uint64_t before = kvbench::gAllocations.load();
    Frames();
    news += static_cast<long>(kvbench::gAllocations.load() - before);
    ++frames;
  };
  auto b = [&] { RenderFrame(1, 0, 0); };
  for (auto _ : state) {
    const kvbench::PairMedians m = kvbench::AlternatingMicros(61, a, b);
    frame = m.first;
    render = m.second;
  }
  state.counters["frame_us"] = frame;
  state.counters["render_us"] = render;
  state.counters["news_per_frame"] = frames ? static_cast<double>(news) / frames : 0;
  std::printf("%s: frame functions %.1f us, render %.1f us (frame / render %.3f), %.2f allocations a frame\n", name,
              frame, render, render > 0 ? frame / render : 0.0, frames ? static_cast<double>(news) / frames : 0.0);
}

void BM_WindowTyping(benchmark::State& state) {
  Scene scene;
  if (!scene.Ready(state)) return;
  const std::string page = Page();
  OpenMessageWindow(0, 0, 0);
  AddMessageText(page.c_str(), 2);
  gSettings.textSpeed = 0.5f;
  Measure(state, "typing with plate and bar", [&] {
    if (gMessageWindow.state != kWindowTyping && gMessageWindow.state != kWindowOpening) {
      AddMessageText(page.c_str(), 2);
      RenderFrame(1, 0, 0);
    }
  });
}
BENCHMARK(BM_WindowTyping)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BacklogView(benchmark::State& state) {
  Scene scene;
  if (!scene.Ready(state)) return;
  const std::string page = Page();
  OpenMessageWindow(0, 0, 0);
  for (int i = 0; i < 6; ++i) AddMessageText(page.c_str(), 2);
  gMessageWindow.state = kWindowPageWait;
  OpenBacklogView();
  Measure(state, "backlog view, four rows", [] {});
}
BENCHMARK(BM_BacklogView)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_EightChoices(benchmark::State& state) {
  Scene scene;
  if (!scene.Ready(state)) return;
  const std::string option = plat::Utf8ToCp932("川沿いの道を行く");
  for (int k = 0; k < 8; ++k) AddChoice(option.c_str(), 1, 0, 0);
  ShowChoices(1, 2005);
  for (int i = 0; i < 40; ++i) ChoiceFrame();
  Measure(state, "eight choices", [] {});
}
BENCHMARK(BM_EightChoices)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
