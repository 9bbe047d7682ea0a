// Test hooks without a window: the input-script form, scripted message-box answers, the safe
// headless answers and the box log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "support/testsupport.h"

namespace {

using plat::ScriptedInput;

// Covers the hooks that let the program run unattended: a text script of timed input, prepared
// answers for message boxes, and a screen size set by hand. Answers come from a list set in code
// or loaded from the environment, and once it is used up each box falls back to its safe answer.
// The hooks are state shared by the whole process, so they are reset before and after each test to
// keep answers, logged boxes and sizes from leaking into the next one.
class WindowHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_HEADLESS", "1", 1);
    plat::ResetTestHooks();
  }
  void TearDown() override { plat::ResetTestHooks(); }
};

TEST_F(WindowHooks, InputScriptParsesEveryKind) {
  // The text mixes hex and decimal, tabs, indentation, comments, an empty line and a CR before the
  // last line feed.
  const std::string text =
      "# start\n"
      "0 key-down 0x0D\n"
      "  3\tkey-up 13   # trailing comment\n"
      "\n"
      "10 move 640 -5\n"
      "10 down 0\n"
      "11 up 2\n"
      "12 wheel -240\n"
      "20 command 40037\n"
      "5 close\r\n";
  std::vector<ScriptedInput> events;
  ASSERT_TRUE(plat::ParseInputScript(text, &events));
  // Events stay in the order of the text, not of their frames: the close at frame 5 remains last,
  // after frame 20. Arguments a kind does not have are 0.
  const std::vector<ScriptedInput> expected = {
      {0, ScriptedInput::kKeyDown, 13, 0}, {3, ScriptedInput::kKeyUp, 13, 0},
      {10, ScriptedInput::kMouseMove, 640, -5}, {10, ScriptedInput::kMouseDown, 0, 0},
      {11, ScriptedInput::kMouseUp, 2, 0}, {12, ScriptedInput::kWheel, -240, 0},
      {20, ScriptedInput::kCommand, 40037, 0}, {5, ScriptedInput::kClose, 0, 0},
  };
  ASSERT_EQ(events.size(), expected.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].frame, expected[i].frame) << i;
    EXPECT_EQ(events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(events[i].a, expected[i].a) << i;
    EXPECT_EQ(events[i].b, expected[i].b) << i;
  }
}

TEST_F(WindowHooks, InputScriptRejectsBadLinesAndLeavesTheOutputAlone) {
  const char* bad[] = {
      "x key-down 13",      // no frame number
      "-1 close",           // negative frame
      "1 jump 3",           // unknown kind
      "1 move 3",           // missing y
      "1 close 4",          // extra argument
      "1 key-down 0",       // no such key
      "1 key-down 256",
      "1 down 3",           // no such button
      "1 wheel 12z",
      "1 command 99999999999",
  };
  for (const char* line : bad) {
    // One entry is there beforehand. Each text begins with a valid line, so a parser that stored
    // events as it went would leave two entries, and one that cleared first would leave none or
    // one of its own.
    std::vector<ScriptedInput> events = {{7, ScriptedInput::kClose, 0, 0}};
    EXPECT_FALSE(plat::ParseInputScript(std::string("0 close\n") + line, &events)) << line;
    EXPECT_EQ(events.size(), 1u) << line;
  }
}

