// The whole program at its start and end: failures before the window exists are told in a box,
// stored window sizes the screen cannot show never lock the game out, full screen headless runs
// its frames, end requests by signal take the quit path, and only one game runs at a time.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/game_process.h"
#include "platform/files.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;

std::string ValueOf(const std::string& ini, const std::string& key) {
  for (const std::string& line : kvtest::SplitLines(ReadText(ini))) {
    // The "=" is part of the match, so a longer key with the same beginning is not taken. rfind
    // with position 0 looks at the start of the line alone.
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<none>";
}

// Reads the width from the IHDR chunk, where PNG keeps it big-endian at bytes 16 to 19: 00 00 05
// 00 gives 5 << 8 = 1280. A file too short to hold the header gives 0, which matches no width
// expected here.
uint32_t PngWidth(const std::string& png) {
  const std::vector<uint8_t> image = kvtest::ReadBytes(png);
  if (image.size() < 24) return 0;
  return (image[16] << 24) | (image[17] << 16) | (image[18] << 8) | image[19];
}

// Holds one temporary folder per test, as gtest builds a new fixture for each. Starts within a
// test share that folder, so what one process writes is there for the next. Processes are locals
// of the test body and are destroyed before the folder is.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    // "/" binds tighter than "+", so dir_ / "docs" is a whole path before the quotes are put round
    // it. A failed ASSERT here keeps the test body from running.
    ASSERT_EQ(system(("mkdir -p '" + Game() + "' '" + dir_ / "docs" + "' '" + dir_ / "run" + "'").c_str()), 0);
  }
  std::string Game() const { return dir_ / "game"; }
  // The path contains a space, so shell commands must quote it. It lies under "docs" and does not
  // follow a test that passes another name to Env.
  std::string Folder() const { return dir_ / "docs/Vesk/Kovarine Tamberly"; }
  // Returns a fresh map, so a test can add variables for one start without changing another's.
  // Starts given the same docs name share their settings; different names keep them apart.
  std::map<std::string, std::string> Env(const std::string& docs = "docs") const {
    return kvtest::GameEnvIn(dir_.path(), docs);
  }
  kvtest::TempDir dir_;
};

TEST_F(StartUp, NoOpenGl33ContextIsToldInABoxAndWritesNothing) {
  auto env = Env();
  // Makes Mesa report version 3.0, below the 3.3 the game asks for, without needing an older
  // driver.
  env["MESA_GL_VERSION_OVERRIDE"] = "3.0";
  env["KV_MSGBOX_LOG"] = dir_ / "boxes.txt";
  // Should a context be created after all, the run still ends after three frames and the test
  // fails at the box check.
  env["KV_EXIT_AFTER_FRAMES"] = "3";
  kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
  // The refused start also exits with 0, so the box text is what tells it from a normal run.
  EXPECT_EQ(run.Wait(), 0) << ReadText(dir_ / "stderr.txt");
  EXPECT_NE(ReadText(dir_ / "boxes.txt").find("OpenGL 3.3"), std::string::npos) << ReadText(dir_ / "stderr.txt");
  // Nothing the player keeps is written by a start that never ran.
  EXPECT_FALSE(plat::PathExists((Folder() + "/D3D.ini").c_str()));
  EXPECT_FALSE(plat::PathExists((Folder() + "/SYSTEM.ini").c_str()));
  EXPECT_FALSE(plat::PathExists((Folder() + "/Sys.sav").c_str()));
}

TEST_F(StartUp, AnUnusableRuntimeFolderIsToldInABox) {
  ASSERT_TRUE(kvtest::WriteText(dir_ / "not-a-folder", "x"));
  auto env = Env();
  // A regular file stands where a folder is needed, so nothing can be created below it. No frame
  // limit is set: the start has to end by itself.
  env["KV_RUNTIME_DIR"] = dir_ / "not-a-folder";
  env["KV_MSGBOX_LOG"] = dir_ / "boxes.txt";
  kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_NE(ReadText(dir_ / "boxes.txt").find("XDG_RUNTIME_DIR"), std::string::npos);
}

