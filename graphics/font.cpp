// Bitmap font slots: loading and freeing the ".fd"/".fk" files, and writing glyphs into the tiles of
// a texture slot at 4 bits a pixel, 16- or 32-bit.
#include "graphics/font.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>

#include "core/report.h"
#include "graphics/glyph_tables.h"
#include "graphics/texture.h"
#include "platform/text.h"
#include "resource/loader.h"

// Keeps whole glyph files in memory, one slot per size, and turns character codes into pointers
// into those buffers. DrawRubyString splits a string into codes and moves the pen; DrawGlyph finds
// the slot by size, computes the glyph's offset, clips its box and hands each touched tile's part
// to the blitter for the slot's pixel format. The blitters share the last colour drawn with a
// non-negative style, so a recolouring pass must follow the drawing pass whose colour it fades
// from. A size has to be loaded before it is drawn; otherwise a warning box appears and nothing is
// written.
FontSlot gFontSlots[kFontSlotCount];
char gFontArchive[260] = "fon";

namespace {

// The last colours drawn, where a recolouring pass starts from (16-bit ones already in nibbles).
int32_t gLastGlyphColor32[3];
int32_t gLastGlyphColor16[3];
// Sizes whose missing font was reported; cleared when that size is loaded.
std::bitset<256> gMissingSizeShown;

// Rounds up, so an odd width leaves one unused nibble at the end of each row: 25 pixels take 13
// bytes. File sizes, glyph offsets and the blitters all depend on this same rounding.
uint32_t RowBytes(int32_t w) { return static_cast<uint32_t>((w + 1) / 2); }

uint32_t GlyphBlock(int32_t w, int32_t h) { return RowBytes(w) * static_cast<uint32_t>(h); }

// Resetting the whole struct also sets Size to 0, which is what marks the slot as empty, and
// clears the pointers so that the buffers cannot be freed or read again through it.
void FreeSlot(FontSlot& f) {
  FreeFileBuffer(f.BodyData);
  FreeFileBuffer(f.OutlineData);
  f = FontSlot{};
}

// Size 0 means an empty slot, so it is rejected first; otherwise a request for size 0 would match
// an empty slot and its null buffers.
FontSlot* SlotOfSize(int32_t size) {
  if (size <= 0) return nullptr;
  for (FontSlot& f : gFontSlots) {
    if (f.Size == size) return &f;
  }
  return nullptr;
}

uint32_t ReadU32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The nibble of glyph pixel (x, y).
int32_t Nibble(const uint8_t* glyph, uint32_t rowBytes, int32_t x, int32_t y) {
  uint8_t v = glyph[static_cast<uint32_t>(y) * rowBytes + static_cast<uint32_t>(x) / 2];
  return (x & 1) ? v >> 4 : v & 15;
}

}  // namespace

// For size 24 a full-width glyph takes 12 * 24 = 288 bytes and a half-width one 6 * 24 = 144, so
// the file needs 7023 * 288 + 157 * 144 = 2045232 bytes.
uint32_t FontBodyFileSize(int32_t size) {
  return gFontGlyphCount * GlyphBlock(size, size) + kHalfWidthGlyphCount * GlyphBlock(size / 2, size);
}

// The outline adds its width on both sides of the cell, and the leading 4 bytes hold that width.
// Size 24 with width 2 gives 28 x 28 and 16 x 28 cells.
uint32_t FontOutlineFileSize(int32_t size, int32_t outlineWidth) {
  int32_t s = size + 2 * outlineWidth;
  return 4 + gFontGlyphCount * GlyphBlock(s, s) + kHalfWidthGlyphCount * GlyphBlock(size / 2 + 2 * outlineWidth, s);
}

void SetFontArchive(const char* archive) { SetFontArchiveImpl(archive); }
void LoadFont(int32_t size, int32_t variant) { LoadFontImpl(size, variant); }
void FreeFont(int32_t size) { FreeFontImpl(size); }
void ReloadFonts(int32_t variant) { ReloadFontsImpl(variant); }
void ReleaseFonts() { ReleaseFontsImpl(); }
void FreeAllFonts() { FreeAllFontsImpl(); }

void SetFontArchiveImpl(const char* archive) {
  // A copy: the caller's buffer may not outlive the fonts.
  std::snprintf(gFontArchive, sizeof gFontArchive, "%s", archive ? archive : "");
}