TEST_F(WindowHooks, ScriptedAnswersInOrderThenTheSafeOnes) {
  // 7 is No, 6 is Yes and 1 is OK. The third box has no Yes to give, yet it uses up its 6;
  // otherwise the fourth box would get that 6 instead of the 1.
  plat::SetScriptedMessageBoxAnswers({7, 6, 6, 1});
  EXPECT_EQ(plat::MessageBox(nullptr, "a", "c", plat::MB_YESNO), plat::IDNO);
  EXPECT_EQ(plat::MessageBox(nullptr, "b", "c", plat::MB_YESNO | plat::MB_ICONQUESTION), plat::IDYES);
  // An answer the box cannot give is taken as its safe answer.
  EXPECT_EQ(plat::MessageBox(nullptr, "c", "c", plat::MB_OK), plat::IDOK);
  EXPECT_EQ(plat::MessageBox(nullptr, "d", "c", plat::MB_OKCANCEL), plat::IDOK);
  // The list is used up: no one is asked, the safe answers follow.
  EXPECT_EQ(plat::MessageBox(nullptr, "e", "c", plat::MB_YESNO), plat::IDNO);
  EXPECT_EQ(plat::MessageBox(nullptr, "f", "c", plat::MB_OKCANCEL), plat::IDCANCEL);
  // Boxes answered from the fallback are recorded just like the scripted ones.
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 6u);
  EXPECT_EQ(plat::ShownMessageBoxes()[1].text, "b");
  EXPECT_EQ(plat::ShownMessageBoxes()[1].flags, plat::MB_YESNO | plat::MB_ICONQUESTION);
  EXPECT_EQ(plat::ShownMessageBoxes()[1].answer, plat::IDYES);
  plat::ClearShownMessageBoxes();
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(WindowHooks, HeadlessBoxesWithoutScriptTakeTheSafeAnswer) {
  // No code page is passed, so the text is taken as Shift-JIS; the second box names its own.
  EXPECT_EQ(plat::MessageBox(nullptr, SJIS("確定？"), SJIS("警告"), plat::MB_YESNO | plat::MB_ICONWARNING),
            plat::IDNO);
  EXPECT_EQ(plat::MessageBox(nullptr, GBK("确定退出游戏？"), GBK("退出游戏"), plat::MB_OK, plat::CodePage::kCp936),
            plat::IDOK);
  // Logged in UTF-8, each from its own code page.
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 2u);
  EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "警告");
  EXPECT_EQ(plat::ShownMessageBoxes()[0].answer, plat::IDNO);
  EXPECT_EQ(plat::ShownMessageBoxes()[1].caption, "退出游戏");
  EXPECT_EQ(plat::ShownMessageBoxes()[1].text, "确定退出游戏？");
}

TEST_F(WindowHooks, EnvironmentAnswersAndLogFile) {
  kvtest::TempDir dir;
  std::string logPath = dir / "boxes.log";
  kvtest::ScopedEnv log("KV_MSGBOX_LOG", logPath.c_str());
  // 7 is No, and so is the fallback, so boxes two and three both answer No whether the x is
  // skipped or uses up a turn.
  kvtest::ScopedEnv answers("KV_MSGBOX_ANSWERS", "6,x,7");
  kvtest::ScopedEnv size("KV_SCREEN_SIZE", "1280x720");
  plat::ResetTestHooks();
  // Reads the variables, so they must be set by now; the reset before it drops earlier hook state.
  plat::LoadTestHooksFromEnvironment();
  EXPECT_EQ(plat::MessageBox(nullptr, SJIS("行1\n行2\t\\"), SJIS("警告"), plat::MB_YESNO), plat::IDYES);
  EXPECT_EQ(plat::MessageBox(nullptr, "t", "c", plat::MB_YESNO), plat::IDNO);
  EXPECT_EQ(plat::MessageBox(nullptr, "t", "c", plat::MB_YESNO), plat::IDNO);
  // Caption, text, flags in hex and answer, parted by tabs. Line feeds, tabs and backslashes
  // inside the text are escaped, so a box stays on one line with four fields.
  EXPECT_EQ(kvtest::ReadText(logPath),
            "警告\t行1\\n行2\\t\\\\\t0x4\t6\n"
            "c\tt\t0x4\t7\n"
            "c\tt\t0x4\t7\n");
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXSCREEN), 1280);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CYSCREEN), 720);
}

TEST_F(WindowHooks, ScreenSizeAndMenuBarMetrics) {
  kvtest::ScopedEnv size("KV_SCREEN_SIZE", nullptr);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXSCREEN), 1920);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CYSCREEN), 1080);
  plat::SetScreenSizeOverride(1024, 768);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CXSCREEN), 1024);
  // The full-screen client height equals the whole screen height: nothing is taken off for a
  // caption or a task bar.
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CYFULLSCREEN), 768);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_CYMENU), 20);
  EXPECT_EQ(plat::GetSystemMetrics(plat::SM_SWAPBUTTON), 0);
  plat::Rect r{10, 20, 650, 380};
  ASSERT_TRUE(plat::AdjustWindowRect(&r, 0x92CB0000u, true));
  // The menu's 20 pixels are added above, 20 - 20 = 0, while left and bottom stay, so this style
  // gets no border.
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 380);
  EXPECT_EQ(r.left, 10);
  // Works on the rectangle already adjusted; without a menu nothing is added, and top stays 0.
  ASSERT_TRUE(plat::AdjustWindowRect(&r, 0x92CB0000u, false));
  EXPECT_EQ(r.top, 0);
}

}  // namespace
