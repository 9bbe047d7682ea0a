// The shared utilities: tokenizer, number parsing, folds, packed bits, tables, the random generator
// and light checks of the helpers nothing calls yet.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/util.h"
#include "platform/text.h"

namespace {

// Checks the shared helpers mostly through tables of input and expected result, with the edge
// cases beside the plain ones. Some helpers keep state between calls: the tokenizers take a text
// once and continue on null, the random draws follow the last seed, and the square and root tables
// must be filled before they are read. Texts with Japanese characters are converted to Shift-JIS
// first, because the helpers work on its bytes and must not split a two-byte character.
std::vector<std::string> Tokens(const char* text, const char* delimiters) {
  std::vector<std::string> out;
  for (const char* t = NextSjisToken(text, delimiters); t; t = NextSjisToken(nullptr, delimiters)) out.push_back(t);
  return out;
}

TEST(NextSjisToken, DelimitersAreTokensOfTheirOwn) {
  EXPECT_EQ(Tokens("ab,cd", ","), (std::vector<std::string>{"ab", ",", "cd"}));
  EXPECT_EQ(Tokens(",,a", ","), (std::vector<std::string>{",", ",", "a"}));
  EXPECT_TRUE(Tokens("", ",").empty());
}

TEST(NextSjisToken, TrailByteEqualToADelimiterKeepsTheCharacterWhole) {
  // "ソ" is 0x83 0x5C in Shift-JIS: its trail byte is the backslash.
  const std::string so = SJIS("ソ");
  ASSERT_EQ(so, "\x83\x5C");
  const std::string text = so + "\\x";
  // The bytes are 83 5C 5C 78: the first 5C belongs to the character and only the second is a
  // delimiter.
  EXPECT_EQ(Tokens(text.c_str(), "\\"), (std::vector<std::string>{so, "\\", "x"}));
}

TEST(NextSjisToken, LeadByteAtTheEndIsOneByte) {
  // A lone lead byte last must not make the walk step over the terminator.
  const char text[] = {'a', '\x83', 0, 'Z', 'Z', 0};
  EXPECT_EQ(Tokens(text, ","), (std::vector<std::string>{"a\x83"}));
}

TEST(NextSjisToken, OverlongFieldIsCutOnACharacterBoundaryAndTheRestSkipped) {
  std::string field = "x";
  for (int i = 0; i < 700; ++i) field += SJIS("あ");  // 1 + 1,400 bytes: a pair straddles byte 1,023
  const std::string text = field + ",next";
  const std::vector<std::string> tokens = Tokens(text.c_str(), ",");
  // The bytes beyond the limit are dropped, not returned as a further token, so the delimiter
  // follows directly.
  ASSERT_EQ(tokens.size(), 3u);
  // One byte plus 511 pairs is 1 + 1,022 = 1,023.
  EXPECT_EQ(tokens[0].size(), 1023u);
  EXPECT_EQ(tokens[0], field.substr(0, 1023));
  std::string even = "xy";
  for (int i = 0; i < 700; ++i) even += SJIS("あ");
  EXPECT_EQ(Tokens(even.c_str(), ",")[0].size(), 1022u);  // the pair at 1,022..1,023 does not fit
  EXPECT_EQ(tokens[1], ",");
  EXPECT_EQ(tokens[2], "next");
}

TEST(ParseInt, Cases) {
  // One minus sign may stand first, then digits are read up to the first other character. A plus,
  // a blank or a second minus therefore gives 0. Larger numbers keep their low 32 bits: 4294967297
  // is 2^32 + 1 and gives 1.
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"-12ab", -12}, {"+5", 0}, {"", 0}, {"42", 42}, {" 7", 0}, {"--3", 0},
      {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MIN},  // wraps as a 32-bit value
      {"4294967297", 1}, {"99999999999999999999", static_cast<int32_t>(1661992959u)},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
  EXPECT_EQ(ParseInt(nullptr), 0);
}

