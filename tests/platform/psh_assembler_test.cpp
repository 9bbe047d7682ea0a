// Tests of the pixel-shader assembler: accepted and refused source texts, messages, the token
// stream and its checks, and the GLSL written from the checked form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/psh.h"

namespace {

using namespace plat;

// Drives the assembler through its stages and compares text, tokens and GLSL. AssembleShader turns
// source into token words; DecodeShader reads such words back into a PshProgram and checks them;
// EncodeShader writes them again. ParseShader and CheckShader do the text side in two steps, after
// which ShaderToGlsl may be used. The source rules are held in a table whose rows run through one
// loop, and the other tests look at line numbers in messages, at damaged token streams and at what
// may reach the GLSL.
struct Case {
  const char* name;
  const char* source;
  bool accepted;
  const char* message;  // a part of the first message, or null
};

// Each refused row is valid but for the fault it is named after, so that its message can be the
// first one. In "cnd condition", for example, both r0 and r1 are written beforehand, and only the
// use of r1.a where ps_1_1 wants r0.a is left to refuse. One accepted row has a message: a def
// value of 2 brings a warning and still assembles. The rows are grouped by version because
// registers, masks, swizzles and modifiers differ between versions; _x8, for instance, is refused
// in 1.1 and accepted in 1.4.
const Case kCases[] = {
    // ps_1_1 .. ps_1_3
    {"pass-through", "ps_1_1\ntex t0\nmov r0, t0\n", true, nullptr},
    {"dotted version and comments", "ps.1.1 // version\n; a comment\ntex t0 /* sample */\nmul r0, t0, v0\n", true, nullptr},
    {"modulate with modifiers", "ps_1_1\ntex t0\nmul_x2_sat r0, t0_bx2, 1-v0\n", true, nullptr},
    {"co-issue", "ps_1_1\ntex t0\nmov r0.rgb, t0\n+mov r0.a, v0.a\n", true, nullptr},
    {"cnd on r0.a", "ps_1_1\ndef c0, 1, 0, 0, 1\ntex t0\nmov r0, t0\ncnd r0, r0.a, c0, v0\n", true, nullptr},
    {"dp4 and cmp from 1.2", "ps_1_2\ntex t0\ndp4 r1, t0, v0\ncmp r0, r1, t0, v0\n", true, nullptr},
    {"dp4 not in 1.1", "ps_1_1\ntex t0\ndp4 r0, t0, v0\n", false, "dp4 is not available"},
    {"lrp and mad", "ps_1_3\ndef c1, 0.5, 0.5, 0.5, 0.5\ntex t0\ntex t1\nlrp r0, c1, t0, t1\nmad r0, r0, v0, v1\n", true, nullptr},
    {"missing version", "tex t0\nmov r0, t0\n", false, "must begin with its version"},
    {"unsupported version", "ps_3_0\nmov oC0, v0\n", false, "unsupported shader version"},
    {"unknown instruction", "ps_1_1\nfrob r0, v0\n", false, "unknown instruction 'frob'"},
    {"unknown register", "ps_1_1\nmov r0, q0\n", false, "unknown register"},
    {"register out of range", "ps_1_1\nmov r2, v0\nmov r0, r2\n", false, "r2 is not available"},
    {"read before write", "ps_1_1\nmov r0, r1\n", false, "r1 is read before it is written"},
    {"texture read before tex", "ps_1_1\nmov r0, t0\n", false, "t0 is read before tex"},
    {"output never written", "ps_1_1\ntex t0\nmov r1, t0\n", false, "r0 is never written"},
    {"tex after arithmetic", "ps_1_1\nmov r0, v0\ntex t0\n", false, "must come before arithmetic"},
    {"full swizzle in 1.1", "ps_1_1\nmov r0, v0.gbra\n", false, "swizzle not available"},
    {"mask .rg in 1.1", "ps_1_1\nmov r0.rg, v0\n", false, "write mask not available"},
    {"x8 in 1.1", "ps_1_1\nmov_x8 r0, v0\n", false, "result modifier not available"},
    {"bad co-issue", "ps_1_1\nmov r0, v0\n+mov r0, v1\n", false, "'+' pairs"},
    {"wrong operand count", "ps_1_1\nadd r0, v0\n", false, "wrong number of operands"},
    {"bad number", "ps_1_1\ndef c0, 1, x, 0, 0\nmov r0, c0\n", false, "invalid number"},
    {"mixed mask letters", "ps_1_4\nmov r0.rgz, v0\n", false, "invalid write mask"},
    {"cnd condition", "ps_1_1\nmov r1, v0\nmov r0, v0\ncnd r0, r1.a, v0, v1\n", false, "condition of cnd"},
    {"def warning is still accepted", "ps_1_1\ndef c0, 2, 0, 0, 0\nmov r0, c0\n", true, "outside [-1, 1]"},
    // ps_1_4
    {"1.4 texld and phase", "ps_1_4\ntexld r0, t0\ntexcrd r1.rgb, t1\nphase\ntexld r2, r0\nmul r0, r2, v0\n", true, nullptr},
    {"1.4 colour in phase 1", "ps_1_4\ntexld r0, t0\nmov r1, v0\nphase\ntexld r2, t1\nmov r0, r2\n", false,
     "first phase"},
    {"1.4 t as arithmetic source", "ps_1_4\nmov r0, t0\n", false, "can only be read by texld"},
    {"1.4 replicate swizzle and x8", "ps_1_4\ntexld r0, t0\nmul_x8 r0, r0.g, v0_x2\n", true, nullptr},
    // ps_2_0
    {"2.0 threshold", "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nsub r1, r0.a, c0.w\ncmp r0, r1, c1, r0\nmov oC0, r0\n",
     true, nullptr},
    {"2.0 scalar functions", "ps_2_0\ndcl v0\nrcp r0.x, v0.x\nrsq r0.y, v0.y\nexp r0.z, v0.z\nlog r0.w, v0.w\nmax r0, r0, c0\nmov oC0, r0\n",
     true, nullptr},
    {"2.0 scalar needs a component", "ps_2_0\ndcl v0\nrcp r0, v0\nmov oC0, r0\n", false, "single-component"},
    {"2.0 without dcl", "ps_2_0\nmov oC0, v0\n", false, "used without dcl"},
    {"2.0 sampler without dcl", "ps_2_0\ndcl t0\ntexld r0, t0, s0\nmov oC0, r0\n", false, "without dcl_2d"},
    {"2.0 no output", "ps_2_0\ndcl v0\nmov r0, v0\n", false, "oC0 is never written"},
    {"2.0 bias modifier", "ps_2_0\ndcl v0\nmov oC0, v0_bias\n", false, "source modifier not available"},
    {"2.0 shift", "ps_2_0\ndcl v0\nmov_x2 oC0, v0\n", false, "result modifier not available"},
    {"2.0 cnd", "ps_2_0\ndcl v0\ncnd oC0, v0, v0, v0\n", false, "cnd is not available"},
    {"min in 1.1", "ps_1_1\nmin r0, v0, v1\n", false, "min is not available"},
    {"sampler as arithmetic source", "ps_2_0\ndcl_2d s0\nmov oC0, s0\n", false, "cannot be a source"},
    {"text after an operand", "ps_1_1\nmov r0, v0 v1\n", false, "unexpected text"},
};

TEST(PshAssemblerTest, SourceTextsAcceptedOrRefused) {
  for (const Case& c : kCases) {
    // Fresh for each row, so no tokens or messages of an earlier row can satisfy a check.
    std::vector<uint32_t> code;
    std::string messages;
    bool ok = AssembleShader(c.source, &code, &messages);
    EXPECT_EQ(ok, c.accepted) << c.name << "\n" << messages;
    // Tokens exist exactly when the source was accepted; a refusal leaves the output empty.
    EXPECT_EQ(code.empty(), !c.accepted) << c.name;
    if (c.message) {
      EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << "\n" << messages;
    } else {
      // A row without a message demands silence, so an unexpected warning fails it as well.
      EXPECT_EQ(messages, "") << c.name;
    }
  }
}

TEST(PshAssemblerTest, MessagesNameTheLineLikeAnAssembler) {
  std::string messages;
  std::vector<uint32_t> code;
  EXPECT_FALSE(AssembleShader("ps_1_1\n\ntex t0\n  bogus r0, t0\n", &code, &messages));
  EXPECT_EQ(messages, "(4): error: unknown instruction 'bogus'\n");
  messages.clear();
  EXPECT_TRUE(AssembleShader("ps_1_1\ndef c0, 0, 0, 0, 1\ndef c0, 3, 0, 0, 1\nmov r0, c0\n", &code, &messages));
  // A search and not a full comparison, as the value 3 in the same line can bring a range warning
  // too. The line named is that of the second def.
  EXPECT_NE(messages.find("(3): warning: c0 is defined more than once"), std::string::npos) << messages;
  // Unprintable bytes never reach a message.
  messages.clear();
  EXPECT_FALSE(AssembleShader("ps_1_1\n\x01\xff\n", &code, &messages));
  EXPECT_EQ(messages.find('\x01'), std::string::npos);
}

TEST(PshAssemblerTest, TokensRoundTripThroughTheChecks) {
  std::vector<uint32_t> code;
  std::string messages;
  ASSERT_TRUE(AssembleShader("ps_1_1\ndef c0, 0.25, -1, 0, 1\ntex t0\nmad_sat r0.rgb, -t0_bias, c0, v0\n+mov r0.a, 1-v0.a\n",
                             &code, &messages));
  PshProgram p;
  ASSERT_TRUE(DecodeShader(code.data(), code.size(), &p, &messages)) << messages;
  // def, tex, mad and mov; the version is kept apart from the instructions, in the program's own
  // fields.
  ASSERT_EQ(p.code.size(), 4u);
  EXPECT_EQ(p.major, 1);
  // 0.25 is exact in binary, so it can be compared without a tolerance.
  EXPECT_EQ(p.code[0].value[0], 0.25f);
  EXPECT_EQ(p.code[2].op, PshOp::kMad);
  EXPECT_TRUE(p.code[2].saturate);
  // One bit per channel from red upwards: r, g and b give 1 + 2 + 4.
  EXPECT_EQ(p.code[2].dst.mask, 0x7);
  // The minus sign and _bias are held as one combined modifier, not as two.
  EXPECT_EQ(p.code[2].src[0].mod, PshMod::kNegBias);
  EXPECT_TRUE(p.code[3].coissue);
  EXPECT_EQ(p.code[3].src[0].mod, PshMod::kInvert);
  // Two bits per channel name the component read. A lone .a repeats component 3 in all four
  // places: 3 + 12 + 48 + 192 = 255.
  EXPECT_EQ(p.code[3].src[0].swizzle, 0xFF);
  std::vector<uint32_t> again;
  EncodeShader(p, &again);
  // Equal words show that decoding lost nothing: modifiers, masks, the pairing of the last two
  // instructions and the constant all survive.
  EXPECT_EQ(again, code);
}

TEST(PshAssemblerTest, MalformedOrUncheckedTokenStreamsAreRefused) {
  std::vector<uint32_t> good;
  std::string messages;
  ASSERT_TRUE(AssembleShader("ps_1_1\ntex t0\nmov r0, t0\n", &good, &messages));
  PshProgram p;
  std::vector<std::vector<uint32_t>> bad;
  // An empty vector may give a null data pointer, so the decoder has to look at the size before it
  // reads.
  bad.push_back({});                                           // empty
  bad.push_back({good[0]});                                    // no end word
  auto v = good;
  // The end word comes last, behind the operands of the last instruction.
  v.back() = 0;                                                // end word damaged
  bad.push_back(v);
  v = good;
  // Word 0 is the version and word 1 the first instruction, with the opcode in its low byte.
  v[1] = (v[1] & ~0xFFu) | 0x7Fu;                              // unknown opcode
  bad.push_back(v);
  v = good;
  // The top byte holds the instruction's length, so adding 1 there claims one word more than tex
  // has.
  v[1] += 1u << 24;                                            // wrong length
  bad.push_back(v);
  // Starting again from good each time keeps every stream down to a single damage.
  v = good;
  v[4] = (v[4] & ~0xFFu) | 9u;                                 // unknown register kind
  bad.push_back(v);
  v = good;
  v[4] = (v[4] & ~0xFF00u) | (1u << 8);                        // reads t1, never loaded
  bad.push_back(v);
  v = good;
  // Placed just before the end word, which therefore stays last and intact.
  v.insert(v.end() - 1, 0x01000000u);                          // an instruction word without its operands
  bad.push_back(v);
  for (size_t i = 0; i < bad.size(); ++i) {
    // Cleared for each stream, so the check below proves that this refusal gave a reason of its
    // own.
    messages.clear();
    EXPECT_FALSE(DecodeShader(bad[i].data(), bad[i].size(), &p, &messages)) << i;
    EXPECT_FALSE(messages.empty()) << i;
  }
  // The same p took part in all the refused calls and must still be usable for a good stream.
  EXPECT_TRUE(DecodeShader(good.data(), good.size(), &p, &messages));
}

// GLSL comes only from the checked form: names and numbers of the source never appear in it.
TEST(PshAssemblerTest, GlslIsWrittenFromTheCheckedFormOnly) {
  PshProgram p;
  std::string messages;
  // The semicolon starts a comment, so the parser accepts the line. The text behind it is made to
  // close a call and a block in GLSL if it were ever copied there.
  ASSERT_TRUE(ParseShader("ps_1_1\ndef c3, 0.123456789, 0, 0, 1\ntex t0 ; }) discard; //\nmul r0, t0, c3\n", &p, &messages));
  // ShaderToGlsl is meant for a program that has passed this check, so the order of the three
  // calls matters.
  ASSERT_TRUE(CheckShader(p, &messages));
  std::string glsl = ShaderToGlsl(p);
  EXPECT_EQ(glsl.find("discard"), std::string::npos);
  // Bit patterns carry the exact float, with no decimal rounding on the way to the GLSL compiler.
  EXPECT_EQ(glsl.find("0.123"), std::string::npos);   // constants as bit patterns
  EXPECT_NE(glsl.find("uintBitsToFloat"), std::string::npos);
  EXPECT_NE(glsl.find("clamp"), std::string::npos);    // the ps_1_x range
  // In ps_1_1 a tex instruction samples the stage with its register's number, hence sampler 0 for
  // t0.
  EXPECT_NE(glsl.find("texture(uS0"), std::string::npos);
}

}  // namespace
