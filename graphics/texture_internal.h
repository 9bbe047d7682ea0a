// Shared pieces of the texture-slot files: slot checks, tile arrays, format choice and the
// messages of failed device calls. Private to graphics/texture*.cpp and the drawer.
#pragma once
#include <cstdint>

#include "graphics/texture.h"
#include "platform/gpu.h"

// The slot record for a valid number, else null (the bad number is logged).
TextureSlot* CheckedSlot(int32_t slot, const char* caller);
// Allocates a zeroed tile array of columns x rows for the slot (which owns it afterwards).
bool AllocTiles(TextureSlot* s, int32_t columns, int32_t rows);
// A side of a movie or text texture, cut into tiles of up to 64: 16, 32 or a multiple of 64.
int32_t TileableSide(int32_t v);
// Creates every tile texture of the slot, tile x tile of the format, one level, managed; false
// after the failed call's warning, with the slot freed.
bool CreateSlotTiles(int32_t slot, int32_t tile, plat::GpuFormat format);
// The sizes of a slot of square tiles: the whole texture, a tile, and the picture in it.
void SetTiledSizes(TextureSlot* s, int32_t textureW, int32_t textureH, int32_t tile, int32_t imageW, int32_t imageH);
// Keeps the names of an image load in the slot (file, both tone curves, folder), whole, or the
// picture could not be made again after a device loss; false with the load's warning when one
// does not fit.
bool KeepLoadNames(TextureSlot* s, const char* fileName, const char* toneCurve, const char* toneCurve2,
                   const char* folder);
// The folder an image load reads from: its own when given, else the graphics folder.
const char* LoadFolder(const char* folder);
// The warning for a failed texture or surface call, by its result code.
void ReportTextureError(plat::GpuResult r);
// A texture format for image loads of the given option kind on the current desktop (the warnings
// of the choice shown, with name as their argument); kFormatUnknown ends the load. bbm sets the bbm
// loader's own lists.
plat::GpuFormat ChooseLoadFormat(uint8_t kind, const char* name, bool bbm);
bool DesktopIs32Bit();
// The gFormatSupport entry of a format (0 unsupported, 1 texture, 2 render target too).
int32_t FormatSupport(plat::GpuFormat f);
// Palette entries in the device's order (red, green, blue, alpha) from 4-byte entries.
void ToGpuPalette(const uint8_t* rgba, plat::GpuPaletteEntry* out);
