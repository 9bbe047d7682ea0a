// Texture slots: image loading into tiles.
#include "graphics/texture.h"

int32_t LoadImageTexture(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                         const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder,
                         int32_t maxTile, int32_t fit) {
  (void)slot; (void)fileName; (void)flags; (void)half; (void)mipmaps; (void)toneCurve; (void)toneCurve2;
  (void)level; (void)folder; (void)maxTile; (void)fit;
  return 0;
}
