// Texture slots made without an image file: blank render targets, movie textures, captures of the
// back buffer, copies, thumbnails from memory, and the read-back of a render target.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/movie.h"
#include "graphics/texture_internal.h"
#include "platform/text.h"

namespace {

// Fills slots from the device, a movie or memory instead of an image file. The makers empty the
// target slot, take a grid from AllocTiles, create and fill its tiles, then record format and
// sizes; on failure they leave the slot empty. A blank render target gets only an empty one-tile
// grid marked as pending, and ReadBackTextureImpl refuses it until its state says that the texture
// exists. Scaled captures, rectangle copies and duplicates go through LoadTileFromSurface. Because
// the target is emptied first, the two copying functions deal with equal slot numbers before
// anything else.
bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Creates the slot's tile texture i and loads it from a surface (null rectangle: all of it).
plat::GpuResult LoadTileFromSurface(plat::GpuTexture* tile, plat::GpuSurface* src, const plat::Rect* srcRect,
                                    uint32_t filter) {
  // The tile texture must exist already; only its level 0 is filled. With no target rectangle the
  // source is fitted to the whole tile as the filter says. The surface reference is dropped
  // whether or not the load worked.
  plat::GpuSurface* dst = nullptr;
  plat::GpuResult r = plat::GpuGetSurfaceLevel(tile, 0, &dst);
  if (!plat::GpuFailed(r)) r = plat::GpuLoadSurfaceFromSurface(dst, nullptr, src, srcRect, filter);
  plat::GpuRelease(dst);
  return r;
}

// Captures: each side up to 16, 32, 64 or 128 rounds to that, larger to a multiple of 256.
int32_t CaptureSide(int32_t s) {
  // 100 gives 128, 129 gives (384 / 256) * 256 = 256, and 640 gives 768. The smaller of two
  // results, capped at 256, divides both, so the capture grid comes out in whole tiles.
  for (int32_t p : {16, 32, 64, 128}) {
    if (s <= p) return p;
  }
  return (s + 255) / 256 * 256;
}

}  // namespace

int32_t CreateBlankTextureImpl(int32_t slot, int32_t width, int32_t height) {
  // All checks come before the slot is freed, so a refused call leaves the old picture in place.
  if (!gFullRenderMode || FormatSupport(plat::kFormatA8R8G8B8) == 0) return 0;
  // The sign is tested first, because a negative size cast to unsigned would no longer look
  // negative.
  if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > gDeviceCaps.maxTextureWidth ||
      static_cast<uint32_t>(height) > gDeviceCaps.maxTextureHeight) {
    WarningBox(nullptr, SJIS("使用できるテクスチャの幅を超えています。[レンダリングターゲット %d,%d pixel]"), width, height);
    return 0;
  }
  for (int32_t side : {width, height}) {
    if (!IsPowerOfTwo(side)) {
      WarningBox(nullptr, SJIS("２のべき乗のサイズを指定してください［%d］"), side);
      return 0;
    }
  }
  FreeTextureImpl(slot);
  TextureSlot* s = &gTextureSlots[slot];
  // The single tile reference stays null here; no device texture is made yet.
  if (!AllocTiles(s, 1, 1)) return 0;
  s->InUse = 1;
  s->Kind = 1;
  s->Fit = 1;
  s->Format = plat::kFormatA8R8G8B8;
  s->TextureWidth = s->TileWidth = s->ImageWidth = static_cast<int16_t>(width);
  s->TextureHeight = s->TileHeight = s->ImageHeight = static_cast<int16_t>(height);
  s->TileState = kTilesTargetPending;
  return 1;
}

