// The input step of a frame: UpdateMouse, UpdateInput and UpdateInputState with 128 click regions
// in the active group and the cursor moving over them, against the same step with the group
// empty. Reports the CPU time per frame of each side from medians of alternating rounds, and the
// ratio. The keys and cursor come from a table in this file, so the figure is the input layer's
// own work, not the window system's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

#include "graphics/input.h"
#include "scene/input_state.h"

namespace {

std::array<bool, 256> gDown{};
plat::Point gCursor{0, 0};

int16_t KeyState(int vk) { return vk >= 0 && vk < 256 && gDown[vk] ? static_cast<int16_t>(0x8000) : 0; }
bool Cursor(plat::WindowHandle, plat::Point* p) {
  *p = gCursor;
  return true;
}
int NoSwap() { return 0; }
bool Warp(plat::WindowHandle, int32_t, int32_t) { return true; }
int Show(bool) { return 0; }
const InputPlatform kBenchPlatform = {KeyState, Cursor, NoSwap, Warp, Show};

void SetUpRegions(bool full) {
  InitMouse(1280, 720);
  SetMouseWindowSize(1280, 720);
  SetActiveHitGroup(0);
  if (!full) return;
  for (int i = 0; i < 128; ++i) SetHitRegion(0, i, (i % 16) * 80, (i / 16) * 90, 78, 88, 1);
}

// One frame of input with a pattern that changes every frame: the cursor sweeps the screen (the
// hovered region is found late in the group as often as early), Enter and an arrow go up and down.
void Frame(int n) {
  gCursor = {(n * 7) % 1280, (n * 3) % 720};
  gDown[plat::VK_RETURN] = n % 5 == 0;
  gDown[plat::VK_DOWN] = n % 40 < 20;
  UpdateMouse(nullptr, 1);
  UpdateInput(1);
  UpdateInputState(0);
}

double ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// CPU time per frame of one round.
double Round(bool full, int frames) {
  SetUpRegions(full);
  const double start = ThreadCpuNs();
  int32_t sink = 0;
  for (int n = 0; n < frames; ++n) {
    Frame(n);
    sink += gInputState[kInputDecide] + gMouseState.hovered;
  }
  benchmark::DoNotOptimize(sink);
  return (ThreadCpuNs() - start) / frames;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void SideBySide() {
  constexpr int kRounds = 21, kFrames = 20000;
  std::vector<double> full, empty;
  for (int r = 0; r < kRounds; ++r) {
    // Alternate which side goes first, so warm caches and clock steps fall on both.
    if (r % 2 == 0) {
      full.push_back(Round(true, kFrames));
      empty.push_back(Round(false, kFrames));
    } else {
      empty.push_back(Round(false, kFrames));
      full.push_back(Round(true, kFrames));
    }
  }
  const double f = Median(full), e = Median(empty);
  std::printf("input step, CPU time per frame (median of %d rounds of %d frames):\n", kRounds, kFrames);
  std::printf("  128 regions in the active group: %.0f ns\n", f);
  std::printf("  empty active group:              %.0f ns\n", e);
  std::printf("  ratio 128 regions / empty:       %.2f\n", f / e);
  std::printf("  share of a 60 Hz frame:          %.4f %%\n", f / (1e9 / 60.0) * 100.0);
}

void BM_InputStep(benchmark::State& state) {
  SetUpRegions(state.range(0) != 0);
  int n = 0;
  for (auto _ : state) {
    Frame(n++);
    benchmark::DoNotOptimize(gInputState[kInputDecide]);
  }
}
BENCHMARK(BM_InputStep)->Arg(1)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  SetInputPlatform(&kBenchPlatform);
  SideBySide();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SetInputPlatform(nullptr);
  return 0;
}
