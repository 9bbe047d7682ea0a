// The graphics device: creation and release, loss, scenes, clear, render targets, stretch-rect
// and the present of the back buffer into the window.
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/gpu_internal.h"

namespace plat {

namespace {

bool IsRenderTargetSurface(GpuSurface* s) {
  return s && s->texture && (s->texture->usage & kUsageRenderTarget) && s->level == 0;
}

bool ValidRect(const Rect& r, uint32_t w, uint32_t h) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         static_cast<uint32_t>(r.right) <= w && static_cast<uint32_t>(r.bottom) <= h;
}

Rect WholeRect(const GpuLevel& l) {
  return Rect{0, 0, static_cast<int32_t>(l.width), static_cast<int32_t>(l.height)};
}

// True when r is all of a w x h picture.
bool IsWhole(const Rect& r, int32_t w, int32_t h) {
  return r.left == 0 && r.top == 0 && r.right == w && r.bottom == h;
}

void SetDefaultStates(GpuDeviceState& s) {
  s.alphaBlend = 0, s.srcBlend = kBlendOne, s.destBlend = kBlendZero, s.blendOp = kBlendOpAdd;
  s.cullMode = kCullCcw, s.zEnable = 0, s.specular = 0;
  for (uint32_t i = 0; i < kGpuStages; ++i) {
    s.stages[i] = GpuStage{i == 0 ? kTopModulate : kTopDisable, kTaTexture, kTaCurrent,
                           i == 0 ? kTopSelectArg1 : kTopDisable, kTaTexture, kTaCurrent, i};
  }
  s.samplers.fill(GpuSampler{});
  s.fvf = 0;
  s.constants.fill(0.0f);
  ++s.constantsVersion;  // programs that hold older constants set them again
}

// The client size of the window the device presents into.
bool ClientSize(WindowHandle window, int* w, int* h) {
  const GpuContextSource& source = GpuContext();
  if (source.test) {
    SDL_GetWindowSize(source.window, w, h);
    return *w > 0 && *h > 0;
  }
  Rect r{};
  if (!GetClientRect(window, &r)) return false;
  *w = r.right - r.left, *h = r.bottom - r.top;
  return *w > 0 && *h > 0;
}

bool EnsureFrame(GpuDeviceState& s, int w, int h) {
  if (s.frameTexture && s.frameWidth == w && s.frameHeight == h) return true;
  if (!s.frameTexture) glGenTextures(1, &s.frameTexture);
  if (!s.frameFbo) glGenFramebuffers(1, &s.frameFbo);
  glBindTexture(GL_TEXTURE_2D, s.frameTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.frameTexture, 0);
  s.frameWidth = w, s.frameHeight = h;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
  // Opaque black until the first picture lands in it.
  glViewport(0, 0, w, h);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  s.frameUniform = true;
  s.frameArgb = 0xFF000000u;
  return true;
}

void ClearColorArgb(uint32_t argb) {
  glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
               (argb >> 24) / 255.0f);
}

}  // namespace

