// The graphics device: a Direct3D-9-shaped device drawn with OpenGL 3.3 core in the game window.
//
// What it offers: one adapter with its caps, display mode and format checks; one device at a time
// with a back buffer of a fixed size whose content persists between frames; textures (plain or
// render target) with CPU lock and upload; render-target surfaces; clear; blend, texture-stage
// and sampler states; pre-transformed vertices drawn from client memory; pixel shaders with
// constant registers; stretch-rect; present of the back buffer into a rectangle of the window;
// read-back; an injectable device loss.
//
// Coordinates follow the program's rules, not OpenGL's: pixel (x, y) has its centre at (x, y),
// y grows downwards, rows in memory are top row first, colours are 32-bit 0xAARRGGBB words (bytes
// B, G, R, A in memory). Opaque formats (X8R8G8B8, R5G6B5, ...) sample alpha as 1; A8 samples
// (0, 0, 0, a).
//
// Ownership: every Create/Get that hands out an object adds a reference; the caller drops it with
// GpuRelease. A surface of a texture keeps its texture alive. Objects outlive the device safely
// (their release is always harmless); drawing with them on a later device works.
//
// Lifecycle: GpuCreateInstance, then GpuCreateDevice in the window's GL context (or the test
// context of CreateOffscreenGpuContext); nothing is drawn before. All drawing happens between
// GpuBeginScene and GpuEndScene. Main thread only; the GL context is current on it.
#pragma once
#include <cstdint>
#include "platform/window.h"

