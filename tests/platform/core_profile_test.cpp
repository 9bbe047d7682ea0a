// Tests of the INI profile layer: reads with defaults, integer parsing, lists, line-preserving
// writes, deletes and the checksummed struct form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/debug.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;
using kvtest::TempDir;
using kvtest::WriteText;

// Shared by the read, list and write tests. It holds blanks around a value, quotes that protect
// blanks, a key without "=", an empty value, and one key name in two sections with different case.
// A changed line also changes the list lengths 14 and 22 and the full text expected after the
// writes.
const char kSample[] =
    "; settings\r\n"
    "[DEFAULT]\r\n"
    "wheel = 1 \r\n"
    "name=\"  quoted  \"\r\n"
    "bare\r\n"
    "empty=\r\n"
    "\r\n"
    "[Other]\r\n"
    "Wheel=7\r\n";

// Returns exactly as many bytes as the call reports, so the zeros inside section and key lists
// survive. The buffer is filled with 0x7F first, so the check of out[n] shows that the call itself
// wrote the ending zero. The size must be at least 1.
std::string Str(const char* section, const char* key, const char* def, const std::string& file,
                uint32_t size = 256) {
  std::string out(size, '\x7F');
  uint32_t n = plat::GetProfileString(section, key, def, out.data(), size, file.c_str());
  EXPECT_EQ(out[n], '\0');
  return out.substr(0, n);
}

// A key without "=" counts as missing and gives the default, while "empty=" is a real value and
// gives "". Blanks around a value are dropped, but those inside quotes stay.
TEST(CoreProfile, ReadsGiveValuesOrTheDefault) {
  TempDir dir;
  std::string ini = dir / "D3D.ini";
  ASSERT_TRUE(WriteText(ini, kSample));
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"DEFAULT", "wheel", "1"},       {"default", "WHEEL", "1"},  {"Other", "wheel", "7"},
      {"DEFAULT", "name", "  quoted  "}, {"DEFAULT", "bare", "def"}, {"DEFAULT", "empty", ""},
      {"DEFAULT", "none", "def"},      {"None", "wheel", "def"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(c.section, c.key, "def", ini), c.want) << c.key;
  EXPECT_EQ(Str("DEFAULT", "wheel", "def", dir / "missing.ini"), "def");
  EXPECT_EQ(Str("DEFAULT", "none", nullptr, ini), "");
  // program paths: separators and case like the game's own "%s\%s.ini"
  EXPECT_EQ(Str("DEFAULT", "wheel", "def", dir.path() + "\\d3d.INI"), "1");
}

TEST(CoreProfile, StringReadsAreBounded) {
  TempDir dir;
  std::string ini = dir / "a.ini";
  ASSERT_TRUE(WriteText(ini, "[S]\nk=abcdef\n"));
  // The size includes the ending zero: 4 leaves room for "abc", and 1 for nothing but the zero.
  EXPECT_EQ(Str("S", "k", "", ini, 4), "abc");
  EXPECT_EQ(Str("S", "k", "", ini, 1), "");
  EXPECT_EQ(plat::GetProfileString("S", "k", "", nullptr, 10, ini.c_str()), 0u);
}

// Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0, not the
// default; an empty value or a missing key does give the default 99. Large numbers wrap to 32
// bits: 4294967297 is 2^32 + 1 and gives 1, and 2147483648 is 2^31 and gives INT32_MIN.
TEST(CoreProfile, IntegersReadLikeTheWindowsCall) {
  TempDir dir;
  std::string ini = dir / "i.ini";
  ASSERT_TRUE(WriteText(ini,
                        "[S]\na=42\nb=-17\nc=+5\nd=12abc\ne=abc\nf=\ng= 3 \nh=4294967297\n"
                        "i=\"9\"\nj=2147483648\n"));
  struct Case {
    const char* key;
    int32_t want;
  } cases[] = {{"a", 42}, {"b", -17}, {"c", 5},  {"d", 12}, {"e", 0},           {"f", 99},
               {"g", 3},  {"h", 1},   {"i", 9}, {"j", INT32_MIN}, {"missing", 99}};
  for (const auto& c : cases) EXPECT_EQ(plat::GetProfileInt("s", c.key, 99, ini.c_str()), c.want) << c.key;
  EXPECT_EQ(plat::GetProfileInt("S", "a", -5, (dir / "none.ini").c_str()), -5);
}

