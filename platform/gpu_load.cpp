// Surface loads of the graphics device: pixels from memory or another surface, converted to the
// destination format, copied unscaled or resampled (point, or triangle through stb_image_resize).
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb_image_resize.h>

#include <algorithm>
#include <cstring>

#include "platform/gpu_internal.h"

namespace plat {

namespace {

// The source rectangle decoded into B, G, R, A rows; empty on a bad argument.
std::vector<uint8_t> DecodeSource(const void* src, GpuFormat format, uint32_t pitch,
                                  const GpuPaletteEntry* palette, const Rect& r) {
  // An empty vector is the failure signal. A rectangle that passes the checks holds at least one
  // pixel, so a good result is never empty and both loaders can simply test empty().
  std::vector<uint8_t> out;
  if (!src || r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top) return out;
  uint32_t w = static_cast<uint32_t>(r.right - r.left), h = static_cast<uint32_t>(r.bottom - r.top);
  uint32_t bytes = GpuFormatBytes(format);
  if (bytes == 0 || (format == kFormatP8 && !palette)) return out;
  // The right edge must lie within a row: right = 100 at 4 bytes a pixel needs a pitch of at least
  // 400. The product is taken in 64 bits so that it cannot wrap.
  if (static_cast<uint64_t>(r.right) * bytes > pitch) return out;
  out.resize(static_cast<size_t>(w) * h * 4);
  const uint8_t* base = static_cast<const uint8_t*>(src);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = base + static_cast<size_t>(r.top + y) * pitch + static_cast<size_t>(r.left) * bytes;
    uint8_t* o = out.data() + static_cast<size_t>(y) * w * 4;
    if (format == kFormatP8) {
      for (uint32_t x = 0; x < w; ++x, o += 4) {
        const GpuPaletteEntry& e = palette[row[x]];
        o[0] = e.blue, o[1] = e.green, o[2] = e.red, o[3] = e.flags;
      }
    } else {
      GpuDecodeRow(format, row, o, w);
    }
  }
  return out;
}

// Puts w x h B, G, R, A pixels into the rectangle of a level by the filter rule.
GpuResult StorePixels(GpuSurface* dst, const Rect* dstRect, const std::vector<uint8_t>& bgra,
                      uint32_t w, uint32_t h, uint32_t filter) {
  GpuTexture* t = dst->texture;
  GpuLevel& l = t->levels[dst->level];
  Rect d = dstRect ? *dstRect : Rect{0, 0, static_cast<int32_t>(l.width), static_cast<int32_t>(l.height)};
  if (d.left < 0 || d.top < 0 || d.right <= d.left || d.bottom <= d.top ||
      static_cast<uint32_t>(d.right) > l.width || static_cast<uint32_t>(d.bottom) > l.height) {
    return kGpuErrInvalidCall;
  }
  uint32_t dw = static_cast<uint32_t>(d.right - d.left), dh = static_cast<uint32_t>(d.bottom - d.top);
  // Zeroed because an unscaled copy may fill only part of it. A 10 x 10 source put into 16 x 16
  // with kFilterNone leaves 6 columns and 6 rows of zeros, which replace the old pixels too.
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4, 0);
  uint32_t kind = filter & 0xFF;
  // Equal sizes need no resampling, whatever the filter. With kFilterNone and unequal sizes the
  // source is cropped or padded at the right and bottom.
  if (kind == kFilterNone || (dw == w && dh == h)) {
    uint32_t cw = std::min(w, dw), ch = std::min(h, dh);
    for (uint32_t y = 0; y < ch; ++y) {
      std::memcpy(out.data() + static_cast<size_t>(y) * dw * 4, bgra.data() + static_cast<size_t>(y) * w * 4,
                  static_cast<size_t>(cw) * 4);
    }
  } else if (kind == kFilterPoint) {
    for (uint32_t y = 0; y < dh; ++y) {
      // Samples at pixel centres: h = 4 and dh = 2 read source rows 1 and 3; h = 2 and dh = 4 read
      // rows 0, 0, 1, 1. As 2y + 1 is less than 2dh, the result stays below h.
      uint32_t sy = static_cast<uint32_t>((static_cast<uint64_t>(y) * 2 + 1) * h / (2ull * dh));
      for (uint32_t x = 0; x < dw; ++x) {
        uint32_t sx = static_cast<uint32_t>((static_cast<uint64_t>(x) * 2 + 1) * w / (2ull * dw));
        std::memcpy(out.data() + (static_cast<size_t>(y) * dw + x) * 4,
                    bgra.data() + (static_cast<size_t>(sy) * w + sx) * 4, 4);
      }
    }
  } else {
    stbir_filter f = kind == kFilterBox ? STBIR_FILTER_BOX : STBIR_FILTER_TRIANGLE;
    // Alpha is filtered like the other three channels, without weighting the colours by it, and
    // the byte values are used as they are, with no sRGB conversion.
    if (!stbir_resize_uint8_generic(bgra.data(), static_cast<int>(w), static_cast<int>(h),
                                    static_cast<int>(w * 4), out.data(), static_cast<int>(dw),
                                    static_cast<int>(dh), static_cast<int>(dw * 4), 4,
                                    STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, f,
                                    STBIR_COLORSPACE_LINEAR, nullptr)) {
      return kGpuErrOutOfMemory;
    }
  }
  uint32_t bytes = GpuFormatBytes(t->format);
  if (!(t->usage & kUsageRenderTarget) && t->pool != kPoolSystemMem && !GpuHasCpuCopy(t, dst->level)) {
    // No CPU copy to keep: the rectangle goes up alone, as the format stores it.
    std::vector<uint8_t> row(static_cast<size_t>(dw) * bytes);
    for (uint32_t y = 0; y < dh; ++y) {
      uint8_t* line = out.data() + static_cast<size_t>(y) * dw * 4;
      // GL stores 8 bits per channel whatever the format, so the pixels pass through the format
      // and back; otherwise GL would hold values that the format itself cannot express.
      GpuEncodeRow(t->format, line, row.data(), dw);
      GpuDecodeRow(t->format, row.data(), line, dw);
    }
    GpuUploadRect(t, dst->level, d, out.data());
    return kGpuOk;
  }
  // The whole level is uploaded at the end, so what was drawn on a render target must be fetched
  // first, or the upload would put stale pixels around the rectangle.
  if (t->usage & kUsageRenderTarget) GpuSyncLevelFromGl(t, dst->level);
  GpuEnsureCpu(t, dst->level);
  for (uint32_t y = 0; y < dh; ++y) {
    GpuEncodeRow(t->format, out.data() + static_cast<size_t>(y) * dw * 4,
                 l.cpu.data() + (static_cast<size_t>(d.top + y) * l.width + d.left) * bytes, dw);
  }
  GpuUploadLevel(t, dst->level);
  return kGpuOk;
}

}  // namespace

