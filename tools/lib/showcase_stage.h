// The showcase's stage scene: every background transition and mask softness, tweens with a
// take-over, each character kind, each quake shape, a tone fade that returns and the calendar,
// played on the sample game's files in full render mode or (with --simple) in simple mode.
//   kv-showcase --stage [--simple] [--game DIR] [--frames N] [--png out.png]
#pragma once

namespace kvtool {

// True when the arguments ask for the stage scene.
bool WantsStageShowcase(int argc, char** argv);
// Runs it; the program's exit code.
int RunStageShowcase(int argc, char** argv);

}  // namespace kvtool
