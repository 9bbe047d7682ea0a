// Pictures drawn from a readable layout: filled and framed rectangles and text labels (FreeType,
// an installed Japanese font), for the sample game's window skin.
//
// Layout form, one statement a line, '#' starts a comment, colours AARRGGBB in hexadecimal:
//   size W H                         the picture (first statement; starts transparent)
//   fill X Y W H COLOR               a filled rectangle
//   frame X Y W H T COLOR            a rectangle's border, T pixels thick
//   label X Y PIXELS COLOR TEXT...   text (UTF-8) with its em box's top-left at (X, Y)
//   ascii X Y CELLW CELLH PIXELS COLOR   the characters 32..127 in 16 columns of cells
// Later statements paint over earlier ones (labels blend by their coverage).
#pragma once
#include <cstdint>
#include <string>

#include "lib/image_writer.h"

namespace kvtool {

// false with the line and reason in *error.
bool RenderLayoutImage(const std::string& source, TgaFixture* out, std::string* error);

}  // namespace kvtool
