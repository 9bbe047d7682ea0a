// The graphics adapter: the GL context the device draws in, caps, display modes, format checks,
// the fake adapter profile of the tests and the offscreen test context.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/gpu_internal.h"

namespace plat {

namespace {

// The one device state of the program, handed out by GpuState, so the adapter checks here and the
// draw queue in gpu_batch.cpp read and write the same object.
GpuDeviceState gState;
GpuContextSource gTestContext;
GpuContextSource gWindowContext;
// Stands for the life of one GL context. Whatever stores the value at creation can compare it
// later: GpuFlushBatch drops its queue when the device's drawGeneration differs from it.
uint32_t gGenerationCounter = 1;
std::optional<GpuTestProfile> gProfile;

// Goes by colour depth alone: 15 and 16 bits have their own formats, and everything else, 24 and
// 32 bits as well as an unknown format, counts as X8R8G8B8.
GpuFormat FormatFromSdl(uint32_t sdlFormat) {
  switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 15: return kFormatX1R5G5B5;
    case 16: return kFormatR5G6B5;
    default: return kFormatX8R8G8B8;
  }
}

bool IsDisplayFormat(GpuFormat f) {
  return f == kFormatX8R8G8B8 || f == kFormatR5G6B5 || f == kFormatX1R5G5B5;
}

}  // namespace

GpuDeviceState& GpuState() { return gState; }
uint32_t GpuGeneration() { return gGenerationCounter; }
// Null means no profile is set. The pointer leads into gProfile itself, so don't keep it past
// GpuClearTestProfile.
const GpuTestProfile* GpuProfile() { return gProfile ? &*gProfile : nullptr; }

// The test context wins while it exists. Otherwise the window and its context are asked for again
// on each call, so a window made anew is picked up; both may be null before there is one.
const GpuContextSource& GpuContext() {
  if (gTestContext.test) return gTestContext;
  gWindowContext.window = static_cast<SDL_Window*>(GetSdlWindow());
  gWindowContext.context = GetWindowGlContext();
  return gWindowContext;
}

bool GpuMakeCurrent() {
  const GpuContextSource& source = GpuContext();
  if (!source.window || !source.context) return false;
  // The switch is skipped when the context is already current, since this runs before much of the
  // GL work, each flush of the draw queue included.
  if (SDL_GL_GetCurrentContext() != source.context &&
      SDL_GL_MakeCurrent(source.window, static_cast<SDL_GLContext>(source.context)) != 0) {
    return false;
  }
  return true;
}

// May be called again: with an instance present it answers true and changes nothing, unless the
// profile asks for failure, which is tested first.
bool GpuCreateInstance() {
  if (gProfile && gProfile->failInstance) return false;
  if (gState.instance) return true;
  if (!GpuMakeCurrent()) return false;
  // The version can be read only with a context current, hence after GpuMakeCurrent. epoxy gives
  // major times 10 plus minor, so 3.3 is 33.
  if (epoxy_gl_version() < 33) return false;
  gState.instance = true;
  return true;
}

void GpuReleaseInstance() {
  // The device goes first, while the generation is still the one it was made in. Without an
  // instance the counter below stays as it is.
  if (gState.device) GpuReleaseDevice();
  if (!gState.instance) return;
  gState.instance = false;
  // The window system may now end the GL context and make a new one for the next window, whose
  // names repeat the old ones: objects still held from this instance are forgotten, never
  // deleted there.
  ++gGenerationCounter;
}

bool GpuHasInstance() { return gState.instance; }

bool GpuProbeDisplayDriver(uint8_t record[380]) {
  if (gProfile && gProfile->failDriverProbe) return false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  std::memset(record, 0, 380);
  // The size field is written low byte first: 380 is 1 * 256 + 124, so the record starts with 124,
  // 1.
  record[0] = 380 & 0xFF;
  record[1] = 380 >> 8;
  return GpuContext().window != nullptr;
}

