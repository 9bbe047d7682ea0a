// Internal to the stage files: placing the background picture and the per-frame tween step.
#pragma once
#include <cstdint>

// Places background object 881+b for the pan position (x, y): the origin of the shown part in the
// picture, where (1280 - w) / 2, (720 - h) / 2 centres it. In simple mode the quake offset is added.
void PlaceBgPicture(int32_t buffer, int32_t x, int32_t y);
// The tween step of UpdateBgView (game mode 4, message window not in states 5 or 6).
void RunBgTweens();
// (screen - size) / 2 + offset, held within 32 bits.
int32_t CentredOffset(int32_t screen, int32_t size, int32_t offset);
// Releases what a shown background holds: objects 881, 882, 1033, 1034 and textures 113-115.
void ReleaseBgObjects();
