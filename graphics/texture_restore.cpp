// Texture slots across a device loss: render-target tiles released before it, every slot rebuilt
// after it; and the text textures, which the rebuild makes again from their text-window records.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/font.h"
#include "graphics/texture_internal.h"
#include "platform/text.h"

void ReleaseAllTextureTiles() {
  plat::GpuRelease(gStretchTarget);
  gStretchTarget = nullptr;
  for (TextureSlot& s : gTextureSlots) {
    // Only render-target tiles are let go. Tiles made by the image loaders are in the managed
    // pool, which Direct3D brings back itself, so they keep their pointers.
    if (s.TileState != kTilesRenderTarget || s.Tiles == nullptr) continue;
    for (int32_t i = 0; i < s.TileColumns * s.TileRows; ++i) {
      plat::GpuRelease(s.Tiles[i]);
      // The tile array itself stays, with null entries, and the pending state below marks that its
      // textures have to be made again.
      s.Tiles[i] = nullptr;
    }
    s.TileState = kTilesTargetPending;
  }
}

void RestoreTextures() {
  for (int32_t slot = 0; slot < kTextureSlotCount; ++slot) {
    TextureSlot& s = gTextureSlots[slot];
    // Slots whose render targets are pending are passed over here, as are those not in use.
    if (!s.InUse || s.TileState != kTilesFromData) continue;
    if (s.Type == kSlotText) {
      if (s.Record < 0 || s.Record >= kTextWindowCount) continue;
      const TextWindowRecord& r = gTextWindows[s.Record];
      // RubyOn holds the layout argument of the original call. With reuse 0 a free record is
      // searched for while the old one may still be marked in use, so the rebuild can need a spare
      // record.
      CreateTextTexture(slot, r.Text, r.FontSize, r.CharsPerLine, r.Lines, r.CharSpacing, r.LineSpacing, r.OutlineOn,
                        255, 255, 255, 0, 0, 0, r.RubyOn, 0);
    } else if (s.Type == kSlotImage && s.FileName[0] != '\0') {
      // Loaded again the way it was made: the same loader, flags and tile size.
      TextureSlot kept = s;
      // The loaders free the slot before they store the new names, so the pointers go into the
      // copy and not into s. Empty strings turn back into null, which stands for a name that was
      // not given.
      const char* folder = kept.Folder[0] ? kept.Folder : nullptr;
      const char* tone1 = kept.ToneCurve[0] ? kept.ToneCurve : nullptr;
      const char* tone2 = kept.ToneCurve2[0] ? kept.ToneCurve2 : nullptr;
      if (kept.Loader == kLoaderBbm) {
        LoadBbmTextureImpl(slot, kept.FileName, kept.LoadFlags, kept.Half, 0, tone1, tone2, kept.Level, folder);
      } else {
        // A stored tile size of 0 becomes 256, and the mask slot of -1 turns the shadow step off.
        LoadImageTextureImpl(slot, kept.FileName, kept.LoadFlags, kept.Half, 0, tone1, tone2, kept.Level, 0, -1,
                             nullptr, folder, kept.MaxTile > 0 ? kept.MaxTile : 256, kept.Fit);
      }
    } else if (s.Type == kSlotImage) {
      FreeTextureImpl(slot);  // captures, thumbnails and copies are gone with the device
    }
  }
}