GpuResult GpuGetCaps(GpuCaps* caps) {
  if (!caps) return kGpuErrInvalidCall;
  if (gProfile && gProfile->failCaps) return kGpuErrNotAvailable;
  // A profile's caps are answered before the instance and context are needed, so start-up
  // decisions can be tested without either.
  if (gProfile && gProfile->overrideCaps) {
    *caps = gProfile->caps;
    return kGpuOk;
  }
  if (!gState.instance || !GpuMakeCurrent()) return kGpuErrInvalidCall;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Stored in the shared state because the samplers need it too: GpuSamplerObject passes it on,
  // and the anisotropy parameter is set only when it is true.
  gState.anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  GLfloat maxAniso = 1.0f;
  if (gState.anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAniso);
  *caps = GpuCaps{};
  caps->pixelShaderMajor = 2;
  caps->pixelShaderMinor = 0;
  caps->maxTextureWidth = static_cast<uint32_t>(std::max(maxSize, 0));
  caps->maxTextureHeight = caps->maxTextureWidth;
  caps->textureCaps = 0;
  caps->miscCaps = kMiscCapsBlendOp;
  caps->shadeCaps = kShadeCapsColorGouraudRgb | kShadeCapsAlphaGouraudBlend;
  uint32_t filters = kFilterCapsMinPoint | kFilterCapsMinLinear | kFilterCapsMagPoint |
                     kFilterCapsMagLinear | kFilterCapsMipPoint | kFilterCapsMipLinear;
  if (gState.anisotropy) filters |= kFilterCapsMinAnisotropic | kFilterCapsMagAnisotropic;
  caps->textureFilterCaps = filters;
  caps->stretchRectFilterCaps = kFilterCapsMinPoint | kFilterCapsMinLinear | kFilterCapsMagPoint |
                                kFilterCapsMagLinear;
  caps->maxAnisotropy = static_cast<uint32_t>(maxAniso);
  caps->simultaneousRenderTargets = 1;
  caps->hardwareVertexProcessing = 1;
  return kGpuOk;
}

GpuResult GpuGetDisplayMode(GpuDisplayMode* mode) {
  if (!mode) return kGpuErrInvalidCall;
  if (gProfile && gProfile->failDisplayMode) return kGpuErrNotAvailable;
  if (gProfile && gProfile->overrideDisplayMode) {
    *mode = gProfile->displayMode;
    return kGpuOk;
  }
  if (!gState.instance) return kGpuErrInvalidCall;
  SDL_DisplayMode desktop{};
  GpuDisplayMode out{};
  out.format = kFormatX8R8G8B8;
  // Stands when SDL can't tell the desktop mode or reports a refresh rate of 0, its value for
  // unspecified.
  out.refreshRate = 60;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    out.format = FormatFromSdl(desktop.format);
    if (desktop.refresh_rate > 0) out.refreshRate = static_cast<uint32_t>(desktop.refresh_rate);
  }
  // The screen size is the window system's, so that the full-screen window and the letter-box
  // agree with it.
  out.width = static_cast<uint32_t>(std::max(GetSystemMetrics(SM_CXSCREEN), 1));
  out.height = static_cast<uint32_t>(std::max(GetSystemMetrics(SM_CYSCREEN), 1));
  *mode = out;
  return kGpuOk;
}

namespace {
// The adapter's modes of one format (kFormatUnknown: all); never empty when the desktop is known.
std::vector<GpuDisplayMode> ListModes(GpuFormat format) {
  std::vector<GpuDisplayMode> modes;
  int count = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetNumDisplayModes(0) : 0;
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    // A mode that can't be read or has no size is left out, so positions in the result can differ
    // from SDL's own mode indices.
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    GpuDisplayMode g{static_cast<uint32_t>(m.w), static_cast<uint32_t>(m.h),
                     static_cast<uint32_t>(std::max(m.refresh_rate, 0)), FormatFromSdl(m.format)};
    if (format == kFormatUnknown || g.format == format) modes.push_back(g);
  }
  // Also reached when SDL lists modes but none in the wanted format. The desktop mode is then
  // added only if its format fits: asking for R5G6B5 on a 32-bit desktop gives an empty list.
  if (modes.empty()) {
    GpuDisplayMode desktop{};
    if (GpuGetDisplayMode(&desktop) == kGpuOk &&
        (format == kFormatUnknown || desktop.format == format)) {
      modes.push_back(desktop);
    }
  }
  return modes;
}
}  // namespace

