// The sample game's stage sources: every layout draws, at the size the stage expects of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "lib/native_files.h"
#include "lib/stage_images.h"

namespace kvtest {
namespace {

// Walks the sample's three source folders, draws each .layout file in memory and compares the
// result with the size listed for its name. The totals at the end make sure that the walk found
// the expected files.
TEST(StageSample, EveryLayoutDrawsAtItsSize) {
  const std::map<std::string, std::pair<int, int>> sizes = {
      {"B000100", {1280, 720}}, {"B000110", {1280, 720}}, {"B000200", {1920, 720}},
      {"v000001", {1280, 720}}, {"h000001", {1280, 720}}, {"calender_00", {1280, 720}},
      {"calender_01", {1280, 720}}, {"calender_10", {472, 48}}, {"calender_11", {728, 32}},
  };
  int drawn = 0, characters = 0;
  for (const char* folder : {"bak", "char", "gcn"}) {
    for (const auto& e : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/sample/" + folder)) {
      if (e.path().extension() != ".layout") continue;
      std::string text, error;
      ASSERT_TRUE(kvtool::ReadTextFile(e.path().string(), &text));
      kvtool::TgaFixture t;
      ASSERT_TRUE(kvtool::DrawLayout(text, &t, &error)) << e.path() << ": " << error;
      std::string name = e.path().stem().string();
      auto it = sizes.find(name);
      // A layout missing from the table only has to draw; characters have just the height limit
      // below.
      if (it != sizes.end()) {
        EXPECT_EQ(t.width, it->second.first) << name;
        EXPECT_EQ(t.height, it->second.second) << name;
      }
      if (std::string(folder) == "char") {
        ++characters;
        EXPECT_LE(t.height, 720) << name;
      }
      ++drawn;
    }
  }
  // Exact totals catch a layout that was added or lost, which the lookup by name would not notice.
  EXPECT_EQ(drawn, 13);
  EXPECT_EQ(characters, 4);
}

}  // namespace
}  // namespace kvtest
