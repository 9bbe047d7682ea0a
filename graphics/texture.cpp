// The texture-slot table: release, queries, slot checks and the public forwarders.
#include "graphics/texture.h"

#include <cstring>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/font.h"
#include "graphics/movie.h"
#include "graphics/texture_internal.h"
#include "platform/text.h"

// Holds the slot table and the entry points that guard it. The public forwarders pass their slot
// numbers through CheckedSlot and hand over to the Impl functions, which index gTextureSlots
// directly and so rely on a number already checked. The loaders share the helpers here: they empty
// the slot with FreeTextureImpl, get a grid from AllocTiles, fill the tiles and store the sizes.
// An empty slot is all zero bytes, which is both how the table starts and what FreeTextureImpl
// leaves behind.
TextureSlot gTextureSlots[kTextureSlotCount];
uint32_t gImageLoadDither = plat::kFilterDither;

// The caller's name only goes into the log line. A null result is the signal to return without
// touching the table.
TextureSlot* CheckedSlot(int32_t slot, const char* caller) {
  if (slot < 0 || slot >= kTextureSlotCount) {
    DebugLog("%s: texture slot %d out of range\n", caller, slot);
    return nullptr;
  }
  return &gTextureSlots[slot];
}

// Overwrites Tiles without releasing it, so the slot must have been emptied first. The counts are
// stored only once the array exists; a failure leaves them as they were.
bool AllocTiles(TextureSlot* s, int32_t columns, int32_t rows) {
  if (columns <= 0 || rows <= 0) return false;
  size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  // The trailing () makes the references start as null, so a tile not yet created can be told
  // apart from a real one, as DuplicateTextureImpl does.
  s->Tiles = new (std::nothrow) plat::GpuTexture*[n]();
  if (s->Tiles == nullptr) return false;
  s->TileColumns = static_cast<int16_t>(columns);
  s->TileRows = static_cast<int16_t>(rows);
  return true;
}

// Rounds up to 16, 32 or a multiple of 64: 20 gives 32, 33 gives 64, 100 gives (163 / 64) * 64 =
// 128. The smaller of two such sides, capped at 64, divides both exactly, which the movie grid
// depends on.
int32_t TileableSide(int32_t v) { return v <= 16 ? 16 : v <= 32 ? 32 : (v + 63) / 64 * 64; }

// Needs the grid from AllocTiles. On failure the whole slot is freed and zeroed, including any
// movie record it owns, so the caller must return without using its fields again.
bool CreateSlotTiles(int32_t slot, int32_t tile, plat::GpuFormat format) {
  TextureSlot* s = &gTextureSlots[slot];
  for (int32_t i = 0; i < s->TileColumns * s->TileRows; ++i) {
    plat::GpuResult r = plat::GpuCreateTexture(static_cast<uint32_t>(tile), static_cast<uint32_t>(tile), 1, 0, format,
                                               plat::kPoolManaged, &s->Tiles[i]);
    if (plat::GpuFailed(r)) {
      ReportTextureError(r);
      FreeTextureImpl(slot);
      return false;
    }
  }
  return true;
}

// The texture size covers the whole grid and the image size only the picture inside it. A 640 x
// 480 movie has a 640 x 512 grid, leaving 32 rows unused at the bottom.
void SetTiledSizes(TextureSlot* s, int32_t textureW, int32_t textureH, int32_t tile, int32_t imageW, int32_t imageH) {
  s->TextureWidth = static_cast<int16_t>(textureW);
  s->TextureHeight = static_cast<int16_t>(textureH);
  s->TileWidth = s->TileHeight = static_cast<int16_t>(tile);
  s->ImageWidth = static_cast<int16_t>(imageW);
  s->ImageHeight = static_cast<int16_t>(imageH);
}

namespace {

// Copies a name into a fixed field; false (field emptied) when it does not fit whole.
bool KeepName(char* field, size_t fieldSize, const char* name) {
  // Emptied before anything else, so that a null name is stored as an empty string and counts as
  // success.
  field[0] = '\0';
  if (name == nullptr) return true;
  size_t n = std::strlen(name);
  // The terminator needs room too: a 32-byte field takes at most 31 bytes of name.
  if (n >= fieldSize) return false;
  std::memcpy(field, name, n + 1);
  return true;
}

}  // namespace

