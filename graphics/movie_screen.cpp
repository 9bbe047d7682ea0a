// The full-screen movie pass: with no child video window, the current frame is drawn into the
// fitted rectangle of the back buffer, black around it, and presented over the whole client area.
#include <algorithm>
#include <cstring>

#include "graphics/movie.h"
#include "platform/gpu.h"
#include "platform/media.h"

namespace {

// Shows the movie's current picture: DrawMovieScreen asks the media player for its latest frame
// and passes it on, or null when nothing new has come, and DrawMovieFrame uploads it into the
// player's own texture and draws that as one quad on a cleared back buffer. The texture stays in
// MoviePlayer between calls, so a pass without a frame repeats the previous picture. ScreenVertex
// has to match the vertex format set before the draw: a position with rhw, then one pair of
// texture coordinates.
struct ScreenVertex {
  float x, y, z, rhw;
  float u, v;
};

// The frame's texture, made again only when the frame size changes; the new frame uploaded.
bool UploadScreenFrame(MoviePlayer* player, const plat::MediaFrame& frame) {
  // The size fields count only while screenTexture is set, so a failed creation, which leaves it
  // null, is tried again at the next upload.
  if (!player->screenTexture || player->textureWidth != frame.width || player->textureHeight != frame.height) {
    plat::GpuRelease(player->screenTexture);
    player->screenTexture = nullptr;
    if (plat::GpuFailed(plat::GpuCreateTexture(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height),
                                               1, 0, plat::kFormatX8R8G8B8, plat::kPoolManaged,
                                               &player->screenTexture))) {
      player->screenTexture = nullptr;
      return false;
    }
    player->textureWidth = frame.width;
    player->textureHeight = frame.height;
  }
  plat::GpuLockedRect locked{};
  if (plat::GpuFailed(plat::GpuLockTexture(player->screenTexture, 0, nullptr, plat::kLockDiscard, &locked))) return false;
  // Rows are copied one by one because the texture's pitch may be larger than the frame's packed
  // rows. At width 854 a packed row is 3416 bytes; copying the picture in one block would slant it
  // wherever the pitch differs.
  const size_t row = static_cast<size_t>(frame.width) * 4;
  for (int32_t y = 0; y < frame.height; ++y) {
    std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * y,
                frame.bgra + row * static_cast<size_t>(y), row);
  }
  plat::GpuUnlockTexture(player->screenTexture, 0);
  return true;
}

}  // namespace

int32_t DrawMovieScreen(MoviePlayer* player, const plat::Rect& client, plat::WindowHandle window) {
  if (!player || !player->media) return 0;
  plat::MediaFrame frame;
  bool fresh = false;
  // A frame that was seen before is still uploaded when the player has no texture, for instance
  // after a failed creation. Otherwise null saves the copy.
  const bool have = plat::MediaLatestFrame(player->media, &frame, &fresh) && (fresh || !player->screenTexture);
  return DrawMovieFrame(player, have ? &frame : nullptr, client, window);
}

int32_t DrawMovieFrame(MoviePlayer* player, const plat::MediaFrame* frame, const plat::Rect& client,
                       plat::WindowHandle window) {
  const int32_t cw = client.right - client.left, ch = client.bottom - client.top;
  if (!player || cw <= 0 || ch <= 0) return 0;
  if (frame && frame->bgra && frame->width > 0 && frame->height > 0) UploadScreenFrame(player, *frame);
  plat::GpuSurface* back = nullptr;
  if (plat::GpuFailed(plat::GpuGetBackBuffer(0, &back))) return 0;
  plat::GpuSurfaceDesc desc{};
  plat::GpuGetSurfaceDesc(back, &desc);
  plat::GpuSetRenderTarget(0, back);
  // The reference is dropped here so that the early return below does not leak it.
  plat::GpuRelease(back);
  if (plat::GpuFailed(plat::GpuBeginScene())) return 0;
  plat::GpuClear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
  // Until a first frame has been uploaded there is no texture, and the pass presents plain black.
  if (player->screenTexture) {
    // The fitted rectangle in client pixels, scaled to the back buffer that is shown over the client.
    const plat::Rect fit = player->videoRect.right > player->videoRect.left ? player->videoRect : FitMovieRect(client);
    // Example: a 1600 x 1000 client has the fit (0, 50, 1600, 950). With a 1280 x 720 back buffer
    // sx is 0.8 and sy 0.72, so the quad runs from (-0.5, 35.5) to (1279.5, 683.5). The half pixel
    // lines texel centres up with pixel centres.
    const float sx = static_cast<float>(desc.width) / static_cast<float>(cw);
    const float sy = static_cast<float>(desc.height) / static_cast<float>(ch);
    const float l = static_cast<float>(fit.left - client.left) * sx - 0.5f;
    const float t = static_cast<float>(fit.top - client.top) * sy - 0.5f;
    const float r = static_cast<float>(fit.right - client.left) * sx - 0.5f;
    const float b = static_cast<float>(fit.bottom - client.top) * sy - 0.5f;
    // Triangle-strip order: top left, top right, bottom left, bottom right. Swapping the last two
    // would fold the quad.
    const ScreenVertex quad[4] = {{l, t, 0, 1, 0, 0}, {r, t, 0, 1, 1, 0}, {l, b, 0, 1, 0, 1}, {r, b, 0, 1, 1, 1}};
    plat::GpuSetPixelShader(nullptr);
    plat::GpuSetRenderState(plat::kRsAlphaBlendEnable, 0);
    plat::GpuSetTexture(0, player->screenTexture);
    plat::GpuSetTexture(1, nullptr);
    plat::GpuSetTextureStageState(0, plat::kTssColorOp, plat::kTopSelectArg1);
    plat::GpuSetTextureStageState(0, plat::kTssColorArg1, plat::kTaTexture);
    plat::GpuSetTextureStageState(0, plat::kTssAlphaOp, plat::kTopSelectArg1);
    plat::GpuSetTextureStageState(0, plat::kTssAlphaArg1, plat::kTaTexture);
    plat::GpuSetTextureStageState(1, plat::kTssColorOp, plat::kTopDisable);
    plat::GpuSetTextureStageState(1, plat::kTssAlphaOp, plat::kTopDisable);
    plat::GpuSetSamplerState(0, plat::kSampMagFilter, plat::kTexFilterLinear);
    plat::GpuSetSamplerState(0, plat::kSampMinFilter, plat::kTexFilterLinear);
    plat::GpuSetSamplerState(0, plat::kSampAddressU, plat::kAddressClamp);
    plat::GpuSetSamplerState(0, plat::kSampAddressV, plat::kAddressClamp);
    plat::GpuSetVertexFormat(plat::kFvfXyzRhw | plat::kFvfTex1);
    plat::GpuDrawPrimitiveUp(plat::kPrimTriangleStrip, 2, quad, sizeof(ScreenVertex));
    plat::GpuSetTexture(0, nullptr);
    plat::GpuSetTextureStageState(0, plat::kTssColorOp, plat::kTopModulate);  // the stage's default again
  }
  plat::GpuEndScene();
  return plat::GpuFailed(plat::GpuPresent(nullptr, nullptr, window)) ? 0 : 1;
}
