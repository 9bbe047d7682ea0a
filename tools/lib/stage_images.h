// Pictures of the sample game's stage drawn from readable layout files (backgrounds, characters,
// the calendar's strips), transition masks as 8-bit grey BMPs, and tone-curve files from gains.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lib/image_writer.h"

namespace kvtool {

// A layout is one command a line ('#' starts a comment); colours are AARRGGBB in hexadecimal:
//   size W H                       the picture's size (first; 1..4096 each)
//   fill C                         the whole picture
//   shade x|y C1 C2                a gradient over the whole picture, left to right or top to bottom
//   rect X Y W H C                 a filled rectangle
//   frame X Y W H T C              a rectangle outline T pixels thick
//   ellipse X Y W H C              a filled ellipse inside the rectangle
//   label X Y S C TEXT             ASCII text in a 5 x 7 pixel font scaled by S
// False with a message (line number and reason) for a line it cannot read.
bool DrawLayout(const std::string& layout, TgaFixture* picture, std::string* error);

// A transition mask: "ramp" (dark at the left), "radial" (dark in the middle), "blinds" (16
// horizontal bands, each dark at its top). 8-bit grey with a grey palette.
bool MakeMask(const std::string& kind, int32_t width, int32_t height, BmpFixture* mask);

// A 768-byte tone-curve file: red, green and blue curves of 256 entries, each entry
// min(255, i * gain + offset) rounded.
std::vector<uint8_t> MakeToneCurve(const double gain[3], const double offset[3]);

}  // namespace kvtool
