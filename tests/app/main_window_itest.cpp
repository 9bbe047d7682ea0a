// The main window in headless mode: the menu model and its initial states, the message loop with
// scripted answers (Alt+Enter, maximise, close answered No and Yes), and the menu commands.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/menu_bar.h"
#include "app/shell.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "platform/window.h"
#include "scene/frame.h"
#include "scene/system_save.h"
#include "support/headless_main_window.h"
#include "support/testsupport.h"

namespace {

// The window system keeps eight window classes per process and every test registers its own, so
// this file holds at most eight tests.
class MainWindowTest : public ::testing::Test {
 protected:
  // A 1920-wide screen leaves room around the 1280 x 720 window, so the game starts windowed; the
  // tests of full screen and of the stored position build on that start.
  void SetUp() override { Start(1920, 1080); }

  // The screen size is a parameter so that a derived fixture can open the window on another
  // screen. Boxes and answers left by an earlier test are dropped before any message is handled,
  // so a test can count boxes from zero.
  void Start(int screenW, int screenH) {
    ASSERT_NO_FATAL_FAILURE(window_.Open(dir_.path(), "Kovarine TamberlyCN", screenW, screenH));
    plat::ClearShownMessageBoxes();
    plat::SetScriptedMessageBoxAnswers({});
    Drain();
  }

  void TearDown() override { window_.Close(); }

  // Takes every message waiting after the window's creation.
  void Drain() {
    // Fifty passes is a fixed budget, and the results are ignored. Passes that find no message
    // tick, so the frame counters have already moved when a test begins; tests compare Work() with
    // an earlier reading, never with zero.
    int32_t code = 0;
    for (int i = 0; i < 50; ++i) MessageLoopPass(&code);
  }

  // An early tick only redraws and a catch-up tick only steps, so the sum is needed to notice
  // either kind.
  static int32_t Work() { return gFramePacing.totalSteps + gFramePacing.totalDraws; }
  static uint32_t State(uint32_t id) { return plat::GetMenuState(gMainMenu, id, plat::MF_BYCOMMAND); }
  static bool Greyed(uint32_t id) { return (State(id) & plat::MF_GRAYED) != 0; }
  static bool Checked(uint32_t id) { return (State(id) & plat::MF_CHECKED) != 0; }