TEST_F(StartUp, ASaveFolderThatCannotBeFormedIsToldAndNothingLandsInTheGameFolder) {
  auto env = Env();
  // 4100 characters exceed both the 255-byte limit for a name and the 4096-byte limit for a path
  // on Linux, so creating the folder fails whatever the permissions.
  env["KV_DOCUMENTS_DIR"] = dir_.path() + "/" + std::string(4100, 'd');
  env["KV_MSGBOX_LOG"] = dir_ / "boxes.txt";
  env["KV_EXIT_AFTER_FRAMES"] = "3";
  kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
  EXPECT_EQ(run.Wait(), 0) << ReadText(dir_ / "stderr.txt");
  EXPECT_NE(ReadText(dir_ / "boxes.txt").find("セーブフォルダを作れません"), std::string::npos);
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory(Game().c_str(), &entries));
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(entries.empty()) << entries.front().name;
}

TEST_F(StartUp, AStoredSizeTheScreenCannotShowStartsAtTheRuleSizeAndIsWrittenBack) {
  struct Case {
    const char* w;
    const char* h;
  };
  // Too wide, too large both ways, the largest 32-bit int (where adding a border or menu height
  // would overflow), zero and negative.
  const Case cases[] = {{"100000", "720"}, {"40000", "30000"}, {"2147483647", "2147483647"}, {"0", "0"},
                        {"-1280", "-720"}};
  for (const Case& c : cases) {
    ASSERT_EQ(system(("mkdir -p '" + Folder() + "'").c_str()), 0);
    // Written anew for each case, because the run before has replaced the stored size with 1280 x
    // 720.
    ASSERT_TRUE(kvtest::WriteText(Folder() + "/D3D.ini", std::string("[DEFAULT]\r\nwindow_mode=1\r\nWIN_SIZE_W=") + c.w +
                                                            "\r\nWIN_SIZE_H=" + c.h + "\r\n"));
    auto env = Env();
    env["KV_EXIT_AFTER_FRAMES"] = "3";
    env["KV_CAPTURE_PNG"] = dir_ / "shown.png";
    kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
    ASSERT_EQ(run.Wait(), 0) << c.w << "x" << c.h << ReadText(dir_ / "stderr.txt");
    EXPECT_EQ(PngWidth(dir_ / "shown.png"), 1280u) << c.w << "x" << c.h;  // the window was shown
    EXPECT_EQ(ValueOf(Folder() + "/D3D.ini", "WIN_SIZE_W"), "1280") << c.w << "x" << c.h;
    EXPECT_EQ(ValueOf(Folder() + "/D3D.ini", "WIN_SIZE_H"), "720") << c.w << "x" << c.h;
  }
}

TEST_F(StartUp, WhatAnInterruptedWriteLeftIsRemovedAtTheNextStart) {
  ASSERT_EQ(system(("mkdir -p '" + Folder() + "'").c_str()), 0);
  // The leftover sits beside a complete SYSTEM.ini, so the test shows that the clean-up removes
  // the one and spares the other.
  ASSERT_TRUE(kvtest::WriteText(Folder() + "/.kv-write-Ab3dE9", "half a settings file"));
  ASSERT_TRUE(kvtest::WriteText(Folder() + "/SYSTEM.ini", "[DEFAULT]\r\nbgm_vol=77\r\n"));
  auto env = Env();
  env["KV_EXIT_AFTER_FRAMES"] = "3";
  kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
  ASSERT_EQ(run.Wait(), 0) << ReadText(dir_ / "stderr.txt");
  EXPECT_FALSE(plat::PathExists((Folder() + "/.kv-write-Ab3dE9").c_str()));
  // The value has been read at the start and has survived the write at the exit.
  EXPECT_EQ(ValueOf(Folder() + "/SYSTEM.ini", "bgm_vol"), "77");
}

TEST_F(StartUp, FullScreenHeadlessPresentsItsFrames) {
  struct Case {
    const char* screen;
    const char* windowMode;  // null: the first start's default
    uint32_t width;
  };
  // The capture is as wide as the screen: 1024x600 gives 1024, not the 1280 of the rule size. The
  // last case gets full screen from a stored window_mode=0, the others from having no D3D.ini.
  const Case cases[] = {{"1280x720", nullptr, 1280}, {"1280x800", nullptr, 1280}, {"1024x600", nullptr, 1024},
                        {"1920x1080", "0", 1920}};
  for (const Case& c : cases) {
    // The previous case left a D3D.ini with window_mode=0. Without removing it, the cases that
    // test the default would read a stored value.
    ASSERT_EQ(system(("rm -rf '" + dir_ / "docs" + "' && mkdir -p '" + Folder() + "'").c_str()), 0);
    if (c.windowMode) {
      ASSERT_TRUE(kvtest::WriteText(Folder() + "/D3D.ini", std::string("[DEFAULT]\r\nwindow_mode=") + c.windowMode + "\r\n"));
    }
    auto env = Env();
    env["KV_SCREEN_SIZE"] = c.screen;
    env["KV_EXIT_AFTER_FRAMES"] = "30";
    env["KV_CAPTURE_PNG"] = dir_ / "full.png";
    kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
    ASSERT_EQ(run.Wait(60), 0) << c.screen << ReadText(dir_ / "stderr.txt");
    EXPECT_EQ(PngWidth(dir_ / "full.png"), c.width) << c.screen;
    EXPECT_EQ(ValueOf(Folder() + "/D3D.ini", "window_mode"), "0") << c.screen;
  }
}

