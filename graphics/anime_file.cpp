// Sprite files: the "INAS" reader, checked against the bytes it has, the file slots and the
// textures the files own in slots 512 to 1023.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/report.h"
#include "graphics/anime.h"
#include "graphics/device.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "platform/text.h"
#include "resource/files.h"
#include "resource/loader.h"

// Loads sprite files into a fixed table of slots and owns the memory and textures that belong to
// them. The bytes are read strictly forward: the header with its counts, the parts with their
// cells, the patterns with their steps, and last the texture names. Only when all of that has been
// read are textures loaded, so a damaged file never takes a texture slot. Loading into a slot
// first frees what it held, and a load that fails on bad data leaves the slot empty.
SpriteFile gSpriteFiles[kSpriteFileCount];

namespace {

constexpr uint32_t kHeaderSize = 36;
constexpr uint32_t kPartHeaderSize = 24;
constexpr uint32_t kCellSize = 40;
constexpr uint32_t kStepSize = 8;

// A bounds-checked walk over the file's bytes; any read past the end fails the walk.
class Reader {
 public:
  // The bytes are not copied, so the buffer must outlive the reader and the name pointers it hands
  // out.
  Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}
  // The 64-bit sum cannot wrap, so a huge claimed size is refused instead of appearing to fit.
  bool Has(uint64_t n) const { return ok_ && pos_ + n <= size_; }
  uint32_t Left() const { return size_ - pos_; }
  // A failed take leaves the position alone but clears ok_, which makes every later take fail too.
  // Callers may therefore read several values and check once.
  const uint8_t* Take(uint32_t n) {
    if (!Has(n)) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // Gives 0 both for a stored zero and for a failed read; only ok() tells them apart.
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24 : 0;
  }
  // A zero-terminated name inside the file; null when it runs past the end.
  const char* Name() {
    if (!ok_) return nullptr;
    const void* end = std::memchr(data_ + pos_, 0, size_ - pos_);
    if (!end) {
      ok_ = false;
      return nullptr;
    }
    const char* name = reinterpret_cast<const char*>(data_ + pos_);
    // Moves past the terminator, so the next call starts at the following name.
    pos_ = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - data_) + 1;
    return name;
  }
  bool ok() const { return ok_; }

 private:
  const uint8_t* data_;
  uint32_t size_;
  uint32_t pos_ = 0;
  bool ok_ = true;
};

// Reads little-endian without a bounds check, so the bytes must come from a successful Take. The
// bytes 10 02 00 00 (hex) give 0x210, or 528.
uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// The cast keeps the sign: FF FF becomes -1, which allows cell offsets to the left or above.
int16_t I16At(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void WarnFormat(const char* name) { WarningBox(nullptr, SJIS("未知のフォーマットです。[%s]"), name); }

bool IsBbmName(const char* name) {
  const char* ext = GetFileExtension(name);
  return ext && strcasecmp(ext, "bbm") == 0;
}

// Reads parts and patterns into the slot (counts already set); false when the file is too short
// for what its counts claim.
bool ReadBody(Reader& in, SpriteFile& f) {
  // The extra element keeps a count of zero from asking for zero bytes, where a null result would
  // look like a failure. Zeroed memory also means that entries not yet read hold null pointers,
  // which the free can pass to std::free.
  f.parts = static_cast<SpritePart*>(std::calloc(static_cast<size_t>(f.partCount) + 1, sizeof(SpritePart)));
  f.patterns = static_cast<SpritePattern*>(std::calloc(static_cast<size_t>(f.patternCount) + 1, sizeof(SpritePattern)));
  if (!f.parts || !f.patterns) return false;
  for (int32_t i = 0; i < f.partCount; ++i) {
    const uint8_t* h = in.Take(kPartHeaderSize);
    if (!h) return false;
    SpritePart& part = f.parts[i];
    part.flags = U32At(h);
    part.blendKind = U16At(h + 4);
    part.mirror = U32At(h + 8);
    const uint32_t cells = U32At(h + 20);
    // Checked before allocating, so a false count cannot request a huge block. It also guarantees
    // that the takes in the cell loop succeed, which is why they are not tested for null.
    if (!in.Has(static_cast<uint64_t>(cells) * kCellSize)) return false;
    part.cellCount = static_cast<int32_t>(cells);
    part.cells = static_cast<SpriteCell*>(std::calloc(cells + 1, sizeof(SpriteCell)));
    if (!part.cells) return false;
    for (uint32_t c = 0; c < cells; ++c) {
      const uint8_t* p = in.Take(kCellSize);
      SpriteCell& cell = part.cells[c];
      cell.draw = p[0];
      // The index is stored unchecked; CellObject compares it with the texture count when the cell
      // is drawn.
      cell.texture = p[4];
      cell.mirror = U32At(p + 12);
      cell.alphaHint = static_cast<int32_t>(U32At(p + 20));
      cell.sourceX = I16At(p + 24);
      cell.sourceY = I16At(p + 26);
      cell.width = I16At(p + 28);
      cell.height = I16At(p + 30);
      cell.destX = I16At(p + 32);
      cell.destY = I16At(p + 34);
    }
  }
  for (int32_t i = 0; i < f.patternCount; ++i) {
    SpritePattern& pattern = f.patterns[i];
    pattern.header = in.U32();
    const uint32_t m = in.U32();
    // The stored count leaves out the end step, so m = 3 means 4 steps and 32 bytes. Widening
    // before the + 1 keeps the largest count from wrapping to 0.
    if (!in.ok() || !in.Has((static_cast<uint64_t>(m) + 1) * kStepSize)) return false;
    pattern.stepCount = static_cast<int32_t>(m);
    pattern.steps = static_cast<SpriteStep*>(std::calloc(m + 1, sizeof(SpriteStep)));
    if (!pattern.steps) return false;
    // The bound is inclusive in order to read the end step as well.
    for (uint32_t s = 0; s <= m; ++s) {
      const uint8_t* p = in.Take(kStepSize);
      pattern.steps[s] = {U16At(p), U16At(p + 2), U16At(p + 4), I16At(p + 6)};
    }
  }
  return true;
}

}  // namespace

