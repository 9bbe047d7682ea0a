// Path-string functions: extension, name and folder parts, walked by Shift-JIS character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resource/files.h"

namespace {

// "表" is 0x95 0x5C in Shift-JIS: its trail byte is the code of '\'.
const std::string kHyou = "\x95\x5C";

std::string OrNull(const char* p) { return p ? std::string(p) : std::string("(null)"); }

TEST(Paths, FileExtension) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {"B0001.tga", "tga"},
      {"gcn\\B0001.tga", "tga"},
      {"a.b.c", "c"},
      {"dir.d\\file", "d\\file"},  // a '.' in a folder name counts
      {".hidden", "(null)"},       // the first byte is never the '.'
      {"noext", "(null)"},
      {"name.", ""},
      {kHyou + ".ani", "ani"},
  };
  for (const Case& c : cases) EXPECT_EQ(OrNull(GetFileExtension(c.path.c_str())), c.expected) << c.path;
}

TEST(Paths, FileNamePartAndFolderPart) {
  struct Case {
    std::string path;
    std::string name;
    std::string folder;
  };
  const Case cases[] = {
      {"gcn\\B0001.tga", "B0001.tga", "gcn"},
      {"AM\\gcn\\x.bmp", "x.bmp", "AM\\gcn"},
      {"a/b/c.txt", "c.txt", "a/b"},
      {"plain.txt", "plain.txt", "(null)"},
      {"\\root", "\\root", "(null)"},  // a separator at the first byte does not count
      {kHyou + "\\" + kHyou + ".tga", kHyou + ".tga", kHyou},
      {"x" + kHyou + ".tga", "x" + kHyou + ".tga", "(null)"},  // the trail byte is no separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OrNull(GetFileNamePart(c.path.c_str())), c.name) << c.path;
    char target[260];
    EXPECT_EQ(OrNull(GetDirectoryPart(target, c.path.c_str())), c.folder) << c.path;
  }
  EXPECT_EQ(GetDirectoryPart(nullptr, "a\\b"), nullptr);
  char small[4];
  EXPECT_EQ(GetDirectoryPart(small, "abcd\\e", sizeof small), nullptr) << "does not fit";
}

TEST(Paths, ReplaceFileExtension) {
  char target[260];
  EXPECT_STREQ(ReplaceFileExtension(target, "B0001.tga", "bmp"), "B0001.bmp");
  EXPECT_STREQ(ReplaceFileExtension(target, nullptr, "psh"), "B0001.psh") << "in place";
  EXPECT_EQ(ReplaceFileExtension(target, "noext", "bmp"), nullptr);
  EXPECT_STREQ(ReplaceFileExtension(target, (kHyou + ".x").c_str(), "tga"), (kHyou + ".tga").c_str());
  char small[8];
  EXPECT_EQ(ReplaceFileExtension(small, "ab.c", "longer", sizeof small), nullptr);
  EXPECT_EQ(ReplaceFileExtension(small, "abcdefgh.c", "x", sizeof small), nullptr);
}

}  // namespace
