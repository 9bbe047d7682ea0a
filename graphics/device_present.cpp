// The per-frame present (windowed, letter-boxed full screen, or through the stretch target), the
// stretch target itself, and switches between windowed and full-screen display.
#include <cmath>

#include "core/report.h"
#include "core/settings.h"
#include "graphics/device.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace {

// Shows each frame in the window and moves the display between windowed and full screen.
// PresentFrame first runs PresentBackBuffer, which presents directly or stretches gStretchTarget
// into the back buffer, and then lets ApplyWindowMode carry out a pending switch.
// SetWindowClientSize records the wanted mode and size in globals, so a switch waits for the next
// present, while a new size for a window that stays windowed is applied at once. When
// CreateRenderTarget fails it clears gStretchMode, and presenting then takes the direct path.
int32_t ScreenWidth() { return plat::GetSystemMetrics(plat::SM_CXSCREEN); }
int32_t ScreenHeight() { return plat::GetSystemMetrics(plat::SM_CYSCREEN); }

// A failure is reported here, so callers only have to give up on what they were doing.
bool ReadDesktopMode() {
  if (!plat::GpuFailed(plat::GpuGetDisplayMode(&gDesktopMode))) return true;
  plat::MessageBox(nullptr, SJIS("ディスプレイモードの取得に失敗しました。[なにゆえ？]"), SJIS("致命的なエラー"),
                   plat::MB_ICONERROR);
  return false;
}

// One black frame: the back buffer made the target, cleared and shown.
void PresentBlackBackBuffer(bool makeTarget) {
  plat::GpuBeginScene();
  if (makeTarget) {
    plat::GpuSurface* back = nullptr;
    if (!plat::GpuFailed(plat::GpuGetBackBuffer(0, &back))) plat::GpuSetRenderTarget(0, back);
    // The fetched back buffer is a counted reference; a reference kept here would block a later
    // device reset.
    plat::GpuRelease(back);
  }
  plat::GpuClear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
  plat::GpuEndScene();
  plat::GpuPresent(nullptr, nullptr, gDeviceWindow);
}

void ResizeForClient(int32_t width, int32_t height, int32_t x, int32_t y, uint32_t flags) {
  plat::SetWindowLong(gDeviceWindow, plat::GWL_STYLE, static_cast<int32_t>(gWindowStyles[0]));
  plat::SetMenu(gDeviceWindow, gDeviceMenu);
  plat::Rect r{0, 0, width, height};
  // Grows the client rectangle by borders, caption and menu. Its left and top become negative, so
  // the outer size is the difference of the edges, not right and bottom alone.
  plat::AdjustWindowRect(&r, gWindowStyles[0], gDeviceMenu != nullptr);
  plat::SetWindowPos(gDeviceWindow, plat::HWND_NOTOPMOST, x, y, r.right - r.left, r.bottom - r.top, flags);
}

}  // namespace

// Keeps the full width and centres the height on narrow screens, the reverse on wide ones. 1280 x
// 1024 gives a 720 high picture from 152 to 872; 2560 x 1080 gives a 1920 wide one from 320 to
// 2240.
plat::Rect LetterBoxRect(int32_t width, int32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  plat::Rect r{};
  // The height test comes first to keep the division from a zero height; such a screen ends up
  // with an empty rectangle.
  if (height > 0 && w / h <= 1.7777778f) {
    r.left = 0;
    r.right = width;
    r.top = static_cast<int32_t>((h - w * 9.0f / 16.0f) * 0.5f);
    r.bottom = static_cast<int32_t>(w * 9.0f / 16.0f + static_cast<float>(r.top));
  } else {
    r.top = 0;
    r.bottom = height;
    r.left = static_cast<int32_t>((w - h * 16.0f / 9.0f) * 0.5f);
    r.right = static_cast<int32_t>(h * 16.0f / 9.0f + static_cast<float>(r.left));
  }
  return r;
}

// Enlarging and shrinking have separate capability bits, linear preferred over point. An equal
// width needs no filtering.
uint32_t ChooseStretchFilter(int32_t destinationWidth) {
  const uint32_t caps = gDeviceCaps.stretchRectFilterCaps;
  if (destinationWidth > gLogicalSize.width) {
    if (caps & plat::kFilterCapsMagLinear) return plat::kTexFilterLinear;
    if (caps & plat::kFilterCapsMagPoint) return plat::kTexFilterPoint;
    return plat::kTexFilterNone;
  }
  if (destinationWidth < gLogicalSize.width) {
    if (caps & plat::kFilterCapsMinLinear) return plat::kTexFilterLinear;
    if (caps & plat::kFilterCapsMinPoint) return plat::kTexFilterPoint;
    return plat::kTexFilterNone;
  }
  return plat::kTexFilterNone;
}