void GpuResetGlState() {
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

GpuResult GpuCreateDevice(WindowHandle focusWindow, GpuVertexProcessing processing,
                          const GpuPresentParams& params) {
  GpuDeviceState& s = GpuState();
  if (const GpuTestProfile* profile = GpuProfile(); profile && s.createAttempt < 2) {
    GpuResult answer = profile->createDeviceErrors[s.createAttempt++];
    if (answer != kGpuOk) return answer;
  }
  if (!s.instance || s.device) return kGpuErrInvalidCall;
  if (processing != kVertexHardwarePure && processing != kVertexSoftware) return kGpuErrInvalidCall;
  if (!GpuMakeCurrent()) return kGpuErrNotAvailable;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (params.backBufferWidth == 0 || params.backBufferHeight == 0 ||
      params.backBufferWidth > static_cast<uint32_t>(maxSize) ||
      params.backBufferHeight > static_cast<uint32_t>(maxSize) || params.backBufferCount > 1) {
    return kGpuErrInvalidCall;
  }
  GpuFormat format = params.backBufferFormat;
  if (format != kFormatX8R8G8B8 && format != kFormatR5G6B5 && format != kFormatX1R5G5B5 &&
      format != kFormatA8R8G8B8) {
    return kGpuErrInvalidCall;
  }
  if (!GpuCreateDrawObjects()) {
    GpuDeleteDrawObjects();
    return kGpuErrNotAvailable;
  }
  s.params = params;
  s.focusWindow = focusWindow;
  s.backBuffer = GpuNewTexture(params.backBufferWidth, params.backBufferHeight, 1,
                               kUsageRenderTarget, format, kPoolDefault);
  s.device = true;
  s.lost = false;
  s.inScene = false;
  SetDefaultStates(s);
  GpuGetSurfaceLevel(s.backBuffer, 0, &s.renderTarget);
  SDL_GL_SetSwapInterval(params.vsync ? 1 : 0);
  GpuClear(kClearTarget, 0xFF000000u, 1.0f, 0);
  if (!GpuContext().test) SetRedrawLastFrameHook([] { GpuDrawFrameToWindow(); });
  return kGpuOk;
}

void GpuReleaseDevice() {
  GpuDeviceState& s = GpuState();
  if (!s.device) return;
  if (!GpuContext().test) SetRedrawLastFrameHook(nullptr);
  GpuMakeCurrent();
  GpuDropBatch();
  GpuRelease(s.renderTarget);
  s.renderTarget = nullptr;
  for (GpuTexture*& t : s.textures) {
    GpuRelease(t);
    t = nullptr;
  }
  GpuRelease(s.shader);
  s.shader = nullptr;
  GpuRelease(s.backBuffer);
  s.backBuffer = nullptr;
  GpuDeleteDrawObjects();
  // Nothing of this device is kept for the next one: it starts as the first did.
  s.device = false;
  s.lost = false;
  s.lostChecks = 0;
  s.inScene = false;
  s.framePresented = false;
  s.params = GpuPresentParams{};
  s.focusWindow = nullptr;
  SetDefaultStates(s);
}

bool GpuHasDevice() { return GpuState().device; }

GpuResult GpuTestCooperativeLevel() {
  GpuDeviceState& s = GpuState();
  if (!s.device) return kGpuErrInvalidCall;
  if (!s.lost) return kGpuOk;
  if (s.lostChecks > 0) {
    --s.lostChecks;
    return kGpuErrDeviceLost;
  }
  return kGpuErrDeviceNotReset;
}

void GpuInjectDeviceLoss(uint32_t lostChecks) {
  GpuDeviceState& s = GpuState();
  if (!s.device) return;
  GpuDropBatch();  // what a lost device had queued is gone with it
  s.lost = true;
  s.lostChecks = lostChecks;
}

GpuResult GpuBeginScene() {
  GpuDeviceState& s = GpuState();
  if (!s.device || s.inScene) return kGpuErrInvalidCall;
  s.inScene = true;
  // GL used between frames by anything else (a movie's upload, the overlay) is never taken on
  // trust: the first draw of a scene sets all of its state.
  GpuForgetGlState();
  return kGpuOk;
}

GpuResult GpuEndScene() {
  GpuDeviceState& s = GpuState();
  if (!s.device || !s.inScene) return kGpuErrInvalidCall;
  s.inScene = false;
  if (!s.lost && GpuMakeCurrent()) {
    GpuFlushBatch();
    glFlush();
  }
  return kGpuOk;
}

GpuResult GpuClear(uint32_t flags, uint32_t argb, float, uint32_t) {
  GpuDeviceState& s = GpuState();
  if (!s.device || !s.renderTarget) return kGpuErrInvalidCall;
  if (s.lost || !(flags & kClearTarget)) return kGpuOk;
  if (!GpuMakeCurrent()) return kGpuErrInvalidCall;
  GpuBeginGlWork();
  GpuTexture* t = s.renderTarget->texture;
  const GpuLevel& l = t->levels[0];
  GpuResetGlState();
  glBindFramebuffer(GL_FRAMEBUFFER, GpuLevelFbo(t, 0));
  glViewport(0, 0, static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height));
  ClearColorArgb(argb);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  t->uniform = true;
  t->uniformArgb = argb;
  return kGpuOk;
}

