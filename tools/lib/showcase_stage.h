// The showcase's stage scene: every background transition and mask softness, tweens with a
// take-over, each character kind, each quake shape, a tone fade that returns and the calendar,
// played on the sample game's files in full render mode or (with --simple) in simple mode.
//   kv-showcase --stage [--simple] [--game DIR] [--frames N] [--png out.png]
#pragma once
#include <functional>

namespace kvtool {

// What the stage scenes (this one and the weather scene) share: the options --simple, --game DIR,
// --frames N and --png out.png besides the scene's own, the game folder, the window, a device made
// ready for the stage, and the frame loop. Each frame runs `step` (the scene's script; `endless`
// without --frames), the stage updaters in the game step's order, then `more` (the scene's own
// updaters); `end` runs after the last frame while the device is still there.
struct StageScene {
  const char* option = nullptr;  // the scene's own option, "--stage"
  const char* title = nullptr;   // the window's
  std::function<void(bool endless)> step;
  std::function<void()> more;
  std::function<void()> end;
};
// Runs a stage scene; the program's exit code.
int RunStageScene(int argc, char** argv, const StageScene& scene);

// True when the arguments ask for the stage scene.
bool WantsStageShowcase(int argc, char** argv);
// Runs it; the program's exit code.
int RunStageShowcase(int argc, char** argv);

}  // namespace kvtool
