// The pixel-shader assembler's parser: ".psh" text into instructions of known opcodes, registers,
// masks, swizzles and modifiers, with syntax errors reported by line.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/psh.h"
#include "platform/psh_internal.h"

namespace plat {

namespace {

// Reads shader text line by line into a PshProgram. ParseShader blanks the comments, takes the
// version from the first line with text, and splits each later line into a mnemonic with modifiers
// and comma-separated operands, which Parser turns into registers, masks, swizzles and numbers.
// The shape of an instruction is settled here, while CheckShader decides whether the version
// allows it. A faulty instruction is dropped and parsing goes on with the next line; a missing
// version or an exceeded size limit ends it.
constexpr size_t kMaxSource = 1 << 16;
constexpr size_t kMaxInstructions = 512;

struct OpInfo {
  const char* name;
  PshOp op;
  int8_t srcCount;  // -1: one or two (texld)
  bool hasDst;
};
// Looked up by the mnemonic up to its first underscore, so dcl_2d has no entry: it is found as dcl
// and changed when its modifier is read. def lists no sources because its four numbers are parsed
// separately.
constexpr OpInfo kOps[] = {
    {"nop", PshOp::kNop, 0, false},      {"mov", PshOp::kMov, 1, true},
    {"add", PshOp::kAdd, 2, true},       {"sub", PshOp::kSub, 2, true},
    {"mul", PshOp::kMul, 2, true},       {"mad", PshOp::kMad, 3, true},
    {"lrp", PshOp::kLrp, 3, true},       {"dp3", PshOp::kDp3, 2, true},
    {"dp4", PshOp::kDp4, 2, true},       {"cnd", PshOp::kCnd, 3, true},
    {"cmp", PshOp::kCmp, 3, true},       {"min", PshOp::kMin, 2, true},
    {"max", PshOp::kMax, 2, true},       {"rcp", PshOp::kRcp, 1, true},
    {"rsq", PshOp::kRsq, 1, true},       {"exp", PshOp::kExp, 1, true},
    {"log", PshOp::kLog, 1, true},       {"tex", PshOp::kTex, 0, true},
    {"texcoord", PshOp::kTexCoord, 0, true}, {"texld", PshOp::kTexLd, -1, true},
    {"texcrd", PshOp::kTexCrd, 1, true}, {"phase", PshOp::kPhase, 0, false},
    {"def", PshOp::kDef, 0, true},       {"dcl", PshOp::kDcl, 0, true},
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Comments (";", "//" and "/* */") become blanks; line breaks stay, so lines keep their numbers.
std::string StripComments(std::string_view src) {
  std::string out(src);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == ';' || (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/')) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      out[i] = out[i + 1] = ' ';
      i += 2;
      while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
        if (out[i] != '\n') out[i] = ' ';
        ++i;
      }
      // If the comment is never closed, i is already at the end and the rest of the text has been
      // blanked.
      if (i < out.size()) out[i] = out[i + 1] = ' ', ++i;
    }
  }
  return out;
}

struct Parser {
  std::string* messages;
  int line = 0;
  bool failed = false;
  int errors = 0;

  void Error(const std::string& text) {
    failed = true;
    // Only the first 20 errors are written, so a badly broken source cannot flood the messages;
    // failed still records the others.
    if (++errors <= 20) PshMessage(messages, line, true, text);
  }

  // Takes a register off the front of s and leaves the mask, swizzle or modifier behind it to the
  // caller. On failure s is unchanged. Case is ignored, so oC0 is matched as "oc".
  bool ParseRegister(std::string_view& s, PshReg* reg, uint8_t* index) {
    std::string name;
    size_t i = 0;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
    size_t digits = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    std::string_view whole = s.substr(0, i);
    // Three digits at most keep the number at 999 or below, so the conversion cannot overflow.
    // Whether the version has the register is checked later.
    if (digits == i || i - digits > 3) {
      Error("unknown register " + PshQuote(s));
      return false;
    }
    if (name == "r") *reg = PshReg::kTemp;
    else if (name == "v") *reg = PshReg::kColor;
    else if (name == "t") *reg = PshReg::kTexture;
    else if (name == "c") *reg = PshReg::kConst;
    else if (name == "s") *reg = PshReg::kSampler;
    else if (name == "oc") *reg = PshReg::kOutput;
    else {
      Error("unknown register " + PshQuote(whole));
      return false;
    }
    int value = 0;
    std::from_chars(s.data() + digits, s.data() + i, value);
    if (value > 255) {
      Error("register index out of range " + PshQuote(whole));
      return false;
    }
    *index = static_cast<uint8_t>(value);
    s.remove_prefix(i);
    return true;
  }