GpuResult GpuGetBackBuffer(uint32_t index, GpuSurface** out) {
  if (!out) return kGpuErrInvalidCall;
  *out = nullptr;
  GpuDeviceState& s = GpuState();
  if (!s.device || index != 0) return kGpuErrInvalidCall;
  return GpuGetSurfaceLevel(s.backBuffer, 0, out);
}

GpuResult GpuGetRenderTarget(uint32_t index, GpuSurface** out) {
  if (!out) return kGpuErrInvalidCall;
  *out = nullptr;
  GpuDeviceState& s = GpuState();
  if (!s.device || index != 0 || !s.renderTarget) return kGpuErrInvalidCall;
  ++s.renderTarget->refs;
  *out = s.renderTarget;
  return kGpuOk;
}

GpuResult GpuSetRenderTarget(uint32_t index, GpuSurface* surface) {
  GpuDeviceState& s = GpuState();
  if (!s.device || index != 0 || !IsRenderTargetSurface(surface)) return kGpuErrInvalidCall;
  ++surface->refs;
  GpuRelease(s.renderTarget);
  s.renderTarget = surface;
  return kGpuOk;
}

GpuResult GpuStretchRect(GpuSurface* src, const Rect* srcRect, GpuSurface* dst, const Rect* dstRect,
                         uint32_t texFilter) {
  GpuDeviceState& s = GpuState();
  if (!s.device || !IsRenderTargetSurface(src) || !IsRenderTargetSurface(dst)) return kGpuErrInvalidCall;
  if (texFilter != kTexFilterNone && texFilter != kTexFilterPoint && texFilter != kTexFilterLinear) {
    return kGpuErrInvalidCall;
  }
  const GpuLevel& sl = src->texture->levels[0];
  const GpuLevel& dl = dst->texture->levels[0];
  Rect sr = srcRect ? *srcRect : WholeRect(sl);
  Rect dr = dstRect ? *dstRect : WholeRect(dl);
  if (!ValidRect(sr, sl.width, sl.height) || !ValidRect(dr, dl.width, dl.height) || src == dst) {
    return kGpuErrInvalidCall;
  }
  if (s.lost) return kGpuOk;
  if (!GpuMakeCurrent()) return kGpuErrInvalidCall;
  GpuBeginGlWork();
  GpuResetGlState();
  // A blit of one colour over the whole target leaves it that colour.
  dst->texture->uniform =
      src->texture->uniform && IsWhole(dr, static_cast<int32_t>(dl.width), static_cast<int32_t>(dl.height));
  dst->texture->uniformArgb = src->texture->uniformArgb;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GpuLevelFbo(src->texture, 0));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GpuLevelFbo(dst->texture, 0));
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                    GL_COLOR_BUFFER_BIT, texFilter == kTexFilterLinear ? GL_LINEAR : GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return kGpuOk;
}