namespace plat {

// Result codes (HRESULT-like: 0 is success, the errors are negative).
using GpuResult = int32_t;
constexpr GpuResult kGpuOk = 0;
constexpr GpuResult kGpuErrInvalidCall = -2005530516;       // a bad argument or state
constexpr GpuResult kGpuErrNotAvailable = -2005530518;      // the queried technique is missing
constexpr GpuResult kGpuErrOutOfVideoMemory = -2005532292;  // no display memory
constexpr GpuResult kGpuErrOutOfMemory = -2147024882;       // no system memory
constexpr GpuResult kGpuErrDeviceLost = -2005530520;        // lost: draw nothing, wait
constexpr GpuResult kGpuErrDeviceNotReset = -2005530519;    // lost, may now be made again
constexpr GpuResult kGpuErrInvalidData = -2005529767;       // the loader's invalid-data error
inline bool GpuFailed(GpuResult r) { return r < 0; }

// Pixel formats, numbered as the program's format words (display-mode names are keyed on them).
enum GpuFormat : uint32_t {
  kFormatUnknown = 0,
  kFormatR8G8B8 = 20,    // 24-bit B, G, R
  kFormatA8R8G8B8 = 21,  // 32-bit B, G, R, A
  kFormatX8R8G8B8 = 22,  // 32-bit B, G, R, unused
  kFormatR5G6B5 = 23,
  kFormatX1R5G5B5 = 24,
  kFormatA1R5G5B5 = 25,
  kFormatA4R4G4B4 = 26,
  kFormatR3G3B2 = 27,
  kFormatA8 = 28,
  kFormatA8R3G3B2 = 29,
  kFormatX4R4G4B4 = 30,
  kFormatA2B10G10R10 = 31,
  kFormatG16R16 = 34,
  kFormatA8P8 = 40,
  kFormatP8 = 41,
};
// Bytes per pixel of a format (0 for unknown or paletted-with-no-storage formats).
uint32_t GpuFormatBytes(GpuFormat format);

// The adapter's capabilities (GetDeviceCaps).
constexpr uint32_t kTexCapsSquareOnly = 0x20;           // textures must be square
constexpr uint32_t kTexCapsPow2 = 0x02;                 // sides must be powers of two
constexpr uint32_t kMiscCapsBlendOp = 0x800;            // blend ops other than add
constexpr uint32_t kShadeCapsColorGouraudRgb = 0x8;     // colour Gouraud shading
constexpr uint32_t kShadeCapsAlphaGouraudBlend = 0x4000;  // alpha Gouraud blending
// Filter caps (texture filters and stretch-rect filters).
constexpr uint32_t kFilterCapsMinPoint = 0x100, kFilterCapsMinLinear = 0x200,
                   kFilterCapsMinAnisotropic = 0x400, kFilterCapsMinPyramidalQuad = 0x800,
                   kFilterCapsMinGaussianQuad = 0x1000, kFilterCapsMipPoint = 0x10000,
                   kFilterCapsMipLinear = 0x20000, kFilterCapsMagPoint = 0x1000000,
                   kFilterCapsMagLinear = 0x2000000, kFilterCapsMagAnisotropic = 0x4000000,
                   kFilterCapsMagPyramidalQuad = 0x8000000, kFilterCapsMagGaussianQuad = 0x10000000;
struct GpuCaps {
  uint32_t pixelShaderMajor;    // 0: no pixel shaders
  uint32_t pixelShaderMinor;
  uint32_t maxTextureWidth;
  uint32_t maxTextureHeight;
  uint32_t textureCaps;         // kTexCaps*
  uint32_t miscCaps;            // kMiscCaps*
  uint32_t shadeCaps;           // kShadeCaps*
  uint32_t textureFilterCaps;   // kFilterCaps*
  uint32_t stretchRectFilterCaps;
  uint32_t maxAnisotropy;
  uint32_t simultaneousRenderTargets;
  uint32_t hardwareVertexProcessing;  // 1: a pure hardware device can be made
};

// A display mode (width, height, refresh, format).
struct GpuDisplayMode {
  uint32_t width, height, refreshRate;
  GpuFormat format;
};

// The adapter object (the Direct3D object): one per program.
bool GpuCreateInstance();
void GpuReleaseInstance();
bool GpuHasInstance();
// The old-style driver probe of start-up: fills a 380-byte driver caps record (size field first);
// false when no display driver can be reached.
bool GpuProbeDisplayDriver(uint8_t record[380]);
GpuResult GpuGetCaps(GpuCaps* caps);
GpuResult GpuGetDisplayMode(GpuDisplayMode* mode);  // the desktop's current mode
uint32_t GpuGetModeCount(GpuFormat format);         // kFormatUnknown: all formats
GpuResult GpuEnumMode(GpuFormat format, uint32_t index, GpuDisplayMode* mode);
// CheckDeviceFormat for a texture: kGpuOk when `format` can be made with `usage` on the desktop
// format `adapterFormat`.
GpuResult GpuCheckTextureFormat(GpuFormat adapterFormat, uint32_t usage, GpuFormat format);

// The device.
enum GpuVertexProcessing : uint32_t { kVertexHardwarePure = 1, kVertexSoftware = 2 };
struct GpuPresentParams {
  uint32_t backBufferWidth = 0, backBufferHeight = 0;
  GpuFormat backBufferFormat = kFormatX8R8G8B8;
  uint32_t backBufferCount = 1;
  uint32_t swapCopy = 1;           // content persists between presents (always so here)
  WindowHandle deviceWindow = nullptr;  // null: the focus window
  uint32_t windowed = 1;
  uint32_t lockableBackBuffer = 1;
  uint32_t vsync = 1;              // 1 default interval (vertical sync), 0 immediate
};
GpuResult GpuCreateDevice(WindowHandle focusWindow, GpuVertexProcessing processing,
                          const GpuPresentParams& params);
void GpuReleaseDevice();
bool GpuHasDevice();
// kGpuOk, kGpuErrDeviceLost or kGpuErrDeviceNotReset (TestCooperativeLevel).
GpuResult GpuTestCooperativeLevel();

// Objects handed out by the device.
struct GpuTexture;
struct GpuSurface;
struct GpuPixelShader;
void GpuAddRef(GpuTexture* t);
void GpuRelease(GpuTexture* t);   // null is harmless
void GpuRelease(GpuSurface* s);
void GpuRelease(GpuPixelShader* p);

// Textures (CreateTexture / D3DXCreateTexture).
constexpr uint32_t kUsageRenderTarget = 0x1;
enum GpuPool : uint32_t { kPoolDefault = 0, kPoolManaged = 1, kPoolSystemMem = 2 };
// levels 0: the whole chain. Render-target usage needs the default pool.
GpuResult GpuCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GpuFormat format, GpuPool pool, GpuTexture** out);
struct GpuSurfaceDesc {
  GpuFormat format;
  uint32_t usage;
  GpuPool pool;
  uint32_t width, height;
};
uint32_t GpuGetLevelCount(GpuTexture* t);
GpuResult GpuGetLevelDesc(GpuTexture* t, uint32_t level, GpuSurfaceDesc* desc);
GpuResult GpuGetSurfaceLevel(GpuTexture* t, uint32_t level, GpuSurface** out);
GpuResult GpuGetSurfaceDesc(GpuSurface* s, GpuSurfaceDesc* desc);