  // Letters of a mask or swizzle: "rgba" or "xyzw", never mixed.
  bool Components(std::string_view letters, std::vector<int>* out) {
    // The two sets share no letter, so each letter tells its set. The results are component
    // numbers: "ga" and "yw" both give 1 and 3.
    const std::string_view rgba = "rgba", xyzw = "xyzw";
    int set = -1;
    for (char c : letters) {
      char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      size_t a = rgba.find(l), b = xyzw.find(l);
      int thisSet = a != std::string_view::npos ? 0 : b != std::string_view::npos ? 1 : -1;
      if (thisSet < 0 || (set >= 0 && set != thisSet)) return false;
      set = thisSet;
      out->push_back(static_cast<int>(thisSet == 0 ? a : b));
    }
    return !out->empty() && out->size() <= 4;
  }

  bool ParseDst(std::string_view s, PshDst* dst) {
    s = Trim(s);
    std::string_view all = s;
    if (!ParseRegister(s, &dst->reg, &dst->index)) return false;
    dst->mask = 0xF;
    if (!s.empty() && s[0] == '.') {
      std::vector<int> comps;
      if (!Components(s.substr(1), &comps)) {
        Error("invalid write mask " + PshQuote(all));
        return false;
      }
      uint8_t mask = 0;
      int last = -1;
      for (int c : comps) {
        // Components must ascend, which also rules out repeats: .rgb gives 1 | 2 | 4 = 0x7, while
        // .br and .rr are refused.
        if (c <= last) {
          Error("write mask components out of order " + PshQuote(all));
          return false;
        }
        last = c;
        mask = static_cast<uint8_t>(mask | (1 << c));
      }
      dst->mask = mask;
      s = {};
    }
    if (!s.empty()) {
      Error("unexpected text in destination " + PshQuote(all));
      return false;
    }
    return true;
  }

