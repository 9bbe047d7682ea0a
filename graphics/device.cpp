// Device start-up in its fixed order of probes and decisions, the release, and the small
// operations of the device's flat interface.
#include "graphics/device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/report.h"
#include "core/settings.h"
#include "graphics/anime.h"
#include "graphics/font.h"
#include "graphics/object.h"
#include "graphics/renderer.h"
#include "graphics/shader.h"
#include "graphics/texture.h"
#include "graphics/tone.h"
#include "platform/msgbox.h"
#include "platform/text.h"

// Brings the graphics device up, records what it can do, and takes it down again. Creation asks
// for the caps and the desktop format first, because stretch mode, the presentation parameters and
// the format table are decided from them. The results are kept in globals shared with the rest of
// the graphics code, and release resets them to their starting values. The small functions after
// that read or set single globals, list the display modes and describe the device as text.
const plat::GpuFormat kFormatOfKind[kFormatKindCount] = {
    plat::kFormatR8G8B8,   plat::kFormatA8R8G8B8, plat::kFormatX8R8G8B8, plat::kFormatR5G6B5,
    plat::kFormatX1R5G5B5, plat::kFormatA1R5G5B5, plat::kFormatA4R4G4B4, plat::kFormatX4R4G4B4,
    plat::kFormatA8P8,     plat::kFormatA8,       plat::kFormatP8};

plat::GpuCaps gDeviceCaps{};
plat::GpuDisplayMode gDesktopMode{};
plat::GpuPresentParams gPresentParams{};
// Indexed like kFormatOfKind and filled with the results of CheckTextureFormat: 2 for render
// target, 1 for plain texture, 0 for neither.
uint8_t gFormatSupport[kFormatKindCount] = {};
int32_t gStretchMode = 0;
plat::GpuSurface* gStretchTarget = nullptr;
int32_t gFullRenderMode = 0;
plat::WindowHandle gDeviceWindow = nullptr;
plat::MenuHandle gDeviceMenu = nullptr;
GraphicsSize gDeviceClientSize{0, 0};
GraphicsPoint gWindowedPosition{0, 0};
// Entry 0 is the windowed style, entry 1 the full-screen one.
uint32_t gWindowStyles[2] = {0x92CB0000u, 0x92080000u};
GraphicsSize gLogicalSize{0, 0};
GraphicsSize gScreenObjectSize{800, 600};
int32_t gModeSwitchPending = 0;
int32_t gWantedWindowMode = 1;
int32_t gPresentParity = 0;
// Points into gDisplayModeStore, which owns the memory; it must not be freed and is null after
// release.
plat::GpuDisplayMode* gDisplayModeList = nullptr;
uint32_t gDisplayModeCount = 0;
// Holds the text returned by FormatDeviceCaps, so each call overwrites the previous result.
char gDeviceCapsText[256] = {};
float gVertexOffset = 0.5f;
const char* gGraphicsFolder = nullptr;

