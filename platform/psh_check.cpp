// The pixel-shader assembler's checks (the rules of each shader version) and the token stream
// the checked form is stored in.
#include <cmath>
#include <cstring>

#include "platform/psh.h"
#include "platform/psh_internal.h"

namespace plat {

// Checks a parsed or decoded pixel shader against the limits of its version, ps_1_1 to ps_1_4 or
// ps_2_0, and converts it to and from a stream of words. Text goes through AssembleShader, which
// parses, checks and then encodes; stored words go through DecodeShader, which validates their
// layout and then applies the same check. The checker walks the instructions once in order,
// remembering which registers were declared, loaded or written, and goes on after a faulty
// instruction so that one run can report several errors. Messages are appended to a string that
// the caller may leave null.
void PshMessage(std::string* messages, int line, bool error, const std::string& text) {
  if (!messages) return;
  *messages += "(" + std::to_string(line) + "): " + (error ? "error: " : "warning: ") + text + "\n";
}

std::string PshQuote(std::string_view text) {
  std::string out = "'";
  for (size_t i = 0; i < text.size() && i < 32; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  if (text.size() > 32) out += "...";
  return out + "'";
}

namespace {

// Run fills this by position, so the order of the fields matters. Register counts are exclusive
// limits: with temps = 2 only r0 and r1 exist.
struct Rules {
  int temps, consts, textures, samplers, maxArith, maxTex;
};

const char* RegName(PshReg r) {
  switch (r) {
    case PshReg::kTemp: return "r";
    case PshReg::kColor: return "v";
    case PshReg::kTexture: return "t";
    case PshReg::kConst: return "c";
    case PshReg::kSampler: return "s";
    default: return "oC";
  }
}

// Relies on the enumerators from kMov to kLog being contiguous and all arithmetic.
bool IsArith(PshOp op) {
  return op >= PshOp::kMov && op <= PshOp::kLog;
}
bool IsTexOp(PshOp op) {
  return op == PshOp::kTex || op == PshOp::kTexCoord || op == PshOp::kTexLd || op == PshOp::kTexCrd;
}
// EncodeShader and DecodeShader both ask this whether a destination word is present, so a change
// here changes the stored format.
bool HasDst(PshOp op) { return op != PshOp::kNop && op != PshOp::kPhase; }
// A swizzle holds four two-bit selectors, the lowest pair for x. These values have four equal
// selectors: 0x55 is 01 01 01 01, which reads y everywhere.
bool IsReplicate(uint8_t sw) { return sw == 0x00 || sw == 0x55 || sw == 0xAA || sw == 0xFF; }

// Versions are compared as major * 10 + minor, so ps_1_4 is 14. Run asks this first and skips a
// refused instruction, which therefore marks no register as written.
bool OpAllowed(PshOp op, int version) {
  switch (op) {
    case PshOp::kNop: case PshOp::kMov: case PshOp::kAdd: case PshOp::kSub: case PshOp::kMul:
    case PshOp::kMad: case PshOp::kLrp: case PshOp::kDp3: case PshOp::kDef:
      return true;
    case PshOp::kDp4: case PshOp::kCmp: return version >= 12;
    case PshOp::kCnd: return version <= 14;
    case PshOp::kTex: case PshOp::kTexCoord: return version <= 13;
    case PshOp::kTexCrd: case PshOp::kPhase: return version == 14;
    case PshOp::kTexLd: return version >= 14;
    case PshOp::kMin: case PshOp::kMax: case PshOp::kRcp: case PshOp::kRsq: case PshOp::kExp:
    case PshOp::kLog: case PshOp::kDcl: case PshOp::kDcl2d:
      return version == 20;
    default: return false;
  }
}

const char* OpName(PshOp op) {
  // Indexed by the opcode's value, so the order must match the enumerators of PshOp.
  static const char* const kNames[] = {"nop", "mov", "add", "sub", "mul", "mad", "lrp", "dp3",
                                       "dp4", "cnd", "cmp", "min", "max", "rcp", "rsq", "exp",
                                       "log", "tex", "texcoord", "texld", "texcrd", "phase",
                                       "def", "dcl", "dcl_2d"};
  size_t i = static_cast<size_t>(op);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

// State of one pass over a program. Nothing resets it as a whole, so a Checker serves a single
// Run. It keeps a reference to the program, which must outlive it.
struct Checker {
  Checker(const PshProgram& program, std::string* out) : p(program), messages(out) {}
  const PshProgram& p;
  std::string* messages;
  int version = 0;
  Rules rules{};
  bool failed = false;
  int line = 0;
  // These arrays have the size of the largest count among the supported versions, so an index that
  // passed InRange fits.
  bool tempWritten[12] = {};
  bool texWritten[8] = {};
  // Set by tex and texcoord only, which may load a register once; texWritten is also set when
  // arithmetic writes tN.
  bool texSampled[8] = {};
  bool dclTex[8] = {}, dclColor[2] = {}, dclSampler[16] = {};
  bool constDefined[32] = {};
  bool outputWritten = false;
  int phase = 2;       // ps_1_4: 1 before the phase marker when there is one
  bool arithSeen = false;
  int arith = 0, tex = 0;
  PshDst pending;
  bool havePending = false;

  void Error(const std::string& text) {
    failed = true;
    PshMessage(messages, line, true, text);
  }
  // Leaves failed alone, so a program that only causes warnings still passes.
  void Warning(const std::string& text) { PshMessage(messages, line, false, text); }
  std::string Reg(PshReg r, int i) { return std::string(RegName(r)) + std::to_string(i); }

  // Reports a miss itself, so callers just return. A limit of 0 means the kind of register does
  // not exist: samplers and oC0 fail for every index in ps_1_x. Callers need this test before they
  // index the tracking arrays.
  bool InRange(PshReg r, int index) {
    int limit = r == PshReg::kTemp ? rules.temps : r == PshReg::kColor ? 2
              : r == PshReg::kTexture ? rules.textures : r == PshReg::kConst ? rules.consts
              : r == PshReg::kSampler ? rules.samplers : (version == 20 ? 1 : 0);
    if (index < limit) return true;
    Error("register " + Reg(r, index) + " is not available in this shader version");
    return false;
  }

  // A source of an arithmetic instruction, read before the instruction (or its pair) writes.
  void CheckArithSource(const PshInstr& in, const PshSrc& s, int n) {
    if (!InRange(s.reg, s.index)) return;
    std::string name = Reg(s.reg, s.index);
    switch (s.reg) {
      case PshReg::kTemp:
        if (!tempWritten[s.index]) Error("register " + name + " is read before it is written");
        break;
      case PshReg::kColor:
        // phase is 1 only ahead of the marker; a ps_1_4 shader without a marker counts as second
        // phase throughout and may read colours.
        if (version == 14 && phase == 1) Error("colour registers cannot be read in the first phase");
        if (version == 20 && !dclColor[s.index]) Error("register " + name + " is used without dcl");
        break;
      case PshReg::kTexture:
        // The role of tN depends on the version: a coordinate for texld and texcrd in ps_1_4, a
        // declared input in ps_2_0, and before that a register that must be written first.
        if (version == 14) Error("texture coordinates " + name + " can only be read by texld or texcrd");
        else if (version == 20 && !dclTex[s.index]) Error("register " + name + " is used without dcl");
        else if (version <= 13 && !texWritten[s.index]) Error("register " + name + " is read before tex");
        break;
      case PshReg::kConst:
        // A constant needs no def: the GLSL back end reads the uniform array for one that has
        // none.
        break;
      default:
        Error("register " + name + " cannot be a source of " + OpName(in.op));
        return;
    }
    bool modOk = version == 20 ? (s.mod == PshMod::kNone || s.mod == PshMod::kNeg)
               : version == 14 ? true
                               : (s.mod != PshMod::kX2 && s.mod != PshMod::kNegX2);
    if (!modOk) Error("source modifier not available in this shader version on " + name);
    // 0xE4 is the plain order xyzw, 0xFF repeats alpha and 0xAA repeats blue. So .g (0x55) passes
    // in ps_1_4 but not in ps_1_1.
    bool swOk = version == 20 ? true
              : version == 14 ? (s.swizzle == 0xE4 || IsReplicate(s.swizzle))
                              : (s.swizzle == 0xE4 || s.swizzle == 0xFF || s.swizzle == 0xAA);
    if (!swOk) Error("swizzle not available in this shader version on " + name);
    // The back end reads one component of these sources, so the swizzle has to settle which one it
    // is.
    if ((in.op == PshOp::kRcp || in.op == PshOp::kRsq || in.op == PshOp::kExp || in.op == PshOp::kLog) &&
        !IsReplicate(s.swizzle)) {
      Error(std::string(OpName(in.op)) + " needs a single-component source (.x, .y, .z or .w)");
    }
    if (in.op == PshOp::kCnd && n == 0 && version <= 13 &&
        !(s.reg == PshReg::kTemp && s.index == 0 && s.swizzle == 0xFF && s.mod == PshMod::kNone)) {
      Error("the condition of cnd must be r0.a in this shader version");
    }
  }

  void CheckArithDst(const PshInstr& in) {
    const PshDst& d = in.dst;
    if (!InRange(d.reg, d.index)) return;
    bool regOk = d.reg == PshReg::kTemp || (version <= 13 && d.reg == PshReg::kTexture) ||
                 (version == 20 && d.reg == PshReg::kOutput);
    if (!regOk) {
      Error("register " + Reg(d.reg, d.index) + " cannot be written by " + OpName(in.op));
      return;
    }
    // Up to ps_1_3 a write covers .rgba (0xF), .rgb (0x7) or .a (0x8). An empty mask can come only
    // from decoded words, since the parser refuses it.
    bool maskOk = d.mask != 0 && (version >= 14 || d.mask == 0xF || d.mask == 0x7 || d.mask == 0x8);
    if (d.reg == PshReg::kOutput && d.mask != 0xF) maskOk = false;
    if (!maskOk) Error("write mask not available in this shader version");
    // shift is an exponent of two: -1 is _d2 and 2 is _x4.
    bool shiftOk = version == 20 ? in.shift == 0 : version == 14 ? true : (in.shift >= -1 && in.shift <= 2);
    if (!shiftOk) Error("result modifier not available in this shader version");
  }

  // Run calls this even when the checks of the instruction failed, so the index may be out of
  // range and is tested before it reaches the arrays. A masked write marks the whole register.
  void MarkWritten(const PshDst& d) {
    if (d.reg == PshReg::kTemp && d.index < 12) tempWritten[d.index] = true;
    if (d.reg == PshReg::kTexture && d.index < 8) texWritten[d.index] = true;
    if (d.reg == PshReg::kOutput) outputWritten = true;
  }

  // Handles three forms in turn: tex and texcoord with only a destination tN, the ps_1_4
  // instructions with a temporary and one coordinate, and ps_2_0 texld with an added sampler. Each
  // earlier form returns before the rules of the next.
  void CheckTexOp(const PshInstr& in) {
    if (in.saturate || in.shift != 0) Error(std::string("no result modifier is allowed on ") + OpName(in.op));
    const PshDst& d = in.dst;
    if (!InRange(d.reg, d.index)) return;
    if (in.op == PshOp::kTex || in.op == PshOp::kTexCoord) {
      if (d.reg != PshReg::kTexture || d.mask != 0xF) {
        Error(std::string(OpName(in.op)) + " writes a whole texture register tN");
        return;
      }
      if (texSampled[d.index]) Error("texture register " + Reg(d.reg, d.index) + " is loaded twice");
      texSampled[d.index] = true;
      return;
    }
    if (d.reg != PshReg::kTemp) {
      Error(std::string(OpName(in.op)) + " writes a temporary register rN");
      return;
    }
    const PshSrc& s = in.src[0];
    if (s.mod != PshMod::kNone) Error(std::string("no source modifier is allowed on ") + OpName(in.op));
    if (version == 14) {
      if (in.srcCount != 1) {
        Error(std::string(OpName(in.op)) + " takes a destination and one source in ps_1_4");
        return;
      }
      // 0xA4 is what .xyz parses to: x, y, z and z again, because the last letter fills the fourth
      // place.
      if (s.swizzle != 0xE4 && s.swizzle != 0xA4) Error("swizzle not available on a texture coordinate");
      if (!InRange(s.reg, s.index)) return;
      if (s.reg == PshReg::kTemp && in.op == PshOp::kTexLd) {
        // tempWritten is kept across the phase marker, so a register filled in the first phase can
        // be the coordinate in the second.
        if (phase != 2 || !tempWritten[s.index]) Error("a dependent read needs a register written in the first phase");
      } else if (s.reg != PshReg::kTexture) {
        Error(std::string(OpName(in.op)) + " reads texture coordinates tN");
      }
      return;
    }
    // ps_2_0 texld rN, tM or rM, sK.
    if (in.srcCount != 2 || d.mask != 0xF) {
      Error("texld takes a whole register rN, a coordinate and a sampler in ps_2_0");
      return;
    }
    if (s.swizzle != 0xE4 || in.src[1].swizzle != 0xE4 || in.src[1].mod != PshMod::kNone) {
      Error("texld takes no swizzle or modifier in ps_2_0");
    }
    if (!InRange(s.reg, s.index) || !InRange(in.src[1].reg, in.src[1].index)) return;
    if (s.reg == PshReg::kTexture) {
      if (!dclTex[s.index]) Error("register " + Reg(s.reg, s.index) + " is used without dcl");
    } else if (s.reg == PshReg::kTemp) {
      if (!tempWritten[s.index]) Error("register " + Reg(s.reg, s.index) + " is read before it is written");
    } else {
      Error("texld reads a coordinate from tN or rN");
    }
    if (in.src[1].reg != PshReg::kSampler) Error("texld samples a sampler sN");
    else if (!dclSampler[in.src[1].index]) Error("sampler " + Reg(PshReg::kSampler, in.src[1].index) + " is used without dcl_2d");
  }

  // The flags set here are what later sources are tested against, so a declaration must stand
  // before the first use of its register.
  void CheckDecl(const PshInstr& in) {
    const PshDst& d = in.dst;
    if (in.saturate || in.shift != 0) Error("no result modifier is allowed on a declaration");
    if (!InRange(d.reg, d.index)) return;
    if (in.op == PshOp::kDcl2d) {
      if (d.reg != PshReg::kSampler || d.mask != 0xF) Error("dcl_2d declares a sampler sN");
      else dclSampler[d.index] = true;
    } else if (d.reg == PshReg::kTexture) {
      dclTex[d.index] = true;
    } else if (d.reg == PshReg::kColor) {
      dclColor[d.index] = true;
    } else {
      Error("dcl declares a texture coordinate tN or a colour vN");
    }
  }

  void CheckDef(const PshInstr& in) {
    const PshDst& d = in.dst;
    // The parser puts the four numbers of def in value and leaves srcCount at zero, but decoded
    // words may claim sources.
    if (in.saturate || in.shift != 0 || in.srcCount != 0) Error("def takes a constant register and four numbers");
    if (d.reg != PshReg::kConst || d.mask != 0xF) {
      Error("def defines a constant register cN");
      return;
    }
    if (!InRange(d.reg, d.index)) return;
    for (float v : in.value) {
      // The parser already refuses such numbers; this covers the bit patterns that DecodeShader
      // copies in.
      if (!std::isfinite(v)) Error("def needs finite numbers");
    }
    if (constDefined[d.index]) Warning("c" + std::to_string(d.index) + " is defined more than once; the last value is used");
    constDefined[d.index] = true;
    if (version < 20) {
      for (float v : in.value) {
        if (v < -1.0f || v > 1.0f) {
          Warning("c" + std::to_string(d.index) + " holds a value outside [-1, 1]; it is clamped");
          break;
        }
      }
    }
  }

  // Judges each instruction by what stands before it, because writes and declarations are recorded
  // only as the walk passes them. Returns false if any error was reported.
  bool Run() {
    version = p.major * 10 + p.minor;
    // For ps_1_1 this means r0-r1, c0-c7, t0-t3, no samplers, 8 arithmetic and 4 texture
    // instructions.
    if (version == 11 || version == 12 || version == 13) rules = {2, 8, 4, 0, 8, 4};
    else if (version == 14) rules = {6, 8, 6, 0, 8, 6};
    else if (version == 20) rules = {12, 32, 8, 16, 64, 32};
    else {
      line = 1;
      Error("unsupported shader version ps_" + std::to_string(p.major) + "_" + std::to_string(p.minor));
      return false;
    }
    if (version == 14) {
      // The marker has to be found ahead of the walk, because the instructions before it follow
      // first-phase rules.
      for (const PshInstr& in : p.code) {
        if (in.op == PshOp::kPhase) phase = 1;
      }
    }
    bool phaseSeen = false;
    for (size_t i = 0; i < p.code.size(); ++i) {
      const PshInstr& in = p.code[i];
      line = in.line;
      if (!OpAllowed(in.op, version)) {
        Error(std::string("instruction ") + OpName(in.op) + " is not available in this shader version");
        continue;
      }
      if (in.coissue) {
        const PshInstr* prev = i > 0 ? &p.code[i - 1] : nullptr;
        // The second half carries the '+' and looks back at its partner. The partner must not be a
        // second half itself, or three instructions could chain.
        bool ok = version < 20 && IsArith(in.op) && prev && IsArith(prev->op) && !prev->coissue &&
                  ((prev->dst.mask == 0x7 && in.dst.mask == 0x8) || (prev->dst.mask == 0x8 && in.dst.mask == 0x7));
        if (!ok) Error("'+' pairs an instruction writing .rgb with one writing .a");
      }
      if (in.op == PshOp::kPhase) {
        if (phaseSeen) Error("phase may appear only once");
        phaseSeen = true;
        // Each phase has its own budget and its own order of texture before arithmetic, so ps_1_4
        // allows 6 texture and 8 arithmetic instructions on either side of the marker.
        phase = 2, arithSeen = false, arith = 0, tex = 0;
        continue;
      }
      if (in.op == PshOp::kNop) continue;
      if (in.op == PshOp::kDef) {
        CheckDef(in);
        continue;
      }
      if (in.op == PshOp::kDcl || in.op == PshOp::kDcl2d) {
        CheckDecl(in);
        continue;
      }
      if (IsTexOp(in.op)) {
        if (version < 20 && arithSeen) Error("texture instructions must come before arithmetic instructions");
        if (++tex > rules.maxTex) Error("too many texture instructions");
        CheckTexOp(in);
        MarkWritten(in.dst);
        continue;
      }
      arithSeen = true;
      // A pair takes one arithmetic slot, so its second half is not counted.
      if (!in.coissue && ++arith > rules.maxArith) Error("too many arithmetic instructions");
      CheckArithDst(in);
      for (uint8_t n = 0; n < in.srcCount; ++n) CheckArithSource(in, in.src[n], n);
      // A pair reads before either half writes: the first half's write waits for the second.
      bool pairFollows = i + 1 < p.code.size() && p.code[i + 1].coissue;
      if (pairFollows) {
        // Take mov r0.rgb, v0 and then +mov r1.a, r0.a, with r0 not written earlier. The second
        // half must fail, and it does because r0 is not marked until its sources have been
        // checked.
        pending = in.dst;
        havePending = true;
        continue;
      }
      if (havePending) MarkWritten(pending);
      havePending = false;
      MarkWritten(in.dst);
    }
    // The errors below belong to no single instruction, so they carry the line of the last one.
    line = p.code.empty() ? 1 : p.code.back().line;
    if (version < 20 && !tempWritten[0]) Error("the result register r0 is never written");
    if (version == 20 && !outputWritten) Error("the result register oC0 is never written");
    return !failed;
  }
};

}  // namespace

bool CheckShader(const PshProgram& program, std::string* messages) {
  Checker c(program, messages);
  return c.Run();
}

// Tokens: the version word 0xFFFF0000 | major << 8 | minor; per instruction a word of op (bits
// 0-7), source count (8-9), co-issue (10), saturate (11), shift + 4 (12-14) and the count of
// words that follow (24-31); the destination (register, index << 8, mask << 16); the sources
// (register, index << 8, swizzle << 16, modifier << 24); def's four float bit patterns; the end
// word 0x0000FFFF.
void EncodeShader(const PshProgram& program, std::vector<uint32_t>* code) {
  code->clear();
  code->push_back(0xFFFF0000u | (uint32_t{program.major} << 8) | program.minor);
  for (const PshInstr& in : program.code) {
    bool dst = HasDst(in.op);
    uint32_t length = (dst ? 1u : 0u) + in.srcCount + (in.op == PshOp::kDef ? 4u : 0u);
    // With opcode 1, a destination, one source and no modifiers the word is 0x02004101. Adding 4
    // to shift maps -3 to 3 onto 1 to 7, so the field never holds a negative number.
    code->push_back(static_cast<uint32_t>(in.op) | (uint32_t{in.srcCount} << 8) |
                    (in.coissue ? 1u << 10 : 0u) | (in.saturate ? 1u << 11 : 0u) |
                    (static_cast<uint32_t>(in.shift + 4) << 12) | (length << 24));
    if (dst) {
      code->push_back(static_cast<uint32_t>(in.dst.reg) | (uint32_t{in.dst.index} << 8) |
                      (uint32_t{in.dst.mask} << 16));
    }
    for (uint8_t i = 0; i < in.srcCount; ++i) {
      const PshSrc& s = in.src[i];
      code->push_back(static_cast<uint32_t>(s.reg) | (uint32_t{s.index} << 8) |
                      (uint32_t{s.swizzle} << 16) | (static_cast<uint32_t>(s.mod) << 24));
    }
    if (in.op == PshOp::kDef) {
      for (float v : in.value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        code->push_back(bits);
      }
    }
  }
  code->push_back(0x0000FFFFu);
}

// Leaves in program whatever was read before a failure, so its contents count only when the result
// is true.
bool DecodeShader(const uint32_t* code, size_t count, PshProgram* program, std::string* messages) {
  *program = PshProgram{};
  auto bad = [&](const char* what) {
    PshMessage(messages, 0, true, std::string("malformed shader code: ") + what);
    return false;
  };
  // The version and end words are the least possible. The upper bound is above what AssembleShader
  // can produce: 512 instructions of at most 6 words (a def) and two more make 3074.
  if (!code || count < 2 || count > 8192) return bad("size");
  if ((code[0] & 0xFFFF0000u) != 0xFFFF0000u) return bad("version word");
  program->major = static_cast<uint8_t>(code[0] >> 8);
  program->minor = static_cast<uint8_t>(code[0]);
  size_t at = 1;
  // The end word is looked for only where an instruction would start, so an operand with the same
  // bits does not stop the loop.
  while (at < count && code[at] != 0x0000FFFFu) {
    uint32_t w = code[at++];
    PshInstr in;
    uint32_t op = w & 0xFF;
    if (op >= static_cast<uint32_t>(PshOp::kCount)) return bad("opcode");
    in.op = static_cast<PshOp>(op);
    in.srcCount = static_cast<uint8_t>((w >> 8) & 3);
    in.coissue = (w >> 10) & 1;
    in.saturate = (w >> 11) & 1;
    in.shift = static_cast<int8_t>(static_cast<int>((w >> 12) & 7) - 4);
    // A stored 0 gives -4, which lies outside the back end's scale table. Bits 15 to 23 are unused
    // and must be zero.
    if (in.shift < -3 || (w & 0x00FF8000u) != 0) return bad("instruction word");
    bool dst = HasDst(in.op);
    uint32_t length = (dst ? 1u : 0u) + in.srcCount + (in.op == PshOp::kDef ? 4u : 0u);
    // The length is worked out again and must agree with the stored one. The extra 1 reserves the
    // end word, so the reads below stay inside code; at is never above count, so the subtraction
    // cannot wrap.
    if ((w >> 24) != length || count - at < length + 1) return bad("instruction length");
    if (dst) {
      uint32_t d = code[at++];
      if ((d & 0xFF) >= static_cast<uint32_t>(PshReg::kCount) || (d >> 20) != 0) return bad("destination");
      in.dst.reg = static_cast<PshReg>(d & 0xFF);
      in.dst.index = static_cast<uint8_t>(d >> 8);
      in.dst.mask = static_cast<uint8_t>((d >> 16) & 0xF);
    }
    for (uint8_t i = 0; i < in.srcCount; ++i) {
      uint32_t s = code[at++];
      if ((s & 0xFF) >= static_cast<uint32_t>(PshReg::kCount) || (s >> 24) >= static_cast<uint32_t>(PshMod::kCount)) {
        return bad("source");
      }
      in.src[i].reg = static_cast<PshReg>(s & 0xFF);
      in.src[i].index = static_cast<uint8_t>(s >> 8);
      in.src[i].swizzle = static_cast<uint8_t>(s >> 16);
      in.src[i].mod = static_cast<PshMod>(s >> 24);
    }
    if (in.op == PshOp::kDef) {
      for (float& v : in.value) {
        std::memcpy(&v, &code[at++], 4);
      }
    }
    program->code.push_back(in);
  }
  // The first test also protects the second: if the loop ran out of words, at equals count and
  // code[at] must not be read. Words after the end word are refused too.
  if (at + 1 != count || code[at] != 0x0000FFFFu) return bad("end word");
  return CheckShader(*program, messages);
}

// code is cleared first, so it is empty whenever the result is false. Syntax errors stop the work
// before the version rules are tried.
bool AssembleShader(std::string_view source, std::vector<uint32_t>* code, std::string* messages) {
  code->clear();
  PshProgram program;
  if (!ParseShader(source, &program, messages)) return false;
  if (!CheckShader(program, messages)) return false;
  EncodeShader(program, code);
  return true;
}

}  // namespace plat
