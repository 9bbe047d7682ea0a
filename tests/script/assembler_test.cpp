// The script assembler and the table writers that make the machine's fixtures.
#include <fstream>
#include <sstream>

#include "script_fixture.h"

namespace scripttest {
namespace {

// Feeds small sources to the assembler and the table writers and compares the output word by word
// or byte by byte. Words supports this by reading little-endian 32-bit words from a byte offset
// and dropping a tail shorter than four bytes. Failing sources are judged by their error text
// instead.
std::vector<uint32_t> Words(const std::vector<uint8_t>& b, size_t from) {
  std::vector<uint32_t> w;
  for (size_t i = from; i + 4 <= b.size(); i += 4) {
    // The top byte is cast before the shift, since a byte of 0x80 or more shifted by 24 would
    // overflow a signed int.
    w.push_back(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24);
  }
  return w;
}

TEST(Assembler, EncodesEveryFormWithLabelsAsFileOffsets) {
  AssembledScript s;
  std::string error;
  ASSERT_TRUE(AssembleScript(".header 7\n.entry 3 top\n"
                             "top: gref 1\n lref 27\n sref 2\n str \"a\"\n str \"a\"\n int -1\n float 2.5\n"
                             " defarg\n imm 9 4\n call 130\n op +=\n op subscript\n op 31\n opcode 99\n"
                             " if top top+8\n elseif top\n else\n for 1 2 3 4\n while top\n goto top\n"
                             " switch top 1:top default:top\n ctl 40\n case\n default\n break\n continue\n"
                             " iftest\n fortest\n whiletest\n switchtest\n nop\n end\n .word top 5\n",
                             &s, &error))
      << error;
  std::vector<uint32_t> w = Words(s.bnr, 0);
  ASSERT_GE(w.size(), 5u);
  EXPECT_EQ(w[0], 0x52435356u);  // "VSCR"
  EXPECT_EQ(w[1], 7u);
  EXPECT_EQ(w[2], 1u);
  EXPECT_EQ(w[3], 3u);
  // Labels are byte offsets from the start of the file. Five words come before the code, and 5 * 4
  // = 20.
  const uint32_t top = 20;
  EXPECT_EQ(w[4], top);
  float f = 2.5f;
  uint32_t bits;
  // The operand is stored as raw float bits, so the comparison needs the bit pattern and not a
  // converted number.
  std::memcpy(&bits, &f, 4);
  std::vector<uint32_t> code(w.begin() + 5, w.end());
  // Control statements start with 0 and a sub-code, so goto is 0, 12, top. Both "a" strings use
  // index 0. The switch stores its case count 2, its own target and then value and target pairs,
  // with 0x80000000 as the value for default.
  std::vector<uint32_t> expected = {
      1, 1, 2, 27, 3, 2, 3, 0, 3, 0, 5, 3, 0xFFFFFFFFu, 5, 4, bits, 5, 5, 0xFFFFFFFFu, 5, 9, 4, 4, 130,
      6, 1, 6, 27, 6, 31, 99, 0, 2, top, top + 8, 0, 3, top, 0, 4, 0, 5, 1, 2, 3, 4, 0, 6, top, 0, 12, top,
      0, 7, 2, top, 1, top, 0x80000000u, top, 0, 40, 0, 8, 0, 9, 0, 10, 0, 11, 0, 13, 0, 14, 0, 15, 0, 16,
      0, 0, 0, 1, top, 5};
  EXPECT_EQ(code, expected);
  EXPECT_EQ(std::string(s.txt.begin(), s.txt.end()), "a,");  // the same text is one field
}

TEST(Assembler, ReportsErrorsWithTheirLine) {
  struct Case {
    const char* source;
    const char* message;
  } cases[] = {
      {"nop\ngoto nowhere\n", "line 2: undefined label 'nowhere'"},
      {"frobnicate 1\n", "line 1: unknown statement"},
      {"str \"a,b\"\n", "cannot hold a comma"},
      {"a:\na:\n", "defined twice"},
      {"op ===\n", "unknown operator"},
      {"int\n", "takes 1 operand"},
      {"str \"open\n", "unterminated"},
  };
  for (const Case& c : cases) {
    AssembledScript s;
    std::string error;
    EXPECT_FALSE(AssembleScript(c.source, &s, &error)) << c.source;
    // Only part of the message has to match, so the cases can leave out the line number where it
    // is not the point.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Assembler, StringsBecomeShiftJisWithRawBytesKept) {
  AssembledScript s;
  std::string error;
  ASSERT_TRUE(AssembleScript(".string \"あ\\r\\n\"\n.string \"\\x82\"\n.string \"\"\n", &s, &error)) << error;
  // A comma ends each field, which is why a string cannot hold one. The lone lead byte 0x82 stays
  // as it is, and the empty string leaves just its comma.
  EXPECT_EQ(s.txt, (std::vector<uint8_t>{0x82, 0xA0, '\r', '\n', ',', 0x82, ',', ','}));
}

TEST(Assembler, TheToolsExampleAssembles) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/tools/examples/hello.vks");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  AssembledScript s;
  std::string error;
  EXPECT_TRUE(AssembleScript(text.str(), &s, &error)) << error;
  for (const char* table : {"hello_fnc.txt", "hello_vrb.txt"}) {
    std::ifstream t(std::string(KV_SOURCE_DIR) + "/tools/examples/" + table);
    std::stringstream body;
    body << t.rdbuf();
    std::vector<uint8_t> fnc;
    std::string vrb;
    // Character 6 is the first one after "hello_", f for the function table and v for the variable
    // table.
    bool ok = table[6] == 'f' ? BuildFncFromTable(body.str(), &fnc, &error) : BuildVrbFromTable(body.str(), &vrb, &error);
    EXPECT_TRUE(ok) << table << ": " << error;
  }
}

TEST(TableWriters, FncRecordLayoutAndVrbLines) {
  std::vector<uint8_t> fnc;
  std::string error;
  ASSERT_TRUE(BuildFncFromTable(".first 127\n128 Name float int,str,any - \"d\" -\n", &fnc, &error)) << error;
  // The first id takes 4 bytes, the unused id 127 and the defined id 128 take 120 each, and the
  // default texts ",d,," take 4.
  ASSERT_EQ(fnc.size(), 4u + 120 + 120 + 4);
  EXPECT_EQ(Words(fnc, 0)[0], 127u);
  const uint8_t* r = fnc.data() + 4 + 120;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r)), "Name");
  // Byte 32 holds the argument count, byte 36 the result kind (float is 4), and the argument kinds
  // start at byte 40 as int 3, str 5 and any 6.
  EXPECT_EQ(r[32], 3);
  EXPECT_EQ(r[36], 4);
  EXPECT_EQ(r[40], 3);
  EXPECT_EQ(r[41], 5);
  EXPECT_EQ(r[42], 6);
  EXPECT_EQ(std::string(fnc.end() - 4, fnc.end()), ",d,,");
  std::string vrb;
  ASSERT_TRUE(BuildVrbFromTable("i16 a -3\nstr b \"\"\nstr c \"text\"\n", &vrb, &error)) << error;
  // An empty string is written as 0, and the text "0abc" below is refused.
  EXPECT_EQ(vrb, "2,a,-3\r\n5,b,0\r\n5,c,text\r\n");
  EXPECT_FALSE(BuildVrbFromTable("str d \"0abc\"\n", &vrb, &error));
}

}  // namespace
}  // namespace scripttest
