// The showcase's movie page: the sample movie full screen with its sound (a key or a click skips
// it), then a movie texture on an object in the scene until its last frame.
#pragma once
#include "platform/window.h"

namespace kvtool {

// Writes its movies into the current folder and runs the page in window (the device made); false
// when a movie could not be written or played.
bool ShowMoviePage(plat::WindowHandle window);

}  // namespace kvtool
