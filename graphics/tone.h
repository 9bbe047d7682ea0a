// Pixel filters the image loaders apply before pictures become textures: the colour level (full
// colour, grey or a mix, through the colour scale tables) and tone curves read from curve files.
//
// Pixels are B, G, R (and A) bytes; palettes are 4-byte entries. A curve file holds 256-byte curves:
// 256 bytes one curve for red, green and blue; 768 bytes red, green, blue; 1280 bytes a master curve
// applied after red, green and blue (the fifth curve is read by nothing). The loaded curve lives only
// during one filter call. Main thread only.
#pragma once
#include <cstdint>

// table[i][j] = min((i * j) >> 8, 255) for i, j in 0..256; built at device creation.
extern uint8_t gScaleTables[257][257];
void BuildScaleTables();

// The size of the loaded curve file (256, 768 or 1280), or 0 (folder null: the graphics folder).
int32_t LoadToneCurve(const char* fileName, const char* folder);
void FreeToneCurve();
// The loaded curve (null when none) and its size.
const uint8_t* GetToneCurve(int32_t* size);

// Curves on count 4-byte pixels or palette entries; alpha is never touched. swap: red through the
// blue curve and blue through the red one. 1 when applied.
int32_t ApplyToneCurveBgra(uint8_t* pixels, int32_t count, const char* fileName, const char* folder, int32_t swap);
// The same on 3-byte pixels, with the opposite sense of swap (the loaders pass 1).
int32_t ApplyToneCurveBgr(uint8_t* pixels, int32_t count, const char* fileName, const char* folder, int32_t swap);
// Curves blended through a 1280 x 720 mask of 4-byte pixels (pitch in pixels): the image
// (width x height, 4-byte pixels) stands with its top-left at (x, y); only its part on the screen
// changes, each channel to (curve(c) * a + (255 - a) * c) >> 8 with a the mask's alpha. With a
// 1280-byte file a mask alpha of 0 leaves the pixel alone.
int32_t ApplyToneCurveMasked(uint8_t* image, const uint8_t* mask, int32_t x, int32_t y, int32_t width,
                             int32_t maskPitch, int32_t height, const char* fileName, const char* folder,
                             int32_t swap);

// The colour level on count 4-byte pixels or palette entries: 256 unchanged, 0 grey, between a
// mix; levels outside 0..256 are clamped. byteOrder 0: byte 2 is red; set: byte 0 is red.
void GrayscaleImage(uint8_t* pixels, int32_t count, int32_t level, int32_t byteOrder);
// The same on 3-byte pixels, byte 2 red.
void GrayscaleBgr(uint8_t* pixels, int32_t count, int32_t level);
