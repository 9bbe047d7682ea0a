// The image-file step shared by the texture loaders: read the file, check it, and put its pixels
// into a top-down working copy that the colour steps may change. Private to graphics/texture*.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/image_info.h"

// A picture ready for the tiles: rows top row first, width x bytes a row, palette in the file's
// blue-green-red-alpha order.
struct WorkImage {
  ImageInfo info;                // sizes, depth, alpha and palette
  std::vector<uint8_t> pixels;   // width x height x bytes per pixel
  int32_t bytesPerPixel = 0;
};

// Reads folder\name with the main file loader into image (TGA by its extension, else BMP), rows put
// top-down and inverted when invertRows is set. Shows the program's warnings; false when the file
// is missing or cannot be read (also for "missing" when warnMissing is set).
bool ReadWorkImage(const char* folder, const char* name, bool invertRows, bool warnMissing, WorkImage* image);