// The body file is loaded and checked before the slot is touched, so a failed load leaves the
// slot's old font usable. The bold file is optional: when it is absent or rejected, OutlineData
// stays null and DrawGlyph uses the body glyphs for the bold styles too.
void LoadFontImpl(int32_t size, int32_t variant) {
  // Sizes beyond two digits and 255 cannot be named or drawn.
  if (size <= 0 || size > 99) return;
  FontSlot* slot = nullptr;
  for (FontSlot& f : gFontSlots) {
    if (f.Size == size || f.Size == 0) {
      slot = &f;
      break;
    }
  }
  if (slot == nullptr) return;
  char name[32];
  std::snprintf(name, sizeof name, "font%02d.fd%d", size, variant);
  uint8_t* body = nullptr;
  uint32_t n = LoadFile(gFontArchive, name, &body);
  if (n == 0 || n < FontBodyFileSize(size)) {
    // A short file would be read past its end: it counts as missing.
    FreeFileBuffer(body);
    DebugLog("%s", SJIS("フォントファイルの読み込みに失敗しました\n"));
    return;
  }
  // Loading over the same size replaces both blocks; nothing of the old font stays.
  FreeSlot(*slot);
  slot->BodyData = body;
  std::snprintf(name, sizeof name, "font%02d.fk%d", size, variant);
  if (ResourceFileExists(gFontArchive, name)) {
    uint8_t* bold = nullptr;
    uint32_t m = LoadFile(gFontArchive, name, &bold);
    uint32_t w = m >= 4 ? ReadU32(bold) : 0;
    // The order of these tests matters: the width is read only from at least 4 bytes, and it is
    // bounded by the size before it enters the size calculation, so a corrupt value cannot
    // overflow the sum and pass the length check.
    if (m < 4 || w > static_cast<uint32_t>(size) || m < FontOutlineFileSize(size, static_cast<int32_t>(w))) {
      FreeFileBuffer(bold);
      DebugLog("%s", SJIS("太字フォントファイルの読み込みに失敗しました\n"));
    } else {
      slot->OutlineData = bold;
      slot->OutlineWidth = static_cast<int32_t>(w);
    }
  }
  slot->Variant = variant;
  // Size is the key that SlotOfSize searches for, so the slot can be found only once its buffers
  // are in place.
  slot->Size = size;
  gMissingSizeShown.reset(static_cast<size_t>(size));
}

void FreeFontImpl(int32_t size) {
  for (FontSlot& f : gFontSlots) {
    if (f.Size == size) FreeSlot(f);
  }
}

void ReloadFontsImpl(int32_t variant) {
  for (FontSlot& f : gFontSlots) {
    if (f.Size != 0 && f.Variant != variant) {
      int32_t size = f.Size;
      FreeFontImpl(size);
      LoadFontImpl(size, variant);
    }
  }
}

void ReleaseFontsImpl() { FreeAllFontsImpl(); }

void FreeAllFontsImpl() {
  for (FontSlot& f : gFontSlots) FreeSlot(f);
}

int32_t FontEntryNoOp() { return 1; }
void FontEntryEmpty() {}

// A non-negative style puts the coverage in alpha, 17 * i spreading 0..15 over 0..255, with one
// fixed colour. A negative style builds entries without alpha that run from the last colour (i =
// 0) to the new one (i = 15), and keeps each pixel's alpha. From 0 to 255, entry 8 is 8 * 255 / 15
// = 136.
void BlitGlyph32(plat::GpuTexture* tile, const plat::Rect& clip, const uint8_t* glyph, int32_t glyphWidth,
                 int32_t glyphX, int32_t glyphY, int32_t r, int32_t g, int32_t b, int32_t style) {
  uint32_t palette[16];
  if (style >= 0) {
    for (uint32_t i = 0; i < 16; ++i) {
      palette[i] = (17 * i) << 24 | (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
                   static_cast<uint32_t>(b & 0xFF);
    }
    // Remembered before the lock, so it changes even when the lock fails. The recolouring branch
    // leaves it alone, which lets repeated passes over the same text start from the same colour.
    gLastGlyphColor32[0] = r & 0xFF, gLastGlyphColor32[1] = g & 0xFF, gLastGlyphColor32[2] = b & 0xFF;
  } else {
    const int32_t to[3] = {r & 0xFF, g & 0xFF, b & 0xFF};
    for (int32_t i = 0; i < 16; ++i) {
      uint32_t c[3];
      for (int k = 0; k < 3; ++k) {
        c[k] = static_cast<uint32_t>(gLastGlyphColor32[k] + i * (to[k] - gLastGlyphColor32[k]) / 15);
      }
      palette[i] = c[0] << 16 | c[1] << 8 | c[2];
    }
  }
  plat::GpuLockedRect lr{};
  if (plat::GpuFailed(plat::GpuLockTexture(tile, 0, &clip, 0, &lr))) return;
  // The stride comes from the full glyph width, not the clip width: a glyph cut at a tile edge
  // still has to step over its hidden pixels to reach the next row.
  uint32_t rowBytes = RowBytes(glyphWidth);
  for (int32_t y = 0; y < clip.bottom - clip.top; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + static_cast<std::ptrdiff_t>(y) * lr.pitch);
    for (int32_t x = 0; x < clip.right - clip.left; ++x) {
      uint32_t e = palette[Nibble(glyph, rowBytes, glyphX + x, glyphY + y)];
      row[x] = style < 0 ? (row[x] & 0xFF000000u) | e : row[x] | e;
    }
  }
  plat::GpuUnlockTexture(tile, 0);
}

