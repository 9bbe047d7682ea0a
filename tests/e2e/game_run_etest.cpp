// The whole program, headless, in an empty game folder: it runs a number of frames on the driven
// clock, captures the last one, exits with 0 and writes both settings files back.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/game_process.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;

std::vector<std::string> Keys(const std::string& ini) {
  std::vector<std::string> keys;
  for (const std::string& line : kvtest::SplitLines(ReadText(ini))) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  return keys;
}

TEST(GameRun, HeadlessRunCapturesExitsWithZeroAndWritesTheSettings) {
  kvtest::TempDir dir;
  ASSERT_TRUE(kvtest::WriteText(dir / "placeholder", ""));
  const std::string game = dir / "game", docs = dir / "docs";
  ASSERT_EQ(system(("mkdir -p '" + game + "'").c_str()), 0);
  const std::string png = dir / "last.png", log = dir / "stderr.txt", boxes = dir / "boxes.txt";
  kvtest::GameProcess run(game, {},
                          kvtest::IsolatedGameEnv(
                              dir.path(),
                              {{"KV_EXIT_AFTER_FRAMES", "1200"}, {"KV_CAPTURE_PNG", png}, {"KV_MSGBOX_LOG", boxes}}),
                          log);
  ASSERT_EQ(run.Wait(), 0) << ReadText(log);

  const std::vector<uint8_t> image = kvtest::ReadBytes(png);
  ASSERT_GT(image.size(), 24u);
  EXPECT_EQ(std::string(image.begin() + 1, image.begin() + 4), "PNG");
  const uint32_t width = (image[16] << 24) | (image[17] << 16) | (image[18] << 8) | image[19];
  EXPECT_EQ(width, 1280u);

  const std::string folder = docs + "/Vesk/Kovarine Tamberly";
  const std::vector<std::string> d3d = Keys(folder + "/D3D.ini");
  ASSERT_FALSE(d3d.empty());
  EXPECT_EQ(d3d.front(), "low_level");
  EXPECT_EQ(d3d.back(), "WIN_SIZE_H");
  const std::vector<std::string> system = Keys(folder + "/SYSTEM.ini");
  ASSERT_GE(system.size(), 2u);
  EXPECT_EQ(system[system.size() - 2], "window_x");
  EXPECT_EQ(system.back(), "window_y");
  EXPECT_EQ(kvtest::ReadBytes(folder + "/Sys.sav").size(), 2528384u);

  // The exit came through the quit question, answered Yes.
  EXPECT_NE(ReadText(boxes).find("退出游戏"), std::string::npos);

  // Once a second the step and draw rates: due every 16 ms (62 or 63 steps a second), and with
  // one pass every 2 ms of the driven clock 500 draws.
  const std::regex rateLine("frame:(\\d+)/(\\d+)");
  int rateLines = 0;
  for (const std::string& line : kvtest::SplitLines(ReadText(log))) {
    std::smatch m;
    if (!std::regex_match(line, m, rateLine)) continue;
    ++rateLines;
    EXPECT_GE(std::stoi(m[1]), 60) << line;
    EXPECT_LE(std::stoi(m[1]), 63) << line;
    EXPECT_EQ(std::stoi(m[2]), 500) << line;
  }
  EXPECT_GE(rateLines, 1);
}

}  // namespace
