// The pixel-shader assembler's back end: GLSL 3.30 written from a checked program, with the
// range clamps of the ps_1_x registers. Every piece of text comes from the fixed tables below and
// from numbers; constants of def are written as exact bit patterns.
#include <cstdio>
#include <cstring>

#include "platform/psh.h"

namespace plat {

namespace {

// Turns a checked program into the text of a fragment shader. ShaderToGlsl runs a Writer, which
// declares the register variables, fills the constants, emits a statement or block for each
// instruction that computes something, and ends by writing the clamped result register. Expression
// builds a value from the sources and Finish adds the result modifiers and range clamp. Nothing
// here reports errors, so the program must have passed CheckShader first.
const char kComp[] = "xyzw";

std::string RegVar(PshReg r, int index) {
  switch (r) {
    case PshReg::kTemp: return "r" + std::to_string(index);
    case PshReg::kColor: return index == 0 ? "vDiffuse" : "vSpecular";
    case PshReg::kTexture: return "t" + std::to_string(index);
    case PshReg::kConst: return "c" + std::to_string(index);
    case PshReg::kOutput: return "oc0";
    default: return "vec4(0.0)";
  }
}

// Takes two bits per component, lowest first: 0xFF gives ".wwww" and 0xA4 gives ".xyzz". The plain
// order 0xE4 needs no suffix.
std::string Swizzle(uint8_t sw) {
  if (sw == 0xE4) return "";
  std::string out = ".";
  for (int i = 0; i < 4; ++i) out += kComp[(sw >> (2 * i)) & 3];
  return out;
}

// Bit i stands for component i, so 0x7 gives ".xyz" and 0x8 gives ".w".
std::string MaskSuffix(uint8_t mask) {
  std::string out = ".";
  for (int i = 0; i < 4; ++i) {
    if (mask & (1 << i)) out += kComp[i];
  }
  return out;
}

struct Writer {
  explicit Writer(const PshProgram& program) : p(program) {}
  const PshProgram& p;
  int version = 0;
  std::string out;

  // The texture coordinates of set n (two sets come from the vertices).
  std::string Coord(int n) {
    if (n == 0) return "vec4(vTex0, 0.0, 1.0)";
    if (n == 1) return "vec4(vTex1, 0.0, 1.0)";
    return "vec4(0.0, 0.0, 0.0, 1.0)";
  }

  std::string Source(const PshSrc& s) {
    std::string base;
    // From ps_1_4 on tN is the incoming coordinate itself; earlier it is the variable that tex or
    // texcoord filled.
    if (s.reg == PshReg::kTexture && version >= 14) {
      base = Coord(s.index);
    } else {
      base = RegVar(s.reg, s.index);
    }
    // The parentheses here and around each modifier let Expression put an operator beside the
    // result without changing the grouping.
    base = "(" + base + ")" + Swizzle(s.swizzle);
    switch (s.mod) {
      case PshMod::kNeg: return "(-" + base + ")";
      case PshMod::kBias: return "(" + base + " - 0.5)";
      case PshMod::kNegBias: return "(-(" + base + " - 0.5))";
      case PshMod::kBx2: return "(2.0 * (" + base + " - 0.5))";
      case PshMod::kNegBx2: return "(-2.0 * (" + base + " - 0.5))";
      case PshMod::kInvert: return "(1.0 - " + base + ")";
      case PshMod::kX2: return "(2.0 * " + base + ")";
      case PshMod::kNegX2: return "(-2.0 * " + base + ")";
      default: return base;
    }
  }