TEST(PingPong, Cases) {
  // The value runs up to n and back down with a period of 2n: for n = 5, 7 gives 10 - 7 = 3, 10
  // gives 0 and 12 gives 2. Negative values pass unchanged and an n of zero or less gives 0. In
  // the last case 2n no longer fits in 32 bits.
  struct Case {
    int32_t value, n, result;
  };
  const Case cases[] = {{7, 5, 3}, {10, 5, 0}, {4, 5, 4}, {5, 5, 5}, {12, 5, 2}, {-3, 5, -3},
                        {9, 0, 0}, {9, -4, 0}, {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(PingPong(c.value, c.n), c.result) << c.value << "," << c.n;
}

TEST(CompareNoCase, LengthsThenFoldedBytes) {
  EXPECT_LT(CompareNoCase("abc", "ABCD"), 0);
  EXPECT_EQ(CompareNoCase("Voice.PAK", "voice.pak"), 0);
  EXPECT_GT(CompareNoCase("abd", "ABC"), 0);
  // '[' and '{' differ only in the bit that separates upper from lower case, so a fold that merely
  // masks that bit would call them equal.
  EXPECT_LT(CompareNoCase("a[", "a{"), 0);  // only A-Z fold
}

TEST(PackedPixels, GetAndSet) {
  // 0xE4 is 11 10 01 00 in binary, and pixel 0 sits in the highest bits: at 2 bits a pixel the row
  // reads 3, 2, 1, 0. A depth of 3 bits is not supported and reads as 0.
  const uint8_t row[] = {0xE4};
  EXPECT_EQ(GetPackedPixel(row, 2, 1, 0), 2u);
  EXPECT_EQ(GetPackedPixel(row, 2, 0, 0), 3u);
  EXPECT_EQ(GetPackedPixel(row, 4, 1, 0), 4u);
  EXPECT_EQ(GetPackedPixel(row, 1, 2, 0), 1u);
  EXPECT_EQ(GetPackedPixel(row, 3, 0, 0), 0u);
  uint8_t bits[2] = {0, 0};
  EXPECT_EQ(SetPackedPixel(bits, 1, 9, 1), 1);
  // Pixel 9 is the second one in byte 1, counted from the high bit, hence 0x40.
  EXPECT_EQ(bits[1], 0x40);
  EXPECT_EQ(SetPackedPixel(bits, 4, 0, 0x1F), 1);
  // The colour is cut to the pixel's width, so 0x1F becomes 0xF and does not spill into the
  // neighbour.
  EXPECT_EQ(bits[0], 0xF0);
  EXPECT_EQ(SetPackedPixel(bits, 8, 0, 1), 0);
}

TEST(MathTables, SquaresAndRoots) {
  InitMathTables();
  // The index is offset by 1024 so that negative numbers have a place: entry i holds (i - 1024)
  // squared.
  EXPECT_EQ(gSquareTable[0], 1024 * 1024);
  EXPECT_EQ(gSquareTable[1024], 0);
  EXPECT_EQ(gSquareTable[2047], 1023 * 1023);
  // Entry i is 256 times the root of i, without the fraction: 256 * 1.41421 = 362.04 gives 362.
  EXPECT_EQ(gSqrtTable[2], 362);
  EXPECT_EQ(gSqrtTable[4], 512);
  EXPECT_EQ(gSqrtTable[65535], 65535);
  EXPECT_EQ(CountBits(0xF0F0u), 8u);
}

TEST(Random, ClassicSequenceAndBoundedDraws) {
  SeedRandom(1);
  EXPECT_EQ(Random15(), 41);
  EXPECT_EQ(Random15(), 18467);
  EXPECT_EQ(Random15(), 6334);
  SeedRandom(12345);
  for (int i = 0; i < 20000; ++i) {
    const int32_t r = RandomBelow(1000000);  // would overflow a 32-bit product
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1000000);
    ASSERT_LT(RandomBelow(3), 3);
  }
  // A limit of zero or less has no valid draw and gives 0.
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-5), 0);
  EXPECT_EQ(RandomBelow(1), 0);
}

