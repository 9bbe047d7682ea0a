// Tests of the registry stand-in: result codes, sizes, types and the file it keeps.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/profile.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;
using kvtest::ScopedEnv;
using kvtest::TempDir;
using kvtest::WriteText;

// Runs the registry calls against an ini file in a temporary folder, reached through
// KV_REGISTRY_FILE or, in the last test, through XDG_CONFIG_HOME. Values go in through
// RegistrySetValue or as hand-written text, and come back through RegistryQueryValue, whose size
// argument is both the room offered and the length found. Some tests also compare the raw text, so
// the form on disk is fixed as well as the results of the calls.
const char kKey[] = "SoftWare\\Vesk\\Kovarine -Ambrel-";

TEST(CoreRegistry, MissingFileKeyOrValueIsNotFound) {
  TempDir dir;
  ScopedEnv file("KV_REGISTRY_FILE", (dir / "reg.ini").c_str());
  // The failed queries below have to leave both the buffer and the size as they are, which is why
  // the text and the 260 are checked again afterwards.
  char buf[260] = "untouched";
  uint32_t size = sizeof buf;
  EXPECT_FALSE(plat::RegistryKeyExists(kKey));
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", nullptr, buf, &size), plat::kRegNotFound);
  ASSERT_TRUE(WriteText(dir / "reg.ini", "[SoftWare\\Vesk\\Kovarine -Ambrel-]\r\nOther=sz:x\r\n"));
  // Key names match without regard to case. The key is now present, so the next "not found" is
  // about the value alone.
  EXPECT_TRUE(plat::RegistryKeyExists("software\\vesk\\KOVARINE -AMBREL-"));
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", nullptr, buf, &size), plat::kRegNotFound);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(size, sizeof buf);
  EXPECT_EQ(plat::RegistryDeleteValue(kKey, "InstallDir"), plat::kRegNotFound);
  EXPECT_EQ(plat::RegistryDeleteValue("None", "Other"), plat::kRegNotFound);
}

TEST(CoreRegistry, StringsWithSizesAndMoreData) {
  TempDir dir;
  ScopedEnv file("KV_REGISTRY_FILE", (dir / "cfg/kovarine/registry.ini").c_str());
  const char value[] = "/games/first/";
  ASSERT_EQ(plat::RegistrySetValue(kKey, "InstallDir", plat::kRegString, value, sizeof value), 0);
  // The set call also had to create cfg/kovarine. The terminator counted in the size is not
  // written to the file, and lines end in CR LF.
  EXPECT_EQ(ReadText(dir / "cfg/kovarine/registry.ini"),
            "[SoftWare\\Vesk\\Kovarine -Ambrel-]\r\nInstallDir=sz:/games/first/\r\n");
  uint32_t type = 0, size = 0;
  // A null buffer makes this a question about type and size: 13 characters plus the terminator
  // give 14. The lower-case name shows that value names ignore case too.
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "installdir", &type, nullptr, &size), 0);
  EXPECT_EQ(type, plat::kRegString);
  EXPECT_EQ(size, sizeof value);  // with its terminator
  // Five bytes cannot hold 14, so nothing is copied and the size comes back as 14, which tells the
  // caller how much to allocate.
  char small[5] = "keep";
  size = sizeof small;
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", &type, small, &size), plat::kRegMoreData);
  EXPECT_EQ(size, sizeof value);
  EXPECT_STREQ(small, "keep");
  char buf[260];
  size = sizeof buf;
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", &type, buf, &size), 0);
  EXPECT_STREQ(buf, value);
  EXPECT_EQ(size, sizeof value);
  // Without a size there is no limit for the copy, so the call is refused even though the value
  // exists.
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", &type, buf, nullptr), plat::kRegInvalidParameter);
  EXPECT_EQ(plat::RegistryDeleteValue(kKey, "InstallDir"), 0);
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", &type, nullptr, &size), plat::kRegNotFound);
}