  std::string Expression(const PshInstr& in) {
    std::string a = in.srcCount > 0 ? Source(in.src[0]) : "";
    std::string b = in.srcCount > 1 ? Source(in.src[1]) : "";
    std::string c = in.srcCount > 2 ? Source(in.src[2]) : "";
    switch (in.op) {
      case PshOp::kMov: return a;
      case PshOp::kAdd: return a + " + " + b;
      case PshOp::kSub: return a + " - " + b;
      case PshOp::kMul: return a + " * " + b;
      case PshOp::kMad: return a + " * " + b + " + " + c;
      // lrp is a * b + (1 - a) * c, and mix weighs its second argument by the third, so the
      // operands go in reverse.
      case PshOp::kLrp: return "mix(" + c + ", " + b + ", " + a + ")";
      case PshOp::kDp3: return "vec4(dot(" + a + ".xyz, " + b + ".xyz))";
      case PshOp::kDp4: return "vec4(dot(" + a + ", " + b + "))";
      case PshOp::kCnd:
        if (version <= 13) return "((" + a + ").w > 0.5 ? " + b + " : " + c + ")";
        // With a boolean vector mix selects per component: b where the test is true, c elsewhere,
        // so exactly 0.5 selects c.
        return "mix(" + c + ", " + b + ", greaterThan(" + a + ", vec4(0.5)))";
      case PshOp::kCmp: return "mix(" + c + ", " + b + ", greaterThanEqual(" + a + ", vec4(0.0)))";
      case PshOp::kMin: return "min(" + a + ", " + b + ")";
      case PshOp::kMax: return "max(" + a + ", " + b + ")";
      case PshOp::kRcp: return "vec4(1.0 / (" + a + ").x)";
      // abs keeps a negative source from reaching inversesqrt, which is undefined for it; log
      // below does the same.
      case PshOp::kRsq: return "vec4(inversesqrt(abs((" + a + ").x)))";
      case PshOp::kExp: return "vec4(exp2((" + a + ").x))";
      case PshOp::kLog: return "vec4(log2(abs((" + a + ").x)))";
      default: return "vec4(0.0)";
    }
  }

  // The result with its modifiers and the version's range clamp.
  std::string Finish(const PshInstr& in, const std::string& value) {
    std::string v = "(" + value + ")";
    static const char* const kScale[] = {"0.125", "0.25", "0.5", "", "2.0", "4.0", "8.0"};
    // shift runs from -3 to 3, so index 0 is 0.125 and index 4 is 2.0. Scaling must precede
    // saturation: with _x2_sat 0.75 becomes 1.5 and then 1.0.
    if (in.shift != 0) v = "(" + v + " * " + kScale[in.shift + 3] + ")";
    if (in.saturate) v = "clamp(" + v + ", 0.0, 1.0)";
    if (version <= 13) v = "clamp(" + v + ", -1.0, 1.0)";
    else if (version == 14) v = "clamp(" + v + ", -8.0, 8.0)";
    return v;
  }

  void Line(const std::string& text) { out += "  " + text + "\n"; }

