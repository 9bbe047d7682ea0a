// The frame renderer: the scene of one frame, the draw order, captures and the public calls.
#include "graphics/renderer.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/globals.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/font.h"
#include "graphics/image_tga.h"
#include "graphics/object.h"
#include "graphics/renderer_internal.h"
#include "graphics/shader.h"
#include "graphics/texture.h"
#include "platform/gpu.h"

// Draws one frame from the object table and optionally saves it as a picture. RenderFrameImpl
// checks the device, hands a lost one that is ready again to RecoverDevice, and otherwise draws
// the objects in the order BuildDrawOrder returns, then passes the finished back buffer to
// Capture. The layer mask here is shared between its setters and the sorting. The capture counters
// live across frames, because a capture run is recognised by consecutive calls with a nonzero
// mode.
uint32_t gVisibleLayers = 0xFFFFFFFFu;
int32_t gDeviceRestored = 0;

namespace {

constexpr int16_t kFreePriority = 30000;
uint32_t gCaptureFrame = 0;
uint32_t gCaptureSequence = 0;

// Mode 1: the whole screen; mode 2: every tenth pixel of every tenth row. No file when the back
// buffer cannot be read.
void CaptureFrame(int32_t mode) {
  plat::GpuSurface* back = nullptr;
  if (plat::GpuFailed(plat::GpuGetBackBuffer(0, &back))) return;
  plat::GpuSurfaceDesc desc{};
  plat::GpuLockedRect locked{};
  // Captures are 32-bit pictures: a back buffer of another depth gives none.
  if (plat::GpuFailed(plat::GpuGetSurfaceDesc(back, &desc)) || plat::GpuFormatBytes(desc.format) != 4 ||
      plat::GpuFailed(plat::GpuLockRect(back, nullptr, plat::kLockReadOnly, &locked))) {
    plat::GpuRelease(back);
    return;
  }
  // The object area and the back buffer can differ in size, so the smaller of each is taken to
  // stay inside the locked pixels.
  int32_t w = std::min<int32_t>(gScreenObjectSize.width, static_cast<int32_t>(desc.width));
  int32_t h = std::min<int32_t>(gScreenObjectSize.height, static_cast<int32_t>(desc.height));
  const uint8_t* bits = static_cast<const uint8_t*>(locked.bits);
  char path[kPathSize + 16];
  if (mode == 1) {
    // Whole rows are copied, padding included, and WriteTga gets the pitch to step over it. The
    // copy lets the back buffer be unlocked before the file is written.
    std::vector<uint8_t> copy(static_cast<size_t>(locked.pitch) * static_cast<size_t>(h), 0);
    std::memcpy(copy.data(), bits, copy.size());
    plat::GpuUnlockRect(back);
    std::snprintf(path, sizeof path, "tmp\\%c%05u.tga", static_cast<char>('a' + gCaptureSequence % 26),
                  gCaptureFrame / 2);
    WriteTga(path, copy.data(), w, locked.pitch, h, 32, 1);
  } else {
    // A 640 by 480 picture gives 64 by 48; pixels beyond the last full ten are left out. Each step
    // across is 40 bytes, ten pixels of four bytes.
    int32_t tw = w / 10, th = h / 10;
    std::vector<uint8_t> thumb(static_cast<size_t>(tw) * static_cast<size_t>(th) * 4, 0);
    for (int32_t y = 0; y < th; ++y) {
      for (int32_t x = 0; x < tw; ++x) {
        std::memcpy(&thumb[(static_cast<size_t>(y) * tw + x) * 4], bits + static_cast<size_t>(y) * 10 * locked.pitch + x * 40, 4);
      }
    }
    plat::GpuUnlockRect(back);
    std::snprintf(path, sizeof path, "%s\\save.tga", gSaveFolder);
    WriteTga(path, thumb.data(), tw, tw * 4, th, 32, 1);
  }
  // The back buffer was handed out with a reference, which every path has to give back.
  plat::GpuRelease(back);
}

void Capture(int32_t mode) {
  if (mode == 0) {
    // Mode 0 ends a run: the next one gets the following letter, a to z and then a again, and its
    // numbers restart at 0. Further calls with mode 0 change nothing, as the counter is already 0.
    if (gCaptureFrame != 0) {
      ++gCaptureSequence;
      gCaptureFrame = 0;
    }
    return;
  }
  if (mode == 1 || mode == 2) {
    // Every second call writes a file, so calls 0, 2 and 4 of a run produce numbers 00000, 00001
    // and 00002.
    if (gCaptureFrame % 2 == 0) CaptureFrame(mode);
    ++gCaptureFrame;
  }
}

}  // namespace