// Lock and unlock of a rectangle (null: all). The bits are the CPU copy in the surface's own
// format, `pitch` bytes a row, pointing at the rectangle's top-left. A render target or the back
// buffer is read back at lock. Unlock uploads what was written unless locked read-only.
constexpr uint32_t kLockReadOnly = 0x10, kLockDiscard = 0x2000;
struct GpuLockedRect {
  int32_t pitch;
  void* bits;
};
GpuResult GpuLockRect(GpuSurface* s, const Rect* rect, uint32_t flags, GpuLockedRect* out);
GpuResult GpuUnlockRect(GpuSurface* s);
GpuResult GpuLockTexture(GpuTexture* t, uint32_t level, const Rect* rect, uint32_t flags,
                         GpuLockedRect* out);
GpuResult GpuUnlockTexture(GpuTexture* t, uint32_t level);

// Surface loads (D3DXLoadSurfaceFromMemory / FromSurface). Filters: kFilterNone copies unscaled
// to the top-left and leaves the rest of the surface transparent black; kFilterPoint, Linear and
// Triangle scale the source rectangle onto the destination (null: the whole surface). Mirror and
// dither flags are accepted (wrapping is never used here; dithering is not reproduced).
constexpr uint32_t kFilterNone = 1, kFilterPoint = 2, kFilterLinear = 3, kFilterTriangle = 4,
                   kFilterBox = 5, kFilterMirrorU = 0x10000, kFilterMirrorV = 0x20000,
                   kFilterMirrorW = 0x40000, kFilterMirror = 0x70000, kFilterDither = 0x80000;
// A palette entry: red, green, blue, flags (the flags byte is the alpha).
struct GpuPaletteEntry {
  uint8_t red, green, blue, flags;
};
// Source formats: kFormatP8 (with a 256-entry palette), kFormatR8G8B8, kFormatA8R8G8B8,
// kFormatX8R8G8B8, kFormatA8.
GpuResult GpuLoadSurfaceFromMemory(GpuSurface* dst, const Rect* dstRect, const void* src,
                                   GpuFormat srcFormat, uint32_t srcPitch,
                                   const GpuPaletteEntry* srcPalette, const Rect& srcRect,
                                   uint32_t filter);
GpuResult GpuLoadSurfaceFromSurface(GpuSurface* dst, const Rect* dstRect, GpuSurface* src,
                                    const Rect* srcRect, uint32_t filter);

// Render targets.
GpuResult GpuCreateRenderTarget(uint32_t width, uint32_t height, GpuFormat format,
                                uint32_t lockable, GpuSurface** out);
GpuResult GpuGetBackBuffer(uint32_t index, GpuSurface** out);  // index 0
GpuResult GpuGetRenderTarget(uint32_t index, GpuSurface** out);
GpuResult GpuSetRenderTarget(uint32_t index, GpuSurface* s);   // index 0; the viewport follows
// GetRenderTargetData: render target into a system-memory surface of the same size and format.
GpuResult GpuGetRenderTargetData(GpuSurface* renderTarget, GpuSurface* systemMem);
// StretchRect between render-target surfaces; filter kTexFilterNone, Point or Linear.
GpuResult GpuStretchRect(GpuSurface* src, const Rect* srcRect, GpuSurface* dst,
                         const Rect* dstRect, uint32_t texFilter);

