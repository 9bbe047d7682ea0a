// The whole program, headless, on the sample game: sound starts with the sample's archives and
// no box is shown on the way but the quit question of the scripted exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/game_process.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;

TEST(SampleSound, TheSampleGameStartsSoundWithoutABox) {
  kvtest::TempDir dir;
  ASSERT_TRUE(kvtest::WriteText(dir / "placeholder", ""));
  const std::string log = dir / "stderr.txt", boxes = dir / "boxes.txt";
  kvtest::GameProcess run(std::string(KV_BINARY_DIR) + "/sample-game", {},
                          kvtest::IsolatedGameEnv(dir.path(), {{"KV_EXIT_AFTER_FRAMES", "120"}, {"KV_MSGBOX_LOG", boxes}}),
                          log);
  ASSERT_EQ(run.Wait(), 0) << ReadText(log);
  const std::vector<std::string> shown = kvtest::SplitLines(ReadText(boxes));
  ASSERT_EQ(shown.size(), 1u) << ReadText(boxes);
  EXPECT_EQ(shown[0].rfind("退出游戏", 0), 0u);
}

}  // namespace
