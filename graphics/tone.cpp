// Tone curves: loading the curve file and applying its curves to 4-byte, 3-byte and masked pixels.
#include "graphics/tone.h"

#include <algorithm>
#include <utility>

#include "core/report.h"
#include "graphics/device.h"
#include "platform/text.h"
#include "resource/loader.h"

namespace {

uint8_t* gToneCurve = nullptr;
int32_t gToneCurveSize = 0;

// The three curves that red, green and blue go through, and the master curve (null: none).
struct Curves {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
  const uint8_t* master;
  uint8_t Map(const uint8_t* curve, uint8_t v) const { return master ? master[curve[v]] : curve[v]; }
};

// swapRedBlue: red takes the last colour curve and blue the first.
Curves PickCurves(bool swapRedBlue) {
  const uint8_t* c = gToneCurve;
  Curves out{c, c, c, nullptr};
  if (gToneCurveSize == 1280) {
    out = Curves{c + 256, c + 512, c + 768, c};
  } else if (gToneCurveSize == 768) {
    out = Curves{c, c + 256, c + 512, nullptr};
  }
  if (swapRedBlue && gToneCurveSize != 256) std::swap(out.red, out.blue);
  return out;
}

bool Usable(const uint8_t* pixels, const char* name) { return pixels && name && *name; }

// The curves of the file on count pixels of bytesPerPixel bytes, blue, green, red first.
int32_t ApplyToPixels(uint8_t* pixels, int32_t count, size_t bytesPerPixel, const char* fileName, const char* folder,
                      bool swapRedBlue) {
  if (!Usable(pixels, fileName)) return 0;
  if (!LoadToneCurve(fileName, folder)) return 0;
  Curves k = PickCurves(swapRedBlue);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + static_cast<size_t>(i) * bytesPerPixel;
    p[2] = k.Map(k.red, p[2]);
    p[1] = k.Map(k.green, p[1]);
    p[0] = k.Map(k.blue, p[0]);
  }
  FreeToneCurve();
  return 1;
}

}  // namespace

int32_t LoadToneCurve(const char* fileName, const char* folder) {
  FreeToneCurve();
  if (!fileName || !*fileName) return 0;
  uint8_t* data = nullptr;
  uint32_t size = LoadFile(folder ? folder : gGraphicsFolder, fileName, &data);
  if (size == 0 || !data) {
    WarningBox(nullptr, SJIS("トーンカーブファイル[%s]がありません"), fileName);
    return 0;
  }
  if (size != 256 && size != 768 && size != 1280) {
    FreeFileBuffer(data);
    WarningBox(nullptr, SJIS("サイズが違います。本当にトーンカーブファイルかチェックしてください[%s]"), fileName);
    return 0;
  }
  gToneCurve = data;
  gToneCurveSize = static_cast<int32_t>(size);
  return gToneCurveSize;
}

void FreeToneCurve() {
  if (gToneCurve) FreeFileBuffer(gToneCurve);
  gToneCurve = nullptr;
  gToneCurveSize = 0;
}

const uint8_t* GetToneCurve(int32_t* size) {
  if (size) *size = gToneCurveSize;
  return gToneCurve;
}

int32_t ApplyToneCurveBgra(uint8_t* pixels, int32_t count, const char* fileName, const char* folder, int32_t swap) {
  return ApplyToPixels(pixels, count, 4, fileName, folder, swap != 0);
}

// The 3-byte pixels swap their red and blue curves the other way round from the 4-byte ones.
int32_t ApplyToneCurveBgr(uint8_t* pixels, int32_t count, const char* fileName, const char* folder, int32_t swap) {
  return ApplyToPixels(pixels, count, 3, fileName, folder, swap == 0);
}

int32_t ApplyToneCurveMasked(uint8_t* image, const uint8_t* mask, int32_t x, int32_t y, int32_t width,
                             int32_t maskPitch, int32_t height, const char* fileName, const char* folder,
                             int32_t swap) {
  if (!Usable(image, fileName) || !mask || width <= 0 || height <= 0 || maskPitch < 1280) return 0;
  if (!LoadToneCurve(fileName, folder)) return 0;
  Curves k = PickCurves(swap != 0);
  const bool skipClear = gToneCurveSize == 1280;
  // Only the rows and columns on the screen are visited, in wide arithmetic: a position far off
  // the screen neither overflows nor walks millions of rows that change nothing.
  const int32_t rowFirst = static_cast<int32_t>(std::clamp<int64_t>(-static_cast<int64_t>(y), 0, height));
  const int32_t rowEnd = static_cast<int32_t>(std::clamp<int64_t>(720 - static_cast<int64_t>(y), 0, height));
  const int32_t colFirst = static_cast<int32_t>(std::clamp<int64_t>(-static_cast<int64_t>(x), 0, width));
  const int32_t colEnd = static_cast<int32_t>(std::clamp<int64_t>(1280 - static_cast<int64_t>(x), 0, width));
  for (int32_t row = rowFirst; row < rowEnd; ++row) {
    const int32_t sy = y + row;
    for (int32_t col = colFirst; col < colEnd; ++col) {
      const int32_t sx = x + col;
      uint32_t a = mask[(static_cast<size_t>(sy) * static_cast<size_t>(maskPitch) + static_cast<size_t>(sx)) * 4 + 3];
      if (a == 0 && skipClear) continue;
      uint8_t* p = image + (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) * 4;
      auto blend = [a](uint8_t out, uint8_t c) { return static_cast<uint8_t>((out * a + (255 - a) * c) >> 8); };
      p[2] = blend(k.Map(k.red, p[2]), p[2]);
      p[1] = blend(k.Map(k.green, p[1]), p[1]);
      p[0] = blend(k.Map(k.blue, p[0]), p[0]);
    }
  }
  FreeToneCurve();
  return 1;
}
