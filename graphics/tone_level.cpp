// The colour level: grey and colour mixed through the colour scale tables.
#include <algorithm>

#include "graphics/tone.h"

uint8_t gScaleTables[257][257];

namespace {
bool gScaleTablesBuilt = false;

// Y = (77 R + 151 G + 28 B) >> 8, then each channel to table[L][c] + table[255 - L][Y].
void LevelPixel(uint8_t* p, int red, int blue, int32_t level) {
  uint32_t y = (77u * p[red] + 151u * p[1] + 28u * p[blue]) >> 8;
  if (level == 0) {
    p[0] = p[1] = p[2] = static_cast<uint8_t>(y);
    return;
  }
  const uint8_t* colour = gScaleTables[level];
  const uint8_t grey = gScaleTables[255 - level][y];
  for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(std::min(255, colour[p[c]] + grey));
}

// Levels outside 0..256 are clamped; true when the pixels are to be changed.
bool PrepareLevel(int32_t* level) {
  *level = std::clamp(*level, 0, 256);
  if (*level == 256) return false;
  if (!gScaleTablesBuilt) BuildScaleTables();
  return true;
}
}  // namespace

void BuildScaleTables() {
  for (int i = 0; i <= 256; ++i) {
    for (int j = 0; j <= 256; ++j) gScaleTables[i][j] = static_cast<uint8_t>(std::min((i * j) >> 8, 255));
  }
  gScaleTablesBuilt = true;
}

void GrayscaleImage(uint8_t* pixels, int32_t count, int32_t level, int32_t byteOrder) {
  if (!pixels || !PrepareLevel(&level)) return;
  const int red = byteOrder ? 0 : 2, blue = byteOrder ? 2 : 0;
  for (int32_t i = 0; i < count; ++i) LevelPixel(pixels + static_cast<size_t>(i) * 4, red, blue, level);
}

void GrayscaleBgr(uint8_t* pixels, int32_t count, int32_t level) {
  if (!pixels || !PrepareLevel(&level)) return;
  for (int32_t i = 0; i < count; ++i) LevelPixel(pixels + static_cast<size_t>(i) * 3, 2, 0, level);
}