namespace {

int32_t gDisplayModeFlag = 0;
std::vector<plat::GpuDisplayMode> gDisplayModeStore;  // allocated once, reused later

void FatalBox(const char* text) {
  plat::MessageBox(nullptr, text, SJIS("致命的なエラー"), plat::MB_ICONERROR);
}

const char* DisplayModeError() { return SJIS("ディスプレイモードの取得に失敗しました。[なにゆえ？]"); }

// The probe of the full render mode: a 2048 x 1024 A8R8G8B8 render-target texture.
bool ProbeLargeTarget() {
  plat::GpuTexture* probe = nullptr;
  plat::GpuResult r = plat::GpuCreateTexture(2048, 1024, 1, plat::kUsageRenderTarget,
                                             plat::kFormatA8R8G8B8, plat::kPoolDefault, &probe);
  // The texture serves only as a test and is released at once; the answer is the result of the
  // creation.
  plat::GpuRelease(probe);
  return !plat::GpuFailed(r);
}

// What creation found or was given goes with the device, so that a device made again (or a
// request between the two) starts as on a fresh start: no switch pending, no window of the old
// device to resize, no caps of the old adapter. What the shell sets up before creation (the
// windowed position, the styles, the graphics folder, the vertex offset) stays.
void ForgetDevice() {
  // These values repeat the initialisers at the top, so a changed default has to be changed in
  // both places.
  gDeviceCaps = plat::GpuCaps{};
  gDesktopMode = plat::GpuDisplayMode{};
  gPresentParams = plat::GpuPresentParams{};
  std::fill(std::begin(gFormatSupport), std::end(gFormatSupport), uint8_t{0});
  gStretchMode = 0;
  gFullRenderMode = 0;
  gDeviceWindow = nullptr;
  gDeviceMenu = nullptr;
  gDeviceClientSize = {0, 0};
  gLogicalSize = {0, 0};
  gScreenObjectSize = {800, 600};
  gModeSwitchPending = 0;
  gWantedWindowMode = 1;
  gPresentParity = 0;
  gDeviceCapsText[0] = 0;
}

// The limits match the 2048 x 1024 texture that ProbeLargeTarget creates. A device that allows
// only square textures fails whatever its maximum size.
bool LargeNonSquareTextures() {
  return gDeviceCaps.maxTextureWidth >= 2048 && gDeviceCaps.maxTextureHeight >= 1024 &&
         (gDeviceCaps.textureCaps & plat::kTexCapsSquareOnly) == 0;
}

}  // namespace

int32_t CreateGraphicsDevice(plat::WindowHandle window, int32_t clientWidth, int32_t clientHeight,
                             int32_t logicalWidth, int32_t logicalHeight, int32_t fullScreen,
                             plat::MenuHandle menu, int32_t vsync, int32_t stretchWish,
                             int32_t renderTargetWish) {
  return CreateGraphicsDeviceImpl(window, clientWidth, clientHeight, logicalWidth, logicalHeight,
                                  fullScreen, menu, vsync, stretchWish, renderTargetWish);
}

