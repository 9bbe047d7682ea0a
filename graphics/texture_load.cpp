// Image loading into texture slots: format choice, masks kept in memory, tile grid, palette
// alpha, shadow, colour level and tone curves, and the tiles themselves.
#include <algorithm>
#include <cstring>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/texture_image.h"
#include "graphics/texture_internal.h"
#include "graphics/tone.h"
#include "platform/text.h"

using plat::GpuFormat;

namespace {

// One side of the tiled texture: above half the tile size a multiple of it, else 16, 32, 64, 128.
int32_t TiledSide(int32_t s, int32_t maxTile) {
  // Rounds up to whole tiles: with maxTile 256, a side of 300 gives 555 / 256 = 2 tiles, so 512,
  // while 100 is not above 128 and falls through to 128.
  if (s > maxTile / 2) return (s + maxTile - 1) / maxTile * maxTile;
  if (s <= 16) return 16;
  if (s <= 32) return 32;
  if (s <= 64) return 64;
  return 128;
}

// Doubles from 16, so 300 gives 512 and 10 gives 16; the result stays within 16 to 4096.
int32_t NextPowerOfTwo(int32_t s) {
  int32_t p = 16;
  while (p < s && p < 4096) p *= 2;
  return p;
}

bool DitherOn(uint32_t flags) { return !(flags & kLoadNoDither) && gImageLoadDither != 0; }

// gImageLoadDither is both the switch that DitherOn tests and the filter bits added here, so a
// nonzero value must be a valid dither filter.
uint32_t LoadFilter(uint32_t base, uint32_t flags) {
  return base | plat::kFilterMirror | (flags & kLoadNoDither ? 0 : gImageLoadDither);
}

// Alpha of an 8-bit image's palette (already in red-green-blue-alpha order); firstBytes holds the
// first byte of each entry as the file gave it.
void SetPaletteAlpha(uint8_t* rgba, const uint8_t* firstBytes, const ImageInfo& info, uint8_t kind, GpuFormat format,
                     uint32_t flags) {
  // Only the fourth byte of each entry is written. Masks take their alpha from the file's first
  // byte, and images without alpha become opaque. For dithered A1R5G5B5 the alpha is forced to 0
  // or 255 (240 gives 0, 241 gives 255), so no in-between value reaches the one-bit conversion.
  for (int i = 0; i < 256; ++i) {
    uint8_t& a = rgba[i * 4 + 3];
    if (kind == kKindMask) {
      a = firstBytes[i];
    } else if (!info.hasAlpha) {
      a = 255;
    } else if (format == plat::kFormatA1R5G5B5 && DitherOn(flags)) {
      a = a > 240 ? 255 : 0;
    }
  }
  // Entry 0 is the transparent colour of a keyed image. This comes after the loop, which would
  // otherwise overwrite it.
  if (kind == kKindKeyed) rgba[3] = 0;
}

// The shadow: the image darkened through the mask texture's alpha, standing on the bottom edge.
void ApplyShadow(WorkImage* image, int32_t shadowX, int32_t maskSlot, const char* shadowTone) {
  // A slot of -1 means no shadow. A mask made by KeepMask is turned away below as well, because
  // its single tile pointer stays null.
  if (maskSlot < 0 || maskSlot >= kTextureSlotCount) return;
  TextureSlot& m = gTextureSlots[maskSlot];
  if (!m.InUse || m.Tiles == nullptr || m.Tiles[0] == nullptr) return;
  if (image->info.bitsPerPixel == 24) {
    WarningBox(nullptr, "%s", SJIS("24ビットに対する影はまだ未実装"));
    return;
  }
  if (image->info.bitsPerPixel != 32) return;
  plat::Rect r{0, 0, 1280, 720};
  plat::GpuLockedRect locked{};
  if (plat::GpuFailed(plat::GpuLockTexture(m.Tiles[0], 0, &r, plat::kLockReadOnly, &locked))) return;
  int32_t w = image->info.width, h = image->info.height;
  // The image is centred on a 1280 x 720 mask: with shadowX 0, a 400 x 600 image starts at x 440,
  // y 120. The mask pitch is passed in pixels, hence the division by 4, and the parts of the image
  // outside the mask area are clipped by ApplyToneCurveMasked.
  ApplyToneCurveMasked(image->pixels.data(), static_cast<uint8_t*>(locked.bits), shadowX + (1280 - w) / 2, 720 - h, w,
                       locked.pitch / 4, h, shadowTone, "bak", 0);
  plat::GpuUnlockTexture(m.Tiles[0], 0);
}

// Colour level and both tone curves on the palette or the pixels.
void ApplyColourSteps(WorkImage* image, uint8_t* paletteRgba, int32_t level, const char* tone1, const char* tone2) {
  // The level comes first and then each curve works on the result of the one before, so the order
  // matters. A null or empty curve name leaves the pixels as they are.
  int32_t count = image->info.width * image->info.height;
  uint8_t* px = image->pixels.data();
  const char* tones[2] = {tone1, tone2};
  switch (image->info.bitsPerPixel) {
    case 8:
      // For 8-bit images only the 256 palette entries change, not the indices. LoadTiles hands the
      // palette over with red first, so the curves are called with swap 1 to send each byte
      // through its own colour's curve.
      GrayscaleImage(paletteRgba, 256, level, 0);
      for (const char* t : tones) ApplyToneCurveBgra(paletteRgba, 256, t, nullptr, 1);
      break;
    case 24:
      GrayscaleBgr(px, count, level);
      // ApplyToneCurveBgr reads swap the other way round, so 1 here means the same unswapped blue,
      // green, red order as the 0 in the 32-bit case.
      for (const char* t : tones) ApplyToneCurveBgr(px, count, t, nullptr, 1);
      break;
    case 32:
      GrayscaleImage(px, count, level, 0);
      for (const char* t : tones) ApplyToneCurveBgra(px, count, t, nullptr, 0);
      break;
    default: break;
  }
}

// Step 4: a mask kept in memory, one byte per pixel from its palette entry's first byte.
int32_t KeepMask(TextureSlot* s, const WorkImage& image, uint32_t flags) {
  // Returns 0 for images that are not 8-bit or when memory runs out; the caller then frees the
  // slot, including anything already attached to it.
  int32_t w = image.info.width, h = image.info.height;
  if (image.info.bitsPerPixel != 8) return 0;
  s->KeptPixels = new (std::nothrow) uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h)];
  if (s->KeptPixels == nullptr || !AllocTiles(s, 1, 1)) return 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Mirrors each row while copying: in a row of 4, x 0 reads pixel 3 and x 3 reads pixel 0.
      int32_t sx = (flags & kLoadMirrorMask) ? w - 1 - x : x;
      uint8_t index = image.pixels[static_cast<size_t>(y) * w + sx];
      s->KeptPixels[static_cast<size_t>(y) * w + x] = image.info.palette[index * 4u];
    }
  }
  s->TextureWidth = s->TileWidth = s->ImageWidth = static_cast<int16_t>(w);
  s->TextureHeight = s->TileHeight = s->ImageHeight = static_cast<int16_t>(h);
  s->InUse = 1;
  return 1;
}

