// The game step of play (GameModeFrame in mode 4: window buttons, the message window, the choices,
// then all seven stage updaters) in full render mode: every updater busy (a mask wipe under way,
// eight characters changing, a roll, a tone fade, the calendar, weather) against the same scene
// settled, side by side in one process. Reports the CPU time of GameModeFrame and of RenderFrame
// per frame for each side (medians, alternating which side runs first), their ratio, the draw
// calls per frame, and the heap allocations per frame of GameModeFrame.
#include "bench_stage_scene.h"
#include "scene/calendar.h"
#include "scene/weather.h"

namespace {

void Updaters() { GameModeFrame(0); }

void Busier() {
  StartWeather(2, 1, 3, 0, 200, 1, 1);
  ShowCalendar(2026, 4, 1, -1, 1);
  for (int i = 0; i < 60; ++i) Updaters();  // the weather fills up
}

void BM_GameModeFrame(benchmark::State& state) {
  kvbench::RunStageSides(state, {"game-mode", "game step", "GameModeFrame", "game_mode", "game_mode"}, Updaters,
                         Busier);
}
BENCHMARK(BM_GameModeFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
