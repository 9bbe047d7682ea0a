// Tests of the CP932 / CP936 conversions, their tolerance of damaged text and the interned literals.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/text.h"

namespace {

// Checks the text conversions byte for byte, mostly from tables that pair CP932 bytes with the
// same text in UTF-8. The plain conversions accept damaged input and put '?' in its place or drop
// a cut tail, while the Try forms return false and leave the output alone. The last two tests
// cover interned strings, whose pointers must stay the same from call to call and from thread to
// thread.
struct Case {
  const char* what;
  std::string sjis;
  std::string utf8;
};

TEST(CoreText, Cp932KnownTextsBothWays) {
  // In 95 5C the trail byte equals an ASCII backslash, so bytes have to be taken in pairs. B1 is a
  // whole character by itself. The literal before "b" is split because b is a hex digit and would
  // otherwise join the escape.
  const Case cases[] = {
      {"kanji", "\x8C\x78\x8D\x90", "警告"},
      {"trail byte 0x5C", "\x95\x5C", "表"},
      {"yen and overline stay backslash and tilde", "\\~", "\\~"},
      {"half-width katakana", "\xB1", "ｱ"},
      {"vendor row", "\x87\x40", "①"},
      {"ascii around a pair", "a\x95\x5C" "b", "a表b"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Cp932ToUtf8(c.sjis), c.utf8) << c.what;
    EXPECT_EQ(plat::Utf8ToCp932(c.utf8), c.sjis) << c.what;
  }
}

TEST(CoreText, Cp932DamagedInput) {
  // What follows a lead byte decides the result: nothing drops it, an unassigned trail turns the
  // pair into one '?', and a non-trail byte such as the blank is kept after the '?'.
  const Case cases[] = {
      {"a lone lead byte at the end is dropped", "\x8C\x78\x8D", "警"},
      {"unassigned pair is one '?'", "\x85\x40" "A", "?A"},
      {"lead byte before a non-trail byte", "\x81 x", "? x"},
      {"byte that is never valid", "\xFF" "B", "?B"},
      {"embedded zero byte kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::Cp932ToUtf8(c.sjis), c.utf8) << c.what;
}

TEST(CoreText, Utf8ToCp932DamagedInput) {
  EXPECT_EQ(plat::Utf8ToCp932("a😀b"), "a?b");            // no CP932 form: one '?'
  EXPECT_EQ(plat::Utf8ToCp932("a\xFF" "b"), "a?b");       // not UTF-8
  // E5 opens a three-byte sequence and the third byte is missing, so the tail is treated like a
  // lone CP932 lead byte.
  EXPECT_EQ(plat::Utf8ToCp932("警\xE5\x91"), "\x8C\x78");  // cut sequence dropped
}

TEST(CoreText, StrictFormsRefuseAndLeaveOutputAlone) {
  std::string out = "unchanged";
  EXPECT_FALSE(plat::TryCp932ToUtf8("\x85\x40", &out));
  EXPECT_FALSE(plat::TryCp932ToUtf8("\x8C", &out));
  EXPECT_FALSE(plat::TryUtf8ToCp932("😀", &out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(plat::TryCp932ToUtf8("\x95\x5C", &out));
  EXPECT_EQ(out, "表");
  EXPECT_TRUE(plat::TryUtf8ToCp932("警告", &out));
  EXPECT_EQ(out, "\x8C\x78\x8D\x90");
}

TEST(CoreText, Cp936BothWays) {
  EXPECT_EQ(plat::Utf8ToCp936("退出游戏"), "\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7");
  EXPECT_EQ(plat::Cp936ToUtf8("\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7"), "退出游戏");
  // B3 is a lead byte without its trail.
  EXPECT_EQ(plat::Cp936ToUtf8("\xCD\xCB\xB3"), "退");  // cut tail
}

TEST(CoreText, LeadBytes) {
  // Lead bytes lie in 81 to 9F and E0 to FC. The checks take both ends of each range and values
  // outside them, including B1, a single-byte katakana between the two.
  EXPECT_TRUE(plat::IsCp932LeadByte(0x81));
  EXPECT_TRUE(plat::IsCp932LeadByte(0x9F));
  EXPECT_TRUE(plat::IsCp932LeadByte(0xE0));
  EXPECT_TRUE(plat::IsCp932LeadByte(0xFC));
  EXPECT_FALSE(plat::IsCp932LeadByte(0x5C));
  EXPECT_FALSE(plat::IsCp932LeadByte(0xA0));
  EXPECT_FALSE(plat::IsCp932LeadByte(0xB1));
  EXPECT_FALSE(plat::IsCp932LeadByte(0xFD));
  EXPECT_TRUE(plat::IsCp936LeadByte(0xFE));
  EXPECT_FALSE(plat::IsCp936LeadByte(0x80));
}

TEST(CoreText, MacrosConvertOnceAndKeepThePointer) {
  // The lambda gives the macro one call site that runs twice, so equal pointers show that the
  // second run reuses the first result.
  auto warn = [] { return SJIS("警告"); };
  const char* first = warn();
  EXPECT_STREQ(first, "\x8C\x78\x8D\x90");
  EXPECT_EQ(warn(), first);
  EXPECT_STREQ(GBK("返回标题画面"), plat::Utf8ToCp936("返回标题画面").c_str());
  EXPECT_STREQ(plat::InternCp932(nullptr), "");
}

TEST(CoreText, InterningFromManyThreadsGivesOnePointer) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so the vector never reallocates and each thread writes its own
  // element without a lock.
  std::vector<const char*> got(8);
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&got, i] {
      // These 200 strings keep the shared store growing while other threads look up the same text,
      // which makes a lost or doubled entry more likely to show.
      for (int n = 0; n < 200; ++n) plat::InternCp932(("text " + std::to_string(n)).c_str());
      got[i] = plat::InternCp932("設定");
    });
  }
  for (auto& t : threads) t.join();
  std::set<const char*> distinct(got.begin(), got.end());
  EXPECT_EQ(distinct.size(), 1u);
  EXPECT_STREQ(got[0], plat::Utf8ToCp932("設定").c_str());
}

}  // namespace
