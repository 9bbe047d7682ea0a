// Warning and message boxes: one formatting pass (a '%' in an inserted text stays literal), the
// 511-byte limit cut back to a character boundary, the caption, the flags and the answers.
#include <gtest/gtest.h>

#include <string>

#include "core/report.h"
#include "platform/msgbox.h"
#include "platform/testhooks.h"
#include "platform/text.h"

namespace {

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ClearShownMessageBoxes();
    plat::SetScriptedMessageBoxAnswers({});
  }
  const plat::ShownMessageBox& Last() { return plat::ShownMessageBoxes().back(); }
};

TEST_F(ReportTest, WarningShowsAnInsertedPercentLiterally) {
  WarningBox(nullptr, "file [%s] not found", "a%db.tga");
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(Last().text, "file [a%db.tga] not found");
  EXPECT_EQ(Last().caption, "警告");
  EXPECT_EQ(Last().flags, plat::MB_OK | plat::MB_SETFOREGROUND);
}

TEST_F(ReportTest, LongTextsAreCutAtMost511BytesOnACharacterBoundary) {
  struct Case {
    std::string text;        // Shift-JIS
    std::string shownUtf8;   // what the box shows
  };
  std::string pairs, pairsShown, odd = "x", oddShown = "x";
  for (int i = 0; i < 300; ++i) {
    pairs += SJIS("あ");  // 600 bytes: the pair at 510..511 does not fit
    odd += SJIS("あ");    // 601 bytes: 1 + 255 pairs fit exactly
  }
  for (int i = 0; i < 255; ++i) {
    pairsShown += "あ";
    oddShown += "あ";
  }
  const Case cases[] = {{std::string(600, 'z'), std::string(511, 'z')}, {pairs, pairsShown}, {odd, oddShown}};
  for (const Case& c : cases) {
    WarningBox(nullptr, "%s", c.text.c_str());
    EXPECT_EQ(Last().text, c.shownUtf8);
  }
}

TEST_F(ReportTest, YesNoBoxReturnsTheButton) {
  plat::SetScriptedMessageBoxAnswers({plat::IDYES, plat::IDNO});
  EXPECT_EQ(ShowMessageBox(nullptr, plat::MB_YESNO, "q", "%d?", 5), plat::IDYES);
  EXPECT_EQ(Last().text, "5?");
  EXPECT_EQ(Last().flags, plat::MB_YESNO | plat::MB_SETFOREGROUND);
  EXPECT_EQ(ShowMessageBox(nullptr, plat::MB_YESNO, "q", "again"), plat::IDNO);
}

TEST_F(ReportTest, CodePage936Texts) {
  plat::SetScriptedMessageBoxAnswers({plat::IDNO});
  EXPECT_EQ(ShowMessageBoxInCodePage(nullptr, plat::MB_YESNO, plat::CodePage::kCp936, GBK("退出游戏"), "%s",
                                     GBK("确定退出游戏？")),
            plat::IDNO);
  EXPECT_EQ(Last().caption, "退出游戏");
  EXPECT_EQ(Last().text, "确定退出游戏？");
}

TEST_F(ReportTest, DebugHookDoesNothing) {
  EXPECT_EQ(gDebugHook, &NoOpDebugHook);
  gDebugHook("%s", "nothing");
  SetStartupFlag(1);
  EXPECT_EQ(GetStartupFlag(), 1);
}

}  // namespace