// Returns 1 when the device is ready and 0 when it is not. The failures that stop creation after
// the instance exists release it before returning, while the warnings only tell the user and let
// creation go on.
int32_t CreateGraphicsDeviceImpl(plat::WindowHandle window, int32_t clientWidth, int32_t clientHeight,
                                 int32_t logicalWidth, int32_t logicalHeight, int32_t fullScreen,
                                 plat::MenuHandle menu, int32_t vsync, int32_t stretchWish,
                                 int32_t renderTargetWish) {
  // 1. The display driver must answer at all; nothing is said when it does not.
  uint8_t driverCaps[380];
  if (!plat::GpuProbeDisplayDriver(driverCaps)) return 0;
  // 2. The tables that hold device objects start empty.
  for (TextureSlot& slot : gTextureSlots) slot = TextureSlot{};
  for (TextWindowRecord& record : gTextWindows) record = TextWindowRecord{};
  // The tables are emptied before the instance is created, so they are also empty when one of the
  // later steps fails.
  for (GraphicsObject& object : gObjects) object = GraphicsObject{};
  // 3, 4. The adapter and its caps.
  if (!plat::GpuCreateInstance()) {
    FatalBox(SJIS("Direct3Dオブジェクトの生成に失敗しました。[DirectX9.0cが入っていない？]"));
    return 0;
  }
  // Most of the decisions below read these caps, so creation cannot go on without them.
  if (plat::GpuFailed(plat::GpuGetCaps(&gDeviceCaps))) {
    FatalBox(SJIS("デバイス能力の取得に失敗しました、ハードウエアがDirectX9.0cに対応していないか、対応したドライバが入っていません。"));
    plat::GpuReleaseInstance();
    return 0;
  }
  // 5.
  EnumDisplayModes(0);
  // 6. Pixel shaders; the texture limits matter only with them.
  if (gDeviceCaps.pixelShaderMajor == 0) {
    WarningBox(nullptr, SJIS("このビデオカードは、ピクセルシェーダーに対応しておりません。\n一部の描画が通常と異なります[%d.%d]"),
               static_cast<int>(gDeviceCaps.pixelShaderMajor), static_cast<int>(gDeviceCaps.pixelShaderMinor));
  } else {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%ux%u", gDeviceCaps.maxTextureWidth, gDeviceCaps.maxTextureHeight);
    // Width and height are tested separately so that the message names the side that is too small:
    // a limit of 128 x 4096 stops here, 4096 x 128 at the next test.
    if (gDeviceCaps.maxTextureWidth < 256) {
      WarningBox(nullptr, SJIS("このビデオカードは、幅 %d pixel 以上のサイズのテクスチャを生成できません。[%s]"), 256, limit);
      plat::GpuReleaseInstance();
      return 0;
    }
    if (gDeviceCaps.maxTextureHeight < 256) {
      WarningBox(nullptr, SJIS("このビデオカードは、高さ %d pixel 以上のサイズのテクスチャを生成できません。[%s]"), 256, limit);
      plat::GpuReleaseInstance();
      return 0;
    }
  }
  // 7. Shading; none of these stops creation.
  if (!(gDeviceCaps.shadeCaps & plat::kShadeCapsAlphaGouraudBlend)) {
    ShowMessageBox(nullptr, plat::MB_ICONERROR, SJIS("警告"), "%s",
                   SJIS("このビデオデバイスはグーロブレンディングに対応していません。\nゲームの画像が乱れることがあります"));
  }
  if (!(gDeviceCaps.shadeCaps & plat::kShadeCapsColorGouraudRgb)) {
    ShowMessageBox(nullptr, plat::MB_ICONERROR, SJIS("警告"), "%s",
                   SJIS("このビデオデバイスはグーロシェーディングに対応していません。\nゲームの画像が乱れることがあります"));
  }
  if (gDeviceCaps.textureCaps & plat::kTexCapsSquareOnly) {
    WarningBox(nullptr, "%s", SJIS("このビデオカードは長方形テクスチャを生成できません。[デバッグ用ダイアログ]"));
  }
  // 8. The desktop; a 24-bit one cannot be drawn on.
  if (plat::GpuFailed(plat::GpuGetDisplayMode(&gDesktopMode))) {
    FatalBox(DisplayModeError());
    plat::GpuReleaseInstance();
    return 0;
  }
  if (gDesktopMode.format == plat::kFormatR8G8B8) {
    FatalBox(SJIS("Direct3Dは、24ビットモードでは動作しません"));
    plat::GpuReleaseInstance();
    return 0;
  }
  // 9. Stretch mode.
  gStretchMode = renderTargetWish ? (stretchWish ? 1 : 0) : 0;
  // Stretching needs a render target in X8R8G8B8 (result 2, as plain texture support is not
  // enough) and large non-square textures. If one of these is lacking, the wish is dropped without
  // a message.
  if (gDeviceCaps.simultaneousRenderTargets < 1 ||
      CheckTextureFormat(plat::kFormatX8R8G8B8, gDesktopMode.format) != 2 || !LargeNonSquareTextures()) {
    gStretchMode = 0;
  }
  // 10. The window, the mode and the presentation parameters.
  gDeviceWindow = window;
  gDeviceMenu = menu;
  gWindowMode = fullScreen ? 0 : 1;
  // The wanted mode starts equal to the current one, so that no mode switch is due right after
  // creation.
  gWantedWindowMode = gWindowMode;
  gModeSwitchPending = 0;
  gDeviceClientSize = {clientWidth, clientHeight};
  gLogicalSize = {logicalWidth, logicalHeight};
  gPresentParams = plat::GpuPresentParams{};
  gPresentParams.backBufferWidth = static_cast<uint32_t>(logicalWidth);
  gPresentParams.backBufferHeight = static_cast<uint32_t>(logicalHeight);
  // In stretch mode the back buffer takes the size of the screen in place of the logical size set
  // just above. With a logical size of 800 x 600 on a 1920 x 1080 screen it becomes 1920 x 1080.
  if (gStretchMode) ScreenSizeForStretch(&gPresentParams.backBufferWidth, &gPresentParams.backBufferHeight);
  // The format comes from the desktop mode read in step 8, so that step has to come first.
  gPresentParams.backBufferFormat = gDesktopMode.format;
  gPresentParams.deviceWindow = nullptr;
  gPresentParams.vsync = vsync ? 1 : 0;
  // 11. The device: a pure hardware device first, then software vertex processing.
  plat::GpuResult r = plat::GpuCreateDevice(gDeviceWindow, plat::kVertexHardwarePure, gPresentParams);
  // The second attempt has the same window and parameters and changes only the vertex processing;
  // the error handled below is that of the last attempt.
  if (plat::GpuFailed(r)) r = plat::GpuCreateDevice(gDeviceWindow, plat::kVertexSoftware, gPresentParams);
  if (plat::GpuFailed(r)) {
    // The error code selects only the message; all three cases end in releasing the instance and
    // returning 0.
    if (r == plat::kGpuErrNotAvailable) {
      WarningBox(nullptr, "%s", SJIS("Direct3Dの初期化に失敗しました[D3DERR_NOTAVAILABLE]\nこのグラフィックカードは必要な機能をサポートしていないか、\nあるいはDirectX9に対応したドライバが入っていません。"));
    } else if (r == plat::kGpuErrInvalidCall) {
      WarningBox(nullptr, "%s", SJIS("Direct3Dの初期化に失敗しました[D3DERR_INVALIDCALL]\nこのグラフィックカードは必要な機能をサポートしていないか、\nあるいはDirectX9に対応したドライバが入っていません。"));
    } else {
      WarningBox(nullptr, "%s", SJIS("Direct3D が処理を行うのに十分なディスプレイ メモリがありません。"));
    }
    plat::GpuReleaseInstance();
    return 0;
  }
  gPresentParity = 0;
  // 12. The desktop again, and the format table.
  if (plat::GpuFailed(plat::GpuGetDisplayMode(&gDesktopMode))) {
    FatalBox(DisplayModeError());
    plat::GpuReleaseInstance();  // the device goes with it
    return 0;
  }
  for (int32_t k = 0; k < kFormatKindCount; ++k) {
    // Step 15 and FormatDeviceCaps read this table, so it has to be filled before either runs.
    gFormatSupport[k] = static_cast<uint8_t>(CheckTextureFormat(kFormatOfKind[k], gDesktopMode.format));
  }
  // 13.
  SetScreenObjectSize(logicalWidth, logicalHeight);
  // Clears the target to opaque black.
  plat::GpuClear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
  // 14. The stretch target.
  if (!CreateRenderTarget()) {
    // A missing stretch target costs only that display option; creation still succeeds.
    WarningBox(nullptr, "%s", SJIS("必要なサイズのレンダリングターゲットが生成できません。画面拡縮時設定の「確実に補間」は使えません。"));
  }
  // 15. Full render mode, first match wins.
  if (!renderTargetWish) {
    gFullRenderMode = 0;
  } else if (gDeviceCaps.simultaneousRenderTargets < 1) {
    WarningBox(nullptr, "%s", SJIS("レンダリングターゲット作成可能枚数０です。簡易プレイモードで強制動作します。"));
    gFullRenderMode = 0;
  } else if (gFormatSupport[kFmtA8R8G8B8] == 0) {
    WarningBox(nullptr, "%s", SJIS("A8R8G8B8テクスチャが生成できません。簡易プレイモードで強制動作します。"));
    gFullRenderMode = 0;
  } else if (LargeNonSquareTextures() && ProbeLargeTarget()) {
    gFullRenderMode = 1;
  } else {
    WarningBox(nullptr, "%s", SJIS("必要なサイズのレンダリングターゲットが生成できません。簡易プレイモードで強制動作します。"));
    gFullRenderMode = 0;
  }
  // 16.
  BuildScaleTables();
  return 1;
}

