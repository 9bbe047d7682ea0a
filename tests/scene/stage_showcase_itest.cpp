// The stage showcase runs headless in both render modes on a game folder built from the sample's
// sources, and leaves a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/image_writer.h"
#include "lib/native_files.h"
#include "lib/showcase_stage.h"
#include "lib/stage_images.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

// Builds a runnable game folder from the sample's sources and runs the stage showcase on it twice,
// once per render mode. Shaders are copied, layouts are drawn into TGA pictures and the transition
// masks are computed, so no built sample game is needed. Both runs share that folder and write
// their own PNG; a run is judged by its exit code and the size of that file.
void BuildGame(const std::string& game) {
  for (const char* folder : {"bak", "char", "gcn"}) {
    std::filesystem::create_directories(game + "/" + folder + "/buf");
    for (const auto& e : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/sample/" + folder)) {
      std::string out = game + "/" + folder + "/" + e.path().stem().string();
      if (e.path().extension() == ".psh") {
        std::filesystem::copy_file(e.path(), game + "/" + folder + "/" + e.path().filename().string());
      } else if (e.path().extension() == ".layout") {
        std::string text, error;
        kvtool::TgaFixture t;
        ASSERT_TRUE(kvtool::ReadTextFile(e.path().string(), &text));
        ASSERT_TRUE(kvtool::DrawLayout(text, &t, &error)) << error;
        ASSERT_TRUE(kvtool::WriteFileBytes(out + ".tga", kvtool::MakeTga(t)));
      }
    }
  }
  const char* masks[] = {"ramp", "radial", "blinds"};
  for (int i = 0; i < 3; ++i) {
    kvtool::BmpFixture m;
    ASSERT_TRUE(kvtool::MakeMask(masks[i], 1280, 720, &m));
    // The masks become f0001.bmp, f0002.bmp and f0003.bmp, in the order of the array.
    ASSERT_TRUE(kvtool::WriteFileBytes(game + "/gcn/f000" + std::to_string(i + 1) + ".bmp", kvtool::MakeBmp(m)));
  }
  std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/sample/game_content.ini", game + "/game_content.ini");
}

TEST(StageShowcase, RunsHeadlessInBothRenderModes) {
  ScopedEnv headless("KV_HEADLESS", "1");
  TempDir dir;
  std::string game = dir / "game";
  BuildGame(game);
  std::string home = std::filesystem::current_path().string();
  for (bool simple : {false, true}) {
    std::string png = dir / (simple ? "simple.png" : "full.png");
    std::vector<std::string> args = {"kv-showcase", "--stage", "--game", game, "--frames", "40", "--png", png};
    if (simple) args.push_back("--simple");
    std::vector<char*> argv;
    // argv points into the strings of args, so --simple has to be added before this loop: a later
    // push_back could move them.
    for (std::string& a : args) argv.push_back(a.data());
    EXPECT_EQ(kvtool::RunStageShowcase(static_cast<int>(argv.size()), argv.data()), 0) << simple;
    // Goes back to the starting folder so that the second run begins where the first did.
    std::filesystem::current_path(home);
    EXPECT_GT(std::filesystem::file_size(png), 1000u) << simple;
  }
}

}  // namespace
}  // namespace kvtest
