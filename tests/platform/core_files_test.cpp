// Tests of file handles, folders, listings, attributes, copies, moves and whole-file writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;
using kvtest::TempDir;
using kvtest::WriteText;

// The four modes run against an existing file, then the ones that differ when it is missing. The
// content after closing tells kOpenAlways, which keeps "old", from kCreateAlways, which empties
// the file even when it is opened with kRead.
TEST(CoreFiles, CreationModes) {
  TempDir dir;
  std::string path = dir / "f.bin";
  ASSERT_TRUE(WriteText(path, "old"));
  struct Case {
    uint32_t creation;
    bool opens;
    const char* after;  // content after opening and closing
  } cases[] = {
      {plat::kCreateNew, false, "old"},
      {plat::kOpenExisting, true, "old"},
      {plat::kOpenAlways, true, "old"},
      {plat::kCreateAlways, true, ""},
  };
  for (const auto& c : cases) {
    // Written again for each case, so a mode that empties the file cannot affect the next case and
    // the table's order does not matter.
    ASSERT_TRUE(WriteText(path, "old"));
    plat::File* f = plat::OpenFile(path.c_str(), plat::kRead, c.creation);
    EXPECT_EQ(f != nullptr, c.opens) << c.creation;
    // The refused kCreateNew case passes null here, which CloseFile has to accept.
    plat::CloseFile(f);
    EXPECT_EQ(ReadText(path), c.after) << c.creation;
  }
  std::string missing = dir / "m.bin";
  // The failed open must not create the file either, or the kCreateNew just below would be
  // refused.
  EXPECT_EQ(plat::OpenFile(missing.c_str(), plat::kRead, plat::kOpenExisting), nullptr);
  plat::File* made = plat::OpenFile(missing.c_str(), plat::kWrite, plat::kCreateNew);
  ASSERT_NE(made, nullptr);
  plat::CloseFile(made);
  EXPECT_EQ(plat::OpenFile(dir.path().c_str(), plat::kRead, plat::kOpenExisting), nullptr);  // a folder
  EXPECT_EQ(plat::OpenFile((dir / "none/x").c_str(), plat::kWrite, plat::kCreateAlways), nullptr);
}

// A plain POSIX open of a pipe for reading waits for a writer, and one for writing waits for a
// reader. Nothing here opens the other end, so an OpenFile that waited would hang this test
// instead of failing it.
TEST(CoreFiles, NamedPipesAreRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
  EXPECT_EQ(plat::OpenFile((dir / "pipe.ini").c_str(), plat::kRead, plat::kOpenExisting), nullptr);
  EXPECT_EQ(plat::OpenFile((dir / "pipe.ini").c_str(), plat::kWrite, plat::kOpenAlways), nullptr);
  EXPECT_FALSE(plat::CopyFile((dir / "pipe.ini").c_str(), (dir / "copy.ini").c_str(), true));
  EXPECT_FALSE(plat::PathExists((dir / "copy.ini").c_str()));
}

TEST(CoreFiles, ReadWriteSeekAndPositionalRead) {
  TempDir dir;
  plat::File* f = plat::OpenFile((dir / "f.bin").c_str(), plat::kReadWrite, plat::kCreateAlways);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(plat::WriteFile(f, "0123456789", 10), 10);
  EXPECT_EQ(plat::FileSize(f), 10);
  EXPECT_TRUE(plat::FlushFile(f));
  // The position goes to 2, then 2 + 3 = 5, then 10 - 1 = 9. The two refused seeks that follow
  // must leave it at 9, because the one-byte read depends on it.
  EXPECT_EQ(plat::SeekFile(f, 2, plat::kSeekSet), 2);
  EXPECT_EQ(plat::SeekFile(f, 3, plat::kSeekCur), 5);
  EXPECT_EQ(plat::SeekFile(f, -1, plat::kSeekEnd), 9);
  EXPECT_EQ(plat::SeekFile(f, -20, plat::kSeekSet), -1);
  EXPECT_EQ(plat::SeekFile(f, 0, 7), -1);
  char buf[16] = {};
  EXPECT_EQ(plat::ReadFile(f, buf, sizeof buf), 1);  // from 9: one byte left
  EXPECT_EQ(buf[0], '9');
  EXPECT_EQ(plat::ReadAt(f, buf, 4, 3), 4);
  EXPECT_EQ(std::string(buf, 4), "3456");
  EXPECT_EQ(plat::SeekFile(f, 0, plat::kSeekCur), 10);  // ReadAt left the position alone
  // Reading at or past the end gives 0 and is no error; -1 is the answer for a null file or
  // buffer.
  EXPECT_EQ(plat::ReadAt(f, buf, 4, 100), 0);
  EXPECT_EQ(plat::ReadFile(f, buf, 4), 0);
  EXPECT_EQ(plat::ReadFile(nullptr, buf, 4), -1);
  EXPECT_EQ(plat::ReadFile(f, nullptr, 4), -1);
  plat::CloseFile(f);
  plat::CloseFile(nullptr);
}