TEST(Evaluator, PrecedenceSignsHexAndDivisionByZero) {
  // Operators of equal rank run from left to right: 7%3*2 is 1 * 2 = 2. Reading stops at the first
  // character that does not fit, a blank included, so "12 + 3" is 12. The quotient of -2147483648
  // and -1 does not fit in 32 bits and stays INT32_MIN.
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {{"1+2*3", 7},   {"10-4-3", 3},  {"--5", 5},     {"-0x10+1", -15}, {"7%3*2", 2},
                        {"8/0", 0},     {"8%0", 0},     {"5+", 5},      {"", 0},          {"-2147483648/-1", INT32_MIN},
                        {"12 + 3", 12}, {"3*4x5", 12}};
  for (const Case& c : cases) EXPECT_EQ(EvaluateExpression(c.text), c.value) << c.text;
  EXPECT_EQ(EvaluateBracketedExpression("2*[1+2]"), 6);
  EXPECT_EQ(EvaluateBracketedExpression("[2*[1+1]]+1"), 5);
  // A missing closing bracket counts as standing at the end: 1 + 6 = 7.
  EXPECT_EQ(EvaluateBracketedExpression("1+[2*3"), 7);
}

TEST(Numbers, ModuloClampsAndFormats) {
  EXPECT_EQ(PositiveModulo(-7, 3), 2);
  EXPECT_EQ(PositiveModulo(7, 3), 1);
  // The result takes the sign of the divisor, so it is negative here: 5 = -2 * -3 - 1.
  EXPECT_EQ(PositiveModulo(5, -3), -1);
  EXPECT_EQ(PositiveModulo(INT32_MIN, 3), 1);
  EXPECT_EQ(PositiveModulo(4, 0), 0);
  // The two bounds may come in either order.
  EXPECT_EQ(ClampBetween(5, 10, 0), 5);
  EXPECT_EQ(ClampBetween(-1, 10, 0), 0);
  EXPECT_EQ(ClampToLimit(10, -3), 0);
  EXPECT_EQ(ClampToLimit(10, 30), 10);
  EXPECT_EQ(HexToInt("1aF"), 0x1AF);
  // One character that is not a hex digit makes the whole result 0, unlike ParseInt, which keeps
  // the digits before it.
  EXPECT_EQ(HexToInt("1a-F"), 0);
  EXPECT_EQ(CountDigits(0), 1);
  EXPECT_EQ(CountDigits(INT32_MIN), 10);
  EXPECT_STREQ(FormatInt2(7, 1, 1), "07");
  EXPECT_STREQ(FormatInt16(-5, 1, 1), "-000000000000005");
  EXPECT_STREQ(BlankString(40), "               ");
  EXPECT_EQ(Log2OfPowerOfTwo(64), 6);
  EXPECT_EQ(Tarai(12, 6, 0), 12);
}

TEST(Numbers, FullWidthDigits) {
  EXPECT_EQ(std::string(IntToFullWidth(305)), std::string(SJIS("３０５")));
  EXPECT_STREQ(IntToFullWidth(-1), "");
  EXPECT_STREQ(FullWidthToAscii(SJIS("４２Ａ")), "42A");
  char out[22];
  ToFullWidthNumber(90, out);
  EXPECT_EQ(std::string(out), std::string(SJIS("９０")));
}

