// The flat graphics interface through which the rest of the program reaches texture slots,
// drawable objects and the frame renderer.
//
// Lifecycle: nothing is drawn until the device exists (graphics/device.h); scenes create textures
// and objects into their fixed numbers, change them every frame, and the frame tick calls
// RenderFrame and PresentFrame. Every public function checks its numbers and forwards to its *Impl.
// Main thread only.
#pragma once

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/object.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/texture.h"