// The steps share one folder and depend on their order: "Save" is made first, later calls reach it
// under other spellings, and the removals come last.
TEST(CoreFiles, AttributesAndFolders) {
  TempDir dir;
  ASSERT_TRUE(WriteText(dir / "rw.txt", "a"));
  ASSERT_TRUE(WriteText(dir / "ro.txt", "a"));
  ASSERT_EQ(chmod((dir / "ro.txt").c_str(), 0444), 0);
  EXPECT_EQ(plat::GetFileAttributes((dir / "RW.TXT").c_str()), plat::kAttrNormal);
  EXPECT_EQ(plat::GetFileAttributes((dir / "ro.txt").c_str()), plat::kAttrReadOnly);
  EXPECT_EQ(plat::GetFileAttributes(dir.path().c_str()), plat::kAttrDirectory);
  EXPECT_EQ(plat::GetFileAttributes((dir / "none").c_str()), plat::kInvalidAttributes);
  EXPECT_TRUE(plat::IsDirectory(dir.path().c_str()));
  EXPECT_FALSE(plat::IsDirectory((dir / "rw.txt").c_str()));

  EXPECT_TRUE(plat::CreateDirectory((dir / "Save").c_str()));
  EXPECT_TRUE(plat::CreateDirectory((dir / "save").c_str()));  // already there, other case
  EXPECT_FALSE(plat::CreateDirectory((dir / "rw.txt").c_str()));
  // The backslash separates, so the parent "a" is missing. CreateDirectory makes one level only,
  // unlike CreateDirectoryTree below.
  EXPECT_FALSE(plat::CreateDirectory((dir / "a\\b").c_str()));
  // The bytes 0x95 0x5C are one CP932 character whose second byte equals a backslash. It must not
  // split the path, and the check after this finds the folder under its UTF-8 name.
  EXPECT_TRUE(plat::CreateDirectoryTree((dir / "SAVE\\Vesk\\\x95\x5C\\deep").c_str()));
  EXPECT_TRUE(plat::IsDirectory((dir / "Save/Vesk/表/deep").c_str()));
  EXPECT_FALSE(plat::RemoveDirectory((dir / "save\\vesk").c_str()));  // not empty
  EXPECT_TRUE(plat::RemoveDirectory((dir / "save\\vesk\\\x95\x5C\\DEEP").c_str()));
  EXPECT_FALSE(plat::DeleteFile((dir / "save").c_str()));  // a folder
  EXPECT_TRUE(plat::DeleteFile((dir / "RW.txt").c_str()));
  EXPECT_FALSE(plat::DeleteFile((dir / "rw.txt").c_str()));
}

// A true third argument makes CopyFile refuse an existing target. The names are given in another
// case than on disk, so b.txt has to be found first: on a case-sensitive file system an exclusive
// create of "B.TXT" would succeed and make a second file.
TEST(CoreFiles, CopyAndMoveNeverReplaceWhenAskedNotTo) {
  TempDir dir;
  ASSERT_TRUE(WriteText(dir / "a.txt", "new"));
  ASSERT_TRUE(WriteText(dir / "b.txt", "old"));
  EXPECT_FALSE(plat::CopyFile((dir / "A.TXT").c_str(), (dir / "B.TXT").c_str(), true));
  EXPECT_EQ(ReadText(dir / "b.txt"), "old");
  EXPECT_TRUE(plat::CopyFile((dir / "A.TXT").c_str(), (dir / "B.TXT").c_str(), false));
  EXPECT_EQ(ReadText(dir / "b.txt"), "new");
  EXPECT_TRUE(plat::CopyFile((dir / "a.txt").c_str(), (dir / "c.txt").c_str(), true));
  EXPECT_EQ(ReadText(dir / "c.txt"), "new");
  // Replacing is allowed here, so both refusals come from the source: one is missing, the other is
  // a folder. Neither may leave an empty d.txt behind.
  EXPECT_FALSE(plat::CopyFile((dir / "none").c_str(), (dir / "d.txt").c_str(), false));
  EXPECT_FALSE(plat::CopyFile(dir.path().c_str(), (dir / "d.txt").c_str(), false));
  EXPECT_FALSE(plat::PathExists((dir / "d.txt").c_str()));

  // c.txt exists from the copy above. A plain POSIX rename would replace it silently, so MoveFile
  // has to rule that out.
  EXPECT_FALSE(plat::MoveFile((dir / "a.txt").c_str(), (dir / "c.txt").c_str()));
  EXPECT_TRUE(plat::MoveFile((dir / "a.txt").c_str(), (dir / "e.txt").c_str()));
  EXPECT_FALSE(plat::PathExists((dir / "a.txt").c_str()));
  EXPECT_EQ(ReadText(dir / "e.txt"), "new");
}

