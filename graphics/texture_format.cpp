// Texture formats for the image loaders, chosen from the device's format table, and the messages
// of failed texture calls.
#include <cstdint>

#include "core/report.h"
#include "graphics/device.h"
#include "graphics/texture_internal.h"
#include "platform/text.h"

using plat::GpuFormat;

// A format without a case, kFormatUnknown included, gives 0 and so reads as unsupported. The
// numbers must match the order in which gFormatSupport is filled.
int32_t FormatSupport(GpuFormat f) {
  // Index of each format in gFormatSupport.
  switch (f) {
    case plat::kFormatR8G8B8: return gFormatSupport[0];
    case plat::kFormatA8R8G8B8: return gFormatSupport[1];
    case plat::kFormatX8R8G8B8: return gFormatSupport[2];
    case plat::kFormatR5G6B5: return gFormatSupport[3];
    case plat::kFormatX1R5G5B5: return gFormatSupport[4];
    case plat::kFormatA1R5G5B5: return gFormatSupport[5];
    case plat::kFormatA4R4G4B4: return gFormatSupport[6];
    case plat::kFormatX4R4G4B4: return gFormatSupport[7];
    case plat::kFormatA8P8: return gFormatSupport[8];
    case plat::kFormatA8: return gFormatSupport[9];
    case plat::kFormatP8: return gFormatSupport[10];
    default: return 0;
  }
}

// On a desktop in another format ChooseLoadFormat takes its 16-bit branch, and
// LoadImageTextureImpl refuses mask loads.
bool DesktopIs32Bit() {
  return gDesktopMode.format == plat::kFormatX8R8G8B8 || gDesktopMode.format == plat::kFormatA8R8G8B8;
}

namespace {

// The order of the list is the order of preference, so moving an entry changes the format chosen
// on a card that supports several.
GpuFormat FirstSupported(std::initializer_list<GpuFormat> list) {
  for (GpuFormat f : list) {
    if (FormatSupport(f) != 0) return f;
  }
  return plat::kFormatUnknown;
}

const char* NoAlpha32Message() { return SJIS("このビデオカードは32BIT-A8R8G8B8テクスチャに対応していません。[%s]"); }
const char* NoAlpha16Message() { return SJIS("このビデオカードは16BIT-アルファ付きテクスチャに対応していません。[%s]"); }

}  // namespace

GpuFormat ChooseLoadFormat(uint8_t kind, const char* name, bool bbm) {
  // The warnings print the name through %s, so a null name becomes an empty string first.
  const char* shown = name ? name : "";
  GpuFormat f = plat::kFormatUnknown;
  if (DesktopIs32Bit()) {
    if (!bbm && kind == kKindOpaque) {
      f = FirstSupported({plat::kFormatX8R8G8B8, plat::kFormatA8R8G8B8, plat::kFormatR8G8B8});
      if (f == plat::kFormatUnknown) {
        WarningBox(nullptr, SJIS("このビデオカードは24,32BIT-フルカラーテクスチャに対応していません。[%s]"), shown);
      }
      return f;
    }
    // Without A8R8G8B8 this path falls back to a format that has no alpha and does not give
    // kFormatUnknown, so the load goes on after the warning. Opaque bbm loads fall back without
    // one.
    if (FormatSupport(plat::kFormatA8R8G8B8)) return plat::kFormatA8R8G8B8;
    if (!bbm || kind != kKindOpaque) WarningBox(nullptr, NoAlpha32Message(), shown);
    return FormatSupport(plat::kFormatX8R8G8B8) ? plat::kFormatX8R8G8B8 : plat::kFormatR8G8B8;
  }
  if (!bbm && kind == kKindOpaque) {
    f = FirstSupported({plat::kFormatX1R5G5B5, plat::kFormatA1R5G5B5, plat::kFormatR5G6B5, plat::kFormatA4R4G4B4,
                        plat::kFormatX4R4G4B4});
    if (f == plat::kFormatUnknown) WarningBox(nullptr, SJIS("このビデオカードは16BITテクスチャに対応していません。[%s]"), shown);
    return f;
  }
  // A4R4G4B4 holds sixteen alpha steps and A1R5G5B5 only two, so kKindAlpha4 asks for the first
  // and the other kinds for the second. The bbm list also accepts X1R5G5B5, ahead of A4R4G4B4.
  if (kind == kKindAlpha4) {
    f = FirstSupported({plat::kFormatA4R4G4B4, plat::kFormatA1R5G5B5});
  } else if (bbm) {
    f = FirstSupported({plat::kFormatA1R5G5B5, plat::kFormatX1R5G5B5, plat::kFormatA4R4G4B4});
  } else {
    f = FirstSupported({plat::kFormatA1R5G5B5, plat::kFormatA4R4G4B4});
  }
  if (f == plat::kFormatUnknown) WarningBox(nullptr, NoAlpha16Message(), shown);
  return f;
}

void ReportTextureError(plat::GpuResult r) {
  const char* text;
  switch (r) {
    case plat::kGpuErrInvalidCall:
      text = SJIS("メソッドの呼び出しが無効である。たとえば、メソッドのパラメータに無効な値が設定されている場合など。");
      break;
    case plat::kGpuErrOutOfMemory:
      text = SJIS("Direct3D が呼び出しを完了するための十分なメモリを割り当てることができなかった。");
      break;
    case plat::kGpuErrOutOfVideoMemory: text = SJIS("Direct3D が処理を行うのに十分なディスプレイ メモリがない。"); break;
    case plat::kGpuErrNotAvailable: text = SJIS("このデバイスは、照会されたテクニックをサポートしていない。"); break;
    case plat::kGpuErrInvalidData: text = SJIS("データが無効である。 "); break;
    default: text = SJIS("なんかエラーでた。"); break;
  }
  WarningBox(nullptr, "%s", text);
}

// Reads 1024 bytes and keeps their order, so red must already come first: LoadTiles swaps bytes 0
// and 2 of each file entry before calling this.
void ToGpuPalette(const uint8_t* rgba, plat::GpuPaletteEntry* out) {
  for (int i = 0; i < 256; ++i) {
    out[i] = {rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]};
  }
}