// Picks a text record, sizes and creates the tiles, fills the record and then draws the text. The
// checks up to the record range test return before the slot is freed, so the old texture survives
// those failures; later ones lose it.
int32_t CreateTextTexture(int32_t slot, const char* text, int32_t fontSize, int32_t charsPerLine, int32_t lines,
                          int32_t charSpacing, int32_t lineSpacing, int32_t outline, int32_t bodyR, int32_t bodyG,
                          int32_t bodyB, int32_t outlineR, int32_t outlineG, int32_t outlineB, int32_t layout,
                          int32_t reuse) {
  if (slot < 0 || slot >= kTextureSlotCount) return 0;
  char copy[4096];
  // Copied first because text may belong to the very record whose Text is freed below. At most
  // 4095 bytes are kept.
  std::snprintf(copy, sizeof copy, "%s", text ? text : "");
  int32_t record = -1;
  if (reuse) {
    record = gTextureSlots[slot].Record;
  } else {
    for (int32_t i = 0; i < kTextWindowCount; ++i) {
      if (!gTextWindows[i].InUse) {
        record = i;
        break;
      }
    }
    if (record < 0) {
      WarningBox(nullptr, SJIS("文字列用バッファが足りません[%d]"), kTextWindowCount);
      return 0;
    }
  }
  if (record < 0 || record >= kTextWindowCount) return 0;
  // Leaves room for one extra character: size 20, spacing 2 and 10 characters give 22 * 11 = 242
  // before TileableSide. The height adds twice the line spacing, the same offset at which the
  // drawing starts: size 20, spacing 4 and 3 lines give 24 * 3 + 8 = 80.
  int32_t w = TileableSide((charSpacing + fontSize) * (charsPerLine + 1));
  int32_t h = TileableSide((fontSize + lineSpacing) * lines + 2 * lineSpacing);
  // Sides of 256 x 128 are cut into 4 x 2 tiles of 64.
  int32_t tile = std::min({w, h, 64});
  int32_t columns = w / tile, rows = h / tile;
  if (columns > 16 || rows > 16) {
    WarningBox(nullptr, SJIS("テクスチャが大きすぎて分割できません[pw%d x ph%d : w%d x h%d]"), columns, rows, w, h);
  }
  // The slot's own record stays while it is used again; a fresh one is taken before the slot goes.
  TextureSlot& s = gTextureSlots[slot];
  if (reuse) s.Type = kSlotImage;  // keep FreeTexture from clearing the record in use
  FreeTextureImpl(slot);
  // A4R4G4B4 is preferred on 32-bit desktops too; A8R8G8B8 is only the fallback.
  plat::GpuFormat format = FormatSupport(plat::kFormatA4R4G4B4)   ? plat::kFormatA4R4G4B4
                           : FormatSupport(plat::kFormatA8R8G8B8) ? plat::kFormatA8R8G8B8
                                                                  : plat::kFormatUnknown;
  if (format == plat::kFormatUnknown) {
    WarningBox(nullptr, "%s", SJIS("このビデオカードはアルファ付きテクスチャに対応していません"));
    return 0;
  }
  if (!AllocTiles(&s, columns, rows)) return 0;
  s.Kind = 1;
  s.Type = kSlotText;
  s.Record = static_cast<int16_t>(record);
  s.Format = format;
  s.InUse = 1;
  if (!CreateSlotTiles(slot, tile, format)) return 0;
  SetTiledSizes(&s, w, h, tile, w, h);

  TextWindowRecord& r = gTextWindows[record];
  // Must come before the record is blanked, or the pointer to the old text would be lost.
  std::free(r.Text);
  r = TextWindowRecord{};
  r.InUse = 1;
  // The layout numbers are stored in signed 8-bit fields, so values above 127 would not come back
  // unchanged in a rebuild.
  r.FontSize = static_cast<int8_t>(fontSize);
  r.CharsPerLine = static_cast<int8_t>(charsPerLine);
  r.Lines = static_cast<int8_t>(lines);
  r.CharSpacing = static_cast<int8_t>(charSpacing);
  r.LineSpacing = static_cast<int8_t>(lineSpacing);
  r.OutlineOn = static_cast<int8_t>(outline);
  r.RubyOn = static_cast<int8_t>(layout);
  r.TextureSlot = slot;
  // The colours are stored blue, green, red, alpha, the reverse of the argument order.
  r.BodyColor[0] = static_cast<uint8_t>(bodyB), r.BodyColor[1] = static_cast<uint8_t>(bodyG);
  r.BodyColor[2] = static_cast<uint8_t>(bodyR), r.BodyColor[3] = 255;
  r.OutlineColor[0] = static_cast<uint8_t>(outlineB), r.OutlineColor[1] = static_cast<uint8_t>(outlineG);
  r.OutlineColor[2] = static_cast<uint8_t>(outlineR), r.OutlineColor[3] = 255;
  size_t n = std::strlen(copy) + 1;
  // Allocated with malloc to match the free above; the record owns this copy from here on.
  r.Text = static_cast<char*>(std::malloc(n));
  if (r.Text != nullptr) std::memcpy(r.Text, copy, n);
  r.StopMark = -1;
  r.Budget = -1;
  DrawTextToTexture(&s, 0, 2 * lineSpacing, charsPerLine, lines, charSpacing, lineSpacing, fontSize, r.Text, outline,
                    bodyR, bodyG, bodyB, outlineR, outlineG, outlineB, layout);
  return 1;
}