// Fit loads: the picture as one A8R8G8B8 texture of power-of-two sides.
int32_t LoadFit(TextureSlot* s, WorkImage* image, uint32_t flags, int32_t half, int32_t mipmaps, int32_t level,
                const char* tone1, const char* tone2, int32_t shadowX, int32_t maskSlot, const char* shadowTone,
                const char* name) {
  // Every accepted depth is first widened to 4-byte blue, green, red, alpha pixels, so the shadow,
  // the colour steps and the upload handle one layout. Returning 0 leaves the cleanup of the slot
  // to LoadImageTextureImpl.
  const ImageInfo& info = image->info;
  int32_t w = info.width, h = info.height;
  bool mask = info.bitsPerPixel == 8 && s->Format == plat::kFormatA8;
  if (info.bitsPerPixel == 16) {
    WarningBox(nullptr, "%s", SJIS("16bit素材です、ロードしません。"));
    return 0;
  }
  // The zero fill matters for masks, which write only the alpha byte and leave the colour black.
  std::vector<uint8_t> argb(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  // The palette keeps the file's byte order here, because its entries are copied straight into the
  // A8R8G8B8 pixels; LoadTiles has to swap red and blue for the device palette instead.
  std::array<uint8_t, 1024> pal = info.palette;
  if (!mask && info.bitsPerPixel == 8) {
    std::array<uint8_t, 256> first{};
    for (int i = 0; i < 256; ++i) first[i] = pal[i * 4];
    // A8R8G8B8 is passed as the format, so the one-bit alpha threshold does not apply to fit
    // loads.
    SetPaletteAlpha(pal.data(), first.data(), info, s->Kind, plat::kFormatA8R8G8B8, flags);
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* d = &argb[(static_cast<size_t>(y) * w + x) * 4];
      const uint8_t* src = &image->pixels[(static_cast<size_t>(y) * w + x) * image->bytesPerPixel];
      if (mask) {
        int32_t sx = (flags & kLoadMirrorMask) ? w - 1 - x : x;
        uint8_t a = pal[image->pixels[static_cast<size_t>(y) * w + sx] * 4u];
        // A negative mask inverts its alpha here, and the inversion of the finished texture
        // further down skips masks, so it happens once.
        d[3] = (flags & kLoadNegative) ? static_cast<uint8_t>(255 - a) : a;
      } else if (info.bitsPerPixel == 8) {
        std::memcpy(d, &pal[src[0] * 4u], 4);
      } else {
        d[0] = src[0];
        d[1] = src[1];
        d[2] = src[2];
        d[3] = info.bitsPerPixel == 32 ? src[3] : 255;
      }
    }
  }
  WorkImage buffer;
  buffer.info = info;
  buffer.info.bitsPerPixel = 32;
  buffer.bytesPerPixel = 4;
  buffer.pixels = std::move(argb);
  // The buffer is marked as 32-bit, so 8-bit and 24-bit pictures get a shadow here although
  // ApplyShadow turns those depths away. For the same reason ApplyColourSteps does not touch the
  // null palette.
  ApplyShadow(&buffer, shadowX, maskSlot, shadowTone);
  ApplyColourSteps(&buffer, nullptr, level, tone1, tone2);

  // A 300 x 200 picture gets a 512 x 256 texture, or 256 x 128 at half size.
  int32_t tw = NextPowerOfTwo(w), th = NextPowerOfTwo(h);
  if (half) {
    tw /= 2;
    th /= 2;
  }
  if (static_cast<uint32_t>(tw) > gDeviceCaps.maxTextureWidth) {
    WarningBox(nullptr,
               SJIS("fit オプションを指定したテクスチャは、最大テクスチャサイズを超えることはできません。[%s,%d,%d]"),
               name, tw, th);
    return 0;
  }
  if (!AllocTiles(s, 1, 1)) return 0;
  plat::GpuResult r = plat::GpuCreateTexture(static_cast<uint32_t>(tw), static_cast<uint32_t>(th), mipmaps ? 2 : 1, 0,
                                             plat::kFormatA8R8G8B8, plat::kPoolManaged, &s->Tiles[0]);
  if (plat::GpuFailed(r)) {
    ReportTextureError(r);
    return 0;
  }
  plat::Rect src{0, 0, w, h};
  // Rounds up so that an odd last column or row is kept: 301 pixels become 151.
  plat::Rect dst = half ? plat::Rect{0, 0, (w + 1) / 2, (h + 1) / 2} : src;
  // Each level is scaled from the full picture, not from the level before it. Only the unscaled
  // first level goes without a target rectangle and a filter.
  for (uint32_t lv = 0; lv < (mipmaps ? 2u : 1u); ++lv) {
    plat::GpuSurface* surface = nullptr;
    r = plat::GpuGetSurfaceLevel(s->Tiles[0], lv, &surface);
    if (!plat::GpuFailed(r)) {
      bool scaled = half || lv > 0;
      r = plat::GpuLoadSurfaceFromMemory(surface, scaled ? &dst : nullptr, buffer.pixels.data(),
                                         plat::kFormatA8R8G8B8, static_cast<uint32_t>(w) * 4, nullptr, src,
                                         scaled ? plat::kFilterTriangle : plat::kFilterNone);
      // The surface is released whether or not the copy worked; the result is tested afterwards.
      plat::GpuRelease(surface);
    }
    if (plat::GpuFailed(r)) {
      ReportTextureError(r);
      return 0;
    }
    dst = {0, 0, std::max(1, dst.right / 2), std::max(1, dst.bottom / 2)};
  }
  // Runs on the finished tile, after shadow and tone curves, and inverts all four bytes, alpha and
  // the area around the picture included. Rows are stepped by the locked pitch, which may be
  // longer than tw * 4.
  if ((flags & kLoadNegative) && !mask) {
    plat::GpuLockedRect locked{};
    if (!plat::GpuFailed(plat::GpuLockTexture(s->Tiles[0], 0, nullptr, 0, &locked))) {
      for (int32_t y = 0; y < th; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
        for (int32_t i = 0; i < tw * 4; ++i) row[i] = static_cast<uint8_t>(~row[i]);
      }
      plat::GpuUnlockTexture(s->Tiles[0], 0);
    }
  }
  // Replaces the format chosen earlier, such as kFormatA8 for a mask, with the one the tile really
  // has.
  s->Format = plat::kFormatA8R8G8B8;
  // The texture size is kept at full scale and the tile size as created: a half-size 300-wide
  // picture has TextureWidth 512 and TileWidth 256.
  s->TextureWidth = static_cast<int16_t>(tw * (half ? 2 : 1));
  s->TextureHeight = static_cast<int16_t>(th * (half ? 2 : 1));
  s->TileWidth = static_cast<int16_t>(tw);
  s->TileHeight = static_cast<int16_t>(th);
  s->InUse = 1;
  return 1;
}

