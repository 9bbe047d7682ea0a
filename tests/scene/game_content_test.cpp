// Tests of the game-content reader: sections, a missing or damaged file, one read.
#include <gtest/gtest.h>

#include "platform/testhooks.h"
#include "scene/game_content.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

// Looks up numbered values by section and index, with an empty string for an index that has no
// entry, and shows that the file is read once and then kept until ResetGameContent. That state
// outlives a test, so it is reset on both sides of each one. The file is written into a temporary
// directory that is also made current.
class GameContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ClearShownMessageBoxes();
    ResetGameContent();
  }
  void TearDown() override { ResetGameContent(); }
  ScopedEnv headless_{"KV_HEADLESS", "1"};
  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
};

TEST_F(GameContentTest, ReadsNumberedEntriesOnce) {
  WriteText(dir_ / "game_content.ini", "; names\n[characters]\r\n0=aoi\n 37 = ren \n2=\n\n[other]\n0=x\n");
  EXPECT_STREQ(GetCharaCodePrefix(0), "aoi");
  EXPECT_STREQ(GetCharaCodePrefix(37), "ren");
  EXPECT_STREQ(GetCharaCodePrefix(2), "");
  EXPECT_STREQ(GetCharaCodePrefix(5), "");
  EXPECT_STREQ(GetCharaCodePrefix(38), "");
  EXPECT_STREQ(GetGameContentValue("other", 0), "x");
  WriteText(dir_ / "game_content.ini", "[characters]\n0=changed\n");
  EXPECT_STREQ(GetCharaCodePrefix(0), "aoi");  // read once
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(GameContentTest, MissingOrDamagedGivesOneWarningAndEmptyValues) {
  // The null entry stands for no file at all; the others break the line format, the section order
  // and the section header.
  for (const char* text : {static_cast<const char*>(nullptr), "[characters]\n0 aoi\n", "0=aoi\n", "[characters\n"}) {
    ResetGameContent();
    plat::ClearShownMessageBoxes();
    std::remove((dir_ / "game_content.ini").c_str());
    if (text) WriteText(dir_ / "game_content.ini", text);
    EXPECT_STREQ(GetCharaCodePrefix(0), "") << (text ? text : "missing");
    EXPECT_STREQ(GetCharaCodePrefix(1), "");
    // Two lookups give one box: a failed read is remembered too.
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
    EXPECT_NE(plat::ShownMessageBoxes()[0].text.find("[game_content.ini] ゲームデータが読めません"), std::string::npos);
  }
}

}  // namespace
}  // namespace kvtest