TEST(CoreProfile, ListsOfSectionsAndKeys) {
  TempDir dir;
  std::string ini = dir / "l.ini";
  ASSERT_TRUE(WriteText(ini, kSample));
  // A null section lists the sections and a null key lists the keys. The count includes the zero
  // after each name but not the extra one that ends the list: 8 + 6 = 14. The expected strings
  // need an explicit length, or they would stop at their first zero.
  EXPECT_EQ(Str(nullptr, nullptr, "NO_SEC", ini), std::string("DEFAULT\0Other\0", 14));
  EXPECT_EQ(Str("DEFAULT", nullptr, "NO_KEY", ini), std::string("wheel\0name\0bare\0empty\0", 22));
  EXPECT_EQ(Str("None", nullptr, "NO_KEY", ini), "NO_KEY");
  EXPECT_EQ(Str(nullptr, nullptr, "NO_SEC", dir / "missing.ini"), "NO_SEC");
  // cut to size - 2, still ending in two zeros
  char out[8];
  std::memset(out, 0x7F, sizeof out);
  // "wheel" and its zero fill the six usable bytes exactly, so the list ends there and "name" is
  // left out.
  EXPECT_EQ(plat::GetProfileString("DEFAULT", nullptr, "", out, 8, ini.c_str()), 6u);
  EXPECT_EQ(std::string(out, 8), std::string("wheel\0\0\0", 8));
}

TEST(CoreProfile, WritesKeepEverythingElse) {
  TempDir dir;
  std::string ini = dir / "w.ini";
  ASSERT_TRUE(WriteText(ini, kSample));
  // The key keeps the spelling it has in the file, "wheel", while the line is rewritten without
  // the blanks around "=".
  EXPECT_TRUE(plat::WriteProfileString("default", "WHEEL", "0", ini.c_str()));  // replace
  // The new key goes after the section's last key and before the blank line, so the gap between
  // the sections stays where it was.
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "new", "x y", ini.c_str()));  // end of section
  EXPECT_TRUE(plat::WriteProfileString("Third", "k", "v", ini.c_str()));        // new section
  // The value is cut at the line break. Otherwise "b" would become a line of its own in the file.
  EXPECT_TRUE(plat::WriteProfileString("Other", "cut", "a\r\nb", ini.c_str())); // one line only
  EXPECT_EQ(ReadText(ini),
            "; settings\r\n"
            "[DEFAULT]\r\n"
            "wheel=0\r\n"
            "name=\"  quoted  \"\r\n"
            "bare\r\n"
            "empty=\r\n"
            "new=x y\r\n"
            "\r\n"
            "[Other]\r\n"
            "Wheel=7\r\n"
            "cut=a\r\n"
            "[Third]\r\n"
            "k=v\r\n");
}

