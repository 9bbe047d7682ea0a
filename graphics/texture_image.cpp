// Reading an image file for the texture loaders: main file loader, TGA or BMP by extension,
// sizes checked, rows copied top-down.
#include "graphics/texture_image.h"

#include <cstring>
#include <memory>
#include <span>

#include "core/report.h"
#include "graphics/image_bmp.h"
#include "graphics/image_tga.h"
#include "platform/text.h"
#include "resource/files.h"
#include "resource/loader.h"

namespace {

// Lets the unique_ptr in ReadWorkImage give the buffer back through FreeFileBuffer on each of its
// returns.
struct FileBufferFree {
  void operator()(uint8_t* p) const { FreeFileBuffer(p); }
};

// Setting bit 0x20 lowers an ASCII letter ('T' 0x54 becomes 't' 0x74). The tests run left to right
// and stop at the first mismatch, so a short extension is not read past its end, and ext[3]
// rejects longer ones.
bool IsTgaName(const char* name) {
  const char* ext = GetFileExtension(name);
  return ext != nullptr && (ext[0] | 0x20) == 't' && (ext[1] | 0x20) == 'g' && (ext[2] | 0x20) == 'a' && ext[3] == 0;
}

}  // namespace

bool ReadWorkImage(const char* folder, const char* name, bool invertRows, bool warnMissing, WorkImage* image) {
  uint8_t* raw = nullptr;
  uint32_t size = LoadFile(folder, name, &raw);
  std::unique_ptr<uint8_t, FileBufferFree> file(raw);
  if (size == 0 || raw == nullptr) {
    if (warnMissing) WarningBox(nullptr, SJIS("ファイルがありません[%s]"), name);
    return false;
  }
  std::span<const uint8_t> bytes(raw, size);
  ImageReadResult r = IsTgaName(name) ? ReadTgaHeader(bytes, 0, &image->info) : ReadBmpHeader(bytes, &image->info);
  // A compressed file shows this warning and then the general one below, since its result is not
  // kImageOk either.
  if (r == kImageCompressed) WarningBox(nullptr, "%s", SJIS("このライブラリは、圧縮TGAをサポートしていません"));
  // The slot keeps image sizes in 16-bit fields.
  if (r != kImageOk || image->info.width > 0x7FFF || image->info.height > 0x7FFF) {
    WarningBox(nullptr, SJIS("%sの読み込みに失敗しました"), name);
    return false;
  }
  const ImageInfo& info = image->info;
  // Gives 1, 3 or 4 for 8, 24 or 32 bits; the loaders step through pixels by it.
  image->bytesPerPixel = info.bitsPerPixel / 8;
  size_t row = static_cast<size_t>(info.rowBytes);
  image->pixels.resize(row * static_cast<size_t>(info.height));
  for (int32_t y = 0; y < info.height; ++y) {
    std::memcpy(image->pixels.data() + row * static_cast<size_t>(y), ImageRow(info, y, invertRows ? 1 : 0), row);
  }
  image->info.pixels = nullptr;  // the file buffer goes away here
  // From here info must describe the copy, whose rows lie top-down and rowBytes apart, and not the
  // file.
  image->info.topDown = 1;
  image->info.rowStride = info.rowBytes;
  return true;
}
