// Tests of program-path resolution: case, Shift-JIS names in both forms, the trail byte 0x5C,
// separators, dot components and names converted back from the system.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/text.h"
#include "support/testsupport.h"

namespace {

using kvtest::TempDir;

void Touch(const std::string& native) { ASSERT_TRUE(kvtest::WriteText(native, "x")) << native; }
void MakeDir(const std::string& native) { ASSERT_EQ(mkdir(native.c_str(), 0755), 0) << native; }

const std::string kHyou = "\x95\x5C";             // "表" in CP932: its trail byte is '\'
const std::string kSo = "\x83\x5C";               // "ソ": its trail byte is '\' too
const std::string kKeikoku = "\x8C\x78\x8D\x90";  // "警告"

class CorePath : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir / "AM");
    Touch(dir / "AM/voice.pak");
    Touch(dir / "表示.TXT");       // UTF-8 name on disk
    Touch(dir / (kKeikoku + ".dat"));  // raw Shift-JIS name on disk
    MakeDir(dir / "表");
    Touch(dir / "表/x.txt");
    MakeDir(dir / kSo);              // a raw name whose second byte is '\'
    Touch(dir / (kSo + "/y.txt"));
    Touch(dir / "\x83\x41.bin");     // raw "ア": its trail byte is 'A'
  }
  std::string P(const std::string& rel) const { return dir.path() + "/" + rel; }
  TempDir dir;
};

TEST_F(CorePath, ResolvesNamesOfEveryKind) {
  struct Case {
    const char* what;
    std::string program;
    std::string native;  // relative to the folder; empty = not found
  } cases[] = {
      {"case of folder and file", "am\\VOICE.PAK", "AM/voice.pak"},
      {"forward slash", "AM/voice.pak", "AM/voice.pak"},
      {"mixed and doubled separators", "AM\\\\/voice.pak", "AM/voice.pak"},
      {"CP932 name found as UTF-8, any case", "\x95\x5C\x8E\xA6.txt", "表示.TXT"},
      {"raw name, exact", kKeikoku + ".dat", kKeikoku + ".dat"},
      {"raw name, other case", kKeikoku + ".DAT", kKeikoku + ".dat"},
      {"trail byte 0x5C does not separate (UTF-8 folder)", kHyou + "\\x.txt", "表/x.txt"},
      {"trail byte 0x5C does not separate (raw folder)", kSo + "\\Y.txt", kSo + "/y.txt"},
      {"the UTF-8 form is tried before the raw one", kHyou, "表"},
      {"a trail byte is not a letter", "\x83\x61.bin", ""},
      {"dot components", ".\\AM\\..\\AM\\.\\voice.pak", "AM/voice.pak"},
      {"missing file", "AM\\none.pak", ""},
      {"missing folder", "none\\voice.pak", ""},
  };
  for (const auto& c : cases) {
    std::string want = c.native.empty() ? "" : P(c.native);
    EXPECT_EQ(plat::ResolvePath(P(c.program).c_str()), want) << c.what;
  }
}

TEST_F(CorePath, ResolvesRelativeToTheCurrentFolder) {
  kvtest::ScopedCurrentDir cd(dir.path());
  EXPECT_EQ(plat::ResolvePath("am\\Voice.PAK"), "AM/voice.pak");
  EXPECT_EQ(plat::ResolvePath(".\\am"), "AM");
  EXPECT_EQ(plat::ResolvePath("."), ".");
  // Up out of the folder to a name nothing has (a fixed one such as "x" may exist in /tmp).
  const std::string absent = "AM\\..\\..\\" + dir.path().substr(dir.path().rfind('/') + 1) + "-absent";
  EXPECT_EQ(plat::ResolvePath(absent.c_str()), "");
  EXPECT_EQ(plat::ResolvePath(""), "");
  EXPECT_EQ(plat::ResolvePath(nullptr), "");
  EXPECT_TRUE(plat::PathExists("AM\\VOICE.pak"));
}

TEST_F(CorePath, ForCreateNamesTheMissingLastComponent) {
  EXPECT_EQ(plat::ResolvePath(P("am\\New.ini").c_str(), true), P("AM/New.ini"));
  EXPECT_EQ(plat::ResolvePath(P("am\\VOICE.PAK").c_str(), true), P("AM/voice.pak"));
  EXPECT_EQ(plat::ResolvePath(P(kKeikoku + ".ini").c_str(), true), P("警告.ini"));
  EXPECT_EQ(plat::ResolvePath(P("\xFF\xFE.ini").c_str(), true), P("\xFF\xFE.ini"));  // kept raw
  EXPECT_EQ(plat::ResolvePath(P("none\\New.ini").c_str(), true), "");
}

TEST_F(CorePath, NewEntriesAreFoundRightAfterAListing) {
  // The first lookup lists the folder; an entry made just after must still be found.
  EXPECT_EQ(plat::ResolvePath(P("am\\VOICE.PAK").c_str()), P("AM/voice.pak"));
  Touch(dir / "AM/Se.pak");
  EXPECT_EQ(plat::ResolvePath(P("AM\\SE.PAK").c_str()), P("AM/Se.pak"));
  ASSERT_EQ(unlink((dir / "AM/Se.pak").c_str()), 0);
  EXPECT_EQ(plat::ResolvePath(P("AM\\SE.PAK").c_str()), "");
  // A folder last changed long ago is listed once and kept; a change makes it listed again.
  timespec old[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "AM").c_str(), old, 0), 0);
  EXPECT_EQ(plat::ResolvePath(P("am\\VOICE.PAK").c_str()), P("AM/voice.pak"));
  EXPECT_EQ(plat::ResolvePath(P("am\\VOICE.PAK").c_str()), P("AM/voice.pak"));
  Touch(dir / "AM/Bgm.pak");
  EXPECT_EQ(plat::ResolvePath(P("AM\\BGM.PAK").c_str()), P("AM/Bgm.pak"));
}

TEST_F(CorePath, NativePathsComeBackAsProgramPaths) {
  EXPECT_EQ(plat::FromNativePath("/tmp/表/a.txt"), "/tmp/" + kHyou + "/a.txt");
  EXPECT_EQ(plat::FromNativePath("rel/😀"), "rel/😀");  // no CP932 form: kept as it is
  EXPECT_EQ(plat::FromNativePath(""), "");
  std::string program = plat::FromNativePath(P("表/x.txt"));
  EXPECT_EQ(plat::ResolvePath(program.c_str()), P("表/x.txt"));
}

TEST_F(CorePath, CurrentFolderRoundTrip) {
  std::string old = plat::GetCurrentDirectory();
  ASSERT_TRUE(plat::SetCurrentDirectory(P("表").c_str()));
  std::string now = plat::GetCurrentDirectory();
  EXPECT_EQ(now.substr(now.size() - 3), "/" + kHyou);
  EXPECT_TRUE(plat::PathExists("X.TXT"));
  EXPECT_FALSE(plat::SetCurrentDirectory(P("none").c_str()));
  ASSERT_TRUE(plat::SetCurrentDirectory(old.c_str()));
}

}  // namespace