  kvtest::TempDir dir_;
  kvtest::HeadlessMainWindow window_;
};

TEST_F(MainWindowTest, MenuModelAndInitialStates) {
  struct Case {
    uint32_t id;
    const char* label;
  };
  // The ids are plain numbers instead of the kCmd names, so renumbering a command shows up here as
  // a failure.
  const Case cases[] = {{40002, SJIS("フルスクリーン")},
                        {40004, SJIS("1280x720 (推奨)")},
                        {40023, SJIS("サウンドの管理")},
                        {40044, SJIS("同期（常に固定速度、GPU負荷小）")},
                        {40054, SJIS("線形補補間のみ（軽い）")},
                        {40067, SJIS("使用しない（簡易モード）")},
                        {40068, SJIS("タイトルへ戻る")},
                        {40001, SJIS("終了")},
                        {40027, SJIS("VeskHPに行く （オンライン必須）")}};
  for (const Case& c : cases) EXPECT_EQ(plat::GetMenuLabel(gMainMenu, c.id), c.label) << c.id;
  EXPECT_EQ(plat::GetMenuLabel(gMainMenu, 40037), "");  // Alt+Enter has no item
  // The initial states follow the settings (first start on a 1920 x 1080 screen: windowed).
  EXPECT_FALSE(Greyed(kCmdFullScreen));
  // The current size carries both marks: the check shows the chosen size, the grey that it is in
  // effect now. The two part in full screen, where the size stays checked but can be picked again.
  EXPECT_TRUE(Greyed(kCmdWindow1280));
  EXPECT_TRUE(Checked(kCmdWindow1280));
  EXPECT_FALSE(Greyed(kCmdWindow1024));
  EXPECT_TRUE(Greyed(kCmdBackToTitle));
  for (uint32_t id : {kCmdConfirmOn, kCmdTextNormal, kCmdEffectNormal, kCmdSkipReadOnly, kCmdPageVoiceKeep,
                      kCmdRightClickHide, kCmdVsyncOff, kCmdScaleLinear, kCmdRenderTargetOn}) {
    EXPECT_TRUE(Checked(id)) << id;
  }
  for (uint32_t id : {kCmdConfirmOff, kCmdTextFast, kCmdSkipAll, kCmdVsyncOn, kCmdRenderTargetOff}) {
    EXPECT_FALSE(Checked(id)) << id;
  }
}

TEST_F(MainWindowTest, AltEnterIsHandledAndThatPassDoesNotTick) {
  const int32_t before = Work();
  // Bit 29 of a key message's lParam is the context code, set while Alt is down; with VK_RETURN it
  // makes this Alt+Enter.
  ASSERT_TRUE(plat::PostMessage(gMainWindow, plat::WM_SYSKEYDOWN, plat::VK_RETURN, intptr_t{1} << 29));
  int32_t code = -1;
  EXPECT_EQ(MessageLoopPass(&code), kPassMessageOnly);
  EXPECT_EQ(Work(), before);
  EXPECT_EQ(gMenuCommandMark, 2);
  // The menu changes with the request, while gWindowMode still says windowed.
  EXPECT_TRUE(Greyed(kCmdFullScreen));  // windowed: Alt+Enter asked for full screen
  EXPECT_EQ(MessageLoopPass(&code), kPassTicked);
  EXPECT_GT(Work(), before);
  // The switch comes some passes after the request, so the loop waits for it with a limit of 40;
  // the assert after it catches a switch that never came.
  for (int i = 0; i < 40 && gWindowMode != 0; ++i) MessageLoopPass(&code);
  ASSERT_EQ(gWindowMode, 0);
  // Alt+Enter again: back to the windowed size it had.
  ASSERT_TRUE(plat::PostMessage(gMainWindow, plat::WM_SYSKEYDOWN, plat::VK_RETURN, intptr_t{1} << 29));
  EXPECT_EQ(MessageLoopPass(&code), kPassMessageOnly);
  for (int i = 0; i < 40 && gWindowMode != 1; ++i) MessageLoopPass(&code);
  EXPECT_EQ(gWindowMode, 1);
  EXPECT_EQ(gWindowWidth, 1280);
  EXPECT_FALSE(Greyed(kCmdFullScreen));
}

TEST_F(MainWindowTest, MaximiseAsksForFullScreenInsteadOfMaximising) {
  plat::Rect before{0, 0, 0, 0};
  // Read before the message is posted, because this is the position the request must store in
  // gWindowX and gWindowY.
  plat::GetWindowRect(gMainWindow, &before);
  ASSERT_TRUE(plat::PostMessage(gMainWindow, plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0));
  int32_t code = 0;
  MessageLoopPass(&code);
  EXPECT_TRUE(Greyed(kCmdFullScreen));
  EXPECT_FALSE(Greyed(kCmdWindow1280));
  EXPECT_TRUE(Checked(kCmdWindow1280));
  EXPECT_EQ(gWindowX, before.left);  // the windowed position is kept for the way back
  EXPECT_EQ(gWindowY, before.top);
  for (int i = 0; i < 40 && gWindowMode != 0; ++i) MessageLoopPass(&code);  // switched at a present
  EXPECT_EQ(gWindowMode, 0);
  // SendMessage returns the window procedure's own result. Both commands are sent only after the
  // switch, so the answer 1 is checked for full screen alone.
  EXPECT_EQ(plat::SendMessage(gMainWindow, plat::WM_SYSCOMMAND, plat::SC_SCREENSAVE, 0), 1);
  EXPECT_EQ(plat::SendMessage(gMainWindow, plat::WM_SYSCOMMAND, plat::SC_MONITORPOWER, 0), 1);
}

TEST_F(MainWindowTest, CloseAnsweredNoChangesNothing) {
  // The answer is queued first because the box opens and is answered inside the pass that takes
  // WM_CLOSE.
  plat::SetScriptedMessageBoxAnswers({plat::IDNO});
  ASSERT_TRUE(plat::PostMessage(gMainWindow, plat::WM_CLOSE, 0, 0));
  int32_t code = -1;
  // A refused close lets the same pass go on to its tick, unlike Alt+Enter or an accepted close.
  EXPECT_EQ(MessageLoopPass(&code), kPassTicked);
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
  const plat::ShownMessageBox& box = plat::ShownMessageBoxes()[0];
  EXPECT_EQ(box.caption, "退出游戏");
  EXPECT_EQ(box.text, "确定退出游戏？");
  EXPECT_EQ(box.flags, plat::MB_YESNO | plat::MB_SETFOREGROUND);
  EXPECT_TRUE(plat::IsWindow(gMainWindow));
  EXPECT_FALSE(plat::PathExists((dir_ / "Sys.sav").c_str()));
  EXPECT_EQ(MessageLoopPass(&code), kPassTicked);
}

TEST_F(MainWindowTest, CloseAnsweredYesWritesTheSavesAndEndsWithZero) {
  plat::SetScriptedMessageBoxAnswers({plat::IDYES});
  plat::Rect rect{0, 0, 0, 0};
  // The rectangle has to be read now; after the close there is no window left to ask.
  plat::GetWindowRect(gMainWindow, &rect);
  LoadReadFlags(0);  // as the game's first tick does
  LoadSystemVariables(0);
  const int32_t before = Work();
  ASSERT_TRUE(plat::PostMessage(gMainWindow, plat::WM_CLOSE, 0, 0));
  // Starting from -1 proves that the final 0 was written by the loop. Closing takes two passes:
  // the first destroys the window, the second meets the quit message and fills in the code.
  int32_t code = -1;
  EXPECT_EQ(MessageLoopPass(&code), kPassMessageOnly);  // no tick once the window is going
  EXPECT_EQ(Work(), before);
  EXPECT_FALSE(plat::IsWindow(gMainWindow));
  EXPECT_TRUE(plat::PathExists((dir_ / "Sys.sav").c_str()));
  EXPECT_EQ(gWindowX, rect.left);
  EXPECT_EQ(gWindowY, rect.top);
  EXPECT_EQ(MessageLoopPass(&code), kPassQuit);
  EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, CloseWhileMinimisedKeepsTheStoredPosition) {
  // Marker values: if the close stored the minimised window's position, they would be overwritten.
  gWindowX = 77;
  gWindowY = 66;
  plat::SendMessage(gMainWindow, plat::WM_SIZE, plat::SIZE_MINIMIZED, 0);
  plat::SetScriptedMessageBoxAnswers({plat::IDYES});
  plat::SendMessage(gMainWindow, plat::WM_CLOSE, 0, 0);
  EXPECT_FALSE(plat::IsWindow(gMainWindow));
  EXPECT_EQ(gWindowX, 77);
  EXPECT_EQ(gWindowY, 66);
  // The flag is a global that outlives the window, and TearDown only closes the window, so it is
  // cleared by hand.
  gWindowMinimised = 0;
}

TEST_F(MainWindowTest, MenuCommands) {
  // Commands are sent, not posted, so each takes effect before the next line; no step runs in
  // between to count the mark down from 2.
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, 40999, 0);  // no handler: only the hold-off
  EXPECT_EQ(gMenuCommandMark, 2);
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdTextFast, 0);
  EXPECT_FLOAT_EQ(gSettings.textSpeed, 0.5f);
  EXPECT_TRUE(Checked(kCmdTextFast));
  EXPECT_FALSE(Checked(kCmdTextNormal));
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdRightClickSave, 0);
  EXPECT_EQ(gSettings.rClick, 2);
  // This command asks first, and the setting changes only on Yes, so both answers are tried in
  // turn.
  plat::SetScriptedMessageBoxAnswers({plat::IDNO});
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdMenuBarByAlt, 0);
  EXPECT_EQ(gSettings.menu, 0);  // answered No
  plat::SetScriptedMessageBoxAnswers({plat::IDYES});
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdMenuBarByAlt, 0);
  EXPECT_EQ(gSettings.menu, 1);
  // Drops the two menu bar questions, so the count of 1 below belongs to the render target warning
  // alone.
  plat::ClearShownMessageBoxes();
  plat::SetScriptedMessageBoxAnswers({plat::IDOK});
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdRenderTargetOff, 0);
  EXPECT_EQ(gSettings.renderTarget, 0);
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(plat::ShownMessageBoxes()[0].caption, "警告");
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdWindow1024, 0);
  EXPECT_EQ(gWindowWidth, 1024);
  EXPECT_EQ(gWindowHeight, 576);
  EXPECT_TRUE(Greyed(kCmdWindow1024));
  EXPECT_TRUE(Checked(kCmdWindow1024));
  EXPECT_FALSE(Checked(kCmdWindow1280));
}

