// Two real processes: a second start with an empty command line ends at once with 0 and leaves
// the first alone; one with arguments makes the first ask its quit question, then starts itself.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/game_process.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;

TEST(SingleInstance, SecondStartEndsOrAsksTheFirstToQuit) {
  kvtest::TempDir dir;
  const std::string game = dir / "game", runtime = dir / "run";
  ASSERT_EQ(system(("mkdir -p '" + game + "' '" + runtime + "' '" + (dir / "d1") + "' '" + (dir / "d2") + "' '" +
                    (dir / "d3") + "'")
                       .c_str()),
            0);
  auto env = [&](const std::string& docs) {
    return std::map<std::string, std::string>{{"KV_HEADLESS", "1"},
                                              {"KV_DOCUMENTS_DIR", dir / docs},
                                              {"KV_REGISTRY_FILE", dir / "registry.ini"},
                                              {"XDG_RUNTIME_DIR", runtime}};
  };
  auto firstEnv = env("d1");
  // Yes to every box: warnings about the empty game folder must not take the quit question's answer.
  std::string yes = "6";
  for (int i = 0; i < 40; ++i) yes += ",6";
  firstEnv["KV_MSGBOX_ANSWERS"] = yes;
  firstEnv["KV_MSGBOX_LOG"] = dir / "first-boxes.txt";
  firstEnv["KV_CAPTURE_PNG"] = dir / "first-ready.png";
  firstEnv["KV_CAPTURE_AT"] = "2";  // written once the first is in its message loop
  kvtest::GameProcess first(game, {}, firstEnv, dir / "first.txt");
  ASSERT_TRUE(kvtest::AwaitFile(dir / "first-ready.png")) << ReadText(dir / "first.txt");

  kvtest::GameProcess empty(game, {}, env("d2"), dir / "second.txt");
  EXPECT_EQ(empty.Wait(), 0);
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(ReadText(dir / "first-boxes.txt").find("退出游戏"), std::string::npos);  // no question asked

  auto thirdEnv = env("d3");
  thirdEnv["KV_EXIT_AFTER_FRAMES"] = "5";
  kvtest::GameProcess withArguments(game, {"a", "b"}, thirdEnv, dir / "third.txt");
  EXPECT_EQ(first.Wait(), 0) << ReadText(dir / "first.txt");
  EXPECT_NE(ReadText(dir / "first-boxes.txt").find("退出游戏"), std::string::npos);
  EXPECT_EQ(withArguments.Wait(), 0) << ReadText(dir / "third.txt");
}

}  // namespace