TEST(CoreFiles, ListingIsSortedWithKindsAndConvertedNames) {
  TempDir dir;
  ASSERT_TRUE(WriteText(dir / "b.txt", "12345"));
  ASSERT_TRUE(WriteText(dir / "A.txt", ""));
  ASSERT_TRUE(WriteText(dir / "表.txt", "1"));
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", (dir / "link").c_str()), 0);
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory(dir.path().c_str(), &entries));
  // Five is the number of entries made above, so "." and ".." are not listed.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "A.txt");
  EXPECT_EQ(entries[1].name, "b.txt");
  EXPECT_EQ(entries[1].size, 5u);
  EXPECT_EQ(entries[2].name, "link");
  // A link to a folder sets both flags: isLink describes the entry itself, isDirectory its target.
  // The real folder below has isLink false.
  EXPECT_TRUE(entries[2].isLink);
  EXPECT_TRUE(entries[2].isDirectory);
  EXPECT_EQ(entries[3].name, "sub");
  EXPECT_TRUE(entries[3].isDirectory);
  EXPECT_FALSE(entries[3].isLink);
  EXPECT_EQ(entries[3].attributes, plat::kAttrDirectory);
  EXPECT_EQ(entries[4].name, "\x95\x5C.txt");
  EXPECT_FALSE(plat::ListDirectory((dir / "none").c_str(), &entries));
  // The vector still held the five entries from before, so a failed listing has to clear it.
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(plat::ListDirectory((dir / "b.txt").c_str(), &entries));
}

// Switches the simulated write failure off when the test is left, also when an ASSERT returns
// early. Otherwise it would stay on for the tests that run after it.
struct FailureOff {
  ~FailureOff() { plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure); }
};

// Counts what lies directly in a folder, so a leftover temporary file shows up as one too many.
// The result of ListDirectory is not checked: a failed listing leaves the vector empty, and the 0
// then fails the callers' checks.
size_t EntryCount(const std::string& folder) {
  std::vector<plat::DirEntry> entries;
  plat::ListDirectory(folder.c_str(), &entries);
  return entries.size();
}

TEST(CoreFiles, InterruptedWholeFileWriteLeavesTheOldFileWhole) {
  TempDir dir;
  FailureOff off;
  std::string path = dir / "SYSTEM.ini";
  ASSERT_TRUE(WriteText(path, "[SYSTEM]\nwheel=1\n"));
  std::string data(100000, 'z');
  for (int step : {plat::kAtomicWriteFailWrite, plat::kAtomicWriteFailSync, plat::kAtomicWriteFailRename}) {
    plat::SetAtomicWriteFailure(step);
    // The name differs in case from SYSTEM.ini, so the write has to find the existing file. A
    // second file beside it would raise the count to 2.
    EXPECT_FALSE(plat::WriteFileAtomic((dir / "system.INI").c_str(), data.data(), data.size())) << step;
    EXPECT_EQ(ReadText(path), "[SYSTEM]\nwheel=1\n") << step;
    EXPECT_EQ(EntryCount(dir.path()), 1u) << "temporary file left behind at step " << step;
  }
  plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure);
  ASSERT_TRUE(plat::WriteFileAtomic((dir / "system.INI").c_str(), data.data(), data.size()));
  EXPECT_EQ(ReadText(path), data);
  EXPECT_EQ(EntryCount(dir.path()), 1u);
}

TEST(CoreFiles, WholeFileWriteCreatesKeepsModeAndRefusesBadTargets) {
  TempDir dir;
  const std::string name(250, 'n');  // the temporary name must not grow from the target's
  // Linux file systems commonly limit a name to 255 bytes, so a suffix of more than five added to
  // these 250 would make the write fail.
  EXPECT_TRUE(plat::WriteFileAtomic((dir / name).c_str(), "abc", 3));
  EXPECT_EQ(ReadText(dir / name), "abc");
  ASSERT_TRUE(WriteText(dir / "ro.ini", "x"));
  ASSERT_EQ(chmod((dir / "ro.ini").c_str(), 0640), 0);
  EXPECT_TRUE(plat::WriteFileAtomic((dir / "ro.ini").c_str(), "", 0));
  struct stat st;
  ASSERT_EQ(stat((dir / "ro.ini").c_str(), &st), 0);
  // A file replaced by a freshly made temporary one would take over that one's mode, so the old
  // 0640 has to be carried across.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_FALSE(plat::WriteFileAtomic((dir / "none\\a.ini").c_str(), "abc", 3));
  EXPECT_FALSE(plat::WriteFileAtomic(dir.path().c_str(), "abc", 3));  // a folder
  EXPECT_FALSE(plat::WriteFileAtomic((dir / "n.ini").c_str(), nullptr, 3));
  // Just the long name and ro.ini: the three refused writes left neither a target nor a temporary
  // file.
  EXPECT_EQ(EntryCount(dir.path()), 2u);
}

}  // namespace
