// A scene with objects of every kind, for the showcase program and the graphics integration test:
// backgrounds, rotated, scaled and mirrored quads, shapes, circles, a line grid, a nine-slice frame,
// an ASCII string and numbers from glyph sheets drawn with FreeType, a render-target texture and a
// two-texture quad mixed by a pixel shader.
#pragma once
#include <string>

namespace kvtool {

// Writes the scene's pictures, glyph sheets and shader into nativeFolder (created when missing).
bool WriteShowcaseFiles(const std::string& nativeFolder);
// Loads them from the graphics folder and creates the objects; needs the device. False when a
// texture could not be made.
bool BuildShowcaseScene();
// Moves the scene on by one frame (turning quad, counting number, pulsing colour group 0).
void AnimateShowcase(int frame);

// Where some objects stand, for tests: a rectangle of logical pixels each of them covers in part.
struct ShowcaseSpot {
  const char* what;
  int left, top, right, bottom;
};
extern const ShowcaseSpot kShowcaseSpots[];
extern const int kShowcaseSpotCount;

}  // namespace kvtool
