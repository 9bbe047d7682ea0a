// The recursive folder removal never follows a symbolic link out of the tree, and the
// drive-rooted form removes nothing on this system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/util.h"
#include "platform/files.h"
#include "support/testsupport.h"

namespace {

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

TEST(FolderRemoval, DriveRootedPathsRemoveNothing) {
  kvtest::TempDir dir;
  kvtest::ScopedCurrentDir here(dir.path());
  ASSERT_TRUE(plat::CreateDirectoryTree("C:/game"));
  EXPECT_EQ(RemoveFolderTreeChdir("C:\\game"), 0);
  EXPECT_TRUE(plat::IsDirectory("C:/game"));
}

}  // namespace