uint32_t GpuGetModeCount(GpuFormat format) {
  if (!gState.instance) return 0;
  return static_cast<uint32_t>(ListModes(format).size());
}

GpuResult GpuEnumMode(GpuFormat format, uint32_t index, GpuDisplayMode* mode) {
  if (!gState.instance || !mode) return kGpuErrInvalidCall;
  // The list is built anew on each call, so `index` counts within the modes of this format, as
  // GpuGetModeCount does, and is checked against the list as it is now.
  std::vector<GpuDisplayMode> modes = ListModes(format);
  if (index >= modes.size()) return kGpuErrInvalidCall;
  *mode = modes[index];
  return kGpuOk;
}

GpuResult GpuCheckTextureFormat(GpuFormat adapterFormat, uint32_t usage, GpuFormat format) {
  if (!gState.instance) return kGpuErrInvalidCall;
  if (!IsDisplayFormat(adapterFormat)) return kGpuErrNotAvailable;
  if (!GpuIsColorFormat(format)) return kGpuErrNotAvailable;
  // The format's bit in the profile masks: A8R8G8B8 is 21, so 1 << 1 = 2. The range keeps the
  // shift within 0 to 31; a format outside it gets 0, which matches no mask.
  uint32_t bit = (format >= 20 && format < 52) ? 1u << (format - 20) : 0;
  if (gProfile && (gProfile->unsupportedFormatMask & bit)) return kGpuErrNotAvailable;
  if (usage & kUsageRenderTarget) {
    if (format != kFormatA8R8G8B8 && format != kFormatX8R8G8B8) return kGpuErrNotAvailable;
    if (gProfile && (gProfile->noRenderTargetFormatMask & bit)) return kGpuErrNotAvailable;
  }
  return kGpuOk;
}

void GpuSetTestProfile(const GpuTestProfile& profile) {
  gProfile = profile;
  // Attempts counted under an earlier profile don't carry over to this one.
  gState.createAttempt = 0;
}
void GpuClearTestProfile() {
  gProfile.reset();
  gState.createAttempt = 0;
}

void GpuRequestDriverThread() {
  const char* wish = std::getenv("KV_GL_THREAD");
  // KV_GL_THREAD set to "0" opts out, and a mesa_glthread already in the environment is left alone
  // whatever its value. Mesa reads these variables itself, so this must run before the context is
  // created.
  if ((wish && std::strcmp(wish, "0") == 0) || std::getenv("mesa_glthread")) return;
  setenv("mesa_glthread", "true", 0);
  // Mesa tells about every setting taken from the environment unless its debug output is silent;
  // without MESA_DEBUG a release build prints nothing else, so "silent" changes nothing more.
  setenv("MESA_DEBUG", "silent", 0);
}

bool CreateOffscreenGpuContext(int width, int height) {
  // A second call keeps the existing context and ignores the new size.
  if (gTestContext.test) return true;
  GpuRequestDriverThread();
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    // Chosen only when video isn't running yet and the environment names no driver, so a test can
    // still be run on a real display.
    if (!driver || !*driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  // SDL counts these calls, so every failure below gives its count back, and
  // DestroyOffscreenGpuContext does so after success.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // SDL uses the attributes when it makes the window and the context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("gpu test", 0, 0, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_MakeCurrent(window, context);
  // Stored only once everything has succeeded; from here GpuContext answers with this context
  // instead of the window's.
  gTestContext = GpuContextSource{window, context, true, width, height};
  return true;
}

void DestroyOffscreenGpuContext() {
  if (!gTestContext.test) return;
  // Must come before the context is deleted, as releasing the device may still need it.
  GpuReleaseInstance();
  // Objects still alive keep names of this context: they must not be deleted in the next one.
  ++gGenerationCounter;
  SDL_GL_MakeCurrent(gTestContext.window, nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gTestContext.context));
  SDL_DestroyWindow(gTestContext.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // When nothing else uses SDL, its hints and other state go too.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  // Clears the test flag, so GpuContext goes back to the window layer's window.
  gTestContext = GpuContextSource{};
}

}  // namespace plat
