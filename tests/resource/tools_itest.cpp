// The kv-pack and kv-archive programs write fixtures that the readers load.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "platform/text.h"
#include "resource/archive.h"
#include "resource/loader.h"
#include "resource_fixture.h"
#include "support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the built command-line tools as child processes and reads their output files back through
// LoadFile and ArchiveManager, so writer and reader are checked against each other. SetUp skips
// the test when kv-pack or kv-archive is absent, then enters a temporary folder, which lets tool
// arguments and loader names be relative to the same place. Run replaces out.txt on each call, so
// a tool's output has to be read before the next Run. The exit codes expected are 0 for success, 2
// for arguments that cannot be used and 1 for work that fails.
class Tools : public restest::Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    for (const char* tool : {"kv-pack", "kv-archive"}) {
      // GTEST_SKIP returns from SetUp and keeps the test body from running, so cwd_ may stay null
      // here.
      if (!fs::exists(std::string(KV_BINARY_DIR) + "/tools/" + tool)) GTEST_SKIP() << tool << " is not built";
    }
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
  }
  // Runs a tool with arguments; its exit code (output to out.txt in the test folder).
  int Run(const std::string& tool, const std::string& args) {
    // The quotes keep a build path with spaces in one piece; args stays unquoted so that the shell
    // splits it into separate arguments.
    const std::string command =
        "'" + std::string(KV_BINARY_DIR) + "/tools/" + tool + "' " + args + " > out.txt 2>&1";
    const int status = std::system(command.c_str());
    // A child that did not exit normally gives -1, which equals none of the codes expected in
    // these tests.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Load(const char* folder, const char* name) {
    restest::Loaded got;
    got.size = LoadFile(folder, name, &got.data);
    return got.size ? got.Text() : "(none)";
  }

  // Declared before cwd_ and therefore destroyed after it, so the folder outlives its use as the
  // current one.
  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
};

TEST_F(Tools, HelpAndBadArguments) {
  EXPECT_EQ(Run("kv-pack", "--help"), 0);
  EXPECT_NE(kvtest::ReadText(dir_ / "out.txt").find("usage: kv-pack"), std::string::npos);
  EXPECT_EQ(Run("kv-archive", "--help"), 0);
  EXPECT_NE(kvtest::ReadText(dir_ / "out.txt").find("usage: kv-archive"), std::string::npos);
  EXPECT_EQ(Run("kv-pack", "-o x.pak"), 2);
  EXPECT_EQ(Run("kv-pack", "--bogus -o x.pak a"), 2);
  // The arguments are well formed here and the input is what fails, hence 1 and not 2.
  EXPECT_EQ(Run("kv-pack", "-o x.pak missing_folder"), 1);
  EXPECT_EQ(Run("kv-pack", "-o x.pak -e folder.bin=."), 1) << "a folder named as an entry cannot be read";
  EXPECT_EQ(Run("kv-archive", "-o x.PAK"), 2);
}