// Refuses a name that is too long instead of cutting it, because a shortened name would point the
// rebuild at another file. The chain stops at the first misfit and leaves the later fields alone,
// so the caller has to free the slot on false.
bool KeepLoadNames(TextureSlot* s, const char* fileName, const char* toneCurve, const char* toneCurve2,
                   const char* folder) {
  if (KeepName(s->FileName, sizeof s->FileName, fileName) && KeepName(s->ToneCurve, sizeof s->ToneCurve, toneCurve) &&
      KeepName(s->ToneCurve2, sizeof s->ToneCurve2, toneCurve2) && KeepName(s->Folder, sizeof s->Folder, folder)) {
    return true;
  }
  WarningBox(nullptr, SJIS("%sの読み込みに失敗しました"), fileName);
  return false;
}

// The slot keeps the folder as it was passed, and the default is filled in here when the file is
// read.
const char* LoadFolder(const char* folder) { return (folder && folder[0]) ? folder : GetGraphicsFolder(); }

int32_t FreeTextureImpl(int32_t slot) {
  TextureSlot* s = &gTextureSlots[slot];
  if (s->Tiles != nullptr) {
    // The counts come from the slot itself, so they must still match the array that AllocTiles
    // made.
    size_t n = static_cast<size_t>(s->TileColumns) * static_cast<size_t>(s->TileRows);
    for (size_t i = 0; i < n; ++i) plat::GpuRelease(s->Tiles[i]);
    delete[] s->Tiles;
  }
  delete[] s->KeptPixels;
  // The records are cleared only for a slot in use. A maker that fails before setting InUse must
  // clear its record itself. Both lines read Type and Record, so they have to run before the
  // memset.
  if (s->InUse && s->Type == kSlotText) ClearTextWindow(s->Record);
  if (s->InUse && s->Type == kSlotMovie) ClearMovieRecord(s->Record);
  std::memset(s, 0, sizeof(*s));
  return 1;
}

// Accepts powers of two below 256 and multiples of 256 from there up to 4096. So 128 and 768 pass,
// while 192 (192 & 191 = 128) and 300 (300 % 256 = 44) are refused. The first bad side gives the
// warning.
int32_t CheckTextureSize(int32_t width, int32_t height) {
  if (width == -1) return 1;
  for (int32_t side : {width, height}) {
    if (side > 4096) {
      WarningBox(nullptr, SJIS("現在の設定では、%d を超えるサイズのテクスチャーは生成できません"), 4096);
      return 0;
    }
    // Zero needs its own test, since 0 & -1 is 0 and would pass as a power of two.
    if (side < 256 && (side <= 0 || (side & (side - 1)) != 0)) {
      WarningBox(nullptr, SJIS("%d を以下のサイズのテクスチャーでは、２のべき乗のサイズを指定してください［%d］"), 256, side);
      return 0;
    }
    if (side >= 256 && side % 256 != 0) {
      WarningBox(nullptr, SJIS("%d を超えるサイズのテクスチャーでは、%dの倍数のサイズを指定してください［%d］"), 256, 256,
                 side);
      return 0;
    }
  }
  return 1;
}

// Either pointer may be null. An empty slot succeeds with zero sizes; a bad number leaves the
// outputs unwritten.
int32_t GetTextureSize(int32_t slot, int32_t* width, int32_t* height) {
  TextureSlot* s = CheckedSlot(slot, "GetTextureSize");
  if (s == nullptr) return 0;
  if (width) *width = s->TextureWidth;
  if (height) *height = s->TextureHeight;
  return 1;
}

int32_t GetTextureImageSize(int32_t slot, int32_t* width, int32_t* height) {
  TextureSlot* s = CheckedSlot(slot, "GetTextureImageSize");
  if (s == nullptr) return 0;
  if (width) *width = s->ImageWidth;
  if (height) *height = s->ImageHeight;
  return 1;
}