int32_t CreateRenderTarget() {
  if (gStretchMode != 1 || gStretchTarget) return 1;
  if (plat::GpuFailed(plat::GpuCreateRenderTarget(1280, 720, plat::kFormatX8R8G8B8, 0, &gStretchTarget))) {
    gStretchTarget = nullptr;
    // Without a target the stretch path has no source, so the mode is dropped for presenting and
    // drawing alike.
    gStretchMode = 0;
    return 0;
  }
  // A new target has undefined contents, so it is cleared to black before anything is stretched
  // from it.
  plat::GpuBeginScene();
  plat::GpuSetRenderTarget(0, gStretchTarget);
  plat::GpuClear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
  plat::GpuEndScene();
  plat::GpuPresent(nullptr, nullptr, gDeviceWindow);
  return 1;
}

void PresentBackBuffer(const plat::Rect* source, const plat::Rect* destination) {
  if (!plat::GpuHasInstance() || !plat::GpuHasDevice()) return;
  gPresentParity ^= 1;
  if (!gStretchMode) {
    if (gWindowMode) {
      plat::GpuPresent(source, destination, gDeviceWindow);
    } else {
      plat::Rect box = LetterBoxRect(ScreenWidth(), ScreenHeight());
      plat::GpuPresent(nullptr, &box, gDeviceWindow);
    }
    return;
  }
  plat::GpuBeginScene();
  plat::GpuSurface* back = nullptr;
  plat::GpuGetBackBuffer(0, &back);
  if (gWindowMode) {
    plat::Rect dst{0, 0, gDeviceClientSize.width, gDeviceClientSize.height};
    // The picture fills only the client-sized corner of the back buffer, and the present below
    // takes just that part as its source.
    plat::GpuStretchRect(gStretchTarget, nullptr, back, &dst, ChooseStretchFilter(dst.right));
    plat::GpuEndScene();
    plat::GpuPresent(&dst, destination, gDeviceWindow);
  } else {
    plat::Rect box = LetterBoxRect(ScreenWidth(), ScreenHeight());
    plat::GpuStretchRect(gStretchTarget, nullptr, back, &box, ChooseStretchFilter(box.right - box.left));
    // The scene has to be closed before the present.
    plat::GpuEndScene();
    plat::GpuPresent(source, nullptr, gDeviceWindow);
    // Puts the window back at the screen's top left corner after each stretched full-screen
    // present, leaving size and stacking alone.
    plat::SetWindowPos(gDeviceWindow, nullptr, 0, 0, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
  }
  plat::GpuRelease(back);
}

int32_t PresentFrame(int32_t, int32_t) {
  PresentBackBuffer(nullptr, nullptr);
  return ApplyWindowMode();
}

// A switch asked for is carried out here, after the frame was shown. Only the mode last asked for
// counts: asking for full screen and then for windowed before a present switches nothing.
int32_t ApplyWindowMode() {
  if (!gModeSwitchPending) return 0;
  // Cleared before the checks, so a request that cannot be carried out is dropped and not retried
  // at every frame.
  gModeSwitchPending = 0;
  if (!plat::GpuHasDevice() || !plat::GpuHasInstance() || gWantedWindowMode == gWindowMode) return 0;
  // The desktop is read before the mode flips, so that a failure leaves mode and window agreeing.
  if (!ReadDesktopMode()) return 0;
  gWindowMode = gWantedWindowMode;
  if (gWindowMode) {
    ResizeForClient(gDeviceClientSize.width, gDeviceClientSize.height, gWindowedPosition.x, gWindowedPosition.y,
                    plat::SWP_FRAMECHANGED | plat::SWP_SHOWWINDOW);
  } else {
    plat::SetWindowLong(gDeviceWindow, plat::GWL_STYLE, static_cast<int32_t>(gWindowStyles[1]));
    plat::SetMenu(gDeviceWindow, nullptr);
    plat::SetWindowPos(gDeviceWindow, plat::HWND_NOTOPMOST, 0, 0, ScreenWidth(), ScreenHeight(),
                       plat::SWP_FRAMECHANGED | plat::SWP_SHOWWINDOW);
    // Two black frames, so that old picture contents do not linger in the bands outside the letter
    // box. The second one finds the back buffer already set as target.
    PresentBlackBackBuffer(true);
    PresentBlackBackBuffer(false);
    if (!ReadDesktopMode()) return 0;
  }
  return 1;
}

int32_t SetWindowClientSize(int32_t windowed, int32_t clientWidth, int32_t clientHeight) {
  gWantedWindowMode = windowed ? 1 : 0;
  // Compared with the live mode, so asking for the current mode also cancels an earlier request.
  gModeSwitchPending = gWantedWindowMode != gWindowMode ? 1 : 0;
  // The width decides whether a size is taken: 0 keeps the old size, and the height comes along
  // with a new width.
  if (clientWidth != 0 && clientWidth != gDeviceClientSize.width) {
    gDeviceClientSize = {clientWidth, clientHeight};
    // In full screen, or with a switch pending, the size is only stored; ApplyWindowMode uses it
    // when it next goes to windowed.
    if (gWindowMode && !gModeSwitchPending && gDeviceWindow) {
      ResizeForClient(clientWidth, clientHeight, 0, 0,
                      plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_FRAMECHANGED | plat::SWP_SHOWWINDOW);
    }
  }
  return gModeSwitchPending;
}
