// The main file loader over real folders: the lookup order, names without regard to case, the
// "buf" copies and the not-found warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "lib/pack_writer.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "resource_fixture.h"
#include "support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using kvtest::WriteBytes;

// Builds loose files and packs in a temporary game folder, plus a second folder for the
// installation, and loads names through the Load helper. Where several places hold the same name,
// each has its own text, so the loaded text tells which place answered. The installation is found
// through the "InstallDir" registry value, which SetInstallDir writes to a registry file private
// to the test. Warnings collect as message boxes in the base fixture, so tests that count them
// clear them between loads. The later tests cover the copies made in "buf" and when they are
// refused.
constexpr const char* kKey = "SoftWare\\Vesk\\Kovarine -Ambrel-";

// A game folder in a fresh temporary folder, with its own registry file.
class Loader : public restest::Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(game_.path());
    // The registry file lies outside the game folder and is new for each test, so "InstallDir" is
    // unset until SetInstallDir is called.
    registry_ = std::make_unique<kvtest::ScopedEnv>("KV_REGISTRY_FILE", (other_ / "registry.ini").c_str());
  }
  // The prefix must end with a slash, because the pack's name is put directly behind it:
  // "/first/edition/" gives "/first/edition/gcn.pak". The stored size includes the terminating
  // zero.
  void SetInstallDir(const std::string& prefix) {
    ASSERT_EQ(plat::RegistrySetValue(kKey, "InstallDir", plat::kRegString, prefix.c_str(),
                                     static_cast<uint32_t>(prefix.size() + 1)),
              0);
  }
  // A pack with a dummy entry first, then name with the given contents.
  void WritePack(const std::string& nativePath, const std::string& name, const std::string& contents,
                 bool compress = true) {
    // Needed for packs inside AM and pak, whose folders do not exist yet.
    fs::create_directories(fs::path(nativePath).parent_path());
    std::string error;
    // Entries count from 1, so the dummy pushes the wanted entry to index 2. That keeps it apart
    // from the 1 which ResourceFileExists gives for a loose file.
    ASSERT_TRUE(kvtool::WritePack(nativePath, {{"dummy.txt", restest::Bytes("-"), false},
                                               {name, restest::Bytes(contents), compress}},
                                  &error))
        << error;
  }
  std::string Load(const char* folder, const char* name) {
    restest::Loaded got;
    got.size = LoadFile(folder, name, &got.data);
    // A size of 0 is the failure answer, so an empty resource and a missing one look the same
    // here.
    if (got.size == 0) return "(none)";
    EXPECT_EQ(got.data[got.size], 0) << "the terminator after the data";
    return got.Text();
  }

  kvtest::TempDir game_;
  kvtest::TempDir other_;  // the first edition's installation and the registry
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
  std::unique_ptr<kvtest::ScopedEnv> registry_;
};

// Listed in the order LoadFile searches them, first to last.
enum Place { kLoose, kPatch, kFolderPack, kAmPack, kPakPack, kInstalled };

TEST_F(Loader, LookupOrderTable) {
  struct Case {
    std::vector<Place> present;
    std::string loaded;   // LoadFile's result
    int32_t exists;       // ResourceFileExists' result: 2 is the entry's index in a pack
  };
  // The first six rows drop the leading place one at a time, so each place wins once over all
  // those behind it. ResourceFileExists uses another order: with everything present it answers 2,
  // from a pack in the game folder, though a loose file exists. With just a loose file and the
  // installation it answers 1, so the loose file comes before the installed pack.
  const std::vector<Case> cases = {
      {{kLoose, kPatch, kFolderPack, kAmPack, kPakPack, kInstalled}, "loose", 2},
      {{kPatch, kFolderPack, kAmPack, kPakPack, kInstalled}, "patch", 2},
      {{kFolderPack, kAmPack, kPakPack, kInstalled}, "folder pack", 2},
      {{kAmPack, kPakPack, kInstalled}, "AM pack", 2},
      {{kPakPack, kInstalled}, "pak pack", 2},
      {{kInstalled}, "installed", 2},
      {{kLoose}, "loose", 1},
      {{kPatch}, "patch", 0},  // the patch pack is LoadFile's alone
      {{kLoose, kInstalled}, "loose", 1},
      {{}, "(none)", 0},
  };
  SetInstallDir(other_.path() + "/");
  for (const Case& c : cases) {
    // Everything from the row before must go, or an earlier place would still answer. In other_
    // just the pack is removed, because the registry file lives there too.
    fs::remove_all(game_ / "gcn");
    for (const char* p : {"patch.pak", "gcn.pak", "AM", "pak"}) fs::remove_all(game_ / p);
    fs::remove_all(other_ / "gcn.pak");
    // Rows without a loose file still have the folder, so the search must move on from an existing
    // folder that lacks the name.
    fs::create_directory(game_ / "gcn");
    for (Place p : c.present) {
      switch (p) {
        case kLoose: kvtest::WriteText(game_ / "gcn/B0001.tga", "loose"); break;
        case kPatch: WritePack(game_ / "patch.pak", "B0001.tga", "patch"); break;
        case kFolderPack: WritePack(game_ / "gcn.pak", "B0001.tga", "folder pack"); break;
        case kAmPack: WritePack(game_ / "AM/gcn.pak", "B0001.tga", "AM pack"); break;
        // Stored uncompressed, unlike the other packs, so the table loads both kinds of entry.
        case kPakPack: WritePack(game_ / "pak/gcn.pak", "B0001.tga", "pak pack", false); break;
        case kInstalled: WritePack(other_ / "gcn.pak", "B0001.tga", "installed"); break;
      }
    }
    SCOPED_TRACE(c.loaded);
    ClearBoxes();
    EXPECT_EQ(Load("gcn", "B0001.tga"), c.loaded);
    // A failed load shows two boxes, one for the last pack tried and one for the folder and name.
    // Misses along the way to a hit must stay silent.
    EXPECT_EQ(BoxCount(), c.loaded == "(none)" ? 2u : 0u);
    EXPECT_EQ(ResourceFileExists("gcn", "B0001.tga"), c.exists);
  }
}