TEST_F(StartUp, SigtermEndsThroughTheQuitPathWithoutTheQuestion) {
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    // An old ready.png would satisfy AwaitFile at once and the signal could arrive before the
    // message loop runs. With docs removed, the settings checked below can only come from this
    // round.
    ASSERT_EQ(system(("rm -rf '" + dir_ / "docs" + "' '" + dir_ / "ready.png" + "'").c_str()), 0);
    auto env = Env();
    env["KV_MSGBOX_LOG"] = dir_ / "boxes.txt";
    env["KV_CAPTURE_PNG"] = dir_ / "ready.png";
    env["KV_CAPTURE_AT"] = "2";  // written once the game is in its message loop
    kvtest::GameProcess run(Game(), {}, env, dir_ / "stderr.txt");
    ASSERT_TRUE(kvtest::AwaitFile(dir_ / "ready.png")) << ReadText(dir_ / "stderr.txt");
    run.Signal(number);
    // An exit code of 0 shows that the signal was handled; its default action would have killed
    // the process. No frame limit is set, so the signal is what ends the run.
    EXPECT_EQ(run.Wait(), 0) << number << ReadText(dir_ / "stderr.txt");
    EXPECT_EQ(ReadText(dir_ / "boxes.txt").find("退出游戏"), std::string::npos) << number;  // no question
    EXPECT_EQ(ValueOf(Folder() + "/SYSTEM.ini", "all_vol"), "195") << number;
    EXPECT_EQ(ValueOf(Folder() + "/D3D.ini", "next_start"), "1") << number;
    EXPECT_EQ(kvtest::ReadBytes(Folder() + "/Sys.sav").size(), 2528384u) << number;
  }
}

// The first game, its player saying yes to every box; the second start (with arguments) asks it to
// quit and runs once it has gone; a third start finds the second holding the lock and ends.
TEST_F(StartUp, ThreeStartsRunOneGameAtATime) {
  // Answers are button numbers as in Win32, 6 for Yes and 7 for No. The list holds 41 of them,
  // enough for the warnings that come before the quit question.
  std::string yes = "6";
  for (int i = 0; i < 40; ++i) yes += ",6";
  auto firstEnv = Env("d1");
  firstEnv["KV_MSGBOX_ANSWERS"] = yes;
  firstEnv["KV_MSGBOX_LOG"] = dir_ / "first-boxes.txt";
  firstEnv["KV_CAPTURE_PNG"] = dir_ / "first-ready.png";
  firstEnv["KV_CAPTURE_AT"] = "2";
  kvtest::GameProcess first(Game(), {}, firstEnv, dir_ / "first.txt");
  ASSERT_TRUE(kvtest::AwaitFile(dir_ / "first-ready.png")) << ReadText(dir_ / "first.txt");

  auto secondEnv = Env("d2");
  secondEnv["KV_CAPTURE_PNG"] = dir_ / "second-ready.png";
  secondEnv["KV_CAPTURE_AT"] = "2";
  kvtest::GameProcess second(Game(), {"a", "b"}, secondEnv, dir_ / "second.txt");
  // Waited for before the second's capture: the second reaches its message loop only after the
  // first has gone.
  EXPECT_EQ(first.Wait(), 0) << ReadText(dir_ / "first.txt");
  ASSERT_TRUE(kvtest::AwaitFile(dir_ / "second-ready.png")) << ReadText(dir_ / "second.txt");

  // With an empty command line the third start asks nothing of the running game; it says so on
  // stderr and exits with 0.
  kvtest::GameProcess third(Game(), {}, Env("d3"), dir_ / "third.txt");
  EXPECT_EQ(third.Wait(), 0);
  EXPECT_NE(ReadText(dir_ / "third.txt").find("already running"), std::string::npos);
  EXPECT_TRUE(second.Running());
  // The second has neither a frame limit nor prepared answers, so a signal ends it without a
  // question.
  second.Signal(SIGTERM);
  EXPECT_EQ(second.Wait(), 0);
}

