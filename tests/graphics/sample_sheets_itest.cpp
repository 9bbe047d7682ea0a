// The sample game's glyph sheets (made by kv-glyphs) drawn through a text window on the device.
#include <filesystem>

#include "draw_fixture.h"
#include "platform/text.h"

namespace kvtest {
namespace {

class SampleSheetsTest : public GraphicsTest {};

TEST_F(SampleSheetsTest, OneFrameShowsTheKanjiWithItsOutline) {
  const std::filesystem::path sheets = std::filesystem::path(KV_BINARY_DIR) / "sample-game" / "fon";
  ASSERT_TRUE(std::filesystem::exists(sheets)) << "the sample game is built with the program";
  std::filesystem::create_directory_symlink(sheets, dir_ / "fon");
  const char* names[4] = {"本体80.tga", "袋影80.tga", "14pt本体.tga", "14pt袋.tga"};
  for (int32_t k = 0; k < 4; ++k) {
    std::string name = plat::Utf8ToCp932(names[k]);
    ASSERT_EQ(LoadImageTexture(452 + k, name.c_str(), 0x805, 0, 0, nullptr, nullptr, 256, "fon", 256, 0), 1) << k;
  }
  Background(0, 0x0000FF);
  std::string text = plat::Utf8ToCp932("亜");
  ASSERT_EQ(CreateTextWindow(452, 5, text.c_str(), 28, 10, 2, 2, 4, 32, 40, 1, 255, 255, 255, 0, 0, 0, 0), 1);
  ASSERT_EQ(CreateTextWindowObject(1, 5, 0, 1), 1);
  MoveObject(1, 100, 100);
  ASSERT_EQ(Render(), 1);
  // The cell lies at (100, 104)-(140, 144): white strokes, black outline around them, blue elsewhere.
  int32_t white = 0, black = 0;
  for (int32_t y = 104; y < 144; ++y) {
    for (int32_t x = 100; x < 140; ++x) {
      uint32_t p = Pixel(x, y);
      if (p == 0xFFFFFF) ++white;
      if (p == 0x000000) ++black;
    }
  }
  EXPECT_GT(white, 100) << "the strokes of the kanji";
  EXPECT_GT(black, 100) << "its outline";
  EXPECT_EQ(Pixel(120, 90), 0x0000FFu);
  EXPECT_EQ(Pixel(150, 124), 0x0000FFu);
  ClearTextWindow(5);
}

}  // namespace
}  // namespace kvtest