int32_t CreateMovieTextureImpl(int32_t slot, const char* movieFile) {
  // Also clears a movie record this slot still holds, before a new source is opened. From here on
  // a failed call leaves the slot empty.
  FreeTextureImpl(slot);
  plat::GpuFormat format = plat::kFormatUnknown;
  const plat::GpuFormat list32[] = {plat::kFormatR8G8B8, plat::kFormatX8R8G8B8, plat::kFormatA8R8G8B8};
  const plat::GpuFormat list16[] = {plat::kFormatR5G6B5, plat::kFormatX1R5G5B5, plat::kFormatA1R5G5B5};
  // The first supported format in the list wins. It has to be settled before the source is opened,
  // since OpenMovieSource is given it.
  for (plat::GpuFormat f : DesktopIs32Bit() ? std::span<const plat::GpuFormat>(list32)
                                            : std::span<const plat::GpuFormat>(list16)) {
    if (FormatSupport(f)) {
      format = f;
      break;
    }
  }
  if (format == plat::kFormatUnknown) {
    WarningBox(nullptr, "%s", SJIS("適正なテクスチャーフォーマットが存在しません"));
    return 0;
  }
  // The frame source may report no size at all; such a movie cannot get a texture.
  int32_t w = 0, h = 0;
  int32_t record = OpenMovieSource(movieFile, &w, &h, format);
  // Valid records are 0 to 7. Until the slot is marked in use, each failure below has to clear the
  // record itself.
  if (record < 0 || record >= 8) return 0;
  if (w <= 0 || h <= 0) {
    ClearMovieRecord(record);
    return 0;
  }
  int32_t tw = TileableSide(w), th = TileableSide(h);
  if (tw > 1024 || th > 1024) {
    WarningBox(nullptr, SJIS("現在の設定では、%d を超えるサイズのテクスチャーは生成できません"), 1024);
    ClearMovieRecord(record);
    return 0;
  }
  // A 320 x 240 movie rounds to 320 x 256 and gets 64-texel tiles, 5 x 4 of them. One of 20 x 100
  // rounds to 32 x 128 and gets four 32-texel tiles in a column.
  int32_t tile = std::min({tw, th, 64});
  TextureSlot* s = &gTextureSlots[slot];
  if (!AllocTiles(s, tw / tile, th / tile)) {
    ClearMovieRecord(record);
    return 0;
  }
  s->Kind = 2;
  // Type and Record are set before the tiles are created, because FreeTextureImpl reads them to
  // clear the record if a tile fails.
  s->Type = kSlotMovie;
  s->Record = static_cast<int16_t>(record);
  s->Format = format;
  s->InUse = 1;  // from here on FreeTexture also clears the movie record
  if (!CreateSlotTiles(slot, tile, format)) return 0;
  SetTiledSizes(s, tw, th, tile, w, h);
  return 1;
}

int32_t CaptureBackBufferImpl(int32_t slot) {
  FreeTextureImpl(slot);
  plat::GpuSurface* back = nullptr;
  if (plat::GpuFailed(plat::GpuGetBackBuffer(0, &back))) return 0;
  plat::GpuSurfaceDesc desc{};
  plat::GpuGetSurfaceDesc(back, &desc);
  plat::GpuLockedRect locked{};
  if (plat::GpuFailed(plat::GpuLockRect(back, nullptr, plat::kLockReadOnly, &locked))) {
    plat::GpuRelease(back);
    return 0;
  }
  // Limited to the surface's own height, so the copy below does not run past the locked rows.
  int32_t rows = std::min<int32_t>(gScreenObjectSize.height, static_cast<int32_t>(desc.height));
  // At least 1, because the pitch is divided by it below.
  uint32_t bytes = std::max<uint32_t>(plat::GpuFormatBytes(desc.format), 1);
  // The rows are copied whole, padding included, so that the back buffer can be unlocked and
  // released before any texture is created.
  std::vector<uint8_t> copy(static_cast<size_t>(locked.pitch) * static_cast<size_t>(std::max(rows, 0)));
  std::memcpy(copy.data(), locked.bits, copy.size());
  plat::GpuUnlockRect(back);
  plat::GpuRelease(back);

  // The width comes from the pitch, not from the surface description: 2560 bytes at 4 per pixel
  // are 640 pixels, and padding at the row ends would count as picture.
  int32_t w = locked.pitch / static_cast<int32_t>(bytes), h = rows;
  int32_t tw = CaptureSide(w), th = CaptureSide(h);
  // 640 x 480 rounds to 768 x 512, which makes 3 x 2 tiles of 256.
  int32_t tile = std::min({tw, th, 256});
  TextureSlot* s = &gTextureSlots[slot];
  if (h <= 0 || !AllocTiles(s, tw / tile, th / tile)) return 0;
  s->Kind = 2;
  s->Format = gDesktopMode.format;
  for (int32_t r = 0; r < s->TileRows; ++r) {
    for (int32_t c = 0; c < s->TileColumns; ++c) {
      plat::GpuTexture** t = &s->Tiles[r * s->TileColumns + c];
      plat::GpuResult res = plat::GpuCreateTexture(static_cast<uint32_t>(tile), static_cast<uint32_t>(tile), 1, 0,
                                                   gDesktopMode.format, plat::kPoolManaged, t);
      // Rounding can add tiles that lie wholly outside the picture; they are created but not
      // loaded. At 640 x 100 the tiles are 128 wide, and the sixth column starts at 640, just past
      // the edge.
      if (!plat::GpuFailed(res) && c * tile < w && r * tile < h) {
        plat::GpuSurface* dst = nullptr;
        res = plat::GpuGetSurfaceLevel(*t, 0, &dst);
        // Cut at the picture's edge: for 640 x 480, column 2 of row 1 reads x 512 to 640 and y 256
        // to 480. The load does not scale.
        plat::Rect src{c * tile, r * tile, std::min((c + 1) * tile, w), std::min((r + 1) * tile, h)};
        if (!plat::GpuFailed(res)) {
          res = plat::GpuLoadSurfaceFromMemory(dst, nullptr, copy.data(), desc.format,
                                               static_cast<uint32_t>(locked.pitch), nullptr, src, plat::kFilterNone);
        }
        plat::GpuRelease(dst);
      }
      if (plat::GpuFailed(res)) {
        ReportTextureError(res);
        FreeTextureImpl(slot);
        return 0;
      }
    }
  }
  SetTiledSizes(s, tw, th, tile, w, h);
  s->InUse = 1;
  return 1;
}

