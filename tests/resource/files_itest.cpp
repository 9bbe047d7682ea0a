// File functions on real folders: whole and positioned access, folder trees, the finder and loose
// compressed files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/clock.h"
#include "platform/files.h"
#include "resource/files.h"
#include "resource/lzss.h"
#include "resource_fixture.h"
#include "support/testsupport.h"

namespace {

namespace fs = std::filesystem;
using kvtest::ReadBytes;
using kvtest::TempDir;
using kvtest::WriteBytes;

// Runs the file functions on a real temporary folder that is made current for each test. A test
// lays out its files with std::filesystem and the kvtest helpers, then calls the functions with
// relative names, often with backslashes or other letter case. It checks the result on disk
// through dir_, so a wrong return value and a wrong effect on the folder show up separately. The
// tree tests share MakeTree, whose four files give the expected orders and counts.
class Files : public restest::Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
  }
  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the scoped current folder ends while the
  // temporary folder still exists.
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
};

TEST_F(Files, WriteFileAtPastTheEndOfAMissingFile) {
  const std::vector<uint8_t> data = {1, 2, 3};
  // The offset comes before the count: three bytes at offset 100 make a file of 103, with the gap
  // filled with zeros.
  EXPECT_EQ(WriteFileAt("sys.sav", data.data(), 100, 3), 3u);
  std::vector<uint8_t> bytes = ReadBytes(dir_ / "sys.sav");
  ASSERT_EQ(bytes.size(), 103u);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 100, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(bytes[100], 1);
  // In place: the rest of the file stays.
  const uint8_t nine = 9;
  EXPECT_EQ(WriteFileAt("SYS.SAV", &nine, 1, 1), 1u) << "names resolve without regard to case";
  bytes = ReadBytes(dir_ / "sys.sav");
  EXPECT_EQ(bytes.size(), 103u);
  EXPECT_EQ(bytes[1], 9);
  uint8_t back[3] = {};
  // Ten bytes are asked for at offset 100 of 103, so three are left to read. back has room for
  // exactly those three.
  EXPECT_EQ(ReadFileAt("sys.sav", back, 100, 10), 3u) << "a read stops at the end";
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(ReadFileAt("missing", back, 0, 3), 0u);
}

TEST_F(Files, WholeFileLoadsCarryATerminator) {
  fs::create_directory(dir_ / "gcn");
  WriteBytes(dir_ / "gcn/B0001.tga", {'a', 'b', 'c'});
  WriteBytes(dir_ / "empty.txt", {});
  restest::Loaded loaded;
  loaded.size = LoadFileToHeap("GCN\\b0001.TGA", &loaded.data);
  ASSERT_EQ(loaded.size, 3u);
  // Index 3 lies one past the returned size: the buffer is longer than the file, and the size does
  // not count the terminator.
  EXPECT_EQ(loaded.data[3], 0);
  // Starts non-null so that the check below proves the call itself clears the pointer.
  uint8_t* none = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(LoadFileToHeap("empty.txt", &none), 0u);
  EXPECT_EQ(none, nullptr) << "an empty file allocates nothing";
  EXPECT_EQ(LoadFileToHeap("missing.txt", &none), 0u);
  EXPECT_EQ(LoadFileToHeap("gcn", &none), 0u) << "a folder is not a file";
  EXPECT_EQ(FileExists("gcn\\b0001.tga"), 1);
  EXPECT_EQ(FileExists("gcn"), 0);
  EXPECT_EQ(FileExists("nothing"), 0);
  EXPECT_EQ(GetFileSizeByName("gcn\\B0001.tga"), 3u);
  EXPECT_EQ(GetFileSizeByName("nothing"), 0u);
  char buf[8] = {};
  // buf starts zeroed, so the string compare ends after "abc" whether or not the read adds a
  // terminator.
  EXPECT_EQ(ReadWholeFile("gcn\\B0001.tga", buf, 8), 3u);
  EXPECT_STREQ(buf, "abc");
}