int32_t LoadSpriteFile(int32_t slot, const char* name, uint32_t flags, int32_t half, int32_t mipmaps,
                       const char* toneCurve, const char* toneCurve2, int32_t level, const char* archive) {
  if (slot < 0 || slot >= kSpriteFileCount || !name) {
    DebugLog("LoadSpriteFile: slot %d\n", slot);
    return 0;
  }
  return LoadSpriteFileImpl(slot, name, flags, half, mipmaps, toneCurve, toneCurve2, level, archive);
}

int32_t LoadSpriteFileImpl(int32_t slot, const char* name, uint32_t flags, int32_t half, int32_t mipmaps,
                           const char* toneCurve, const char* toneCurve2, int32_t level, const char* archive) {
  // The old file goes before the new one is read, so a missing new file still leaves the slot
  // empty.
  FreeSpriteFileImpl(slot);
  const char* folder = archive && *archive ? archive : GetGraphicsFolder();
  uint8_t* data = nullptr;
  const uint32_t size = LoadFile(folder, name, &data);
  if (size == 0) return 0;
  const int32_t ok = LoadSpriteFileFromMemory(slot, name, data, size, flags, half, mipmaps, toneCurve, toneCurve2,
                                              level, archive);
  // The buffer can go now: the texture names point into it, but they are used only during the call
  // above.
  FreeFileBuffer(data);
  return ok;
}

int32_t LoadSpriteFileFromMemory(int32_t slot, const char* name, const uint8_t* data, uint32_t size, uint32_t flags,
                                 int32_t half, int32_t mipmaps, const char* toneCurve, const char* toneCurve2,
                                 int32_t level, const char* archive) {
  if (slot < 0 || slot >= kSpriteFileCount) return 0;
  FreeSpriteFileImpl(slot);
  Reader in(data, size);
  const uint8_t* head = in.Take(kHeaderSize);
  if (!head || std::memcmp(head, "INAS", 4) != 0) {
    WarnFormat(name);
    return 0;
  }
  SpriteFile& f = gSpriteFiles[slot];
  // The check below needs room for the smallest possible body: 2 parts and 3 patterns need 2 * 24
  // + 3 * 16 = 96 bytes after the header.
  const uint32_t parts = U32At(head + 24), patterns = U32At(head + 28), textures = U32At(head + 32);
  // Every part needs its header and every pattern its two words and end step: counts the bytes
  // left cannot hold are damage, as are more textures than the record keeps.
  if (textures > static_cast<uint32_t>(kSpriteMaxTextures) ||
      static_cast<uint64_t>(parts) * kPartHeaderSize + static_cast<uint64_t>(patterns) * 16 > in.Left()) {
    WarnFormat(name);
    return 0;
  }
  std::memcpy(f.headerRest, head + 17, 3);
  // UpdateAnimations multiplies this by the display's own speed and divides by the frame rate.
  // With 100 here, a display speed of 60 and 60 frames per second, the budget grows by 100, the
  // cost of one tick.
  f.speed = static_cast<int32_t>(U32At(head + 20));
  f.partCount = static_cast<int32_t>(parts);
  f.patternCount = static_cast<int32_t>(patterns);
  f.textureCount = static_cast<int32_t>(textures);
  const char* names[kSpriteMaxTextures] = {};
  bool sound = ReadBody(in, f);
  for (uint32_t t = 0; sound && t < textures; ++t) {
    names[t] = in.Name();
    sound = names[t] != nullptr;
  }
  // No texture has been loaded yet and the texture entries still hold -1, so this free releases
  // memory only.
  if (!sound) {
    f.inUse = 1;  // so that the free releases what was read
    FreeSpriteFileImpl(slot);
    WarnFormat(name);
    return 0;
  }
  for (int32_t t = 0; t < kSpriteMaxTextures; ++t) f.textures[t] = -1;
  const char* folder = archive && *archive ? archive : nullptr;
  for (uint32_t t = 0; t < textures; ++t) {
    const int32_t texture = AllocSpriteTexture(names[t], flags, half, mipmaps, toneCurve, toneCurve2, level, folder);
    // Neither failure stops the load: -1 means no free slot, -2 that the image could not be
    // loaded. Both are stored as -1, and cells using that texture are then skipped when drawn.
    if (texture == -1) WarningBox(nullptr, "%s", SJIS("スプライトが多過ぎます。テクスチャー領域が足りません"));
    if (texture == -2) WarningBox(nullptr, SJIS("スプライトファイルの読み込みに失敗しました[%s]"), names[t]);
    f.textures[t] = static_cast<int16_t>(texture >= 0 ? texture : -1);
  }
  f.inUse = 1;
  return 1;
}

