// The test harness itself: temporary folders are private and removed.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/testsupport.h"

TEST(TestSupport, TempDirIsFreshAndRemoved) {
  std::string kept;
  {
    kvtest::TempDir dir;
    kept = dir.path();
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_TRUE(kvtest::WriteText(dir / "a.txt", "abc"));
    EXPECT_EQ(kvtest::ReadText(dir / "a.txt"), "abc");
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}
