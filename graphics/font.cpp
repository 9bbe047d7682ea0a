// Placeholder font slots: nothing is loaded, so there is nothing to free.
#include "graphics/font.h"

void FreeAllFonts() {}

#include <cstdlib>
#include <cstring>

TextWindowRecord gTextWindows[kTextWindowCount];

int32_t ClearTextWindow(int32_t record) {
  if (record < 0 || record >= kTextWindowCount) return 1;
  std::free(gTextWindows[record].Text);
  std::memset(&gTextWindows[record], 0, sizeof gTextWindows[record]);
  return 1;
}

int32_t DrawTextWindow(const GraphicsObject*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*,
                       int32_t*, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t, int32_t, int32_t, int32_t*, int32_t) {
  return 0;
}

void DrawTextToTexture(TextureSlot*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                       int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