GpuResult GpuLoadSurfaceFromMemory(GpuSurface* dst, const Rect* dstRect, const void* src,
                                   GpuFormat srcFormat, uint32_t srcPitch,
                                   const GpuPaletteEntry* srcPalette, const Rect& srcRect,
                                   uint32_t filter) {
  if (!dst || !dst->texture) return kGpuErrInvalidCall;
  // A locked level has its bits in the caller's hands, and an unlock that is not read-only uploads
  // them all.
  if (dst->texture->levels[dst->level].locked) return kGpuErrInvalidCall;
  std::vector<uint8_t> bgra = DecodeSource(src, srcFormat, srcPitch, srcPalette, srcRect);
  if (bgra.empty()) return kGpuErrInvalidData;
  return StorePixels(dst, dstRect, bgra, static_cast<uint32_t>(srcRect.right - srcRect.left),
                     static_cast<uint32_t>(srcRect.bottom - srcRect.top), filter);
}

GpuResult GpuLoadSurfaceFromSurface(GpuSurface* dst, const Rect* dstRect, GpuSurface* src,
                                    const Rect* srcRect, uint32_t filter) {
  if (!dst || !dst->texture || !src || !src->texture) return kGpuErrInvalidCall;
  GpuTexture* st = src->texture;
  if (st->usage & kUsageRenderTarget) GpuSyncLevelFromGl(st, src->level);
  // Makes the copy for textures that keep none; for a render target the call above has already
  // sized and filled it.
  GpuEnsureCpu(st, src->level);
  const GpuLevel& sl = st->levels[src->level];
  Rect r = srcRect ? *srcRect : Rect{0, 0, static_cast<int32_t>(sl.width), static_cast<int32_t>(sl.height)};
  // DecodeSource checks the right edge against the pitch but cannot know the height, so the bottom
  // is checked here. Negative edges become 0 to keep the cast from wrapping; DecodeSource then
  // refuses them.
  if (static_cast<uint32_t>(std::max(r.right, 0)) > sl.width ||
      static_cast<uint32_t>(std::max(r.bottom, 0)) > sl.height) {
    return kGpuErrInvalidCall;
  }
  // Copy first: source and destination may be the same level.
  std::vector<uint8_t> copy = sl.cpu;
  // Surfaces bring no palette, so a kFormatP8 source comes back empty and the load fails.
  std::vector<uint8_t> bgra = DecodeSource(copy.data(), st->format, sl.width * GpuFormatBytes(st->format),
                                           nullptr, r);
  if (bgra.empty()) return kGpuErrInvalidCall;
  return StorePixels(dst, dstRect, bgra, static_cast<uint32_t>(r.right - r.left),
                     static_cast<uint32_t>(r.bottom - r.top), filter);
}

}  // namespace plat
