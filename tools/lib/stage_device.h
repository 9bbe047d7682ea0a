// The stage's resources on a fresh device, made the way the game's start makes them.
#pragma once

namespace kvtool {

// Loads the four transition pixel shaders "pf00.psh" to "pf03.psh" from the graphics folder and,
// in full render mode, makes the two background targets (2048 x 1024).
void PrepareStageDevice();

}  // namespace kvtool