// Scenes, clear and present.
GpuResult GpuBeginScene();
GpuResult GpuEndScene();
constexpr uint32_t kClearTarget = 1, kClearZBuffer = 2, kClearStencil = 4;
// Clears the current render target (only the target is kept; z and stencil have no buffer).
GpuResult GpuClear(uint32_t flags, uint32_t argbColor, float z, uint32_t stencil);
// The back buffer's source rectangle (null: all) into the window's client rectangle (null: all
// of it). The layer's overlays are drawn on top and the window is swapped.
GpuResult GpuPresent(const Rect* srcRect, const Rect* dstRect, WindowHandle window);

// Render states (SetRenderState).
enum GpuRenderState : uint32_t {
  kRsZEnable = 7,
  kRsAlphaBlendEnable = 27,
  kRsSrcBlend = 19,
  kRsDestBlend = 20,
  kRsCullMode = 22,
  kRsSpecularEnable = 29,
  kRsBlendOp = 171,
};
enum GpuBlend : uint32_t {
  kBlendZero = 1, kBlendOne = 2, kBlendSrcColor = 3, kBlendInvSrcColor = 4, kBlendSrcAlpha = 5,
  kBlendInvSrcAlpha = 6, kBlendDestAlpha = 7, kBlendInvDestAlpha = 8, kBlendDestColor = 9,
  kBlendInvDestColor = 10,
};
enum GpuBlendOp : uint32_t {
  kBlendOpAdd = 1, kBlendOpSubtract = 2, kBlendOpRevSubtract = 3, kBlendOpMin = 4, kBlendOpMax = 5,
};
constexpr uint32_t kCullNone = 1, kCullCw = 2, kCullCcw = 3;
GpuResult GpuSetRenderState(GpuRenderState state, uint32_t value);
uint32_t GpuGetRenderState(GpuRenderState state);

// Texture-stage states of stages 0 and 1 (SetTextureStageState). Defaults as the program expects
// them: stage 0 colour modulate (texture, current), alpha select arg 1 (texture, current); stage 1
// colour and alpha disabled; every stage's args 1 texture, 2 current. "Current" at stage 0 is the
// diffuse colour. A stage without a texture reads its texture as opaque white.
enum GpuStageState : uint32_t {
  kTssColorOp = 1, kTssColorArg1 = 2, kTssColorArg2 = 3,
  kTssAlphaOp = 4, kTssAlphaArg1 = 5, kTssAlphaArg2 = 6,
  kTssTexCoordIndex = 11,
};
enum GpuStageOp : uint32_t {
  kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4, kTopModulate2x = 5,
  kTopModulate4x = 6, kTopAdd = 7, kTopAddSigned = 8, kTopAddSigned2x = 9, kTopSubtract = 10,
  kTopAddSmooth = 11, kTopBlendDiffuseAlpha = 12, kTopBlendTextureAlpha = 13,
  kTopBlendCurrentAlpha = 16,
};
// Stage arguments, with the modifier bits.
constexpr uint32_t kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3,
                   kTaSpecular = 4, kTaComplement = 0x10, kTaAlphaReplicate = 0x20;
GpuResult GpuSetTextureStageState(uint32_t stage, GpuStageState state, uint32_t value);
GpuResult GpuSetTexture(uint32_t stage, GpuTexture* t);  // null unbinds; stages 0 and 1

// Sampler states (SetSamplerState) of samplers 0 and 1.
enum GpuSamplerState : uint32_t {
  kSampAddressU = 1, kSampAddressV = 2, kSampMagFilter = 5, kSampMinFilter = 6,
  kSampMipFilter = 7, kSampMaxAnisotropy = 10,
};
constexpr uint32_t kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3;
constexpr uint32_t kTexFilterNone = 0, kTexFilterPoint = 1, kTexFilterLinear = 2,
                   kTexFilterAnisotropic = 3, kTexFilterPyramidalQuad = 6,
                   kTexFilterGaussianQuad = 7;
GpuResult GpuSetSamplerState(uint32_t sampler, GpuSamplerState state, uint32_t value);

// Pre-transformed vertices (the flexible vertex format bits). Fields in this order: x, y, z, rhw
// (floats), diffuse (0xAARRGGBB, default opaque white), specular (default 0), then one or two
// (u, v) float pairs. rhw gives perspective-correct interpolation.
constexpr uint32_t kFvfXyzRhw = 0x004, kFvfDiffuse = 0x040, kFvfSpecular = 0x080,
                   kFvfTex1 = 0x100, kFvfTex2 = 0x200;