// Insertion sort by rising priority, so higher priorities are drawn later and end up on top. Among
// equals the later object number goes in front: priorities 10, 20, 10 for objects 0, 1, 2 give the
// order 2, 0, 1, with object 0 drawn over object 2. The caller's array must hold kObjectCount
// entries.
int32_t BuildDrawOrder(int16_t* numbers) {
  std::array<int16_t, kObjectCount> priorities;
  priorities.fill(kFreePriority);
  for (int32_t i = 0; i < kObjectCount; ++i) numbers[i] = -1;
  int32_t count = 0;
  for (int32_t n = 0; n < kObjectCount; ++n) {
    const GraphicsObject& o = gObjects[n];
    if (!o.InUse || !o.Visible || (o.LayerMask & gVisibleLayers) == 0) continue;
    // The first position whose priority is at least the object's; a free position is one without
    // an object (so an object of priority 30000 never takes another's place).
    int32_t pos = -1;
    // At most n objects were placed before this one, so a free position is found by index n at the
    // latest. A priority above 30000 finds none, and the object is left out.
    for (int32_t p = 0; p <= n; ++p) {
      if (priorities[p] >= o.Priority) {
        pos = p;
        break;
      }
    }
    if (pos < 0) continue;
    if (numbers[pos] != -1) {
      // Moving from the back keeps each entry from being overwritten before it is copied.
      for (int32_t p = n - 1; p >= pos; --p) {
        if (p + 1 < kObjectCount) {
          priorities[p + 1] = priorities[p];
          numbers[p + 1] = numbers[p];
        }
      }
    }
    priorities[pos] = o.Priority;
    numbers[pos] = static_cast<int16_t>(n);
    ++count;
  }
  return count;
}

int32_t RenderFrameImpl(int32_t firstFrame, int32_t captureMode, int32_t vsync) {
  if (!plat::GpuHasInstance() || !plat::GpuHasDevice()) return 0;
  plat::GpuResult level = plat::GpuTestCooperativeLevel();
  if (level == plat::kGpuErrDeviceLost) return 0;
  if (level == plat::kGpuErrDeviceNotReset) {
    RecoverDevice(vsync);
    return 0;
  }
  plat::GpuBeginScene();
  plat::GpuSetRenderState(plat::kRsZEnable, 0);
  plat::GpuSetRenderState(plat::kRsCullMode, plat::kCullNone);
  plat::GpuSetRenderState(plat::kRsSpecularEnable, 1);
  // Without firstFrame the objects are drawn over what the back buffer already holds.
  if (firstFrame) plat::GpuClear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
  std::array<int16_t, kObjectCount> order;
  BuildDrawOrder(order.data());
  for (int16_t n : order) {
    if (n < 0) continue;
    const GraphicsObject& o = gObjects[n];
    if (o.InUse && o.Visible) DrawObjectByKind(n);
  }
  plat::GpuEndScene();
  // The capture must wait until the scene has ended, so that it reads the complete picture.
  Capture(captureMode);
  return 1;
}

int32_t RenderFrame(int32_t firstFrame, int32_t captureMode, int32_t vsync) {
  return RenderFrameImpl(firstFrame, captureMode, vsync);
}

void SetVisibleLayers(uint32_t mask) { gVisibleLayers = mask; }
void ShowLayers(uint32_t bits) { gVisibleLayers |= bits; }
void HideLayers(uint32_t bits) { gVisibleLayers &= ~bits; }
int32_t WasDeviceRestored() { return gDeviceRestored; }
void SetDeviceRestoredFlag(int32_t value) { gDeviceRestored = value; }

void ReleaseAllGraphics(int32_t releaseTarget) {
  if (releaseTarget) {
    plat::GpuRelease(gStretchTarget);
    gStretchTarget = nullptr;
  }
  for (int32_t i = 0; i < kTextureSlotCount; ++i) FreeTexture(i);
  for (int32_t i = 0; i < kTextWindowCount; ++i) ClearTextWindow(i);
  ReleaseAllObjects();
  for (int32_t i = 0; i < 16; ++i) ReleasePixelShader(i);
  ReleaseDrawTarget();
}