TEST_F(Loader, NamesMatchWithoutRegardToCase) {
  fs::create_directory(game_ / "gcn");
  kvtest::WriteText(game_ / "gcn/b0001.tga", "loose");
  WritePack(game_ / "fon.pak", "Font01.fd0", "glyphs");
  EXPECT_EQ(Load("GCN", "B0001.TGA"), "loose");
  // There is no loose fon folder in this test, so the text can come only from fon.pak.
  EXPECT_EQ(Load("fon", "FONT01.FD0"), "glyphs");
  EXPECT_EQ(Load("FON", "font01.fd0"), "glyphs") << "the pack's file name too";
  EXPECT_EQ(ResourceFileExists("fon", "font01.FD0"), 2);
}

TEST_F(Loader, ShiftJisNames) {
  // The loader takes names as Shift-JIS bytes, and the pack is written with the same bytes.
  const std::string name = SJIS("本体80.tga");
  WritePack(game_ / "fon.pak", name, "sheet");
  EXPECT_EQ(Load("fon", name.c_str()), "sheet");
  fs::create_directory(game_ / "fon");
  // On disk the loose file's name is UTF-8, so the loader has to convert the name it is given. The
  // pack does not hold this name and cannot answer in its place.
  kvtest::WriteText(game_ / ("fon/" + plat::Cp932ToUtf8(SJIS("袋影80.tga"))), "loose sheet");
  EXPECT_EQ(Load("fon", SJIS("袋影80.tga")), "loose sheet");
}

TEST_F(Loader, EmptyLooseFileIsSkippedAndTheFirstOfTwoEqualNamesWins) {
  fs::create_directory(game_ / "gcn");
  // Loads with size 0, which counts as not found, so the search goes on to the pack.
  WriteBytes(game_ / "gcn/B0002.tga", {});
  std::string error;
  // No dummy entry this time: the two names differ only in case, and the first has index 1.
  ASSERT_TRUE(kvtool::WritePack(game_ / "gcn.pak", {{"B0002.tga", restest::Bytes("first")},
                                                    {"b0002.TGA", restest::Bytes("second")}},
                                &error));
  EXPECT_EQ(Load("gcn", "B0002.tga"), "first");
  EXPECT_EQ(ResourceFileExists("gcn", "B0002.tga"), 1) << "the first in file order";
}

TEST_F(Loader, NotFoundWarningsNameTheLastPackTried) {
  // Without "InstallDir" the last place is the folder's pack in the current folder again.
  EXPECT_EQ(Load("gcn", "B9999.tga"), "(none)");
  // The first box gives the pack's path and the name with a space between, the second the folder
  // and name with a comma.
  ASSERT_EQ(BoxCount(), 2u);
  EXPECT_EQ(BoxTexts()[0], "ファイルが開けません[gcn.pak B9999.tga]");
  EXPECT_EQ(BoxTexts()[1], "ファイルが開けません[gcn,B9999.tga]");
  ClearBoxes();
  SetInstallDir("/first/edition/");
  EXPECT_EQ(Load("gcn", "B9999.tga"), "(none)");
  ASSERT_EQ(BoxCount(), 2u);
  EXPECT_EQ(BoxTexts()[0], "ファイルが開けません[/first/edition/gcn.pak B9999.tga]");
  ClearBoxes();
  // Without a folder there is no pack to name, so one box with the bare name is left.
  EXPECT_EQ(Load(nullptr, "alone.txt"), "(none)");
  ASSERT_EQ(BoxCount(), 1u);
  EXPECT_EQ(BoxTexts()[0], "ファイルが開けません[alone.txt]");
  kvtest::WriteText(game_ / "alone.txt", "here");
  EXPECT_EQ(Load(nullptr, "alone.txt"), "here");
  EXPECT_EQ(ResourceFileExists(nullptr, "ALONE.txt"), 1);
  EXPECT_EQ(ResourceFileExists(nullptr, "absent.txt"), 0);
}