TextureSlot* GetTextureSlot(int32_t slot) { return CheckedSlot(slot, "GetTextureSlot"); }

int32_t TextureHookNoOp(int32_t) { return 0; }

// Public forwarders.
int32_t LoadImageTexture(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                         const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder,
                         int32_t maxTile, int32_t fit) {
  if (!CheckedSlot(slot, "LoadImageTexture")) return 0;
  // Shadow position 0, mask slot -1 and a null tone mean no shadow step.
  return LoadImageTextureImpl(slot, fileName, flags, half, mipmaps, toneCurve, toneCurve2, level, 0, -1, nullptr,
                              folder, maxTile, fit);
}
int32_t LoadImageTextureEx(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                           const char* toneCurve, const char* toneCurve2, int32_t level, int32_t shadowX, int32_t,
                           int32_t shadowMaskSlot, const char* shadowTone, const char* folder, int32_t maxTile,
                           int32_t fit) {
  if (!CheckedSlot(slot, "LoadImageTextureEx")) return 0;
  return LoadImageTextureImpl(slot, fileName, flags, half, mipmaps, toneCurve, toneCurve2, level, shadowX,
                              shadowMaskSlot, shadowTone, folder, maxTile, fit);
}
int32_t LoadBbmTexture(int32_t slot, const char* fileName, uint32_t flags, int32_t half, int32_t mipmaps,
                       const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder) {
  if (!CheckedSlot(slot, "LoadBbmTexture")) return 0;
  return LoadBbmTextureImpl(slot, fileName, flags, half, mipmaps, toneCurve, toneCurve2, level, folder);
}
// Freeing an empty slot also returns 1; only a bad number gives 0.
int32_t FreeTexture(int32_t slot) { return CheckedSlot(slot, "FreeTexture") ? FreeTextureImpl(slot) : 0; }
int32_t CreateBlankTexture(int32_t slot, int32_t width, int32_t height) {
  return CheckedSlot(slot, "CreateBlankTexture") ? CreateBlankTextureImpl(slot, width, height) : 0;
}
int32_t CreateMovieTexture(int32_t slot, const char* movieFile) {
  return CheckedSlot(slot, "CreateMovieTexture") ? CreateMovieTextureImpl(slot, movieFile) : 0;
}
int32_t CaptureBackBuffer(int32_t slot) {
  return CheckedSlot(slot, "CaptureBackBuffer") ? CaptureBackBufferImpl(slot) : 0;
}
int32_t CaptureBackBufferScaled(int32_t slot, int32_t width, int32_t height) {
  return CheckedSlot(slot, "CaptureBackBufferScaled") ? CaptureBackBufferScaledImpl(slot, width, height) : 0;
}
int32_t CopyTextureRect(int32_t slot, int32_t sourceSlot, int32_t width, int32_t height, int32_t sourceWidth,
                        int32_t sourceHeight) {
  // Both numbers are checked because the Impl function indexes the table with each of them.
  if (!CheckedSlot(slot, "CopyTextureRect") || !CheckedSlot(sourceSlot, "CopyTextureRect")) return 0;
  return CopyTextureRectImpl(slot, sourceSlot, width, height, sourceWidth, sourceHeight);
}
int32_t DuplicateTexture(int32_t slot, int32_t sourceSlot) {
  if (!CheckedSlot(slot, "DuplicateTexture") || !CheckedSlot(sourceSlot, "DuplicateTexture")) return 0;
  return DuplicateTextureImpl(slot, sourceSlot);
}
int32_t CreateTextureFromBuffer(const uint8_t* pixels, int32_t slot) {
  return CheckedSlot(slot, "CreateTextureFromBuffer") ? CreateTextureFromBufferImpl(pixels, slot) : 0;
}
int32_t ReadBackTexture(int32_t slot, uint8_t* pixels) {
  return CheckedSlot(slot, "ReadBackTexture") ? ReadBackTextureImpl(slot, pixels) : 0;
}