int32_t CaptureBackBufferScaledImpl(int32_t slot, int32_t width, int32_t height) {
  FreeTextureImpl(slot);
  TextureSlot* s = &gTextureSlots[slot];
  plat::GpuSurface* back = nullptr;
  // A bad size becomes an error code, so that it takes the same cleanup path as a failed device
  // call.
  plat::GpuResult r = width > 0 && height > 0 ? plat::GpuGetBackBuffer(0, &back) : plat::kGpuErrInvalidCall;
  if (!plat::GpuFailed(r) && AllocTiles(s, 1, 1)) {
    r = plat::GpuCreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                               plat::kFormatA8R8G8B8, plat::kPoolManaged, &s->Tiles[0]);
    if (!plat::GpuFailed(r)) {
      // The whole back buffer is stretched to the requested size, whatever its proportions.
      r = LoadTileFromSurface(s->Tiles[0], back, nullptr, plat::kFilterTriangle);
      if (plat::GpuFailed(r)) WarningBox(nullptr, "%s", SJIS("さすがに無理？"));
    }
  } else if (!plat::GpuFailed(r)) {
    // Reached when the grid could not be allocated. The result still says success at that point,
    // so it is set to an error by hand to keep the code below from marking the slot as in use.
    r = plat::kGpuErrOutOfMemory;
  }
  plat::GpuRelease(back);
  if (plat::GpuFailed(r)) {
    FreeTextureImpl(slot);
    return 0;
  }
  s->Kind = 2;
  s->Fit = 1;
  s->Format = plat::kFormatA8R8G8B8;
  s->TextureWidth = s->TileWidth = s->ImageWidth = static_cast<int16_t>(width);
  s->TextureHeight = s->TileHeight = s->ImageHeight = static_cast<int16_t>(height);
  s->InUse = 1;
  return 1;
}

