// The recursive folder removals never follow a symbolic link out of the tree; the form that
// changes into the folder takes only absolute paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/util.h"
#include "platform/files.h"
#include "support/testsupport.h"

namespace {

// Builds small folder trees inside a temporary folder, with symbolic links to a sibling folder,
// and runs both removal calls on them. After a removal the tree must be gone while the file behind
// the links keeps its text, which shows that a link is unlinked rather than entered. The link
// target lies outside the removed tree but inside the temporary folder, so even a wrong removal
// stays contained.
TEST(FolderRemoval, LinksAreRemovedNotEntered) {
  kvtest::TempDir dir;
  const std::string outside = dir / "outside", tree = dir / "tree";
  ASSERT_TRUE(plat::CreateDirectoryTree((tree + "/sub/deeper").c_str()));
  ASSERT_TRUE(plat::CreateDirectory(outside.c_str()));
  ASSERT_TRUE(kvtest::WriteText(outside + "/keep.txt", "keep"));
  ASSERT_TRUE(kvtest::WriteText(tree + "/sub/deeper/a.txt", "a"));
  ASSERT_TRUE(kvtest::WriteText(tree + "/b.txt", "b"));
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (tree + "/filelink").c_str()), 0);

  EXPECT_EQ(RemoveFolderTree(tree.c_str()), 1);
  EXPECT_FALSE(plat::PathExists(tree.c_str()));
  EXPECT_EQ(kvtest::ReadText(outside + "/keep.txt"), "keep");
}

TEST(FolderRemoval, TheChangingFormRemovesAnAbsoluteTreeAndEndsInItsParent) {
  kvtest::TempDir dir;
  kvtest::ScopedCurrentDir here(dir.path());
  const std::string tree = dir / "tree", outside = dir / "outside";
  ASSERT_TRUE(plat::CreateDirectoryTree((tree + "/sub/deeper").c_str()));
  ASSERT_TRUE(plat::CreateDirectory(outside.c_str()));
  ASSERT_TRUE(kvtest::WriteText(outside + "/keep.txt", "keep"));
  ASSERT_TRUE(kvtest::WriteText(tree + "/sub/deeper/a.txt", "a"));
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/link").c_str()), 0);
  // Created relative to the temporary folder that the scoped object made current, so the refused
  // call below names a folder that really exists.
  ASSERT_TRUE(plat::CreateDirectoryTree("tree2/x"));
  EXPECT_EQ(RemoveFolderTreeChdir("tree2"), 0);  // relative: nothing happens
  EXPECT_EQ(RemoveFolderTreeChdir("/"), 0);
  EXPECT_TRUE(plat::IsDirectory("tree2/x"));
  // A trailing backslash is accepted as a separator, and the link inside the tree is removed
  // without being entered.
  EXPECT_EQ(RemoveFolderTreeChdir((tree + "\\").c_str()), 1);
  EXPECT_FALSE(plat::PathExists(tree.c_str()));
  EXPECT_EQ(kvtest::ReadText(outside + "/keep.txt"), "keep");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), dir.path());
}

}  // namespace
