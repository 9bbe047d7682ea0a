// The command line: token 2 names the start script (up to its first '.'), token 4 its label; the
// copies are bounded and never split a two-byte character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/shell.h"
#include "platform/text.h"

namespace {

struct Parsed {
  std::string script;
  std::string label;
};

Parsed Parse(const std::string& line) {
  std::memset(gCurrentScriptName, 0, sizeof gCurrentScriptName);
  std::strcpy(gStartLabel, "0");
  ParseCommandLine(line.c_str());
  return {gCurrentScriptName, gStartLabel};
}

TEST(CommandLine, Cases) {
  struct Case {
    const char* line;
    const char* script;
    const char* label;
  };
  const Case cases[] = {
      {"a b.c d 7", "b", "7"},
      {"a b", "b", "0"},
      {"a", "", "0"},
      {"", "", "0"},
      {"a b c 12 e", "b", "12"},
      {"a b.txt.bak", "b", "0"},
      {"a b c", "b", "0"},
      {"a  x 5", "", "5"},  // an empty token 2 between two blanks
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.line);
    EXPECT_EQ(p.script, c.script) << c.line;
    EXPECT_EQ(p.label, c.label) << c.line;
  }
}

TEST(CommandLine, BytesAfterTheDotAreCopiedButNotSeen) {
  Parse("a b.c d 7");
  EXPECT_EQ(gCurrentScriptName[1], '\0');
  EXPECT_EQ(gCurrentScriptName[2], 'c');
}

TEST(CommandLine, LongTokensAreCutOnACharacterBoundary) {
  std::string name = "s";
  for (int i = 0; i < 100; ++i) name += SJIS("あ");  // a pair straddles the 63-byte limit
  std::string label(100, '9');
  const Parsed p = Parse("a " + name + " c " + label);
  EXPECT_EQ(p.script, name.substr(0, 63));
  std::string even = "st";
  for (int i = 0; i < 100; ++i) even += SJIS("あ");
  EXPECT_EQ(Parse("a " + even).script, even.substr(0, 62));
  EXPECT_EQ(p.label, label.substr(0, kStartLabelSize - 1));
}

}  // namespace