TEST(CoreRegistry, EveryTypeRoundTrips) {
  TempDir dir;
  ScopedEnv file("KV_REGISTRY_FILE", (dir / "reg.ini").c_str());
  // Lowest byte first, these bytes form the number 0x8001000A, which is how the file text shows
  // them at the end of the test.
  const uint8_t dword[4] = {0x0A, 0x00, 0x01, 0x80};
  const uint8_t blob[3] = {0x00, 0xFF, 0x5C};
  // A plain hand-written value loses its outer blanks when read, so a stored string that ends in a
  // blank and a tab must be kept some other way.
  const char odd[] = "ends with blank \t";
  // The first pair's second byte is 0x5C, the ASCII backslash, so the stored form must not treat
  // it as the start of an escape.
  const char sjis[] = "\x95\x5C\x8E\xA6";
  ASSERT_EQ(plat::RegistrySetValue(kKey, "d", plat::kRegDword, dword, 4), 0);
  ASSERT_EQ(plat::RegistrySetValue(kKey, "b", plat::kRegBinary, blob, 3), 0);
  ASSERT_EQ(plat::RegistrySetValue(kKey, "o", plat::kRegString, odd, sizeof odd), 0);
  ASSERT_EQ(plat::RegistrySetValue(kKey, "j", plat::kRegString, sjis, sizeof sjis), 0);
  // The literal's four characters and its implicit terminator make the 5 bytes. The null name is
  // read back below as "".
  ASSERT_EQ(plat::RegistrySetValue(kKey, nullptr, 7, "a\0b\0", 5), 0);  // other type, unnamed
  EXPECT_EQ(plat::RegistrySetValue(kKey, "x", plat::kRegDword, dword, 3), plat::kRegInvalidParameter);
  // An equals sign in a name would move the split between name and value when the file is read
  // again.
  EXPECT_EQ(plat::RegistrySetValue(kKey, "a=b", plat::kRegString, "v", 2), plat::kRegInvalidParameter);
  struct Case {
    const char* name;
    uint32_t type;
    std::string bytes;
  } cases[] = {
      {"d", plat::kRegDword, std::string("\x0A\x00\x01\x80", 4)},
      {"b", plat::kRegBinary, std::string("\x00\xFF\x5C", 3)},
      {"o", plat::kRegString, std::string(odd, sizeof odd)},
      {"j", plat::kRegString, std::string(sjis, sizeof sjis)},
      {"", 7, std::string("a\0b\0", 5)},
  };
  for (const auto& c : cases) {
    uint8_t buf[64];
    uint32_t type = 0, size = sizeof buf;
    ASSERT_EQ(plat::RegistryQueryValue(kKey, c.name, &type, buf, &size), 0) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    // Compared by length, since several of the values contain zero bytes that would end a C string
    // early.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), size), c.bytes) << c.name;
  }
  EXPECT_NE(ReadText(dir / "reg.ini").find("d=dword:8001000A\r\n"), std::string::npos);
}

TEST(CoreRegistry, HandWrittenAndDamagedLines) {
  TempDir dir;
  ScopedEnv file("KV_REGISTRY_FILE", (dir / "reg.ini").c_str());
  // Bare LF endings, blanks around the equals sign and a missing type prefix are all accepted;
  // such a value reads as a string with its outer blanks removed.
  ASSERT_TRUE(WriteText(dir / "reg.ini",
                        "[SoftWare\\Vesk\\Kovarine -Ambrel-]\nInstallDir = /mnt/first/ \n"
                        "Bad=hex:0G\nShort=dword:\nType=hex(x):00\n"));
  char buf[64];
  uint32_t type = 0, size = sizeof buf;
  EXPECT_EQ(plat::RegistryQueryValue(kKey, "InstallDir", &type, buf, &size), 0);
  EXPECT_STREQ(buf, "/mnt/first/");
  // G is no hex digit, the dword has no digits, and x is no type number. A value that cannot be
  // parsed counts as absent rather than being returned in part.
  for (const char* name : {"Bad", "Short", "Type"}) {
    // The previous query may have changed the size, so the full room is offered again.
    size = sizeof buf;
    EXPECT_EQ(plat::RegistryQueryValue(kKey, name, &type, buf, &size), plat::kRegNotFound) << name;
  }
}

TEST(CoreRegistry, FileLivesInTheConfigFolder) {
  TempDir dir;
  ScopedEnv over("KV_REGISTRY_FILE", nullptr);
  ScopedEnv config("XDG_CONFIG_HOME", (dir / "conf").c_str());
  EXPECT_EQ(plat::RegistryFilePath(), dir / "conf/kovarine/registry.ini");
  ASSERT_EQ(plat::RegistrySetValue(kKey, "n", plat::kRegString, "v", 2), 0);
  EXPECT_EQ(ReadText(dir / "conf/kovarine/registry.ini"), "[SoftWare\\Vesk\\Kovarine -Ambrel-]\r\nn=sz:v\r\n");
}

}  // namespace