int32_t ReleaseGraphicsDevice() { return ReleaseGraphicsDeviceImpl(); }

// Resources go before the device and the device before the instance, as each depends on the next.
// The globals are reset last.
int32_t ReleaseGraphicsDeviceImpl() {
  ReleaseAllGraphics(1);  // also after a failed re-creation left textures without a device
  plat::GpuRelease(gStretchTarget);  // ReleaseAllGraphics has done so; a second release is harmless
  gStretchTarget = nullptr;
  gDisplayModeStore.clear();
  // Clearing a vector keeps its memory, so shrink_to_fit asks for that to be given back too. The
  // empty store makes the next EnumDisplayModes size it afresh.
  gDisplayModeStore.shrink_to_fit();
  gDisplayModeList = nullptr;
  gDisplayModeCount = 0;
  plat::GpuReleaseDevice();
  plat::GpuReleaseInstance();
  ForgetDevice();
  return 1;
}

// FreeAllSprites calls ReleaseAllGraphics itself, so this one call covers textures, objects,
// sprite files and displays.
void ReleaseGraphicsAndSprites(int32_t releaseTarget) { FreeAllSprites(releaseTarget); }

// The stronger use is asked for first, so 1 means that the format works as a texture but not as a
// render target.
int32_t CheckTextureFormat(plat::GpuFormat format, plat::GpuFormat adapterFormat) {
  if (!plat::GpuFailed(plat::GpuCheckTextureFormat(adapterFormat, plat::kUsageRenderTarget, format))) return 2;
  if (!plat::GpuFailed(plat::GpuCheckTextureFormat(adapterFormat, 0, format))) return 1;
  return 0;
}