GpuResult GpuSetVertexFormat(uint32_t fvf);
enum GpuPrimitive : uint32_t {
  kPrimPointList = 1, kPrimLineList = 2, kPrimLineStrip = 3, kPrimTriangleList = 4,
  kPrimTriangleStrip = 5, kPrimTriangleFan = 6,
};
// DrawPrimitiveUP: `count` primitives from client memory, `stride` bytes a vertex.
GpuResult GpuDrawPrimitiveUp(GpuPrimitive type, uint32_t count, const void* vertices,
                             uint32_t stride);

// Pixel shaders: `code` is the token stream of the shader assembler (psh.h); it is checked
// again here. Constant registers c0.. are 4 floats each.
GpuResult GpuCreatePixelShader(const uint32_t* code, uint32_t tokenCount, GpuPixelShader** out);
GpuResult GpuSetPixelShader(GpuPixelShader* shader);  // null: back to the texture stages
GpuResult GpuSetPixelShaderConstantF(uint32_t startRegister, const float* values,
                                     uint32_t registerCount);

// Test hooks -------------------------------------------------------------------------------
// What the device sent to GL since the last reset: draws issued (queued primitives of the same
// state become one) and GL state calls made by them.
struct GpuDrawStats {
  uint32_t draws = 0;
  uint32_t stateChanges = 0;
};
void GpuGetDrawStats(GpuDrawStats* stats);
void GpuResetDrawStats();
// Measuring aids. While recording, the triangles the device draws are kept; the floor draws them
// again into the current render target with one program, one texture, one blend and one draw.
void GpuRecordTriangles(bool on);
uint32_t GpuRecordedTriangleCount();
GpuResult GpuDrawRecordedFloor(GpuTexture* texture);
// While set, queued draws are dropped instead of sent to GL: what the program's own submission
// costs without the driver's share.
void GpuSkipGlDraws(bool skip);
// Waits until the GPU has finished everything sent to it.
void GpuWaitIdle();
// The first present writes the real-time clock in nanoseconds into the file named by
// KV_FIRST_FRAME_STAMP (when set).
void GpuStampFirstPresent();
// A bare SDL2 + GL 3.3 program: a window, a context, one cleared frame presented (stamped as
// above), then everything closed. 0 when it ran.
int RunBareGlStartup();
// Makes the device lost: the next `lostChecks` cooperative-level checks answer lost, later ones
// "not reset" until the device is released and created again. Draws and presents meanwhile do
// nothing.
void GpuInjectDeviceLoss(uint32_t lostChecks);
// A fake adapter profile, so that start-up decisions can be tested: every set field replaces
// what the adapter reports. Cleared with GpuClearTestProfile.
struct GpuTestProfile {
  bool failInstance = false;      // GpuCreateInstance fails
  bool failCaps = false;          // GpuGetCaps fails
  bool failDisplayMode = false;   // GpuGetDisplayMode fails
  bool failDriverProbe = false;
  bool overrideCaps = false;
  GpuCaps caps{};
  bool overrideDisplayMode = false;
  GpuDisplayMode displayMode{};
  GpuResult createDeviceErrors[2] = {kGpuOk, kGpuOk};  // answers of the next two creations
  uint32_t unsupportedFormatMask = 0;    // 1 << (format - 20): refused as texture
  uint32_t noRenderTargetFormatMask = 0;  // 1 << (format - 20): refused as render target
  bool failLargeRenderTargets = false;   // render-target textures above 1024 refused
};
void GpuSetTestProfile(const GpuTestProfile& profile);
void GpuClearTestProfile();
// A hidden SDL window with a 3.3 core context for tests without the window layer's window; the
// device then draws into it. Width and height are the window's client size.
bool CreateOffscreenGpuContext(int width, int height);
void DestroyOffscreenGpuContext();
// The last presented window picture (client area), B, G, R, A rows top row first; its size.
bool GpuReadPresentedFrame(uint8_t* bgra, int width, int height);
bool GpuGetPresentedFrameSize(int* width, int* height);

}  // namespace plat