int32_t CopyTextureRectImpl(int32_t slot, int32_t sourceSlot, int32_t width, int32_t height, int32_t sourceWidth,
                            int32_t sourceHeight) {
  // Refused because freeing the target would destroy the source.
  if (slot == sourceSlot) return 0;
  FreeTextureImpl(slot);
  const TextureSlot& from = gTextureSlots[sourceSlot];
  // Checked after the free, so an unusable source still leaves the target empty. Only the source's
  // first tile is read; in a larger grid the other tiles play no part.
  if (!from.InUse || from.Tiles == nullptr || from.Tiles[0] == nullptr || width <= 0 || height <= 0) return 0;
  TextureSlot* s = &gTextureSlots[slot];
  plat::GpuSurface* src = nullptr;
  plat::GpuResult r = plat::GpuGetSurfaceLevel(from.Tiles[0], 0, &src);
  if (!plat::GpuFailed(r) && AllocTiles(s, 1, 1)) {
    r = plat::GpuCreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                               static_cast<plat::GpuFormat>(from.Format), plat::kPoolManaged, &s->Tiles[0]);
    // Taken from the tile's top left corner and stretched to the new size: 64 x 64 copied to 128 x
    // 128 is doubled.
    plat::Rect rect{0, 0, sourceWidth, sourceHeight};
    if (!plat::GpuFailed(r)) r = LoadTileFromSurface(s->Tiles[0], src, &rect, plat::kFilterTriangle);
  }
  plat::GpuRelease(src);
  // A null grid catches the failed allocation, where the result still reads as success. Only
  // device errors are reported.
  if (plat::GpuFailed(r) || s->Tiles == nullptr) {
    if (plat::GpuFailed(r)) ReportTextureError(r);
    FreeTextureImpl(slot);
    return 0;
  }
  s->Kind = 2;
  s->Fit = 1;
  s->Format = from.Format;
  s->TextureWidth = s->TileWidth = s->ImageWidth = static_cast<int16_t>(width);
  s->TextureHeight = s->TileHeight = s->ImageHeight = static_cast<int16_t>(height);
  s->InUse = 1;
  return 1;
}

int32_t DuplicateTextureImpl(int32_t slot, int32_t sourceSlot) {
  // A slot is already its own duplicate, so this counts as success, unlike in CopyTextureRectImpl.
  if (slot == sourceSlot) return 1;
  FreeTextureImpl(slot);
  const TextureSlot& from = gTextureSlots[sourceSlot];
  TextureSlot* s = &gTextureSlots[slot];
  *s = from;
  // The structure copy brought over the source's heap pointers. They are dropped at once, or
  // freeing either slot would delete the other's memory.
  s->Tiles = nullptr;
  s->KeptPixels = nullptr;
  // The copy owns plain textures: it is neither a render target, a text texture nor a movie.
  s->TileState = kTilesFromData;
  // Keeping the type would make freeing the copy clear the source's text or movie record. The copy
  // of an image keeps its file name.
  if (s->Type != kSlotImage) {
    s->Type = kSlotImage;
    s->Record = 0;
    s->FileName[0] = '\0';
  }
  if (from.KeptPixels != nullptr) {
    size_t n = static_cast<size_t>(std::max<int16_t>(from.ImageWidth, 0)) * std::max<int16_t>(from.ImageHeight, 0);
    s->KeptPixels = new (std::nothrow) uint8_t[std::max<size_t>(n, 1)]();
    if (s->KeptPixels != nullptr) std::memcpy(s->KeptPixels, from.KeptPixels, n);
  }
  // A source without tiles, such as a mask kept in memory, is complete here.
  if (from.Tiles == nullptr) return 1;
  if (!AllocTiles(s, from.TileColumns, from.TileRows)) {
    FreeTextureImpl(slot);
    return 0;
  }
  for (int32_t i = 0; i < from.TileColumns * from.TileRows; ++i) {
    // A tile the source never created, as in a pending render target, stays null in the copy.
    if (from.Tiles[i] == nullptr) continue;
    plat::GpuSurface* src = nullptr;
    // One level only, even where the source tiles have mipmaps.
    plat::GpuResult r = plat::GpuCreateTexture(static_cast<uint32_t>(from.TileWidth),
                                               static_cast<uint32_t>(from.TileHeight), 1, 0,
                                               static_cast<plat::GpuFormat>(from.Format), plat::kPoolManaged,
                                               &s->Tiles[i]);
    if (!plat::GpuFailed(r)) r = plat::GpuGetSurfaceLevel(from.Tiles[i], 0, &src);
    if (!plat::GpuFailed(r)) r = LoadTileFromSurface(s->Tiles[i], src, nullptr, plat::kFilterNone);
    plat::GpuRelease(src);
    // A failed tile gives a warning, but the loop goes on and the call still returns 1.
    if (plat::GpuFailed(r)) WarningBox(nullptr, "%s", SJIS("なんかエラーでた。"));
  }
  return 1;
}

