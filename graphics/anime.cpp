// Placeholder sprite animation: there are no sprite displays yet.
#include "graphics/anime.h"

void UpdateAnimations(int32_t) {}

int32_t CreateSpriteDisplay(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
int32_t ClearSpriteDisplay(int32_t) { return 1; }
void DrawSpriteDisplay(int32_t, const GraphicsObject*) {}