GpuResult GpuPresent(const Rect* srcRect, const Rect* dstRect, WindowHandle window) {
  GpuDeviceState& s = GpuState();
  if (!s.device || s.inScene) return kGpuErrInvalidCall;
  if (s.lost) return kGpuErrDeviceLost;
  if (!GpuMakeCurrent()) return kGpuErrInvalidCall;
  if (!window) window = s.params.deviceWindow ? s.params.deviceWindow : s.focusWindow;
  int cw = 0, ch = 0;
  if (!ClientSize(window, &cw, &ch)) return kGpuErrInvalidCall;
  const GpuLevel& bl = s.backBuffer->levels[0];
  Rect sr = srcRect ? *srcRect : WholeRect(bl);
  Rect dr = dstRect ? *dstRect : Rect{0, 0, cw, ch};
  if (!ValidRect(sr, bl.width, bl.height) || dr.right <= dr.left || dr.bottom <= dr.top) {
    return kGpuErrInvalidCall;
  }
  GpuBeginGlWork();
  GpuResetGlState();
  if (!EnsureFrame(s, cw, ch)) return kGpuErrOutOfVideoMemory;
  bool same = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
  bool inside = dr.left >= 0 && dr.top >= 0 && dr.right <= cw && dr.bottom <= ch;
  static const bool copyImage = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  // The back buffer is one colour (a cleared frame, like the first one) and the picture comes out
  // as that colour everywhere (a present over all of it, or into part of a picture of that colour
  // already): the window picture is cleared to it, the same pixels as a blit gives, without the
  // shaders a blit needs.
  const bool oneColour = s.backBuffer->uniform &&
                         (IsWhole(dr, cw, ch) || (s.frameUniform && s.frameArgb == s.backBuffer->uniformArgb));
  if (oneColour) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.frameFbo);
    glViewport(0, 0, cw, ch);
    ClearColorArgb(s.backBuffer->uniformArgb);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else if (same && inside && copyImage && !s.backBuffer->page) {
    // Both are RGBA8 of one orientation: a plain copy, which the driver does without the shaders
    // a blit needs (building those made the first present slow).
    glCopyImageSubData(s.backBuffer->texture, GL_TEXTURE_2D, 0, sr.left, sr.top, 0, s.frameTexture, GL_TEXTURE_2D, 0,
                       dr.left, dr.top, 0, sr.right - sr.left, sr.bottom - sr.top, 1);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GpuLevelFbo(s.backBuffer, 0));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.frameFbo);
    glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  s.frameUniform = oneColour;
  s.frameArgb = s.backBuffer->uniformArgb;
  s.framePresented = true;
  GpuDrawFrameToWindow();
  if (GpuContext().test) {
    SDL_GL_SwapWindow(GpuContext().window);
  } else {
    PresentWindow();
  }
  GpuForgetGlState();  // the overlay drew in between
  GpuStampFirstPresent();
  return kGpuOk;
}

// Paints the kept window picture into the window's client area (the bottom of the drawable: a
// menu bar sits above it), flipped to the window's bottom-up rows.
void GpuDrawFrameToWindow() {
  GpuDeviceState& s = GpuState();
  if (!s.frameFbo || !GpuMakeCurrent()) return;
  GpuBeginGlWork();
  const GpuContextSource& source = GpuContext();
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(source.window, &ww, &wh);
  SDL_GL_GetDrawableSize(source.window, &dw, &dh);
  if (ww <= 0 || wh <= 0) return;
  double sx = static_cast<double>(dw) / ww, sy = static_cast<double>(dh) / wh;
  int cw = static_cast<int>(s.frameWidth * sx), ch = static_cast<int>(s.frameHeight * sy);
  GpuResetGlState();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, dw, dh);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // A black picture is already there: the window has no alpha channel, so only R, G, B count.
  if (s.frameUniform && (s.frameArgb & 0x00FFFFFFu) == 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameFbo);
  glBlitFramebuffer(0, 0, s.frameWidth, s.frameHeight, 0, ch, cw, 0, GL_COLOR_BUFFER_BIT,
                    cw == s.frameWidth && ch == s.frameHeight ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

bool GpuGetPresentedFrameSize(int* width, int* height) {
  GpuDeviceState& s = GpuState();
  if (!s.framePresented) return false;
  *width = s.frameWidth, *height = s.frameHeight;
  return true;
}

bool GpuReadPresentedFrame(uint8_t* bgra, int width, int height) {
  GpuDeviceState& s = GpuState();
  if (!s.framePresented || width != s.frameWidth || height != s.frameHeight || !GpuMakeCurrent()) {
    return false;
  }
  GpuBeginGlWork();
  // llvmpipe may answer a read of a picture whose last write was a clear before that clear has
  // landed: the read waits until the driver has finished.
  glFinish();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.frameFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return true;
}

}  // namespace plat