void SetWindowedPosition(int32_t x, int32_t y) { gWindowedPosition = {x, y}; }

void SetWindowStyles(uint32_t windowedStyle, uint32_t fullScreenStyle) {
  SetWindowStylesImpl(windowedStyle, fullScreenStyle);
}

void SetWindowStylesImpl(uint32_t windowedStyle, uint32_t fullScreenStyle) {
  gWindowStyles[0] = windowedStyle;
  gWindowStyles[1] = fullScreenStyle;
}

// Returns the new value: the first call gives 1, the second 0. Releasing the device does not reset
// it.
int32_t ToggleDisplayModeFlag() {
  gDisplayModeFlag ^= 1;
  return gDisplayModeFlag;
}

// Only the pointer is kept, so the caller's string must stay alive and unchanged for as long as
// the folder is in use.
void SetGraphicsFolder(const char* folder) { gGraphicsFolder = folder; }
const char* GetGraphicsFolder() { return gGraphicsFolder; }
int32_t GetPixelShaderVersion() { return static_cast<int32_t>(gDeviceCaps.pixelShaderMajor); }
int32_t IsFullRenderMode() { return gFullRenderMode; }
void SetScreenObjectSize(int32_t width, int32_t height) { gScreenObjectSize = {width, height}; }
void SetDrawFloatParam(float value) { gVertexOffset = value; }
// The negation is done unsigned because negating INT32_MIN as a signed value overflows. That one
// input comes back as itself, still negative.
int32_t AbsInt(int32_t value) { return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value; }

void ScreenSizeForStretch(uint32_t* width, uint32_t* height) {
  // Each side falls back on its own when the system reports 0 for it: to 1280 for the width and
  // 720 for the height.
  int w = plat::GetSystemMetrics(plat::SM_CXSCREEN), h = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  *width = static_cast<uint32_t>(w > 0 ? w : 1280);
  *height = static_cast<uint32_t>(h > 0 ? h : 720);
}

