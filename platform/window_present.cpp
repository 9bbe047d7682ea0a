// Showing frames: the device's present with the overlays drawn on top, the black frame shown
// before the device exists, repaints of the last frame for modal loops, and read-back.
#include <epoxy/gl.h>

#include <cstring>

#include "platform/gpu_internal.h"
#include "platform/overlay_imgui.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// The normal overlay: the windowed menu bar, or the full-screen band while it is shown. Both are
// display only here; clicks on them open the menu loop (window_events.cpp).
bool WantsOverlay() { return MenuBarHeightOf(gWs.real) > 0 || OverlayBandWindow() != nullptr; }

// The labels of every bar the overlay may draw, before its frame starts.
void RequireBarTexts() {
  if (gWs.real && gWs.real->menu) RequireMenuBarText(gWs.real->menu);
  if (Window* band = OverlayBandWindow()) RequireMenuBarText(band->menu);
}

void DrawNormalOverlay() {
  Window* bar = MenuBarHeightOf(gWs.real) > 0 ? gWs.real : OverlayBandWindow();
  if (bar) DrawMenuBarOverlay(bar->menu);
}

void ClearBlack() {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(gWs.sdl, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace

GlStateSave::GlStateSave() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFb);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFb);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
  glGetIntegerv(GL_PACK_ALIGNMENT, &packAlign);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  scissor = glIsEnabled(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(gWs.sdl, &w, &h);
  glViewport(0, 0, w, h);
}

GlStateSave::~GlStateSave() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFb));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFb));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (readFb == 0) glReadBuffer(static_cast<GLenum>(readBuffer));
  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
  glPixelStorei(GL_PACK_ALIGNMENT, packAlign);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

bool GetClientViewport(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  Window* w = gWs.real;
  if (!w || !gWs.sdl) return false;
  int winW = 0, winH = 0, drawW = 0, drawH = 0;
  SDL_GetWindowSize(gWs.sdl, &winW, &winH);
  SDL_GL_GetDrawableSize(gWs.sdl, &drawW, &drawH);
  double sx = winW > 0 ? static_cast<double>(drawW) / winW : 1.0;
  double sy = winH > 0 ? static_cast<double>(drawH) / winH : 1.0;
  Rect client;
  GetClientRect(w, &client);
  // The bar is at the top, so the client area starts at the bottom of the drawable.
  if (x) *x = 0;
  if (y) *y = 0;
  if (width) *width = static_cast<int32_t>(client.right * sx + 0.5);
  if (height) *height = static_cast<int32_t>(client.bottom * sy + 0.5);
  return true;
}

void SetRedrawLastFrameHook(std::function<void()> redraw) { gWs.redrawHook = std::move(redraw); }

void RepaintWindow(const std::function<void()>& drawOverlay, bool swap) {
  if (!gWs.sdl || !gWs.gl) return;
  SDL_GL_MakeCurrent(gWs.sdl, gWs.gl);
  GpuFlushBatch();  // the device's queued draws go out under the state they were queued with
  {
    GlStateSave save;
    ClearBlack();
  }
  if (gWs.redrawHook) gWs.redrawHook();
  RequireBarTexts();
  {
    GlStateSave save;
    if (drawOverlay) {
      if (OverlayBeginFrame()) {
        drawOverlay();
        OverlayEndFrame();
      }
    } else if (WantsOverlay() && OverlayBeginFrame()) {
      DrawNormalOverlay();
      OverlayEndFrame();
    }
  }
  if (swap) SDL_GL_SwapWindow(gWs.sdl);
  // The overlay used the context: the device sets its own state again at its next draw. A box
  // raised in the middle of a frame leaves that frame's drawing as it was.
  GpuForgetGlState();
}

void PresentWindow() {
  if (!gWs.sdl || !gWs.gl) return;
  SDL_GL_MakeCurrent(gWs.sdl, gWs.gl);
  if (WantsOverlay()) RequireBarTexts();
  {
    GlStateSave save;
    if (WantsOverlay() && OverlayBeginFrame()) {
      DrawNormalOverlay();
      OverlayEndFrame();
    }
  }
  uint32_t frame = NextPresentedFrame();
  OnFrameReadyToSwap(frame);
  SDL_GL_SwapWindow(gWs.sdl);
  OnFramePresented(frame);
  GpuForgetGlState();
}

void PresentBlackFrame() {
  if (!gWs.sdl || !gWs.gl) return;
  SDL_GL_MakeCurrent(gWs.sdl, gWs.gl);
  {
    GlStateSave save;
    ClearBlack();
  }
  PresentWindow();
}

bool ReadBackWindow(std::vector<uint8_t>* rgba, int* width, int* height) {
  if (!gWs.sdl || !gWs.gl || !rgba) return false;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(gWs.sdl, &w, &h);
  if (w <= 0 || h <= 0) return false;
  GlStateSave save;
  glFinish();  // as for the device's read-back: a frame that was only cleared must have landed
  glReadBuffer(GL_BACK);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  size_t row = static_cast<size_t>(w) * 4;
  std::vector<uint8_t> bottomUp(row * static_cast<size_t>(h));
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  rgba->resize(bottomUp.size());
  for (int y = 0; y < h; ++y) {
    std::memcpy(rgba->data() + static_cast<size_t>(y) * row,
                bottomUp.data() + static_cast<size_t>(h - 1 - y) * row, row);
  }
  GpuForgetGlState();
  // The window has no alpha channel: what is shown is opaque.
  for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
  if (width) *width = w;
  if (height) *height = h;
  return true;
}

}  // namespace plat
