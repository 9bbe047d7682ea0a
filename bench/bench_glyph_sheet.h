// The headless device of the text benchmarks and a glyph sheet of the real size for it.
#pragma once
#include <cstddef>

#include "graphics/api.h"
#include "lib/image_writer.h"
#include "lib/native_files.h"
#include "platform/gpu.h"

namespace kvbench {

// Opens a 1280x720 offscreen context and the device on it, with "gcn" as the graphics folder, and
// writes "gcn/sheet.tga": 3200 x 3840 white pixels (what the sheet shows does not change the cost).
// False when any of it fails.
inline bool OpenDeviceWithGlyphSheet() {
  if (!plat::CreateOffscreenGpuContext(1280, 720)) return false;
  if (CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) != 1) return false;
  SetGraphicsFolder("gcn");
  kvtool::TgaFixture sheet;
  sheet.width = 3200;
  sheet.height = 3840;
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0xFF);
  return kvtool::WriteFileBytes("gcn/sheet.tga", kvtool::MakeTga(sheet));
}

}  // namespace kvbench
