/*
 * Loads pixel shaders into slots 0 to 3 and, only in full render mode, creates two blank textures
 * at consecutive ids from kBgTargetTexture.
 */
#include "lib/stage_device.h"

#include <cstdint>
#include <cstdio>

#include "graphics/api.h"
#include "scene/stage.h"

namespace kvtool {

void PrepareStageDevice() {
  for (int32_t i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "pf%02d.psh", i);
    LoadPixelShader(i, name);
  }
  if (IsFullRenderMode()) {
    CreateBlankTexture(kBgTargetTexture, 2048, 1024);
    CreateBlankTexture(kBgTargetTexture + 1, 2048, 1024);
  }
}

}  // namespace kvtool
