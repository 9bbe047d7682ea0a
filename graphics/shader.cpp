// The pixel-shader slots: ".psh" files read through the loader, assembled and made on the device.
#include "graphics/shader.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/report.h"
#include "graphics/device.h"
#include "platform/msgbox.h"
#include "platform/psh.h"
#include "platform/text.h"
#include "resource/loader.h"

// Turns shader source files into device shaders held in a fixed table of slots. LoadPixelShader
// checks the arguments and LoadPixelShaderImpl does the work: read, assemble, create, and only
// then swap the new shader into the slot.
plat::GpuPixelShader* gPixelShaders[kPixelShaderSlots] = {};

int32_t LoadPixelShader(int32_t slot, const char* fileName) {
  if (slot < 0 || slot >= kPixelShaderSlots || !fileName) {
    DebugLog("LoadPixelShader: slot %d\n", static_cast<int>(slot));
    return 0;
  }
  return LoadPixelShaderImpl(slot, fileName);
}

// Expects a slot in range and a file name that is not null.
int32_t LoadPixelShaderImpl(int32_t slot, const char* fileName) {
  char path[512];
  // This path serves the messages; LoadFile gets folder and name separately.
  if (gGraphicsFolder) {
    std::snprintf(path, sizeof path, "%s\\%s", gGraphicsFolder, fileName);
  } else {
    std::snprintf(path, sizeof path, "%s", fileName);
  }
  if (GetPixelShaderVersion() < 1) {
    DebugLog("%s", SJIS("PSがありません\n"));
    return 0;
  }
  uint8_t* data = nullptr;
  uint32_t size = LoadFile(gGraphicsFolder, fileName, &data);
  if (size == 0 || !data) {
    WarningBox(nullptr, SJIS("ピクセルシェーダファイルが読み込めません。[%s]"), path);
    return 0;
  }
  std::vector<uint32_t> code;
  std::string messages;
  bool assembled = plat::AssembleShader(std::string_view(reinterpret_cast<const char*>(data), size), &code, &messages);
  // The assembler reads straight from this buffer, so it can be freed only after the call, and
  // here both outcomes are covered.
  FreeFileBuffer(data);
  if (!assembled) {
    // The slot keeps its old shader; why the text was refused goes to the debug output.
    DebugLog("%s\n%s", path, messages.c_str());
    return 0;
  }
  plat::GpuPixelShader* shader = nullptr;
  if (plat::GpuFailed(plat::GpuCreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader))) {
    WarningBox(nullptr, SJIS("ピクセルシェーダを生成できません。[%s]"), path);
    return 0;
  }
  // The old shader is released only once its replacement exists, and before the pointer to it is
  // overwritten.
  ReleasePixelShader(slot);
  gPixelShaders[slot] = shader;
  // Messages after a successful assembly are warnings: they are shown, cut to 1023 bytes, and the
  // shader stays in use.
  if (!messages.empty()) {
    if (messages.size() > 1023) messages.resize(1023);
    plat::MessageBox(nullptr, messages.c_str(), SJIS("警告"), plat::MB_OK | plat::MB_SETFOREGROUND);
  }
  return 1;
}

int32_t ReleasePixelShader(int32_t slot) {
  if (slot < 0 || slot >= kPixelShaderSlots) return 1;
  plat::GpuRelease(gPixelShaders[slot]);
  gPixelShaders[slot] = nullptr;
  return 1;
}