TEST(Curves, EnvelopeHsvLagrangeAndSpline) {
  EXPECT_EQ(EnvelopeValue(50, 0, 1000, 100, 200, 0), 100);    // rising
  // Halfway up the ramp the linear form gives 200 / 2 = 100 and the quadratic one 200 / 4 = 50.
  EXPECT_EQ(EnvelopeValue(50, 0, 1000, 100, 200, 1), 50);     // quadratic rise
  EXPECT_EQ(EnvelopeValue(500, 0, 1000, 100, 200, 0), 200);   // hold
  EXPECT_EQ(EnvelopeValue(950, 0, 1000, 100, 200, 0), 100);   // falling
  EXPECT_EQ(EnvelopeValue(5, 0, 1000, 0, 200, 0), 0);
  float h = 0, s = 0, v = 0, r = 0, g = 0, b = 0;
  RgbToHsv(&h, &s, &v, 0.2f, 0.6f, 0.4f);
  HsvToRgb(&r, &g, &b, h, s, v);
  EXPECT_NEAR(r, 0.2f, 1e-5);
  EXPECT_NEAR(g, 0.6f, 1e-5);
  EXPECT_NEAR(b, 0.4f, 1e-5);
  const int32_t points[] = {0, 1, 1, 3, 2, 7};  // y = x^2 + x + 1
  // The 2 is the degree, so three points are read; 3 lies beyond them and gives 9 + 3 + 1 = 13.
  EXPECT_NEAR(LagrangeInterpolate(3.0f, 2, points), 13.0f, 1e-4);
  const float x[] = {0, 1, 2, 3, 4}, y[] = {0, 2, 1, 3, 0};
  float z[5];
  MakeSplineTable(x, y, z, 5);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(EvalSpline(x[i], x, y, z, 5), y[i], 1e-4);
  EXPECT_FLOAT_EQ(z[0], 0.0f);
  EXPECT_FLOAT_EQ(z[4], 0.0f);
}

TEST(Text, OtherTokenizersAndPaths) {
  char delimiter = 0;
  // Leading delimiters are skipped here, where NextSjisToken returns them as tokens, and the
  // character that ended the token comes back separately.
  EXPECT_STREQ(NextToken(",,ab;c", ",;", &delimiter), "ab");
  EXPECT_EQ(delimiter, ';');
  EXPECT_STREQ(NextToken(nullptr, ",;", &delimiter), "c");
  EXPECT_EQ(NextToken(nullptr, ",;", &delimiter), nullptr);
  char out[8];
  // The result counts the characters before the ':', including those that did not fit in the
  // output.
  EXPECT_EQ(ReadUntil(out, sizeof out, "abcdefghij:z", ':'), 10);
  EXPECT_STREQ(out, "abcdefg");
  char folder[64];
  // The trail byte of the character equals the separator, so a plain byte search could take it for
  // one.
  const std::string path = std::string("dir\\") + SJIS("ソ") + "\\file.txt";
  ASSERT_EQ(GetFolderWithSeparator(path.c_str(), folder, sizeof folder), 1);
  EXPECT_EQ(std::string(folder), std::string("dir\\") + SJIS("ソ") + "\\");
  EXPECT_EQ(GetFolderWithSeparator("\\x", folder, sizeof folder), 0);
  PathRecord record;
  BuildPathRecord(&record, nullptr, "C:\\%s\\%s.%s", "game", "save", "dat");
  EXPECT_STREQ(record.drive, "C:");
  EXPECT_STREQ(record.folder, "\\game\\");
  EXPECT_STREQ(record.name, "save");
  EXPECT_STREQ(record.ext, ".dat");
  EXPECT_STREQ(record.directory, "C:\\game\\");
  EXPECT_STREQ(record.fileName, "save.dat");
  // A match is 0 here, as in a comparison, but 1 in ContainsNoCase below.
  EXPECT_EQ(StartsWithNoCase("SoundArchive", "sound"), 0);
  EXPECT_EQ(ContainsNoCase("the VOICE pack", "voice"), 1);
  EXPECT_EQ(CompareUpperCase("abc", "ABD"), -1);
  EXPECT_EQ(IsSjisLeadByte("\xEB"), 0);
  EXPECT_EQ(IsSjisLeadByte("\xF0"), 1);
  EXPECT_EQ(CharBoundaryPrefix(SJIS("あい"), 3), 2u);
}

TEST(Pixels, FillsWriteEveryPixelInMemoryOrder) {
  uint8_t buffer[10] = {};
  EXPECT_EQ(FillPixels(buffer, 3, 3, 0x00332211u), 1);
  // The colour's low byte goes first, and the tenth byte shows that nothing is written past three
  // pixels of three bytes.
  const uint8_t expected[] = {0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0};
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 10), std::vector<uint8_t>(expected, expected + 10));
  EXPECT_EQ(FillPixels(nullptr, 3, 4, 0), 0);
  EXPECT_EQ(FillPixels(buffer, 3, 5, 0), 0);
}

}  // namespace