TEST(CoreProfile, NewFilesAndDeletes) {
  TempDir dir;
  std::string ini = dir / "n.ini";
  EXPECT_TRUE(plat::WriteProfileString("SYSTEM", "a", "1", ini.c_str()));
  EXPECT_TRUE(plat::WriteProfileString("SYSTEM", "b", "2", ini.c_str()));
  EXPECT_TRUE(plat::WriteProfileString("X", "c", "3", ini.c_str()));
  EXPECT_EQ(ReadText(ini), "[SYSTEM]\r\na=1\r\nb=2\r\n[X]\r\nc=3\r\n");
  // A null value deletes the key, and below a null key deletes the whole section with its header.
  EXPECT_TRUE(plat::WriteProfileString("system", "A", nullptr, ini.c_str()));
  EXPECT_EQ(ReadText(ini), "[SYSTEM]\r\nb=2\r\n[X]\r\nc=3\r\n");
  EXPECT_TRUE(plat::WriteProfileString("SYSTEM", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(ReadText(ini), "[X]\r\nc=3\r\n");
  // Deleting what is not there succeeds and must not create the section "None".
  EXPECT_TRUE(plat::WriteProfileString("None", "k", nullptr, ini.c_str()));
  EXPECT_TRUE(plat::WriteProfileString("None", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(ReadText(ini), "[X]\r\nc=3\r\n");
  EXPECT_FALSE(plat::WriteProfileString(nullptr, "k", "v", ini.c_str()));
  EXPECT_FALSE(plat::WriteProfileString("X", "k", "v", (dir / "none\\n.ini").c_str()));

  std::string lf = dir / "lf.ini";  // a file with Unix line endings keeps them
  // The last line has no line ending, so one has to be added before the new key, or the two would
  // join as "k=1j=2".
  ASSERT_TRUE(WriteText(lf, "[S]\nk=1"));
  EXPECT_TRUE(plat::WriteProfileString("S", "j", "2", lf.c_str()));
  EXPECT_EQ(ReadText(lf), "[S]\nk=1\nj=2\n");
}

TEST(CoreProfile, ShiftJisTextsPassThrough) {
  TempDir dir;
  std::string ini = dir / "s.ini";
  const char* text = "\x95\x5C\x8E\xA6";  // its trail byte 0x5C is no escape
  EXPECT_TRUE(plat::WriteProfileString("\x8C\x78", "\x8D\x90", text, ini.c_str()));
  EXPECT_EQ(Str("\x8C\x78", "\x8D\x90", "", ini), text);
  // 0x78 and 0x58 are "x" and "X" in ASCII, so folding case byte by byte would wrongly match these
  // two sections.
  EXPECT_EQ(Str("\x8C\x58", "\x8D\x90", "none", ini), "none");  // trail bytes are not folded
}

TEST(CoreProfile, StructsCarryAChecksum) {
  TempDir dir;
  std::string ini = dir / "st.ini";
  const uint8_t data[5] = {0x01, 0xAB, 0x00, 0xFF, 0x10};
  ASSERT_TRUE(plat::WriteProfileStruct("S", "blob", data, 5, ini.c_str()));
  // The last two digits are the low byte of the sum of the data: 0x01 + 0xAB + 0x00 + 0xFF + 0x10
  // = 0x1BB, so "BB".
  EXPECT_EQ(Str("S", "blob", "", ini), "01AB00FF10BB");
  uint8_t back[5] = {};
  EXPECT_TRUE(plat::GetProfileStruct("S", "blob", back, 5, ini.c_str()));
  EXPECT_EQ(std::memcmp(back, data, 5), 0);
  uint8_t other[4] = {9, 9, 9, 9};
  EXPECT_FALSE(plat::GetProfileStruct("S", "blob", other, 4, ini.c_str()));  // size differs
  ASSERT_TRUE(plat::WriteProfileString("S", "bad", "01AB00FF10BC", ini.c_str()));
  EXPECT_FALSE(plat::GetProfileStruct("S", "bad", back, 5, ini.c_str()));     // checksum
  // Length and checksum digits are those of the good entry, so the "X" is what has to be noticed.
  ASSERT_TRUE(plat::WriteProfileString("S", "junk", "01AB00FF1XBB", ini.c_str()));
  EXPECT_FALSE(plat::GetProfileStruct("S", "junk", back, 5, ini.c_str()));
  EXPECT_FALSE(plat::GetProfileStruct("S", "none", back, 5, ini.c_str()));
  // The refused read with the wrong size left the caller's buffer untouched.
  EXPECT_EQ(other[0], 9);
}

}  // namespace

namespace {

// While a file is held, writes change a copy in memory and reads are answered from it. The disk
// sees one write, at the release.
TEST(CoreProfile, AHeldFileIsWrittenOnceAtItsRelease) {
  TempDir dir;
  const std::string file = dir / "held.ini";
  ASSERT_TRUE(WriteText(file, "[DEFAULT]\r\na=1\r\n"));
  ASSERT_TRUE(plat::HoldProfileFile(file.c_str()));
  EXPECT_FALSE(plat::HoldProfileFile((dir / "other.ini").c_str()));  // one file at a time
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "a", "2", file.c_str()));
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "b", "3", file.c_str()));
  EXPECT_EQ(ReadText(file), "[DEFAULT]\r\na=1\r\n");  // nothing on disk yet
  EXPECT_EQ(plat::GetProfileInt("DEFAULT", "b", 0, file.c_str()), 3);  // reads see the held copy
  EXPECT_TRUE(plat::ReleaseProfileFile(file.c_str()));
  EXPECT_EQ(ReadText(file), "[DEFAULT]\r\na=2\r\nb=3\r\n");

  // A release whose write fails keeps the old file and says so.
  ASSERT_TRUE(plat::HoldProfileFile(file.c_str()));
  // This succeeds because it only changes the held copy. The failure to save shows in the result
  // of ReleaseProfileFile alone, so callers have to check that one.
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "a", "9", file.c_str()));
  plat::SetAtomicWriteFailure(plat::kAtomicWriteFailRename);
  EXPECT_FALSE(plat::ReleaseProfileFile(file.c_str()));
  plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure);
  EXPECT_EQ(ReadText(file), "[DEFAULT]\r\na=2\r\nb=3\r\n");
  // The failed release still ended the hold and dropped the change, so reads see the 2 from the
  // disk again.
  EXPECT_EQ(plat::GetProfileInt("DEFAULT", "a", 0, file.c_str()), 2);
}