  // Accepts an optional '-' or '1-', a register, and then at most one swizzle and one modifier in
  // either order, so r0.a_bx2 and r0_bx2.a mean the same.
  bool ParseSrc(std::string_view s, PshSrc* src) {
    s = Trim(s);
    std::string_view all = s;
    bool neg = false, invert = false;
    if (!s.empty() && s[0] == '-') neg = true, s = Trim(s.substr(1));
    // No register name starts with a digit, so a leading 1 can only begin the '1-' form. Without
    // the minus it stays in s and fails as a register.
    if (!s.empty() && s[0] == '1') {
      std::string_view rest = Trim(s.substr(1));
      if (!rest.empty() && rest[0] == '-') invert = true, s = Trim(rest.substr(1));
    }
    if (!ParseRegister(s, &src->reg, &src->index)) return false;
    bool bias = false, bx2 = false, x2 = false, swizzled = false;
    while (!s.empty()) {
      if (s[0] == '.' && !swizzled) {
        size_t n = 1;
        while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
        std::vector<int> comps;
        if (!Components(s.substr(1, n - 1), &comps)) {
          Error("invalid swizzle " + PshQuote(all));
          return false;
        }
        uint8_t sw = 0;
        for (int i = 0; i < 4; ++i) {
          // A short swizzle repeats its last letter: .a gives 3 in all four places, which is 0xFF,
          // and .rgb gives 0, 1, 2, 2, which is 0xA4.
          int c = comps[std::min<size_t>(static_cast<size_t>(i), comps.size() - 1)];
          sw = static_cast<uint8_t>(sw | (c << (2 * i)));
        }
        src->swizzle = sw;
        swizzled = true;
        s.remove_prefix(n);
      } else if (s[0] == '_') {
        size_t n = 1;
        while (n < s.size() && std::isalnum(static_cast<unsigned char>(s[n]))) ++n;
        std::string mod = Lower(s.substr(1, n - 1));
        // Testing all three flags limits a source to one modifier, repeats included.
        if (mod == "bias" && !bias && !bx2 && !x2) bias = true;
        else if (mod == "bx2" && !bias && !bx2 && !x2) bx2 = true;
        else if (mod == "x2" && !bias && !bx2 && !x2) x2 = true;
        else {
          Error("invalid source modifier " + PshQuote(all));
          return false;
        }
        s.remove_prefix(n);
      } else {
        Error("unexpected text in source " + PshQuote(all));
        return false;
      }
    }
    // PshMod holds one value and has no inverted form of the others, so 1-r0_bx2 cannot be stored.
    if (invert && (neg || bias || bx2 || x2)) {
      Error("'1-' cannot be combined with other source modifiers " + PshQuote(all));
      return false;
    }
    src->mod = invert ? PshMod::kInvert
               : bias ? (neg ? PshMod::kNegBias : PshMod::kBias)
               : bx2  ? (neg ? PshMod::kNegBx2 : PshMod::kBx2)
               : x2   ? (neg ? PshMod::kNegX2 : PshMod::kX2)
               : neg  ? PshMod::kNeg
                      : PshMod::kNone;
    return true;
  }

  bool ParseNumber(std::string_view s, float* out) {
    s = Trim(s);
    std::string_view all = s;
    bool neg = false;
    // from_chars accepts no leading '+', so the sign is taken off here and a minus is applied at
    // the end.
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) neg = s[0] == '-', s = Trim(s.substr(1));
    if (!s.empty() && (s.back() == 'f' || s.back() == 'F')) s.remove_suffix(1);
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The test of end refuses trailing text as in 1.0x, and isfinite refuses nan, which from_chars
    // accepts.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
      Error("invalid number " + PshQuote(all));
      return false;
    }
    *out = neg ? -v : v;
    return true;
  }
};