  void Run() {
    version = p.major * 10 + p.minor;
    out = "#version 330 core\n"
          "in vec4 vDiffuse;\nin vec4 vSpecular;\nin vec2 vTex0;\nin vec2 vTex1;\n"
          "uniform vec4 uC[32];\n";
    for (int i = 0; i < 16; ++i) out += "uniform sampler2D uS" + std::to_string(i) + ";\n";
    out += "out vec4 oColor;\nvoid main() {\n";
    // All registers of the largest version are declared and zeroed, so components that the shader
    // never writes still have a value.
    for (int i = 0; i < 12; ++i) Line("vec4 r" + std::to_string(i) + " = vec4(0.0);");
    for (int i = 0; i < 8; ++i) Line("vec4 t" + std::to_string(i) + " = vec4(0.0);");
    Line("vec4 oc0 = vec4(0.0);");
    // Constants: def values win over the registers set by the program; ps_1_x clamps them.
    std::string defs[32];
    for (const PshInstr& in : p.code) {
      if (in.op != PshOp::kDef || in.dst.index >= 32) continue;
      std::string v = "uintBitsToFloat(uvec4(";
      for (int k = 0; k < 4; ++k) {
        uint32_t bits = 0;
        std::memcpy(&bits, &in.value[static_cast<size_t>(k)], 4);
        char hex[16];
        // 0.5 is written as 0x3F000000u; the 11 characters and the terminator fit in hex.
        std::snprintf(hex, sizeof hex, "0x%08Xu", bits);
        v += std::string(k ? ", " : "") + hex;
      }
      // A later def of the same register replaces the earlier one, as the checker's warning says.
      // An entry left empty means that the uniform is used.
      defs[in.dst.index] = v + "))";
    }
    for (int i = 0; i < 32; ++i) {
      std::string v = defs[i].empty() ? "uC[" + std::to_string(i) + "]" : defs[i];
      if (version < 20) v = "clamp(" + v + ", -1.0, 1.0)";
      Line("vec4 c" + std::to_string(i) + " = " + v + ";");
    }
    for (size_t i = 0; i < p.code.size(); ++i) {
      const PshInstr& in = p.code[i];
      std::string d = RegVar(in.dst.reg, in.dst.index);
      std::string m = MaskSuffix(in.dst.mask);
      switch (in.op) {
        case PshOp::kTex:
          // The register number also selects the sampler and the coordinate set: tex t1 samples
          // uS1 at vTex1.
          Line(d + " = texture(uS" + std::to_string(in.dst.index) + ", " + Coord(in.dst.index) + ".xy);");
          continue;
        case PshOp::kTexCoord:
          Line(d + " = clamp(" + Coord(in.dst.index) + ", 0.0, 1.0);");
          continue;
        case PshOp::kTexLd: {
          // ps_2_0 names the sampler as second source. In ps_1_4 the destination number selects
          // it, so texld r2, t0 samples uS2 with coordinate set 0.
          int sampler = version == 20 ? in.src[1].index : in.dst.index;
          std::string coord = in.src[0].reg == PshReg::kTexture ? Coord(in.src[0].index) + ".xy"
                                                                 : RegVar(PshReg::kTemp, in.src[0].index) + ".xy";
          // The mask stands on both sides so that each component lands in its own place.
          Line(d + m + " = texture(uS" + std::to_string(sampler) + ", " + coord + ")" + m + ";");
          continue;
        }
        case PshOp::kTexCrd:
          Line(d + m + " = clamp(" + Coord(in.src[0].index) + ", -8.0, 8.0)" + m + ";");
          continue;
        case PshOp::kMov: case PshOp::kAdd: case PshOp::kSub: case PshOp::kMul: case PshOp::kMad:
        case PshOp::kLrp: case PshOp::kDp3: case PshOp::kDp4: case PshOp::kCnd: case PshOp::kCmp:
        case PshOp::kMin: case PshOp::kMax: case PshOp::kRcp: case PshOp::kRsq: case PshOp::kExp:
        case PshOp::kLog:
          break;
        default:
          continue;  // nop, phase, def, dcl
      }
      bool pairFollows = i + 1 < p.code.size() && p.code[i + 1].coissue;
      std::string value = Finish(in, Expression(in));
      if (pairFollows) {
        const PshInstr& next = p.code[i + 1];
        std::string d2 = RegVar(next.dst.reg, next.dst.index);
        std::string m2 = MaskSuffix(next.dst.mask);
        // Both values are computed before either is stored, so the second half sees the registers
        // as they were before the pair. The braces keep a_ and b_ local, so the names can be used
        // again.
        Line("{ vec4 a_ = " + value + "; vec4 b_ = " + Finish(next, Expression(next)) + ";");
        Line("  " + d + m + " = a_" + m + "; " + d2 + m2 + " = b_" + m2 + "; }");
        // The second half has been emitted with the first and must not be visited again.
        ++i;
      } else {
        Line("{ vec4 a_ = " + value + "; " + d + m + " = a_" + m + "; }");
      }
    }
    Line(std::string("oColor = clamp(") + (version == 20 ? "oc0" : "r0") + ", 0.0, 1.0);");
    out += "}\n";
  }
};

}  // namespace

std::string ShaderToGlsl(const PshProgram& program) {
  Writer w(program);
  w.Run();
  return w.out;
}

}  // namespace plat