int32_t CreateTextureFromBufferImpl(const uint8_t* pixels, int32_t slot) {
  // Tested before the free, so a null buffer leaves the slot's picture alone.
  if (pixels == nullptr) return 0;
  FreeTextureImpl(slot);
  TextureSlot* s = &gTextureSlots[slot];
  if (!AllocTiles(s, 1, 1)) return 0;
  plat::GpuResult r =
      plat::GpuCreateTexture(128, 128, 1, 0, plat::kFormatX8R8G8B8, plat::kPoolManaged, &s->Tiles[0]);
  plat::GpuLockedRect locked{};
  if (!plat::GpuFailed(r)) r = plat::GpuLockTexture(s->Tiles[0], 0, nullptr, 0, &locked);
  if (plat::GpuFailed(r)) {
    ReportTextureError(r);
    FreeTextureImpl(slot);
    return 0;
  }
  // Row by row, because the locked pitch may exceed the 512 bytes of a source row. The caller's
  // buffer must hold 128 * 128 * 4 = 65536 bytes.
  for (int32_t y = 0; y < 128; ++y) {
    std::memcpy(static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch, pixels + y * 128 * 4, 128 * 4);
  }
  plat::GpuUnlockTexture(s->Tiles[0], 0);
  s->Kind = 2;
  s->Format = plat::kFormatX8R8G8B8;
  s->TextureWidth = s->TextureHeight = s->TileWidth = s->TileHeight = 128;
  s->ImageWidth = s->ImageHeight = 128;
  s->InUse = 1;
  return 1;
}

int32_t ReadBackTextureImpl(int32_t slot, uint8_t* pixels) {
  const TextureSlot& s = gTextureSlots[slot];
  // Only a render target that has been drawn into holds anything to read.
  if (pixels == nullptr || !s.InUse || s.Tiles == nullptr || s.Tiles[0] == nullptr || s.TileState != kTilesRenderTarget) {
    return 0;
  }
  // Each step below runs only if the ones before it succeeded, while the releases at the end run
  // in every case. The pointers therefore have to start as null.
  plat::GpuSurface* target = nullptr;
  plat::GpuSurfaceDesc desc{};
  plat::GpuTexture* memory = nullptr;
  plat::GpuSurface* memSurface = nullptr;
  plat::GpuLockedRect locked{};
  plat::GpuResult r = plat::GpuGetSurfaceLevel(s.Tiles[0], 0, &target);
  if (!plat::GpuFailed(r)) r = plat::GpuGetSurfaceDesc(target, &desc);
  // The pixels go through a system memory texture that can be locked for reading. It takes size
  // and format from the target because GpuGetRenderTargetData copies between matching surfaces.
  if (!plat::GpuFailed(r)) r = plat::GpuCreateTexture(desc.width, desc.height, 1, 0, desc.format, plat::kPoolSystemMem, &memory);
  if (!plat::GpuFailed(r)) r = plat::GpuGetSurfaceLevel(memory, 0, &memSurface);
  if (!plat::GpuFailed(r)) r = plat::GpuGetRenderTargetData(target, memSurface);
  if (!plat::GpuFailed(r)) r = plat::GpuLockRect(memSurface, nullptr, plat::kLockReadOnly, &locked);
  if (!plat::GpuFailed(r)) {
    int32_t w = std::min<int32_t>(s.ImageWidth, static_cast<int32_t>(desc.width));
    int32_t h = std::min<int32_t>(s.ImageHeight, static_cast<int32_t>(desc.height));
    for (int32_t y = 0; y < h; ++y) {
      // Output rows are ImageWidth * 4 bytes apart, source rows one pitch apart. The caller's
      // buffer must cover the full image: 256 x 128 needs 131072 bytes.
      std::memcpy(pixels + static_cast<size_t>(y) * s.ImageWidth * 4,
                  static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch, static_cast<size_t>(w) * 4);
    }
    plat::GpuUnlockRect(memSurface);
  }
  plat::GpuRelease(memSurface);
  plat::GpuRelease(memory);
  plat::GpuRelease(target);
  return plat::GpuFailed(r) ? 0 : 1;
}