TEST(CoreProfile, AFileTooLargeForSettingsIsKeptAsideAndStartedAfresh) {
  TempDir dir;
  const std::string file = dir / "big.ini";
  std::string big = "[DEFAULT]\nkeep=1\n";
  // Ten bytes more than 16 MiB (16 << 20 = 16777216). The filler is one long comment line, so
  // nothing but the size is wrong with the text.
  big.resize((16u << 20) + 10, ';');
  ASSERT_TRUE(WriteText(file, big));
  std::vector<std::string> log;
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(line); });
  EXPECT_EQ(plat::GetProfileInt("DEFAULT", "keep", 7, file.c_str()), 7);  // damaged: the default
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "a", "1", file.c_str()));
  // The second write finds a small new file and must not move anything aside again. That would
  // replace the kept copy and log a second line.
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "b", "2", file.c_str()));
  // The capture refers to the local "log", so it has to be removed before the test returns.
  plat::SetDebugOutputCapture(nullptr);
  EXPECT_EQ(ReadText(file), "[DEFAULT]\r\na=1\r\nb=2\r\n");  // both keys kept, nothing cut
  EXPECT_EQ(ReadText(dir / "big.ini.damaged"), big);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("big.ini.damaged"), std::string::npos);
}

// The name removed has six characters after ".kv-write-", and the longer one is kept, so the
// prefix alone is not enough to delete a file. The result is the number of files removed.
TEST(CoreProfile, LeftoverTemporaryFilesAreRemoved) {
  TempDir dir;
  ASSERT_TRUE(WriteText(dir / ".kv-write-Ab12Cd", "half"));
  ASSERT_TRUE(WriteText(dir / ".kv-write-long-name", "not ours"));
  ASSERT_TRUE(WriteText(dir / "SYSTEM.ini", "[DEFAULT]\r\n"));
  EXPECT_EQ(plat::RemoveLeftoverWriteFiles(dir.path().c_str()), 1);
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory(dir.path().c_str(), &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".kv-write-long-name");
  EXPECT_EQ(entries[1].name, "SYSTEM.ini");
}

}  // namespace

namespace {

// The changed line keeps its own "\n" although the first line ends in "\r\n", and the odd "\r\r\n"
// endings stay as they are. The unfinished last line is given "\r\n", even though the write was
// for another key.
TEST(CoreProfile, EveryOtherLineKeepsItsOwnEnding) {
  TempDir dir;
  const std::string file = dir / "mixed.ini";
  ASSERT_TRUE(WriteText(file, "[DEFAULT]\r\na=1\nb=2\r\n;note\r\r\n\r\r\nlast=9"));
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "a", "5", file.c_str()));
  EXPECT_EQ(ReadText(file), "[DEFAULT]\r\na=5\nb=2\r\n;note\r\r\n\r\r\nlast=9\r\n");
  EXPECT_TRUE(plat::WriteProfileString("DEFAULT", "new", "1", file.c_str()));
  EXPECT_EQ(ReadText(file), "[DEFAULT]\r\na=5\nb=2\r\n;note\r\r\n\r\r\nlast=9\r\nnew=1\r\n");
}

}  // namespace

namespace {

TEST(CoreProfile, NamesWithBlanksAroundThemAreFoundAgain) {
  TempDir dir;
  const std::string file = dir / "blanks.ini";
  EXPECT_TRUE(plat::WriteProfileString("Sec ", " key", "1", file.c_str()));
  // Blanks around names are ignored in the comparison. Without that, "Sec " would not match the
  // header read back from the file, and this write would add a second section.
  EXPECT_TRUE(plat::WriteProfileString("Sec ", " key", "2", file.c_str()));
  EXPECT_EQ(plat::GetProfileInt("Sec ", " key", 0, file.c_str()), 2);
  EXPECT_EQ(plat::GetProfileInt("Sec", "key", 0, file.c_str()), 2);
  // The header keeps its blank as it was given, while the key is stored without the leading one.
  EXPECT_EQ(ReadText(file), "[Sec ]\r\nkey=2\r\n");  // one section, one key
}

}  // namespace