TEST_F(Files, WriteWholeFileReplacesAndAFailedWriteKeepsTheOldFile) {
  const std::string first = "first contents";
  EXPECT_EQ(WriteWholeFile("save_00.sav", first.data(), static_cast<uint32_t>(first.size())), first.size());
  // Six characters over fourteen: a write in place would leave the end of the first text behind.
  const std::string second = "second";
  EXPECT_EQ(WriteWholeFile("save_00.sav", second.data(), static_cast<uint32_t>(second.size())), second.size());
  EXPECT_EQ(kvtest::ReadText(dir_ / "save_00.sav"), "second") << "the old tail is gone";
  for (int step : {plat::kAtomicWriteFailWrite, plat::kAtomicWriteFailSync, plat::kAtomicWriteFailRename}) {
    // Makes one step of the replacement fail. The setting outlasts the call, so it is cleared in
    // the same round, before later writes can meet it.
    plat::SetAtomicWriteFailure(step);
    EXPECT_EQ(WriteWholeFile("save_00.sav", first.data(), static_cast<uint32_t>(first.size())), 0u) << step;
    plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure);
    EXPECT_EQ(kvtest::ReadText(dir_ / "save_00.sav"), "second") << step;
  }
  std::set<std::string> names;
  // Lists the whole folder, so a temporary file left by one of the three failed writes would
  // appear as an extra name.
  for (const auto& e : fs::directory_iterator(dir_.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"save_00.sav"}) << "no temporary file is left";
  EXPECT_EQ(WriteWholeFile("no_such_folder\\x.sav", first.data(), 3), 0u);
}

TEST_F(Files, AppendWaitsFiftyMilliseconds) {
  // On the driven clock the waits show up as a difference in NowMs: two appends of 50 ms each give
  // at least 100. It is switched off again below so that later tests do not run on it.
  plat::EnableDrivenClock(1000);
  const uint64_t before = plat::NowMs();
  EXPECT_EQ(AppendToFile("log.txt", "ab", 2), 2u);
  EXPECT_EQ(AppendToFile("log.txt", "cd", 2), 2u);
  EXPECT_GE(plat::NowMs() - before, 100u);
  plat::DisableDrivenClock();
  EXPECT_EQ(kvtest::ReadText(dir_ / "log.txt"), "abcd");
}

TEST_F(Files, DeleteFileOnClose) {
  WriteBytes(dir_ / "gone.txt", {1});
  EXPECT_EQ(DeleteFileOnClose("GONE.txt"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "gone.txt"));
  EXPECT_EQ(DeleteFileOnClose("gone.txt"), 0);
}

// a/1.txt, a/b/2.tga, a/b/c/3.TGA, a/d/4.txt
void MakeTree(const std::string& root) {
  // Creates root and b on the way, so callers need not make the root first.
  fs::create_directories(root + "/b/c");
  fs::create_directories(root + "/d");
  WriteBytes(root + "/1.txt", {'1'});
  WriteBytes(root + "/b/2.tga", {'2'});
  WriteBytes(root + "/b/c/3.TGA", {'3'});
  WriteBytes(root + "/d/4.txt", {'4'});
}

TEST_F(Files, RemoveDirectoryTreeOnlyForAbsolutePathsAndNeverThroughLinks) {
  MakeTree(dir_ / "a");
  fs::create_directory(dir_ / "outside");
  WriteBytes(dir_ / "outside/keep.txt", {'k'});
  // A link inside the doomed tree. Removing the tree must take away the link and leave the folder
  // it leads to, with keep.txt, alone.
  fs::create_directory_symlink(dir_ / "outside", dir_ / "a/link");
  RemoveDirectoryTree("a");
  EXPECT_TRUE(fs::exists(dir_ / "a/1.txt")) << "a relative path does nothing";
  RemoveDirectoryTree((dir_.path() + "/a/").c_str());
  EXPECT_FALSE(fs::exists(dir_ / "a"));
  EXPECT_TRUE(fs::exists(dir_ / "outside/keep.txt"));
}

TEST_F(Files, CopyDirectoryTreeWholeAndOneFileAtATime) {
  MakeTree(dir_ / "src");
  fs::create_directory(dir_ / "dst");
  WriteBytes(dir_ / "dst/1.txt", {'x'});
  // The last argument 1 refuses existing targets. The refused 1.txt must not end the walk: the
  // files in the sub-folders still arrive.
  CopyDirectoryTree("src", "dst", 1);
  EXPECT_EQ(kvtest::ReadText(dir_ / "dst/1.txt"), "x") << "fail-if-exists keeps the target";
  EXPECT_EQ(kvtest::ReadText(dir_ / "dst/b/c/3.TGA"), "3");
  EXPECT_EQ(kvtest::ReadText(dir_ / "dst/d/4.txt"), "4");
  EXPECT_NE(debug_.find("dst\\b\\2.tga\n"), std::string::npos) << debug_;

  fs::create_directory(dir_ / "job");
  TreeCopyJob job;
  EXPECT_EQ(InitTreeCopyJob("src", "job", 0, &job), 1);
  std::vector<std::string> copied;
  while (CopyNextTreeFile(&job)) copied.push_back(job.lastPath);
  // A folder's own files come before its sub-folders, and lastPath is relative to the source root,
  // with backslashes.
  EXPECT_EQ(copied, (std::vector<std::string>{"1.txt", "b\\2.tga", "b\\c\\3.TGA", "d\\4.txt"}));
  EXPECT_EQ(job.failures, 0);
  EXPECT_EQ(kvtest::ReadText(dir_ / "job/b/c/3.TGA"), "3");
  TreeCopyJob again;
  InitTreeCopyJob("src", "job", 1, &again);
  // A refused copy still counts as a step. If CopyNextTreeFile returned 0 on a failure, the loop
  // would end after the first file and failures would not reach 4.
  while (CopyNextTreeFile(&again)) {
  }
  EXPECT_EQ(again.failures, 4) << "every file exists already";
}