TEST_F(Loader, LooseFilesAreCopiedIntoBufOnce) {
  fs::create_directories(game_ / "gcn/buf");
  kvtest::WriteText(game_ / "gcn/B0001.tga", "new");
  EXPECT_EQ(Load("gcn", "B0001.tga"), "new");
  EXPECT_EQ(kvtest::ReadText(game_ / "gcn/buf/B0001.tga"), "new");
  kvtest::WriteText(game_ / "gcn/B0001.tga", "newer");
  // The load must read the changed source file and not the older copy in "buf".
  EXPECT_EQ(Load("gcn", "B0001.tga"), "newer");
  EXPECT_EQ(kvtest::ReadText(game_ / "gcn/buf/B0001.tga"), "new") << "an existing copy stays";
  // Without a "buf" folder nothing is made.
  fs::create_directory(game_ / "scr");
  kvtest::WriteText(game_ / "scr/a.txt", "a");
  EXPECT_EQ(Load("scr", "a.txt"), "a");
  EXPECT_FALSE(fs::exists(game_ / "scr/buf"));
}

TEST_F(Loader, BufCopyRefusesNamesThatLeaveTheFolder) {
  // Without the check the copy of "..\b\f.txt" would land in gcn\b\f.txt.
  fs::create_directories(game_ / "gcn/buf");
  // gcn\b has to exist, or a copy to gcn\buf\..\b\f.txt would fail for want of the folder and the
  // test would pass without the check.
  fs::create_directories(game_ / "gcn/b");
  fs::create_directories(game_ / "b");
  kvtest::WriteText(game_ / "b/f.txt", "data");
  // The load itself succeeds; only the copy is refused.
  EXPECT_EQ(Load("gcn", "..\\b\\f.txt"), "data");
  EXPECT_FALSE(fs::exists(game_ / "gcn/b/f.txt"));
  EXPECT_FALSE(fs::exists(game_ / "gcn/buf/f.txt"));
}

TEST_F(Loader, BufCopyNeverFollowsALink) {
  kvtest::TempDir elsewhere;
  const std::string outside = elsewhere.path();
  fs::create_directories(game_ / "gcn/sub");
  kvtest::WriteText(game_ / "gcn/a.txt", "a");
  kvtest::WriteText(game_ / "gcn/sub/b.txt", "b");
  kvtest::WriteText(game_ / "gcn/c.txt", "c");
  // "buf" itself a link: nothing is written where it leads.
  fs::create_directory_symlink(outside, game_ / "gcn/buf");
  EXPECT_EQ(Load("gcn", "a.txt"), "a");
  EXPECT_FALSE(fs::exists(outside + "/a.txt"));
  // Removes the link itself, not the folder it points to, so a real "buf" can take its place.
  fs::remove(game_ / "gcn/buf");
  // A folder inside "buf" a link, and a link at the copy's own name.
  fs::create_directories(game_ / "gcn/buf");
  fs::create_directory_symlink(outside, game_ / "gcn/buf/sub");
  // The target does not exist. Opening the copy's name for writing would follow the link and
  // create c-target.txt outside.
  fs::create_symlink(outside + "/c-target.txt", game_ / "gcn/buf/c.txt");
  EXPECT_EQ(Load("gcn", "sub\\b.txt"), "b");
  EXPECT_EQ(Load("gcn", "c.txt"), "c");
  EXPECT_FALSE(fs::exists(outside + "/b.txt"));
  EXPECT_FALSE(fs::exists(outside + "/c-target.txt"));
  // A plain "buf" still gets its copy.
  EXPECT_EQ(Load("gcn", "a.txt"), "a");
  // The links beside it do not switch copying off for the whole folder, so the missing files above
  // come from the link checks.
  EXPECT_EQ(kvtest::ReadText(game_ / "gcn/buf/a.txt"), "a");
}

TEST_F(Loader, PackEntriesStoredAndCompressedCarryTheTerminator) {
  std::string big(70000, 'x');
  // Each seventh byte becomes a changing letter, so the text compresses well but is not one long
  // run. At 70,000 bytes it also goes round the 4,096-byte ring many times.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  std::string error;
  ASSERT_TRUE(kvtool::WritePack(game_ / "scr.pak", {{"stored.txt", restest::Bytes("plain"), false},
                                                    {"packed.txt", restest::Bytes(big), true}},
                                &error));
  EXPECT_EQ(Load("scr", "stored.txt"), "plain");
  EXPECT_EQ(Load("scr", "packed.txt"), big);
  // The pack decoder shows a box when its output would pass the capacity, so none means both
  // entries fitted their recorded sizes.
  EXPECT_EQ(BoxCount(), 0u);
}

}  // namespace
