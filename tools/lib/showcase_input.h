// kv-showcase's input scene: click regions of two groups under the region overlay, the hovered
// region, the 27 input words and the skip and auto answers as numbers, to try by hand (or headless
// through KV_INPUT_SCRIPT). Tab switches the active group.
#pragma once
#include "platform/window.h"

namespace kvtool {

// The number objects of the 27 words start here; the answers follow at kInputShowcaseAnswerObject
// (hovered, skipping, skip active, auto due, active group).
constexpr int kInputShowcaseWordObject = 140;
constexpr int kInputShowcaseAnswerObject = 190;

// Needs the device and the showcase files in the graphics folder (glyph sheets "ascii.tga" and
// "digits.tga"); false when a texture could not be made.
bool BuildInputShowcase();
// One frame: the input updates of the application step, the words, the overlay and the numbers.
void StepInputShowcase(plat::WindowHandle window);
// kv-showcase --input [--frames N] [--png out.png]: the whole program for this scene.
int RunInputShowcase(int argc, char** argv);

}  // namespace kvtool