void BlitGlyph16(plat::GpuTexture* tile, const plat::Rect& clip, const uint8_t* glyph, int32_t glyphWidth,
                 int32_t glyphX, int32_t glyphY, int32_t r, int32_t g, int32_t b, int32_t style) {
  uint16_t palette[16];
  // Channels are cut to 4 bits before any blending, so 200 becomes 12, and the recolouring steps
  // are computed between nibbles rather than bytes.
  const int32_t to[3] = {(r & 0xFF) / 16, (g & 0xFF) / 16, (b & 0xFF) / 16};
  if (style >= 0) {
    for (int32_t i = 0; i < 16; ++i) palette[i] = static_cast<uint16_t>(i << 12 | to[0] << 8 | to[1] << 4 | to[2]);
    std::copy(to, to + 3, gLastGlyphColor16);
  } else {
    for (int32_t i = 0; i < 16; ++i) {
      int32_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = gLastGlyphColor16[k] + i * (to[k] - gLastGlyphColor16[k]) / 15;
      palette[i] = static_cast<uint16_t>(c[0] << 8 | c[1] << 4 | c[2]);
    }
  }
  plat::GpuLockedRect lr{};
  if (plat::GpuFailed(plat::GpuLockTexture(tile, 0, &clip, 0, &lr))) return;
  uint32_t rowBytes = RowBytes(glyphWidth);
  for (int32_t y = 0; y < clip.bottom - clip.top; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.bits) + static_cast<std::ptrdiff_t>(y) * lr.pitch);
    for (int32_t x = 0; x < clip.right - clip.left; ++x) {
      uint16_t e = palette[Nibble(glyph, rowBytes, glyphX + x, glyphY + y)];
      uint16_t& p = row[x];
      if (style < 0) {
        // The upper nibble is the alpha already drawn; keeping it means a recolouring pass changes
        // the colour without altering the glyph's shape.
        p = static_cast<uint16_t>((p & 0xF000) | e);
      } else if (p == 0 || e == 0) {
        p = static_cast<uint16_t>(p | e);
      } else {
        // Two glyphs meet: the first one's colour stays, the coverage is the larger.
        p = static_cast<uint16_t>((p & 0x0FFF) | std::max(p & 0xF000, e & 0xF000));
      }
    }
  }
  plat::GpuUnlockTexture(tile, 0);
}