// Returns 1 for a slot past the end and for an empty one too, so 1 does not prove that a file was
// freed.
int32_t FreeSpriteFile(int32_t slot) {
  if (slot < 0) return 0;
  if (slot >= kSpriteFileCount) {
    DebugLog("FreeSpriteFile: slot %d\n", slot);
    return 1;
  }
  return FreeSpriteFileImpl(slot);
}

int32_t FreeSpriteFileImpl(int32_t slot) {
  if (slot < 0 || slot >= kSpriteFileCount) return 0;
  SpriteFile& f = gSpriteFiles[slot];
  if (f.inUse) {
    for (int32_t i = 0; f.parts && i < f.partCount; ++i) std::free(f.parts[i].cells);
    for (int32_t i = 0; f.patterns && i < f.patternCount; ++i) std::free(f.patterns[i].steps);
    std::free(f.parts);
    std::free(f.patterns);
    // Only the sprite range this file loaded: an entry it never filled holds -1, not slot 0.
    for (int32_t t = 0; t < f.textureCount && t < kSpriteMaxTextures; ++t) {
      if (f.textures[t] >= kSpriteTextureBase) FreeSpriteTexture(f.textures[t]);
    }
  }
  // Clearing the record drops the freed pointers, so freeing the same slot twice is harmless.
  std::memset(&f, 0, sizeof f);
  // Zero would name texture slot 0, so the cleared entries are set to -1 for no texture.
  for (int32_t t = 0; t < kSpriteMaxTextures; ++t) f.textures[t] = -1;
  return 1;
}

int32_t GetSpritePatternCount(int32_t slot) {
  if (slot < 0 || slot >= kSpriteFileCount || !gSpriteFiles[slot].inUse) return 0;
  return gSpriteFiles[slot].patternCount;
}

// Tries only the first free slot of the sprite range. When the load into it fails, the search ends
// with -2 and no further slot is tried.
int32_t AllocSpriteTexture(const char* name, uint32_t flags, int32_t half, int32_t mipmaps, const char* toneCurve,
                           const char* toneCurve2, int32_t level, const char* folder) {
  for (int32_t slot = kSpriteTextureBase; slot < kTextureSlotCount; ++slot) {
    if (gTextureSlots[slot].InUse) continue;
    if (LoadSpriteTexture(slot, name, flags, half, mipmaps, toneCurve, toneCurve2, level, folder) == 1) return slot;
    FreeTexture(slot);
    return -2;
  }
  return -1;
}

// The extension picks the loader. The result is turned into 1 or -1 because AllocSpriteTexture
// compares it with exactly 1.
int32_t LoadSpriteTexture(int32_t slot, const char* name, uint32_t flags, int32_t half, int32_t mipmaps,
                          const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder) {
  const int32_t ok = IsBbmName(name)
                         ? LoadBbmTexture(slot, name, flags, half, mipmaps, toneCurve, toneCurve2, level, folder)
                         : LoadImageTexture(slot, name, flags, half, mipmaps, toneCurve, toneCurve2, level, folder,
                                            256, 0);
  return ok ? 1 : -1;
}

// Slots outside the sprite range are ignored, so neither -1 nor a texture slot below the range is
// released through here.
void FreeSpriteTexture(int32_t slot) {
  if (slot >= kSpriteTextureBase && slot < kTextureSlotCount) FreeTexture(slot);
}

// Displays refer to files by slot number, so they are cleared along with the files and none is
// left playing an emptied slot.
void FreeAllSprites(int32_t releaseTarget) {
  ReleaseAllGraphics(releaseTarget);
  for (int32_t slot = 0; slot < kSpriteFileCount; ++slot) FreeSpriteFileImpl(slot);
  for (int32_t d = 0; d < kSpriteDisplayCount; ++d) ClearSpriteDisplay(d);
}

int32_t SpriteHookNoOp() { return 0; }
int32_t SpriteHookReady() { return 1; }
int32_t SpriteHookDone() { return 1; }
