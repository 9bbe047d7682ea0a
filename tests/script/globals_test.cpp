// Script globals: "Global.vrb" declarations, "GlobalDebug.dat" overrides, "GFLAG.dat" names and
// access by name with the type rules.
#include "script_fixture.h"

namespace scripttest {
namespace {

// Checks how script globals are loaded from a declaration file, overridden from a binary debug
// file, and read or written by name under the type rules. A typical test writes its input under
// script_cn, calls Load and then looks at the typed accessors or straight at gGlobalVars and
// gGlobalVarCount. A later Load replaces those shared tables, so input files must be written
// before it. Warnings pile up beside the results until Warned or TakeWarnings removes them. The
// flag name reader is fed from memory instead.
class GlobalsTest : public ScriptTest {
 protected:
  // Gives the number of variables kept, or -1 when the declaration file cannot be read. A nonzero
  // skipDebug leaves "GlobalDebug.dat" unapplied even when its flag is set.
  int32_t Load(int32_t skipDebug = 0) { return VKS_LoadGlobal(nullptr, "script_cn", 9, 0, skipDebug); }
  void WriteRawVrb(const std::string& text) { WriteText("script_cn", "Global.vrb", text); }
};

// One "GlobalDebug.dat" record.
struct DebugRecord {
  std::string name;
  // A record has a slot for each numeric type, and the declared type of the variable decides which
  // one counts: a u8 variable takes u8, an i16 variable i16.
  uint8_t u8 = 0;
  uint16_t i16 = 0;
  uint32_t i32 = 0;
  float f = 0.0f;
  const char* text = nullptr;  // written behind the name when set
};

// Layout, low byte first: count, flag, then per record 24 fixed bytes, the name and an optional
// text. Tests below patch and cut the image by offset, so a change here moves their numbers too.
std::vector<uint8_t> DebugFile(int16_t flag, const std::vector<DebugRecord>& records) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  u16(static_cast<uint16_t>(records.size()));
  u16(static_cast<uint16_t>(flag));
  for (const DebugRecord& r : records) {
    // Filler is nonzero on purpose of detection: a loader reading a value from a wrong offset
    // would get 0xEE bytes instead of a plausible 0.
    b.insert(b.end(), 5, 0xEE);
    b.push_back(r.u8);
    u16(r.i16);
    PutWord(&b, r.i32);
    uint32_t bits;
    // Copies the bit pattern; a cast to uint32_t would turn 1.5 into 1.
    std::memcpy(&bits, &r.f, 4);
    PutWord(&b, bits);
    PutWord(&b, 0xEEEEEEEE);
    // The stored length counts the terminator, so "a" is stored as 2 and its record takes 24 + 2 =
    // 26 bytes.
    PutWord(&b, static_cast<uint32_t>(r.name.size() + 1));
    b.insert(b.end(), r.name.begin(), r.name.end());
    b.push_back(0);
    if (r.text) {
      PutWord(&b, static_cast<uint32_t>(std::strlen(r.text) + 1));
      b.insert(b.end(), r.text, r.text + std::strlen(r.text) + 1);
    }
  }
  return b;
}

TEST_F(GlobalsTest, DeclarationTypesAndNarrowing) {
  WriteVrb("script_cn",
           "u8 flag 300\n"
           "i16 small 65535\n"
           "i32 count -5\n"
           "float rate 2.5\n"
           "str title \"こんにちは\"\n"
           "str blank \"\"\n");
  ASSERT_EQ(Load(), 6);
  EXPECT_EQ(gGlobalVarCount, 6);
  EXPECT_EQ(GetGlobalInt("flag"), 44);
  EXPECT_EQ(GetGlobalInt("small"), -1);
  EXPECT_EQ(GetGlobalInt("count"), -5);
  EXPECT_EQ(GetGlobalFloat("rate"), 2.5f);
  // The loaded text is in code page 932, so it is converted back before comparing with the UTF-8
  // literal.
  EXPECT_EQ(plat::Cp932ToUtf8(GetGlobalStr("title")), "こんにちは");
  EXPECT_STREQ(GetGlobalStr("blank"), "");
  EXPECT_EQ(GetGlobalType("rate"), kGlobalFloat);
  EXPECT_EQ(GetGlobalType("nothing"), 0);
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(GlobalsTest, DeclarationFileShapes) {
  struct Case {
    std::string text;
    int32_t count;
    const char* lastName;
  } cases[] = {
      {"3,x,1\r\n3,y", 1, "x"},                  // a last triple without its value is not counted
      {"3,x,1\r\n3", 1, "x"},
      {",,\n\r3,,,x\r\n\r\n,5,", 1, "x"},         // runs of delimiters are one separator
      {"7,odd,whatever,3,n,4", 2, "n"},         // another type is counted, its value ignored
      {"5,s,0abc", 1, "s"},                     // a text starting with 0 is the empty string
      {"5,s,\xFA\x81,3,n,7,", 2, "n"},           // 0xFA leads a pair: the comma after it separates
      {"5,s,\xED,3,n,7", 1, "s"},                // 0xED takes the comma along as its second byte
      {"", -1, nullptr},                        // an empty file cannot be read
  };
  for (const Case& c : cases) {
    WriteRawVrb(c.text);
    // The raw form is type, name, value. In "5,s,\xED,3,n,7" the value of s becomes "\xED,3",
    // which leaves only n and 7 for a second triple, hence a count of 1.
    EXPECT_EQ(Load(), c.count) << c.text;
    // The empty file has count -1, which must not be used as an index.
    if (c.lastName) {
      EXPECT_STREQ(gGlobalVars[c.count - 1].name, c.lastName) << c.text;
      EXPECT_EQ(gGlobalVars[c.count].name, nullptr) << c.text;  // nothing kept of the cut triple
    }
    TakeWarnings();
  }
  WriteRawVrb("5,s,0abc");
  Load();
  EXPECT_STREQ(GetGlobalStr("s"), "");
  WriteRawVrb("7,odd,whatever,3,n,4");
  Load();
  EXPECT_EQ(GetGlobalInt("n"), 4);
  WriteRawVrb("5,s,\xFA\x81,3,n,7,");
  Load();
  EXPECT_STREQ(GetGlobalStr("s"), "\xFA\x81");
  EXPECT_EQ(GetGlobalInt("n"), 7);
}

TEST_F(GlobalsTest, MissingDeclarationFileWarnsWithFolderAndName) {
  EXPECT_EQ(Load(), -1);
  EXPECT_TRUE(Warned("[script_cn\\Global.vrb] ファイルが開けません"));
}

TEST_F(GlobalsTest, VariableCountAtItsLimit) {
  for (int n : {1023, 1024, 1025}) {
    std::string text;
    for (int k = 0; k < n; ++k) text += "3,v" + std::to_string(k) + "," + std::to_string(k) + "\n";
    WriteRawVrb(text);
    EXPECT_EQ(Load(), n > 1024 ? 1024 : n);
    // The surplus variable is dropped with a warning and the first 1024 stay, so v1023 is still
    // readable after the pass with 1025.
    EXPECT_EQ(Warned("グローバル変数が多過ぎます"), n > 1024) << n;
  }
  EXPECT_EQ(GetGlobalInt("v1023"), 1023);
}

TEST_F(GlobalsTest, DebugOverridesApplyOnlyWithTheirFlag) {
  // c is declared twice, at indexes 2 and 5, to show that one debug record reaches both.
  WriteVrb("script_cn", "u8 a 1\ni16 b 2\ni32 c 3\nfloat d 4\nstr e \"five\"\ni32 c 30\n");
  std::vector<DebugRecord> records = {
      {"a", 9, 0, 0, 0.0f, nullptr},       {"b", 0, 0xFFFE, 0, 0.0f, nullptr},
      {"c", 0, 0, 0x80000000u, 0.0f, nullptr}, {"d", 0, 0, 0, 1.5f, nullptr},
      {"e", 0, 0, 0, 0.0f, "changed"},      {"unknown", 0, 0, 0, 0.0f, nullptr},
  };
  Write("script_cn", "GlobalDebug.dat", DebugFile(0, records));
  Load();
  EXPECT_EQ(GetGlobalDebugFlag(), 0);
  EXPECT_EQ(GetGlobalInt("a"), 1);
  EXPECT_STREQ(GetGlobalStr("e"), "five");

  Write("script_cn", "GlobalDebug.dat", DebugFile(1, records));
  Load(/*skipDebug=*/1);
  EXPECT_EQ(GetGlobalInt("a"), 1);
  Load();
  EXPECT_EQ(GetGlobalDebugFlag(), 1);
  EXPECT_EQ(GetGlobalInt("a"), 9);
  EXPECT_EQ(GetGlobalInt("b"), -2);
  // Read by index, because a lookup by name could not tell the two variables called c apart.
  EXPECT_EQ(gGlobalVars[2].value32, INT32_MIN);
  EXPECT_EQ(gGlobalVars[5].value32, INT32_MIN);  // every variable of the name
  EXPECT_EQ(GetGlobalFloat("d"), 1.5f);
  EXPECT_STREQ(GetGlobalStr("e"), "changed");
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(GlobalsTest, EveryCutOfTheDebugFileStopsAtTheFirstRecordThatDoesNotFit) {
  WriteVrb("script_cn", "u8 a 1\nstr e \"five\"\n");
  std::vector<uint8_t> full = DebugFile(1, {{"a", 9, 0, 0, 0.0f, nullptr}, {"e", 0, 0, 0, 0.0f, "new"}});
  // Header 4, fixed part 24, "a" with its terminator 2: the first record is complete at 30 bytes.
  const size_t firstEnd = 4 + 24 + 2;
  for (size_t n = 1; n <= full.size(); ++n) {
    Write("script_cn", "GlobalDebug.dat", std::vector<uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
    Load();
    EXPECT_EQ(GetGlobalInt("a"), n >= firstEnd ? 9 : 1) << n;
    EXPECT_STREQ(GetGlobalStr("e"), n == full.size() ? "new" : "five") << n;
    // The whole image is 64 bytes. A cut at exactly 30 still warns, since the header promises a
    // second record.
    EXPECT_EQ(TakeWarnings().empty(), n == full.size()) << n;
  }
}

TEST_F(GlobalsTest, DebugNameLengthIsBounded) {
  WriteVrb("script_cn", "u8 a 1\n");
  for (uint32_t length : {0u, 256u, 257u, 0xFFFFFFFFu}) {
    std::vector<uint8_t> b = DebugFile(1, {{"a", 9, 0, 0, 0.0f, nullptr}});
    // The name length sits at offset 20 of the record; its four bytes are replaced low byte first.
    b[4 + 20] = static_cast<uint8_t>(length);
    b[4 + 21] = static_cast<uint8_t>(length >> 8);
    b[4 + 22] = static_cast<uint8_t>(length >> 16);
    b[4 + 23] = static_cast<uint8_t>(length >> 24);
    // 300 bytes follow the fixed part, so a length of 257 is refused for its size and not because
    // the data ran out. With 256 the name is still "a", ended by the first zero.
    b.resize(4 + 24 + 300, 0);
    b[4 + 24] = 'a';
    Write("script_cn", "GlobalDebug.dat", b);
    Load();
    EXPECT_EQ(GetGlobalInt("a"), length == 256u ? 9 : 1) << length;
    EXPECT_EQ(Warned("ファイルが壊れています"), length != 256u) << length;
  }
}

TEST_F(GlobalsTest, FlagNameRecordsAreReadWithinTheData) {
  std::vector<uint8_t> b;
  PutWord(&b, 3);
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> name(260, 'n');
    name[0] = static_cast<uint8_t>('0' + k);
    b.insert(b.end(), name.begin(), name.end());
  }
  EXPECT_EQ(ReadGlobalFlagData(b.data(), b.size()), 0);  // claims 3, holds 2
  EXPECT_EQ(gGlobalFlagCount, 2);
  EXPECT_EQ(gGlobalFlagTable[1][0], '1');
  // All 260 bytes were filled without a terminator, so the reader has to give up the last one.
  EXPECT_EQ(std::strlen(gGlobalFlagTable[1]), 259u);  // terminated inside its record
  b[0] = 2;
  EXPECT_EQ(ReadGlobalFlagData(b.data(), b.size()), 1);
  // Three bytes cannot hold the count itself, and the earlier table must not survive the failed
  // read.
  EXPECT_EQ(ReadGlobalFlagData(b.data(), 3), 0);
  EXPECT_EQ(gGlobalFlagCount, 0);
  FreeGlobalFlagTable();
}

TEST_F(GlobalsTest, AccessByNameFollowsTheTypeRules) {
  WriteVrb("script_cn", "u8 a 1\ni16 b 2\nfloat d 4\nstr e \"five\"\n");
  Load();
  // d exists, but an integer read of a float variable is treated like a missing name: 0 and the
  // same warning.
  EXPECT_EQ(GetGlobalInt("d"), 0);
  EXPECT_TRUE(Warned("存在しないグローバル変数を取得しようとしました\n[d]"));
  EXPECT_EQ(GetGlobalFloat("a"), 0.0f);
  EXPECT_TRUE(Warned("存在しないグローバル変数を取得しようとしました\n[a]"));
  EXPECT_EQ(GetGlobalStr("zz"), nullptr);
  EXPECT_TRUE(Warned("[zz]"));
  EXPECT_EQ(FindGlobal("zz"), nullptr);

  EXPECT_EQ(SetGlobalInt("a", 300), 1);
  EXPECT_EQ(GetGlobalInt("a"), 44);
  // Conversion works one way: an integer may be stored in a float variable, while storing a float
  // in the i16 variable b is refused below.
  EXPECT_EQ(SetGlobalInt("d", 7), 1);
  EXPECT_EQ(GetGlobalFloat("d"), 7.0f);
  EXPECT_EQ(SetGlobalInt("e", 1), 0);  // a string variable counts as absent here
  EXPECT_TRUE(Warned("存在しないグローバル変数を書き換えようとしました\n[e]"));
  EXPECT_EQ(SetGlobalFloat("b", 1.0f), 0);
  EXPECT_TRUE(Warned("互換性の無い型のグローバル変数に、代入されました。"));
  EXPECT_EQ(SetGlobalStr("e", "six"), 1);
  EXPECT_STREQ(GetGlobalStr("e"), "six");
  EXPECT_EQ(SetGlobalStr("nope", "x"), 0);
  EXPECT_TRUE(Warned("書き換えようとしました\n[nope]"));
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(GlobalsTest, ReleaseFreesTheTableAndKeepsTheCount) {
  WriteVrb("script_cn", "str e \"five\"\ni32 c 3\n");
  Load();
  VKS_ReleaseGlobal(1);
  EXPECT_EQ(gGlobalVarCount, 2);
  EXPECT_EQ(gGlobalVars[0].name, nullptr);
  EXPECT_EQ(gGlobalVars[0].valueStr, nullptr);
  // The count stays 2 after release, so a search bounded by it meets null names and has to cope
  // with them.
  EXPECT_EQ(FindGlobal("e"), nullptr);
  EXPECT_EQ(OpenGlobalDialog(), 0);
  EXPECT_EQ(IsGlobalDialog(), 0);
  EXPECT_EQ(CloseGlobalDialog(), 0);
  EXPECT_EQ(NotifyGlobalUpdate(0, 0), 0);
}

}  // namespace
}  // namespace scripttest