// Steps 5 to 11: the tiled texture.
int32_t LoadTiles(TextureSlot* s, WorkImage* image, uint32_t flags, int32_t half, int32_t mipmaps, int32_t maxTile,
                  int32_t level, const char* tone1, const char* tone2, int32_t shadowX, int32_t maskSlot,
                  const char* shadowTone) {
  const ImageInfo& info = image->info;
  int32_t w = info.width, h = info.height;
  // Also keeps the divisions in TiledSide away from zero.
  if (maxTile < 16) maxTile = 16;
  int32_t tw = TiledSide(w, maxTile), th = TiledSide(h, maxTile);
  // Raises the short side of a very long picture, since tiles are square and the short side limits
  // them. With maxTile 256, a 1024 x 10 picture first gets 1024 x 16; the height then becomes 64,
  // giving 16 tiles of 64 instead of 64 tiles of 16.
  if (tw > th * 16) th = TiledSide(tw / 16, maxTile);
  if (th > tw * 16) tw = TiledSide(th / 16, maxTile);
  int32_t div = half ? 2 : 1;
  tw /= div;
  th /= div;
  // For a 300 x 100 picture with maxTile 256 the sides are 512 x 128, so the tile is 128 in a 4 x
  // 1 grid. At half size they are 256 x 64, and the tile is 64 in the same grid.
  int32_t tile = std::min({tw, th, maxTile / div});
  if (tile <= 0) return 0;
  int32_t columns = tw / tile, rows = th / tile;
  if (columns > 16 || rows > 16) DebugLog("texture grid %d x %d for %s\n", columns, rows, s->FileName);
  if (info.bitsPerPixel == 16) {
    WarningBox(nullptr, "%s", SJIS("16bit素材です、ロードしません。"));
    return 0;
  }

  std::array<uint8_t, 1024> pal = info.palette;
  if (info.bitsPerPixel == 8) {
    std::array<uint8_t, 256> first{};
    for (int i = 0; i < 256; ++i) {
      // The first byte is saved before the swap, because SetPaletteAlpha needs it as the file gave
      // it and the swap puts red there.
      first[i] = pal[i * 4];
      std::swap(pal[i * 4], pal[i * 4 + 2]);
    }
    SetPaletteAlpha(pal.data(), first.data(), info, s->Kind, static_cast<GpuFormat>(s->Format), flags);
  } else if (info.bitsPerPixel == 32 && s->Format == plat::kFormatA1R5G5B5 && DitherOn(flags)) {
    // The same forcing to 0 or 255 as for palettes, but on the pixels' own alpha and with the
    // limit at 250.
    for (size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = image->pixels[i] > 250 ? 255 : 0;
  }
  // The shadow goes in before the colour steps, so the level and the curves act on the darkened
  // pixels too.
  ApplyShadow(image, shadowX, maskSlot, shadowTone);
  ApplyColourSteps(image, pal.data(), level, tone1, tone2);

  std::array<plat::GpuPaletteEntry, 256> gpuPalette{};
  // Must follow ApplyColourSteps, which for 8-bit images changes pal and nothing else.
  ToGpuPalette(pal.data(), gpuPalette.data());
  GpuFormat srcFormat = info.bitsPerPixel == 8    ? plat::kFormatP8
                        : info.bitsPerPixel == 24 ? plat::kFormatR8G8B8
                                                  : plat::kFormatA8R8G8B8;
  uint32_t pitch = static_cast<uint32_t>(info.rowBytes);
  if (!AllocTiles(s, columns, rows)) return 0;
  int32_t shownW = w / div, shownH = h / div;
  for (int32_t r = 0; r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      plat::GpuTexture** t = &s->Tiles[r * columns + c];
      plat::GpuResult res = plat::GpuCreateTexture(static_cast<uint32_t>(tile), static_cast<uint32_t>(tile),
                                                   mipmaps ? 2 : 1, 0, static_cast<GpuFormat>(s->Format),
                                                   plat::kPoolManaged, t);
      // Tiles wholly beyond the picture are created but not filled. A 600 x 100 picture with
      // maxTile 256 has six tiles of 128, and the last starts at 640, past its edge.
      if (!plat::GpuFailed(res) && c * tile < shownW && r * tile < shownH) {
        // The source rectangle is in full-size pixels, hence the factor div, and is cut at the
        // picture's right and bottom edges.
        plat::Rect src{c * tile * div, r * tile * div, std::min((c + 1) * tile * div, w),
                       std::min((r + 1) * tile * div, h)};
        // At half size the rectangle is scaled into its own half-size part of the tile, never
        // stretched over the whole tile.
        plat::Rect dst{0, 0, (src.right - src.left + div - 1) / div, (src.bottom - src.top + div - 1) / div};
        for (uint32_t lv = 0; lv < (mipmaps ? 2u : 1u) && !plat::GpuFailed(res); ++lv) {
          plat::GpuSurface* surface = nullptr;
          res = plat::GpuGetSurfaceLevel(*t, lv, &surface);
          if (plat::GpuFailed(res)) break;
          bool scaled = half || lv > 0;
          res = plat::GpuLoadSurfaceFromMemory(surface, scaled ? &dst : nullptr, image->pixels.data(), srcFormat, pitch,
                                               gpuPalette.data(), src,
                                               LoadFilter(scaled ? plat::kFilterTriangle : plat::kFilterNone, flags));
          plat::GpuRelease(surface);
          dst = {0, 0, std::max(1, dst.right / 2), std::max(1, dst.bottom / 2)};
        }
      }
      // Catches a failure of the create, surface or copy call alike. Tiles already made stay in
      // the slot for the caller to free.
      if (plat::GpuFailed(res)) {
        ReportTextureError(res);
        return 0;
      }
    }
  }
  s->TextureWidth = static_cast<int16_t>(columns * tile * div);
  s->TextureHeight = static_cast<int16_t>(rows * tile * div);
  s->TileWidth = static_cast<int16_t>(std::min(tile, tw));
  s->TileHeight = static_cast<int16_t>(std::min(tile, th));
  // Set only once every tile is filled, so a failed load does not mark the slot as in use.
  s->InUse = 1;
  return 1;
}

}  // namespace