// Its one test is the eighth in this file, which uses up the window classes the process allows.
class SmallScreenTest : public MainWindowTest {
 protected:
  // Left empty so that the test calls Start with its own screen; the inherited SetUp would open a
  // 1920 x 1080 window first. TearDown is still inherited.
  void SetUp() override {}
};

TEST_F(SmallScreenTest, WindowSizesLargerThanTheScreenAreRefused) {
  Start(1280, 720);
  // On a screen no wider than the window the game starts full screen, so windowed mode is set by
  // hand before the size command.
  gWindowMode = 1;
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdWindow1280, 0);  // exactly the screen: accepted
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  EXPECT_EQ(gWindowWidth, 1280);
  plat::SetScreenSizeOverride(1024, 768);
  plat::SetScriptedMessageBoxAnswers({plat::IDOK});
  // Moved off 1280, which the accepted command left behind, so that the 1280 expected below can
  // only come from the refused one.
  gWindowWidth = 1024;
  plat::SendMessage(gMainWindow, plat::WM_COMMAND, kCmdWindow1280, 0);
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(plat::ShownMessageBoxes()[0].text, "このPCの画面解像度ではWindowモードは実行できません");
  EXPECT_EQ(gWindowWidth, 1280);  // recorded, but the window stays as it is
  EXPECT_TRUE(Greyed(kCmdWindow1280));
}

}  // namespace
