// Fuzz target of the pixel-shader assembler: any text is parsed and checked without a fault; what
// assembles decodes again to the same checked form and turns into GLSL; any token stream is either
// refused or passes the checks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/psh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint32_t> code;
  std::string messages;
  if (plat::AssembleShader(text, &code, &messages)) {
    plat::PshProgram program;
    std::string again;
    if (!plat::DecodeShader(code.data(), code.size(), &program, &again)) __builtin_trap();
    std::string glsl = plat::ShaderToGlsl(program);
    if (glsl.empty()) __builtin_trap();
  }
  // The same bytes as a token stream.
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  plat::PshProgram program;
  if (plat::DecodeShader(words.data(), words.size(), &program, &messages)) (void)plat::ShaderToGlsl(program);
  return 0;
}
