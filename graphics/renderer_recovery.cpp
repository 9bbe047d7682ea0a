// Device-loss recovery: release, re-create, and rebuild textures, render targets and shaders.
#include <cstdio>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/renderer.h"
#include "graphics/renderer_internal.h"
#include "graphics/shader.h"
#include "graphics/texture.h"
#include "platform/gpu.h"
#include "platform/text.h"

namespace {

// Rebuilds the graphics device after a loss, in a fixed order: desktop mode, release of what
// depends on the old device, the device itself, then a new one and its resources. A failure
// returns 0 at once, and how much is already gone depends on the step reached. Settings such as
// the present parameters are shared with the rest of the graphics code and are stored only after
// the new device exists.
bool ReadDesktopMode() {
  if (!plat::GpuFailed(plat::GpuGetDisplayMode(&gDesktopMode))) return true;
  ShowMessageBox(nullptr, 0x10, SJIS("致命的なエラー"), "%s", SJIS("ディスプレイモードの取得に失敗しました。[なにゆえ？]"));
  return false;
}

void WarnCreateFailure(plat::GpuResult r) {
  const char* text;
  // The code comes from the last attempt, the one with software vertex processing. Results other
  // than the two named ones are reported as a lack of display memory.
  if (r == plat::kGpuErrNotAvailable) {
    text = SJIS("Direct3Dの初期化に失敗しました[D3DERR_NOTAVAILABLE]\nこのグラフィックカードは必要な機能をサポートしていないか、\nあるいはDirectX9に対応したドライバが入っていません。");
  } else if (r == plat::kGpuErrInvalidCall) {
    text = SJIS("Direct3Dの初期化に失敗しました[D3DERR_INVALIDCALL]\nこのグラフィックカードは必要な機能をサポートしていないか、\nあるいはDirectX9に対応したドライバが入っていません。");
  } else {
    text = SJIS("Direct3D が処理を行うのに十分なディスプレイ メモリがありません。");
  }
  WarningBox(nullptr, "%s", text);
}

}  // namespace

int32_t RecoverDevice(int32_t vsync) {
  // Checked before anything is released, so a failure here leaves the old device as it was.
  if (!ReadDesktopMode()) return 0;
  // Everything that belongs to the old device goes before it: render-target tiles, the stretch
  // target, shaders, the drawer's back-buffer reference and the movie textures.
  ReleaseAllTextureTiles();
  for (int32_t i = 0; i < 16; ++i) ReleasePixelShader(i);
  ReleaseDrawTarget();
  for (int32_t i = 0; i < kTextureSlotCount; ++i) {
    if (gTextureSlots[i].InUse && gTextureSlots[i].Type == kSlotMovie) FreeTexture(i);
  }
  plat::GpuReleaseDevice();

  // The mode is read again because the new back buffer takes its format from the desktop. From
  // here on a failure leaves no device, and RenderFrameImpl then returns 0 without drawing.
  if (!ReadDesktopMode()) return 0;
  plat::GpuPresentParams params = gPresentParams;
  params.backBufferWidth = static_cast<uint32_t>(gScreenObjectSize.width);
  params.backBufferHeight = static_cast<uint32_t>(gScreenObjectSize.height);
  if (gStretchMode) ScreenSizeForStretch(&params.backBufferWidth, &params.backBufferHeight);
  params.backBufferFormat = gDesktopMode.format;
  params.backBufferCount = 1;
  params.swapCopy = 1;
  params.windowed = 1;
  params.deviceWindow = gDeviceWindow;
  // CaptureFrame locks the back buffer to read it, which needs this setting.
  params.lockableBackBuffer = 1;
  params.vsync = vsync ? 1 : 0;
  gPresentParity = 0;

  // Hardware vertex processing is tried first, software only if that fails.
  plat::GpuResult r = plat::GpuCreateDevice(gDeviceWindow, plat::kVertexHardwarePure, params);
  if (plat::GpuFailed(r)) r = plat::GpuCreateDevice(gDeviceWindow, plat::kVertexSoftware, params);
  if (plat::GpuFailed(r)) {
    WarnCreateFailure(r);
    plat::GpuReleaseInstance();
    return 0;
  }
  gPresentParams = params;
  plat::GpuClear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
  if (gFullRenderMode == 1) {
    // Only whether a target of this size can be made matters; the texture is given back at once.
    plat::GpuTexture* probe = nullptr;
    r = plat::GpuCreateTexture(2048, 1024, 1, plat::kUsageRenderTarget, plat::kFormatA8R8G8B8, plat::kPoolDefault,
                               &probe);
    plat::GpuRelease(probe);
    if (plat::GpuFailed(r)) gFullRenderMode = 0;
  }
  CreateRenderTarget();
  gDeviceRestored = 1;
  RestoreTextures();
  char name[16];
  // Slots 0 to 3 get pf00.psh to pf03.psh. The other slots were emptied above and stay so until
  // something loads them. A shader that fails to load does not make the recovery fail.
  for (int32_t i = 0; i < 4; ++i) {
    std::snprintf(name, sizeof name, "pf%02d.psh", i);
    LoadPixelShader(i, name);
  }
  return 1;
}