// Empty pieces are kept, so "r0,,r1" counts as three operands and a stray comma leads to an error.
// The views point into the caller's text, which must stay alive while they are used.
std::vector<std::string_view> SplitOperands(std::string_view s) {
  std::vector<std::string_view> out;
  s = Trim(s);
  if (s.empty()) return out;
  size_t start = 0;
  // The extra step at i == s.size() adds the last operand, which no comma follows.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ',') {
      out.push_back(Trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

// Resets program first; after a failure it may hold the instructions that did parse. The views
// used in the loop point into the local copy text, not into source.
bool ParseShader(std::string_view source, PshProgram* program, std::string* messages) {
  *program = PshProgram{};
  Parser p{messages};
  if (source.size() > kMaxSource) {
    p.Error("source too long");
    return false;
  }
  std::string text = StripComments(source);
  std::string_view rest = text;
  bool haveVersion = false;
  while (!rest.empty() || p.line == 0) {
    ++p.line;
    size_t nl = rest.find('\n');
    std::string_view lineText = Trim(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    if (lineText.empty()) {
      if (rest.empty()) break;
      continue;
    }
    bool coissue = false;
    if (lineText[0] == '+') coissue = true, lineText = Trim(lineText.substr(1));
    size_t sp = 0;
    while (sp < lineText.size() && !std::isspace(static_cast<unsigned char>(lineText[sp]))) ++sp;
    std::string word = Lower(lineText.substr(0, sp));
    std::string_view operands = lineText.substr(sp);
    if (!haveVersion) {
      std::string v = word;
      // Dots count as underscores, so ps.1.1 is read as ps_1_1. The length of six leaves one digit
      // for each number.
      for (char& c : v) if (c == '.') c = '_';
      if (coissue || !Trim(operands).empty() || v.size() != 6 || v.compare(0, 3, "ps_") != 0 ||
          !std::isdigit(static_cast<unsigned char>(v[3])) || v[4] != '_' ||
          !std::isdigit(static_cast<unsigned char>(v[5]))) {
        p.Error("the shader must begin with its version, e.g. ps_1_1; found " + PshQuote(lineText));
        return false;
      }
      program->major = static_cast<uint8_t>(v[3] - '0');
      program->minor = static_cast<uint8_t>(v[5] - '0');
      haveVersion = true;
      if (rest.empty()) break;
      continue;
    }
    // Counts stored instructions only, so blank and faulty lines do not use up the limit.
    if (program->code.size() >= kMaxInstructions) {
      p.Error("too many instructions");
      return false;
    }
    // Mnemonic and its modifiers: "mul_x2_sat", "dcl_2d", "texld_pp".
    std::string base = word.substr(0, word.find('_'));
    PshInstr in;
    in.line = p.line;
    in.coissue = coissue;
    const OpInfo* info = nullptr;
    for (const OpInfo& o : kOps) {
      if (base == o.name) info = &o;
    }
    if (!info) {
      p.Error("unknown instruction " + PshQuote(word));
      if (rest.empty()) break;
      continue;
    }
    in.op = info->op;
    bool badModifier = false;
    // Visits the part after each underscore: mul_x2_sat gives "x2" and then "sat". A second scale,
    // a repeated sat or an empty part is refused, while pp is accepted and has no effect.
    for (size_t at = word.find('_'); at != std::string::npos;) {
      size_t next = word.find('_', at + 1);
      std::string mod = word.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      // Scales are kept as exponents of two, x8 as 3 and d8 as -3. The range a version permits is
      // left to the checker.
      int8_t shift = mod == "x2" ? 1 : mod == "x4" ? 2 : mod == "x8" ? 3 : mod == "d2" ? -1
                   : mod == "d4" ? -2 : mod == "d8" ? -3 : 0;
      if (mod == "sat" && !in.saturate) in.saturate = true;
      else if (shift != 0 && in.shift == 0) in.shift = shift;
      else if (mod == "pp") {}
      else if (mod == "2d" && in.op == PshOp::kDcl) in.op = PshOp::kDcl2d;
      else badModifier = true;
      at = next;
    }
    if (badModifier) {
      p.Error("invalid instruction modifier " + PshQuote(word));
      if (rest.empty()) break;
      continue;
    }
    std::vector<std::string_view> ops = SplitOperands(operands);
    // For texld the -1 becomes 0 here and its count is tested separately below, since either two
    // or three operands may be right.
    size_t wanted = (info->hasDst ? 1 : 0) + static_cast<size_t>(std::max<int8_t>(info->srcCount, 0));
    if (in.op == PshOp::kDef) wanted = 5;
    bool countOk = info->srcCount < 0 ? (ops.size() == 2 || ops.size() == 3) : ops.size() == wanted;
    if (!countOk) {
      p.Error("wrong number of operands for " + PshQuote(base));
    } else {
      // The first bad operand stops the rest, so an instruction gives one operand error at most
      // and is not stored.
      bool ok = !info->hasDst || p.ParseDst(ops[0], &in.dst);
      if (ok && in.op == PshOp::kDef) {
        for (int i = 0; i < 4 && ok; ++i) ok = p.ParseNumber(ops[static_cast<size_t>(i) + 1], &in.value[static_cast<size_t>(i)]);
      } else if (ok) {
        in.srcCount = static_cast<uint8_t>(ops.size() - (info->hasDst ? 1 : 0));
        for (uint8_t i = 0; i < in.srcCount && ok; ++i) ok = p.ParseSrc(ops[i + 1u], &in.src[i]);
      }
      if (ok) program->code.push_back(in);
    }
    if (rest.empty()) break;
  }
  if (!haveVersion) {
    p.line = 1;
    p.Error("the shader must begin with its version, e.g. ps_1_1");
  }
  return !p.failed;
}

}  // namespace plat
