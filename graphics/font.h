// Bitmap fonts: per-size glyph files at 4 bits a pixel with an optional bold set for outlines, in
// 8 slots, written pixel by pixel into the tiles of a texture slot. The text-texture engine draws
// with them; the game itself draws from glyph sheets (graphics/glyph_tables.h) and loads none.
//
// ".fd" (name "font%02d.fd%d", size and variant): 7023 full-width glyphs of size x size, then 157
// half-width glyphs of (size div 2) x size. ".fk" (same name with "fk"): a u32 outline width W,
// then the same glyphs at (size + 2W) and (size div 2 + 2W) x (size + 2W). A glyph row is
// ceil(w / 2) bytes, the left pixel in the low nibble; glyphs follow without padding.
// Main thread only; texture locks are taken and released within one blit.
#pragma once
#include <cstdint>

#include "graphics/text_window.h"
#include "platform/gpu.h"
#include "platform/window.h"

struct FontSlot {
  uint8_t* BodyData;     // the whole ".fd" file (owned)
  int32_t Variant;
  int32_t Size;          // glyph height in pixels; 0 = empty
  int32_t OutlineWidth;  // W, 0 without a bold set
  uint8_t* OutlineData;  // the whole ".fk" file (owned), or null
};
constexpr int32_t kFontSlotCount = 8;
extern FontSlot gFontSlots[kFontSlotCount];
// The archive (folder) that font files are read from; "fon" at start.
extern char gFontArchive[260];

void SetFontArchive(const char* archive);
void LoadFont(int32_t size, int32_t variant);
void FreeFont(int32_t size);
void ReloadFonts(int32_t variant);
void ReleaseFonts();
// Frees all eight font slots; called at quit.
void FreeAllFonts();
void SetFontArchiveImpl(const char* archive);
void LoadFontImpl(int32_t size, int32_t variant);
void FreeFontImpl(int32_t size);
void ReloadFontsImpl(int32_t variant);
void ReleaseFontsImpl();
void FreeAllFontsImpl();

// Bytes a ".fd" / ".fk" of that size (and W) must hold at least.
uint32_t FontBodyFileSize(int32_t size);
uint32_t FontOutlineFileSize(int32_t size, int32_t outlineWidth);

// Draws one character into the slot's tiles at (x, y): a single-byte code as its byte value, a
// double-byte one as its two bytes in memory order (lead byte low). Style 0 body, 1 bold, 2 bold at
// (x - 1, y - 1), negative: recolours what is drawn by the body glyph's coverage. 1 drawn (or a
// space), 0 not drawn (with its message).
int32_t DrawGlyph(TextureSlot* slot, int32_t x, int32_t y, uint16_t code, int32_t size, int32_t r, int32_t g,
                  int32_t b, int32_t style);
// Draws a Shift-JIS string glyph by glyph (ruby); 0 without a slot, else 1.
int32_t DrawRubyString(TextureSlot* slot, int32_t x, int32_t y, int32_t charSpacing, int32_t lineSpacing,
                       const char* text, int32_t size, int32_t r, int32_t g, int32_t b, int32_t style);
// Write one glyph's part into one tile: clip is the tile rectangle, (glyphX, glyphY) the glyph pixel
// at its top-left; glyph rows are ceil(glyphWidth / 2) bytes.
void BlitGlyph32(plat::GpuTexture* tile, const plat::Rect& clip, const uint8_t* glyph, int32_t glyphWidth,
                 int32_t glyphX, int32_t glyphY, int32_t r, int32_t g, int32_t b, int32_t style);
void BlitGlyph16(plat::GpuTexture* tile, const plat::Rect& clip, const uint8_t* glyph, int32_t glyphWidth,
                 int32_t glyphX, int32_t glyphY, int32_t r, int32_t g, int32_t b, int32_t style);
// The two empty entries of the font layer.
int32_t FontEntryNoOp();
void FontEntryEmpty();
