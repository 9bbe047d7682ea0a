// Fuzz target: tone-curve files on arbitrary bytes, applied to 4-byte, 3-byte and masked pixels
// with the masked form's position, size and mask pitch taken from the input.
//
// Input: x (i32), y (i32), width - 1 (u8, up to 64), height - 1 (u8, up to 64), mask pitch beyond
// 1280 (u8, up to 15), swap (u8), then the curve file.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/tone.h"
#include "resource_fuzz_common.h"

namespace {

int32_t I32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

constexpr size_t kHead = 12;
constexpr int32_t kPitchMax = 1280 + 15;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHead) return 0;
  static std::vector<uint8_t> mask = [] {
    std::vector<uint8_t> m(static_cast<size_t>(kPitchMax) * 720 * 4);
    for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(i * 37);
    return m;
  }();
  const int32_t x = I32(data), y = I32(data + 4);
  const int32_t width = data[8] % 64 + 1, height = data[9] % 64 + 1;
  const int32_t pitch = 1280 + data[10] % 16;
  const int32_t swap = data[11] & 1;
  if (!resfuzz::WriteWorkFile("curve.bin", data + kHead, size - kHead)) return 0;
  const std::string folder = resfuzz::WorkFolder();
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> image(pixels * 4, 0x5A);  // exact sizes, so any stray access is caught
  std::vector<uint8_t> bgr(pixels * 3, 0xA5);
  ApplyToneCurveMasked(image.data(), mask.data(), x, y, width, pitch, height, "curve.bin", folder.c_str(), swap);
  ApplyToneCurveBgra(image.data(), static_cast<int32_t>(pixels), "curve.bin", folder.c_str(), swap);
  ApplyToneCurveBgr(bgr.data(), static_cast<int32_t>(pixels), "curve.bin", folder.c_str(), swap);
  int32_t curveSize = -1;
  if (GetToneCurve(&curveSize) != nullptr) __builtin_trap();  // the curve lives only during one call
  resfuzz::EndInput();
  return 0;
}