// The font and code lookups come before the slot check, so an unloaded size or unknown code
// returns 0 even without a usable slot, while a glyph that is known but falls outside the tiles
// still returns 1. DrawRubyString relies on this result to decide whether to advance the pen.
int32_t DrawGlyph(TextureSlot* slot, int32_t x, int32_t y, uint16_t code, int32_t size, int32_t r, int32_t g,
                  int32_t b, int32_t style) {
  FontSlot* f = SlotOfSize(size);
  if (f == nullptr) {
    // Once per size until it is loaded: a page of text would otherwise raise a box per character.
    bool shown = size >= 0 && size < 256 && gMissingSizeShown.test(static_cast<size_t>(size));
    if (!shown) {
      WarningBox(nullptr, SJIS("そのサイズのフォントは読みこまれていません[%d]\n"), size);
      // Sizes outside 0..255 have no bit in the set, so for them the box appears on each call.
      if (size >= 0 && size < 256) gMissingSizeShown.set(static_cast<size_t>(size));
    }
    return 0;
  }
  const int32_t w = f->OutlineWidth, s = size + 2 * w, half = size / 2;
  const bool bold = f->OutlineData != nullptr && style > 0;
  const uint8_t* glyph = nullptr;
  int32_t gw = 0, gh = 0;
  if (code < 0x100) {
    const HalfWidthGlyphRange* row = nullptr;
    for (const HalfWidthGlyphRange& h : gHalfWidthGlyphRanges) {
      if (code >= h.First && code <= h.Last) row = &h;
    }
    if (row == nullptr) {
      DebugLog("%s", SJIS("描画できない文字が含まれています。\n"));
      return 0;
    }
    if (row->FirstGlyph >= kHalfWidthGlyphCount) return 1;  // the space: nothing to draw
    uint32_t n = static_cast<uint32_t>(row->FirstGlyph + code - row->First);
    if (bold) {
      gw = half + 2 * w, gh = s;
      // Skips the 4-byte width and all full-width outline glyphs before counting n half-width
      // ones. The block sizes must use the outlined cell, not the plain one.
      glyph = f->OutlineData + 4 + gFontGlyphCount * GlyphBlock(s, s) + n * GlyphBlock(gw, gh);
    } else {
      gw = half, gh = size;
      glyph = f->BodyData + gFontGlyphCount * GlyphBlock(size, size) + n * GlyphBlock(gw, gh);
    }
  } else {
    // The code arrives with the lead byte low but the table is ordered with the lead byte high:
    // the bytes 81 40 arrive as 0x4081 and are looked up as 0x8140.
    uint16_t swapped = static_cast<uint16_t>((code >> 8) | (code << 8));
    const FontGlyphRange* row = nullptr;
    for (const FontGlyphRange& h : gGlyphRanges) {
      if (swapped >= h.First && swapped <= h.Last) {
        row = &h;
        break;
      }
    }
    if (row == nullptr) {
      DebugLog("%s", SJIS("描画できない文字が含まれています。\n"));
      return 0;
    }
    if (row->FirstGlyph >= gFontGlyphCount) return 1;  // the full-width space
    uint32_t n = static_cast<uint32_t>(row->FirstGlyph + swapped - row->First);
    if (bold) {
      gw = gh = s;
      glyph = f->OutlineData + 4 + n * GlyphBlock(s, s);
    } else {
      gw = gh = size;
      glyph = f->BodyData + n * GlyphBlock(size, size);
    }
  }
  // The bold cell is larger by the outline width on each side, so with a width of 1 this shift
  // centres it on a body glyph drawn at the same x and y.
  if (bold && style == 2) --x, --y;
  if (slot == nullptr || slot->Tiles == nullptr || slot->TileWidth <= 0 || slot->TileHeight <= 0) return 1;
  // The glyph box, clipped to the slot first: a bold glyph at (0, 0) starts at -1.
  const int32_t tw = slot->TileWidth, th = slot->TileHeight;
  int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
  int32_t x1 = std::min(x + gw, tw * slot->TileColumns), y1 = std::min(y + gh, th * slot->TileRows);
  if (x0 >= x1 || y0 >= y1) return 1;
  const bool sixteen = slot->Format == plat::kFormatA4R4G4B4;
  // A glyph no larger than a tile touches at most two tiles along each axis, so two rows and two
  // columns are visited. The start was clamped to 0, so the divisions give the true first tile.
  for (int32_t row = y0 / th; row <= y0 / th + 1 && row < slot->TileRows; ++row) {
    for (int32_t col = x0 / tw; col <= x0 / tw + 1 && col < slot->TileColumns; ++col) {
      int32_t l = std::max(x0, col * tw), t = std::max(y0, row * th);
      int32_t rr = std::min(x1, (col + 1) * tw), bb = std::min(y1, (row + 1) * th);
      plat::GpuTexture* tile = slot->Tiles[row * slot->TileColumns + col];
      if (l >= rr || t >= bb || tile == nullptr) continue;
      // The clip is relative to the tile, while l - x and t - y say where in the glyph to start.
      // With 256-pixel tiles, a 24-pixel glyph at x = 250 fills 250..255 of the first tile from
      // glyph column 0, then 0..17 of the next from column 6.
      plat::Rect clip{l - col * tw, t - row * th, rr - col * tw, bb - row * th};
      if (sixteen) {
        BlitGlyph16(tile, clip, glyph, gw, l - x, t - y, r, g, b, style);
      } else {
        BlitGlyph32(tile, clip, glyph, gw, l - x, t - y, r, g, b, style);
      }
    }
  }
  return 1;
}

int32_t DrawRubyString(TextureSlot* slot, int32_t x, int32_t y, int32_t charSpacing, int32_t lineSpacing,
                       const char* text, int32_t size, int32_t r, int32_t g, int32_t b, int32_t style) {
  if (slot == nullptr) return 0;
  if (text == nullptr) return 1;
  const int32_t startX = x;
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    uint8_t c = *p;
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA) || c == 0xF0) {
      // Stopping here also keeps the two-byte step below from jumping over the terminator.
      if (p[1] == 0) break;  // a lead byte at the end: the character is incomplete
      if (DrawGlyph(slot, x, y, static_cast<uint16_t>(c | p[1] << 8), size, r, g, b, style)) {
        p += 2;
        // A double-byte character advances by the full size and a single-byte one by half of it.
        // The outline width is not added, so bold and body passes over the same string stay
        // aligned.
        x += size + charSpacing;
      } else {
        ++p;
      }
    } else if ((c >= 0x21 && c <= 0x7E) || (c >= 0xA1 && c <= 0xDF)) {
      if (DrawGlyph(slot, x, y, c, size, r, g, b, style)) x += size / 2 + charSpacing;
      ++p;
    } else if (c == 10) {
      y += size + lineSpacing;
      x = startX;
      ++p;
    } else {
      ++p;
    }
  }
  return 1;
}