namespace {
const char* FormatName(uint32_t code) {
  static const char* const kNames20[] = {
      "D3DFMT_R8G8B8",   "D3DFMT_A8R8G8B8", "D3DFMT_X8R8G8B8", "D3DFMT_R5G6B5",
      "D3DFMT_X1R5G5B5", "D3DFMT_A1R5G5B5", "D3DFMT_A4R4G4B4", "D3DFMT_R3G3B2",
      "D3DFMT_A8",       "D3DFMT_A8R3G3B2", "D3DFMT_X4R4G4B4", "D3DFMT_A2B10G10R10"};
  if (code < 1) return "D3DFMT_UNKNOWN";
  if (code >= 42) return "D3DFMT_ERR";
  // The table starts at code 20, so code 22 picks entry 2, D3DFMT_X8R8G8B8. Its 12 entries match
  // the range 20 to 31 exactly and must be kept in step with it.
  if (code >= 20 && code <= 31) return kNames20[code - 20];
  if (code == 34) return "D3DFMT_G16R16";
  if (code == 40) return "D3DFMT_A8P8";
  if (code == 41) return "D3DFMT_P8";
  return "D3DFMT_UNKNOWN";  // codes without a name of their own
}
}  // namespace

// The argument is ignored. Besides filling the list, the function logs each mode it could read.
void EnumDisplayModes(int32_t) {
  uint32_t count = plat::GpuGetModeCount(plat::kFormatUnknown);
  // Sized only while empty, so later calls reuse the same memory and pointers into the list stay
  // valid until release.
  if (gDisplayModeStore.empty()) gDisplayModeStore.assign(count, plat::GpuDisplayMode{});
  gDisplayModeList = gDisplayModeStore.empty() ? nullptr : gDisplayModeStore.data();
  // Keeps the count within the store: if the first call found 40 modes and a later one finds 60,
  // only 40 are listed; if it finds 30, the count is 30.
  gDisplayModeCount = static_cast<uint32_t>(std::min<size_t>(count, gDisplayModeStore.size()));
  for (uint32_t i = 0; i < gDisplayModeCount; ++i) {
    plat::GpuDisplayMode& m = gDisplayModeStore[i];
    // A mode that cannot be read is left out of the log but still counts as an entry, so list
    // positions match the mode numbers.
    if (plat::GpuFailed(plat::GpuEnumMode(plat::kFormatUnknown, i, &m))) continue;
    DebugLog("%d x %d (%d Hz) - %s\n", static_cast<int>(m.width), static_cast<int>(m.height),
             static_cast<int>(m.refreshRate), FormatName(m.format));
  }
}

const char* FormatDeviceCaps() {
  const char* yes = SJIS("可能");
  const char* no = SJIS("不可能");
  char line[5][96];
  std::snprintf(line[0], sizeof line[0], SJIS("画面解像度 %dｘ%d"), static_cast<int>(gDesktopMode.width),
                static_cast<int>(gDesktopMode.height));
  std::snprintf(line[1], sizeof line[1], SJIS("テクスチャ最大 %dｘ%d"), static_cast<int>(gDeviceCaps.maxTextureWidth),
                static_cast<int>(gDeviceCaps.maxTextureHeight));
  // The cap states a restriction, so when it is set the answer is no.
  std::snprintf(line[2], sizeof line[2], SJIS("非正方形テクスチャ %s"),
                (gDeviceCaps.textureCaps & plat::kTexCapsSquareOnly) ? no : yes);
  std::snprintf(line[3], sizeof line[3], SJIS("レンダリングターゲット XRBG：%s　ARGB：%s"),
                gFormatSupport[kFmtX8R8G8B8] == 2 ? yes : no, gFormatSupport[kFmtA8R8G8B8] == 2 ? yes : no);
  std::snprintf(line[4], sizeof line[4], SJIS("ピクセルシェーダー ver %d.%d"),
                static_cast<int>(gDeviceCaps.pixelShaderMajor), static_cast<int>(gDeviceCaps.pixelShaderMinor));
  std::string text;
  for (int i = 0; i < 5; ++i) text += std::string(i ? "\r\n" : "") + line[i];
  // Five lines of up to 95 bytes with four line breaks can reach 483 bytes, so the text is cut to
  // the 255 that fit beside the terminator.
  size_t n = std::min(text.size(), sizeof gDeviceCapsText - 1);
  text.copy(gDeviceCapsText, n);
  // std::string::copy writes no terminator, so it is added by hand.
  gDeviceCapsText[n] = 0;
  return gDeviceCapsText;
}
