// The pixel-shader assembler: ".psh" source of ps_1_1 to ps_1_4 and ps_2_0 into a checked
// intermediate form, its token stream, and the GLSL the graphics device runs.
//
// The source is parsed into instructions of known opcodes and registers only; the checks of the
// shader version (registers, modifiers, masks, swizzles, counts, read-before-write) run on that
// form, both after assembly and when a token stream is decoded again, and GLSL is written from
// the checked form alone: no source text ever reaches it. Messages read like an assembler's, one
// a line: "(line): error: text" or "(line): warning: text". Any thread (no shared state).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class PshOp : uint8_t {
  kNop, kMov, kAdd, kSub, kMul, kMad, kLrp, kDp3, kDp4, kCnd, kCmp, kMin, kMax, kRcp, kRsq,
  kExp, kLog, kTex, kTexCoord, kTexLd, kTexCrd, kPhase, kDef, kDcl, kDcl2d, kCount
};
enum class PshReg : uint8_t { kTemp, kColor, kTexture, kConst, kSampler, kOutput, kCount };
// Source modifiers: negation combines with bias, bx2 and x2; "1-" (invert) stands alone.
enum class PshMod : uint8_t { kNone, kNeg, kBias, kNegBias, kBx2, kNegBx2, kInvert, kX2, kNegX2, kCount };

struct PshDst {
  PshReg reg = PshReg::kTemp;
  uint8_t index = 0;
  uint8_t mask = 0xF;  // bit 0 x/r .. bit 3 w/a
};
struct PshSrc {
  PshReg reg = PshReg::kTemp;
  uint8_t index = 0;
  uint8_t swizzle = 0xE4;  // 2 bits a component, component 0 lowest: .xyzw
  PshMod mod = PshMod::kNone;
};
struct PshInstr {
  PshOp op = PshOp::kNop;
  bool coissue = false;  // '+': runs together with the instruction before it
  bool saturate = false;
  int8_t shift = 0;      // result scale 2^shift: 1 _x2, 2 _x4, 3 _x8, -1 _d2, -2 _d4, -3 _d8
  uint8_t srcCount = 0;
  PshDst dst;
  std::array<PshSrc, 3> src{};
  std::array<float, 4> value{};  // def
  int line = 0;                  // source line (0 when decoded from tokens)
};
struct PshProgram {
  uint8_t major = 0, minor = 0;
  std::vector<PshInstr> code;
};

// Source text to tokens. True on success; `messages` receives the errors and warnings.
bool AssembleShader(std::string_view source, std::vector<uint32_t>* code, std::string* messages);
// The parse alone (with its syntax errors), before the checks.
bool ParseShader(std::string_view source, PshProgram* program, std::string* messages);
// The version rules; appends errors and warnings; true when there is no error.
bool CheckShader(const PshProgram& program, std::string* messages);
void EncodeShader(const PshProgram& program, std::vector<uint32_t>* code);
// Tokens back to the checked form; false (with a message) on any malformed or refused stream.
bool DecodeShader(const uint32_t* code, size_t count, PshProgram* program, std::string* messages);
// GLSL 3.30 fragment shader of a checked program, for the device's vertex shader (inputs
// vDiffuse, vSpecular, vTex0, vTex1; uniforms uC[32] and uS0..uS15).
std::string ShaderToGlsl(const PshProgram& program);

}  // namespace plat
