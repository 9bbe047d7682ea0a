// The showcase's weather and layer scene: every weather kind inside and in front of the scene, a
// background transition that carries an in-scene weather and an animation layer, layer fades and
// transforms, and the looped and held patterns of a sprite file, on the sample game's files in
// full render mode or (with --simple) in simple mode.
//   kv-showcase --weather [--simple] [--game DIR] [--frames N] [--png out.png]
#pragma once

namespace kvtool {

// True when the arguments ask for the weather scene.
bool WantsWeatherShowcase(int argc, char** argv);
// Runs it; the program's exit code.
int RunWeatherShowcase(int argc, char** argv);

}  // namespace kvtool