TEST_F(Files, FinderWalksFilesThenSubFoldersDepthFirst) {
  MakeTree(dir_ / "a");
  WriteBytes(dir_ / "a/b/readme.txt", {'r'});
  fs::create_directory_symlink(dir_ / "a", dir_ / "a/d/loop");  // never followed
  // Drains one finder, asks once more after the end, then closes it. The close must return 1 even
  // when nothing was found.
  auto find = [](const char* pattern, int recursive) {
    FileFinder f;
    InitFileFinder(pattern, recursive, &f);
    std::vector<std::string> found;
    while (FindNextFileInTree(&f)) found.push_back(f.lastPath);
    EXPECT_EQ(FindNextFileInTree(&f), 0) << "stays exhausted";
    EXPECT_EQ(CloseFileFinder(&f), 1);
    return found;
  };
  EXPECT_EQ(find("a\\*.tga", 1), (std::vector<std::string>{"a\\b\\2.tga", "a\\b\\c\\3.TGA"}));
  EXPECT_EQ(find("a\\*.TXT", 0), (std::vector<std::string>{"a\\1.txt"}));
  // The question mark stands for one character, so readme.txt in a\b is left out.
  EXPECT_EQ(find("a\\?.txt", 1), (std::vector<std::string>{"a\\1.txt", "a\\d\\4.txt"}));
  // The four files of the tree and readme.txt; folders are not reported. Following the link
  // a\d\loop back to a would add more.
  EXPECT_EQ(find("a\\*.*", 1).size(), 5u);
  EXPECT_EQ(find("missing\\*.*", 1).size(), 0u);
  EXPECT_EQ(CloseFileFinder(nullptr), 0);
}

TEST_F(Files, LooseCompressedFilesRoundTrip) {
  std::vector<uint8_t> data = restest::GameLikeData(50000, 5);
  WriteBytes(dir_ / "plain.bin", data);
  const uint32_t block = CompressFile("plain.bin", "packed.lz");
  ASSERT_GT(block, 8u);
  // The returned size covers the whole file, with the 8-byte head in front of the stream.
  EXPECT_EQ(ReadBytes(dir_ / "packed.lz").size(), block);
  uint8_t* decoded = LoadCompressedFile("packed.lz");
  ASSERT_NE(decoded, nullptr);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), decoded));
  FreeFileBuffer(decoded);

  uint8_t *output = nullptr, *stream = nullptr;
  uint32_t u = 0;
  // Returns the length of the stream without its head, while u receives the decoded size. Both
  // buffers belong to the caller and are freed one by one.
  EXPECT_EQ(ReadCompressedFile("packed.lz", &output, &stream, &u), block - 8);
  EXPECT_EQ(u, data.size());
  FreeFileBuffer(output);
  FreeFileBuffer(stream);
  EXPECT_EQ(ReadCompressedFile(nullptr, &output, &stream, &u), 0u);
  EXPECT_EQ(CompressFile("missing.bin", "x.lz"), 0u);

  std::vector<uint8_t> damaged = ReadBytes(dir_ / "packed.lz");
  // Offset 4 holds the decoded size. The stream itself stays intact, so the refusal must come from
  // comparing the claim with the stream's length.
  restest::Put32(damaged, 4, 0xFFFFFFFFu);
  WriteBytes(dir_ / "damaged.lz", damaged);
  EXPECT_EQ(LoadCompressedFile("damaged.lz"), nullptr) << "a size no stream can reach";
  // Three bytes are fewer than the 8-byte head.
  WriteBytes(dir_ / "short.lz", {1, 2, 3});
  EXPECT_EQ(LoadCompressedFile("short.lz"), nullptr);
}

}  // namespace
