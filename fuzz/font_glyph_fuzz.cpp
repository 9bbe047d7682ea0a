// Fuzz target: LoadFont on arbitrary ".fd"/".fk" bytes (sized near what their size asks, sometimes
// short, with any outline width), then DrawGlyph of the input's codes into a text texture's tiles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "graphics/api.h"
#include "graphics/font.h"
#include "platform/gpu.h"
#include "resource_fuzz_common.h"

namespace {

bool gDevice = false;

// size bytes cycled from the input.
std::vector<uint8_t> Fill(const uint8_t* data, size_t n, size_t size) {
  std::vector<uint8_t> out(size, 0);
  for (size_t i = 0; n > 0 && i < size; ++i) out[i] = data[i % n];
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  setenv("KV_HEADLESS", "1", 1);
  std::filesystem::create_directories(resfuzz::WorkPath("fon"));
  SetFontArchive(resfuzz::WorkPath("fon").c_str());
  gDevice = plat::CreateOffscreenGpuContext(1280, 720) &&
            CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) == 1 &&
            CreateTextTexture(1, "", 16, 6, 2, 0, 2, 0, 255, 255, 255, 0, 0, 0, 0, 0) == 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || !gDevice) return 0;
  const int32_t fontSize = 1 + data[0] % 24;
  const uint32_t w = data[1] % 32;  // past the size too: such a bold set is refused
  const uint32_t shortBy = data[2] % 4;
  const uint8_t* rest = data + 4;
  const size_t n = size - 4;
  std::vector<uint8_t> body = Fill(rest, n, FontBodyFileSize(fontSize) - shortBy);
  std::vector<uint8_t> bold = Fill(rest, n, FontOutlineFileSize(fontSize, static_cast<int32_t>(w)) - (data[3] & 1));
  bold[0] = static_cast<uint8_t>(w), bold[1] = bold[2] = bold[3] = 0;
  char name[32];
  std::snprintf(name, sizeof name, "fon/font%02d.fd0", fontSize);
  resfuzz::WriteWorkFile(name, body.data(), body.size());
  std::snprintf(name, sizeof name, "fon/font%02d.fk0", fontSize);
  resfuzz::WriteWorkFile(name, bold.data(), bold.size());
  LoadFont(fontSize, 0);
  TextureSlot* slot = GetTextureSlot(1);
  for (size_t i = 0; i + 3 < n && i < 64; i += 4) {
    uint16_t code = static_cast<uint16_t>(rest[i] | (rest[i + 1] & 1 ? rest[i + 2] << 8 : 0));
    int32_t x = static_cast<int8_t>(rest[i + 3]), y = static_cast<int8_t>(rest[i + 2]) / 2;
    DrawGlyph(slot, x, y, code, fontSize, rest[i], rest[i + 1], rest[i + 2], static_cast<int8_t>(rest[i + 3]) % 4);
  }
  FreeAllFonts();
  resfuzz::EndInput();
  return 0;
}