// The first game changes a setting and writes it back as it ends; the second start, which read
// the settings before the first had gone, reads them again and keeps the change.
TEST_F(StartUp, ASecondStartKeepsWhatTheFirstWroteAtItsEnd) {
  ASSERT_TRUE(kvtest::WriteText(dir_ / "input.txt", "5 command 40011\n"));  // text speed: instant
  // Both starts use the default docs folder, unlike the tests with d1 and d2, since the shared
  // settings file is the point here.
  auto firstEnv = Env();
  std::string yes = "6";  // also for the warnings of the empty game folder
  for (int i = 0; i < 40; ++i) yes += ",6";
  firstEnv["KV_MSGBOX_ANSWERS"] = yes;
  firstEnv["KV_INPUT_SCRIPT"] = dir_ / "input.txt";
  firstEnv["KV_CAPTURE_PNG"] = dir_ / "first-ready.png";
  // The command comes at frame 5 and the capture at frame 10, so once the file exists the setting
  // has been changed.
  firstEnv["KV_CAPTURE_AT"] = "10";
  kvtest::GameProcess first(Game(), {}, firstEnv, dir_ / "first.txt");
  ASSERT_TRUE(kvtest::AwaitFile(dir_ / "first-ready.png")) << ReadText(dir_ / "first.txt");
  auto secondEnv = Env();
  secondEnv["KV_CAPTURE_PNG"] = dir_ / "second-ready.png";
  secondEnv["KV_CAPTURE_AT"] = "2";
  kvtest::GameProcess second(Game(), {"a", "b"}, secondEnv, dir_ / "second.txt");
  EXPECT_EQ(first.Wait(), 0) << ReadText(dir_ / "first.txt");
  // Checked while the second is still to be ended, so this is the value the first wrote.
  EXPECT_EQ(ValueOf(Folder() + "/SYSTEM.ini", "msg_wait"), "0");
  ASSERT_TRUE(kvtest::AwaitFile(dir_ / "second-ready.png")) << ReadText(dir_ / "second.txt");
  second.Signal(SIGTERM);
  EXPECT_EQ(second.Wait(), 0);
  // The second writes its settings as it ends. Had it kept those read before the first exited, the
  // old text speed would overwrite the 0.
  EXPECT_EQ(ValueOf(Folder() + "/SYSTEM.ini", "msg_wait"), "0");
}

TEST_F(StartUp, ARunningGameThatStaysOrIsStoppedKeepsTheSecondStartOut) {
  auto firstEnv = Env("d1");
  firstEnv["KV_MSGBOX_ANSWERS"] = "7";  // No to the quit question: the first stays
  firstEnv["KV_CAPTURE_PNG"] = dir_ / "first-ready.png";
  firstEnv["KV_CAPTURE_AT"] = "2";
  kvtest::GameProcess first(Game(), {}, firstEnv, dir_ / "first.txt");
  ASSERT_TRUE(kvtest::AwaitFile(dir_ / "first-ready.png")) << ReadText(dir_ / "first.txt");

  auto secondEnv = Env("d2");
  secondEnv["KV_MSGBOX_LOG"] = dir_ / "second-boxes.txt";
  kvtest::GameProcess second(Game(), {"a", "b"}, secondEnv, dir_ / "second.txt");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_NE(ReadText(dir_ / "second-boxes.txt").find("終了しなかった"), std::string::npos) << ReadText(dir_ / "second.txt");
  EXPECT_TRUE(first.Running());

  // SIGSTOP cannot be caught: the process still exists and holds its lock but handles no request.
  // The third start must therefore give up with a different message from the one for a refused
  // quit.
  first.Signal(SIGSTOP);  // a game that no longer answers
  auto thirdEnv = Env("d3");
  thirdEnv["KV_MSGBOX_LOG"] = dir_ / "third-boxes.txt";
  kvtest::GameProcess third(Game(), {"a", "b"}, thirdEnv, dir_ / "third.txt");
  EXPECT_EQ(third.Wait(), 0);
  EXPECT_NE(ReadText(dir_ / "third-boxes.txt").find("応答しません"), std::string::npos) << ReadText(dir_ / "third.txt");
  // Continued before the SIGTERM, because a stopped process does not act on that signal until it
  // runs again, and Wait would not see it end.
  first.Signal(SIGCONT);
  first.Signal(SIGTERM);
  EXPECT_EQ(first.Wait(), 0);
}

}  // namespace

