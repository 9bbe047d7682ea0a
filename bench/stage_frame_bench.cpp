// The stage's frame in full render mode: a busy stage (a mask wipe under way, eight characters
// changing, a roll, a tone fade) against the same stage settled, side by side in one process.
// Reports the CPU time of the stage updaters and of RenderFrame per frame for each side (medians,
// alternating which side runs first), their ratio, the draw calls per frame, and the heap
// allocations per frame of the updaters (0 expected).
#include "bench_stage_scene.h"

namespace {

void Updaters() {
  UpdateQuake();
  UpdateBgView();
  UpdateColorTone();
  UpdateCharas();
}

void Busier() { Updaters(); }

void BM_StageFrame(benchmark::State& state) {
  kvbench::RunStageSides(state, {"stage", "stage frame", "updaters", "updaters", "updater"}, Updaters, Busier);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