int32_t LoadImageTextureImpl(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                             const char* toneCurve, const char* toneCurve2, int32_t level, int32_t shadowX,
                             int32_t shadowMaskSlot, const char* shadowTone, const char* folder, int32_t maxTile,
                             int32_t fit) {
  // The old texture goes first, so a load that fails leaves the slot empty. The slot number is
  // used unchecked and must already be valid, and the names must not point into the slot being
  // freed.
  FreeTextureImpl(slot);
  TextureSlot* s = &gTextureSlots[slot];
  if (fileName == nullptr) return 0;
  // These fields and the names below are what RestoreTextures uses to repeat the load after a
  // device loss.
  s->Kind = static_cast<uint8_t>(flags & kLoadKindMask);
  s->Fit = fit ? 1 : 0;
  s->Half = half ? 1 : 0;
  s->Level = level;
  s->LoadFlags = flags;
  s->Loader = kLoaderImage;
  // The clamp makes the value fit 16 bits; RestoreTextures reads a stored 0 as 256.
  s->MaxTile = static_cast<int16_t>(std::clamp(maxTile, 0, 4096));
  if (!KeepLoadNames(s, fileName, toneCurve, toneCurve2, folder)) {
    FreeTextureImpl(slot);
    return 0;
  }

  GpuFormat format;
  if (s->Kind == kKindMask) {
    if (!DesktopIs32Bit()) {
      FreeTextureImpl(slot);
      return 0;
    }
    format = plat::kFormatA8;
  } else {
    format = CheckTextureSize(-1, -1) ? ChooseLoadFormat(s->Kind, fileName, false) : plat::kFormatUnknown;
    if (format == plat::kFormatUnknown) {
      FreeTextureImpl(slot);
      return 0;
    }
  }
  s->Format = format;

  WorkImage image;
  // A missing file is reported only for fit loads; the others fail without that warning.
  if (!ReadWorkImage(LoadFolder(folder), fileName, (flags & kLoadInvertRows) != 0, fit != 0, &image)) {
    FreeTextureImpl(slot);
    return 0;
  }
  s->ImageWidth = static_cast<int16_t>(image.info.width);
  s->ImageHeight = static_cast<int16_t>(image.info.height);

  int32_t ok;
  // Tested before the mask format, so a mask loaded with fit becomes a real texture instead of
  // kept bytes.
  if (fit) {
    ok = LoadFit(s, &image, flags, half, mipmaps, level, toneCurve, toneCurve2, shadowX, shadowMaskSlot, shadowTone,
                 fileName);
  } else if (format == plat::kFormatA8) {
    ok = KeepMask(s, image, flags);
  } else {
    ok = LoadTiles(s, &image, flags, half, mipmaps, maxTile, level, toneCurve, toneCurve2, shadowX, shadowMaskSlot,
                   shadowTone);
  }
  if (!ok) FreeTextureImpl(slot);
  return ok ? 1 : 0;
}