namespace {

// The examples' game folder, built from tools/examples, plays as its comments say.
TEST(ExampleGame, HelloPrintsItsCountTextAndTitle) {
  kvtest::TempDir dir;
  kvtest::GameProcess run(std::string(KV_BINARY_DIR) + "/example-game", {"-", "hello", "-", "0"},
                          kvtest::IsolatedGameEnv(dir.path(), {{"KV_EXIT_AFTER_FRAMES", "60"},
                                                               {"KV_MSGBOX_LOG", dir / "boxes.txt"}}),
                          dir / "stderr.txt");
  ASSERT_EQ(run.Wait(), 0) << ReadText(dir / "stderr.txt");
  std::vector<std::string> prints;
  std::vector<std::string> scriptWarnings;
  for (const std::string& line : kvtest::SplitLines(ReadText(dir / "boxes.txt"))) {
    const size_t at = line.find("\tprint[");
    // Cuts the field between two tabs. In "x\tprint[0]\ty" the tabs are at 1 and 10, so 10 - 1 - 1
    // = 8 characters from 2 give "print[0]". With no second tab the rest of the line is taken.
    if (at != std::string::npos) prints.push_back(line.substr(at + 1, line.find('\t', at + 1) - at - 1));
    // A box that names the script or its file counts as a warning about it; other boxes do not
    // fail the test.
    if (line.find("script_cn") != std::string::npos || line.find("hello") != std::string::npos) {
      scriptWarnings.push_back(line);
    }
  }
  // Comparing whole lists checks order and number too, so a repeated or additional print fails.
  EXPECT_EQ(prints, (std::vector<std::string>{"print[0]", "print[1]", "print[2]", "print[こんにちは、世界]", "print[例]"}));
  EXPECT_TRUE(scriptWarnings.empty()) << scriptWarnings.front();
}

}  // namespace

namespace {

// The quit question answered from the keyboard through the input script: N keeps the game, then
// Tab, Left and Return press はい(Y) and the game ends by its quit path.
TEST(MessageBoxKeys, TheQuitQuestionAnswersFromTheKeyboard) {
  kvtest::TempDir dir;
  // Each line is a frame, an action and its argument. The keys come at least one frame after the
  // close that raises the question, and each is released before the next is pressed. The numbers
  // are Windows virtual key codes.
  ASSERT_TRUE(kvtest::WriteText(dir / "input.txt",
                                "30 close\n"
                                "31 key-down 78   # N\n31 key-up 78\n"
                                "40 close\n"
                                "41 key-down 9    # Tab: the focus to いいえ(N)\n41 key-up 9\n"
                                "42 key-down 37   # Left: back to はい(Y)\n42 key-up 37\n"
                                "43 key-down 13   # Return presses it\n43 key-up 13\n"));
  // No frame limit is passed, so the game ends only if the second question really takes its Yes.
  kvtest::GameProcess run(std::string(KV_BINARY_DIR) + "/sample-game", {},
                          kvtest::IsolatedGameEnv(dir.path(), {{"KV_MSGBOX_INTERACTIVE", "1"},
                                                               {"KV_INPUT_SCRIPT", dir / "input.txt"},
                                                               {"KV_MSGBOX_LOG", dir / "boxes.txt"}}),
                          dir / "stderr.txt");
  ASSERT_EQ(run.Wait(), 0) << ReadText(dir / "stderr.txt");
  std::vector<std::string> answers;
  for (const std::string& line : kvtest::SplitLines(ReadText(dir / "boxes.txt"))) {
    // The answer is the last tab-separated field of the log line. Without a tab, npos + 1 wraps to
    // 0 and the whole line is kept, which then fails the comparison.
    if (line.find("退出游戏") != std::string::npos) answers.push_back(line.substr(line.rfind('\t') + 1));
  }
  // 7 is the No of the first close and 6 the Yes of the second. A third question, or a lost one,
  // changes the length of the list.
  EXPECT_EQ(answers, (std::vector<std::string>{"7", "6"})) << ReadText(dir / "boxes.txt");
}

}  // namespace
