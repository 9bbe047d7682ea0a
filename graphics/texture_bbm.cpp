// Loading the pre-tiled 8-bit "bbm" sprite images: one texture per stored tile record.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/image_bbm.h"
#include "graphics/image_tga.h"
#include "graphics/texture_internal.h"
#include "graphics/tone.h"
#include "platform/text.h"
#include "resource/loader.h"

namespace {

// Builds a slot from a file whose picture is already cut into 8-bit palette tiles.
// LoadBbmTextureImpl empties the slot, notes the options and names needed to load it again, reads
// the file and sizes the grid from its header. LoadBbmTile then reads each record as a TGA image,
// recolours its palette and has the device library convert the indices to the tile format. The
// file buffer belongs to a unique_ptr with this deleter, so every return after the read gives it
// back. A failure at any tile frees the whole slot, and InUse is set only after the last one.
struct FileBufferFree {
  void operator()(uint8_t* p) const { FreeFileBuffer(p); }
};

// One tile record into its texture; false after a warning or a failed device call.
bool LoadBbmTile(TextureSlot* s, std::span<const uint8_t> record, int32_t column, int32_t row, int32_t tileW,
                 int32_t tileH, uint32_t flags, int32_t mipmaps, int32_t level, const char* tone1, const char* tone2,
                 const char* name) {
  ImageInfo tile;
  ImageReadResult r = ReadTgaHeader(record, 1, &tile);
  // Tested before the general failure because a readable tile of the wrong depth has its own
  // message, naming the column and row.
  if (r == kImageOk && tile.bitsPerPixel != 8) {
    WarningBox(nullptr, SJIS("ビット数が８ビットではありません。[%s(%d:%d)]"), name, column, row);
    return false;
  }
  if (r != kImageOk) {
    WarningBox(nullptr, SJIS("%sの読み込みに失敗しました"), name);
    return false;
  }
  // Level and tone curves are applied to the 256 palette entries instead of the pixels. The pixels
  // are indices, so this recolours the whole tile at a fixed cost. The level comes first, then the
  // two curves in order.
  std::array<uint8_t, 1024> pal = tile.palette;  // red, green, blue, alpha after the swap
  GrayscaleImage(pal.data(), 256, level, 0);
  ApplyToneCurveBgra(pal.data(), 256, tone1, nullptr, 1);
  ApplyToneCurveBgra(pal.data(), 256, tone2, nullptr, 1);
  std::array<plat::GpuPaletteEntry, 256> gpuPalette{};
  ToGpuPalette(pal.data(), gpuPalette.data());
  // Packs the rows without padding, so that the pitch passed to the load below is simply the tile
  // width, one byte per pixel.
  std::vector<uint8_t> indices(static_cast<size_t>(tile.width) * static_cast<size_t>(tile.height));
  for (int32_t y = 0; y < tile.height; ++y) {
    std::copy_n(ImageRow(tile, y, 0), tile.width, indices.begin() + static_cast<ptrdiff_t>(y) * tile.width);
  }

  // Row by row: column 2 of row 1 in a grid of 4 columns is entry 6. The texture is created
  // straight into the slot's array, so the caller's FreeTextureImpl releases it if a later step
  // fails.
  plat::GpuTexture** t = &s->Tiles[row * s->TileColumns + column];
  plat::GpuResult res = plat::GpuCreateTexture(static_cast<uint32_t>(tileW), static_cast<uint32_t>(tileH),
                                               mipmaps ? 2 : 1, 0, static_cast<plat::GpuFormat>(s->Format),
                                               plat::kPoolManaged, t);
  plat::Rect src{0, 0, tile.width, tile.height};
  uint32_t filter = plat::kFilterTriangle | plat::kFilterMirror | (flags & kLoadNoDither ? 0 : gImageLoadDither);
  // With mipmaps there are two levels, not a full chain. Both are scaled from the same stored
  // tile, and a failed creation skips the loop.
  for (uint32_t lv = 0; lv < (mipmaps ? 2u : 1u) && !plat::GpuFailed(res); ++lv) {
    plat::GpuSurface* surface = nullptr;
    res = plat::GpuGetSurfaceLevel(*t, lv, &surface);
    if (plat::GpuFailed(res)) break;
    res = plat::GpuLoadSurfaceFromMemory(surface, nullptr, indices.data(), plat::kFormatP8,
                                         static_cast<uint32_t>(tile.width), gpuPalette.data(), src, filter);
    plat::GpuRelease(surface);
  }
  if (plat::GpuFailed(res)) {
    ReportTextureError(res);
    return false;
  }
  return true;
}

}  // namespace

int32_t LoadBbmTextureImpl(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                           const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder) {
  // This zeroes the slot, so the strings passed in must not point into its own name fields.
  FreeTextureImpl(slot);
  TextureSlot* s = &gTextureSlots[slot];
  if (fileName == nullptr) return 0;
  s->Kind = 2;
  s->Half = half ? 1 : 0;
  s->Level = level;
  s->LoadFlags = flags;
  s->Loader = kLoaderBbm;
  if (!KeepLoadNames(s, fileName, toneCurve, toneCurve2, folder)) {
    FreeTextureImpl(slot);
    return 0;
  }
  uint8_t* raw = nullptr;
  uint32_t size = LoadFile(LoadFolder(folder), fileName, &raw);
  std::unique_ptr<uint8_t, FileBufferFree> file(raw);
  if (size == 0 || raw == nullptr) {
    FreeTextureImpl(slot);
    return 0;
  }
  std::span<const uint8_t> bytes(raw, size);
  BbmInfo info;
  if (ReadBbmHeader(bytes, half, &info) != kImageOk) {
    WarningBox(nullptr, SJIS("%sの読み込みに失敗しました"), fileName);
    FreeTextureImpl(slot);
    return 0;
  }
  plat::GpuFormat format = ChooseLoadFormat(static_cast<uint8_t>(flags & kLoadKindMask), fileName, true);
  // AllocTiles refuses a header with no columns or rows.
  if (format == plat::kFormatUnknown || !AllocTiles(s, info.columns, info.rows)) {
    FreeTextureImpl(slot);
    return 0;
  }
  // Must be set before the loop, since LoadBbmTile creates its textures in this format.
  s->Format = format;
  int32_t div = half ? 2 : 1;
  int32_t tileW = info.tileWidth / div, tileH = info.tileHeight / div;
  for (int32_t r = 0; r < info.rows; ++r) {
    for (int32_t c = 0; c < info.columns; ++c) {
      if (!LoadBbmTile(s, BbmTileRecord(bytes, info, c, r), c, r, tileW, tileH, flags, mipmaps, level, toneCurve,
                       toneCurve2, fileName)) {
        FreeTextureImpl(slot);
        return 0;
      }
    }
  }
  // The grid size is multiplied back to full resolution: three columns of 256 at half give tiles
  // of 128 but a texture width of 3 * 128 * 2 = 768.
  s->TextureWidth = static_cast<int16_t>(info.columns * tileW * div);
  s->TextureHeight = static_cast<int16_t>(info.rows * tileH * div);
  s->TileWidth = static_cast<int16_t>(tileW);
  s->TileHeight = static_cast<int16_t>(tileH);
  s->ImageWidth = static_cast<int16_t>(info.imageWidth);
  s->ImageHeight = static_cast<int16_t>(info.imageHeight);
  s->InUse = 1;
  return 1;
}
