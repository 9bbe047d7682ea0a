// The message window on the sample game's skin, cursors and glyph sheets: every piece loads at the
// size the window cuts from it, and after a typed page the frame, the text, the name plate and the
// bar sit where the window's tables put them.
#include <filesystem>

#include "graphics/anime.h"
#include "scene/window_fixture.h"

namespace kvtest {
namespace {

class WindowSkinTest : public WindowTest {
 protected:
  void BeforeDevice() override {
    namespace fs = std::filesystem;
    const fs::path game = fs::path(KV_BINARY_DIR) / "sample-game";
    fs::copy(game / "gcn", dir_ / "gcn", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(game / "fon", dir_ / "fon", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(game / "game_content.ini", dir_ / "game_content.ini");
  }
  void LoadSheets() {
    const char* const sheets[4] = {SJIS("本体80.tga"), SJIS("袋影80.tga"), SJIS("14pt本体.tga"), SJIS("14pt袋.tga")};
    for (int32_t k = 0; k < 4; ++k) {
      ASSERT_EQ(LoadImageTexture(452 + k, sheets[k], 0x805, 0, 0, nullptr, nullptr, 256, "fon", 256, 0), 1);
    }
  }
  // Pixels in the box brighter than the window's own colours.
  int Bright(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (Ch(Pixel(x, y), 16) > 150 && Ch(Pixel(x, y), 8) > 150) ++n;
    return n;
  }
};

TEST_F(WindowSkinTest, EveryPieceLoadsAtTheSizeTheWindowCuts) {
  LoadWindowSkin();
  const struct {
    int32_t slot, w, h;
  } sizes[] = {{263, 1248, 208}, {264, 1248, 208}, {267, 360, 80}, {268, 512, 256}, {270, 128, 640},
               {271, 56, 28},    {273, 1240, 672}, {275, 56, 24},  {276, 128, 96},  {278, 264, 8},
               {279, 264, 64},   {298, 784, 216}};
  for (const auto& s : sizes) {
    int32_t w = 0, h = 0;
    GetTextureImageSize(s.slot, &w, &h);
    EXPECT_EQ(w, s.w) << s.slot;
    EXPECT_EQ(h, s.h) << s.slot;
  }
  EXPECT_EQ(GetSpritePatternCount(kCursorPageEndSprite), 1);
  EXPECT_EQ(GetSpritePatternCount(kCursorMarkSprite), 1);
  EXPECT_STRNE(GetSpeakerTableName(0), "") << "the sample's speakers";
  EXPECT_STREQ(GetSpeakerTableName(3), "") << "an empty entry";
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(WindowSkinTest, AfterATypedPageFrameTextPlateAndBarSitInPlace) {
  LoadSheets();
  LoadWindowSkin();
  OpenMessageWindow(0, 0, 0);
  AddMessageText(plat::Utf8ToCp932("サンプルの文章です。").c_str(), 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Steps(12);
  Refresh();
  // The frame: 0x101828 at "win_alpha" 207 over black, where no text or rule lies.
  EXPECT_TRUE(Near(Pixel(100, 640), 0x0D1320));
  EXPECT_EQ(Pixel(10, 600), 0u) << "left of the frame";
  EXPECT_EQ(Pixel(640, 300), 0u) << "above the window";
  // The bar below the frame: 0x182238 at alpha 192.
  EXPECT_TRUE(Near(Pixel(640, 712), 0x121A2A));
  // The text from (274, 536), the plate from (274, 508).
  EXPECT_GT(Bright(274, 550, 600, 600), 40) << "the page text";
  EXPECT_EQ(Bright(274, 610, 600, 660), 0) << "one line only";
  EXPECT_GT(Bright(274, 508, 340, 534), 10) << "the speaker's plate";
  EXPECT_EQ(Bright(20, 508, 260, 534), 0) << "the plate has slid in";
  EXPECT_TRUE(gObjects[kCursorPageEnd].Visible);
}

}  // namespace
}  // namespace kvtest
