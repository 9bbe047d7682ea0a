// The showcase's weather and layer scene, headless in both render modes on the built sample game:
// it runs past the rain to the first petals and writes the frame as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/showcase_weather.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

TEST(WeatherShowcase, RunsHeadlessInBothRenderModes) {
  ScopedEnv headless("KV_HEADLESS", "1");
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  const std::string game = std::string(KV_BINARY_DIR) + "/sample-game";
  ASSERT_TRUE(std::filesystem::exists(game + "/gcn/weather.tga")) << "build the sample game first";
  for (const char* mode : {"--weather", "--simple"}) {
    for (const char* frames : {"240"}) {
      const std::string png = dir.path() + "/w" + frames + (mode[2] == 's' ? "s" : "") + ".png";
      std::vector<std::string> args = {"kv-showcase", "--weather", mode, "--game", game, "--frames", frames, "--png", png};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      EXPECT_EQ(kvtool::RunWeatherShowcase(static_cast<int>(argv.size()), argv.data()), 0) << mode << " " << frames;
      EXPECT_GT(std::filesystem::exists(png) ? std::filesystem::file_size(png) : 0u, 1000u) << png;
    }
  }
}

}  // namespace
}  // namespace kvtest