TEST_F(Tools, PackOfAFolderLoadsThroughLoadFile) {
  fs::create_directory(dir_ / "in");
  // 5000 equal bytes shrink well, so the pack's size against 5000 tells compressed from stored
  // below.
  kvtest::WriteText(dir_ / "in/B0001.tga", std::string(5000, 'p'));
  kvtest::WriteText(dir_ / "in/voice.ogg", "OggS....");
  kvtest::WriteText(dir_ / "in/背景.txt", "sjis name");
  kvtest::WriteText(dir_ / "extra.bin", "explicit");
  ASSERT_EQ(Run("kv-pack", "--store-ext .ogg -o gcn.pak in -e renamed.bin=extra.bin"), 0)
      << kvtest::ReadText(dir_ / "out.txt");
  EXPECT_EQ(Load("gcn", "b0001.tga"), std::string(5000, 'p'));
  EXPECT_EQ(Load("gcn", "voice.ogg"), "OggS....");
  // The file name on disk is UTF-8 while the pack keeps names in Shift-JIS, so the lookup needs
  // the converted form.
  EXPECT_EQ(Load("gcn", SJIS("背景.txt")), "sjis name");
  EXPECT_EQ(Load("gcn", "renamed.bin"), "explicit");
  EXPECT_LT(fs::file_size(dir_ / "gcn.pak"), 5000u) << "compressed by default";
  ASSERT_EQ(Run("kv-pack", "--store -o scr.pak in"), 0);
  EXPECT_GT(fs::file_size(dir_ / "scr.pak"), 5000u);
  EXPECT_EQ(Load("scr", "B0001.tga"), std::string(5000, 'p'));
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(Tools, APackIsListedAndExtractedAsItWasMade) {
  fs::create_directory(dir_ / "in");
  kvtest::WriteText(dir_ / "in/B0001.tga", std::string(5000, 'p'));
  kvtest::WriteText(dir_ / "in/背景.txt", "sjis name");
  kvtest::WriteText(dir_ / "in/voice.ogg", "OggS....");
  ASSERT_EQ(Run("kv-pack", "--store-ext .ogg -o gcn.pak in"), 0) << kvtest::ReadText(dir_ / "out.txt");
  ASSERT_EQ(Run("kv-pack", "-l gcn.pak"), 0);
  const std::vector<std::string> lines = kvtest::SplitLines(kvtest::ReadText(dir_ / "out.txt"));
  ASSERT_EQ(lines.size(), 3u);
  // Returns a placeholder when no line matches, so the checks below fail with a readable text
  // instead of indexing nothing.
  auto line = [&](const std::string& name) {
    for (const std::string& l : lines) {
      if (l.find(name + " ") != std::string::npos) return l;  // the decoder's debug lines share the output
    }
    return std::string("(missing)");
  };
  EXPECT_NE(line("B0001.tga").find("compressed"), std::string::npos);
  // The size listed is the unpacked one. The leading space stops a longer number such as 15000
  // from matching.
  EXPECT_NE(line("B0001.tga").find(" 5000"), std::string::npos);
  EXPECT_NE(line("voice.ogg").find("stored"), std::string::npos);
  // Nine bytes of text are still listed as compressed: the choice follows the extension options.
  EXPECT_NE(line("背景.txt").find("compressed"), std::string::npos);
  fs::create_directory(dir_ / "out");
  ASSERT_EQ(Run("kv-pack", "-x gcn.pak out"), 0) << kvtest::ReadText(dir_ / "out.txt");
  EXPECT_EQ(kvtest::ReadText(dir_ / "out/B0001.tga"), std::string(5000, 'p'));
  EXPECT_EQ(kvtest::ReadText(dir_ / "out/背景.txt"), "sjis name");
  EXPECT_EQ(kvtest::ReadText(dir_ / "out/voice.ogg"), "OggS....");
  kvtest::WriteText(dir_ / "nopack.pak", "not a pack at all");
  EXPECT_EQ(Run("kv-pack", "-l nopack.pak"), 1);
}

TEST_F(Tools, KvImageTakesOnlyAColourItCanRead) {
  // A colour is exactly eight hex digits. The list breaks this by a wrong letter, six digits, nine
  // digits, a sign, and an 0x prefix that brings the length to eight; a plain strtoul would accept
  // several of these.
  for (const char* bad : {"zz00ff00", "FF00FF", "FF00FF001", "-1", "0x00FF00"}) {
    EXPECT_EQ(Run("kv-image", std::string("-o x.tga -s 4x4 -c ") + bad), 2) << bad;
    EXPECT_FALSE(fs::exists(dir_ / "x.tga")) << bad;
  }
  ASSERT_EQ(Run("kv-image", "-o x.tga -s 2x1 -c 80FF4020"), 0);
  const std::vector<uint8_t> tga = kvtest::ReadBytes(dir_ / "x.tga");
  // An 18-byte TGA header and two 4-byte pixels; the check also guards the end() - 8 below.
  ASSERT_GE(tga.size(), 18u + 8u);
  // The argument reads alpha, red, green, blue (80 FF 40 20), and TGA stores blue first, so the
  // bytes come out reversed.
  EXPECT_EQ((std::vector<uint8_t>(tga.end() - 8, tga.end() - 4)), (std::vector<uint8_t>{0x20, 0x40, 0xFF, 0x80}));
}

TEST_F(Tools, ArchiveOfAFolderOpensInTheManager) {
  fs::create_directory(dir_ / "se");
  // The mixed case matters: a plain byte sort would put "SE_0002.ogg" before "se_0001.ogg",
  // because 'S' is less than 's'.
  kvtest::WriteText(dir_ / "se/SE_0002.ogg", "two");
  kvtest::WriteText(dir_ / "se/se_0001.ogg", "one");
  kvtest::WriteText(dir_ / "se/SE_0003.wav", std::string(3000, 'w'));
  ASSERT_EQ(Run("kv-archive", "--compress-ext wav -o Se.PAK se"), 0) << kvtest::ReadText(dir_ / "out.txt");
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Se"), 0);
  EXPECT_STREQ(m.GetArchiveEntry(0, 0)->name, "se_0001.ogg") << "sorted without regard to case";
  EXPECT_EQ(m.GetArchiveEntry(0, 2)->compressed, 1);
  uint32_t size = 0;
  // The name is found in another case than it was stored in, and its index opens the stream.
  const int32_t s = m.OpenArchiveEntryStream(0, m.FindArchiveEntry(0, "SE_0002.OGG", 0), &size);
  ASSERT_GE(s, 0);
  char buf[4] = {};
  EXPECT_EQ(m.ReadArchiveStream(0, s, buf, 3), 3u);
  EXPECT_STREQ(buf, "two");
  restest::Loaded wav;
  // Entry 2 is the wav, the one compressed by --compress-ext; reading it whole gives the 3000
  // unpacked bytes.
  wav.size = m.ReadArchiveEntry(0, 2, &wav.data);
  EXPECT_EQ(wav.Text(), std::string(3000, 'w'));
  // A case-sensitive file system holds this beside se_0001.ogg; in the archive's index the two
  // would be the same name.
  kvtest::WriteText(dir_ / "se/SE_0001.OGG", "clash");
  EXPECT_EQ(Run("kv-archive", "-o Bad.PAK se"), 1) << "two names equal without regard to case";
}

}  // namespace
