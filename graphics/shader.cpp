// The pixel-shader slots (the least bodies until the assembler lands).
#include "graphics/shader.h"

int32_t LoadPixelShader(int32_t, const char*) { return 0; }
int32_t ReleasePixelShader(int32_t) { return 1; }
