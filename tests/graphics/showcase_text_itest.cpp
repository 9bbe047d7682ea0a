// The showcase's text scene on the headless device: the page is revealed section by section, up to
// the last line after the hanging "。".
#include "draw_fixture.h"
#include "lib/showcase_text.h"

namespace kvtest {
namespace {

class ShowcaseTextTest : public GraphicsTest {
 protected:
  // Bright pixels in a band of the page.
  int32_t BrightIn(int32_t top, int32_t bottom) {
    Refresh();
    int32_t n = 0;
    for (int32_t y = top; y < bottom; ++y) {
      for (int32_t x = kvtool::kTextShowcaseLeft; x < kvtool::kTextShowcaseRight; ++x) {
        if ((Pixel(x, y) & 0xFF) > 0xE0) ++n;
      }
    }
    return n;
  }
};

TEST_F(ShowcaseTextTest, ThePageIsRevealedToItsLastLine) {
  ASSERT_TRUE(kvtool::WriteTextShowcaseFiles(dir_.path()));
  ASSERT_TRUE(kvtool::BuildTextShowcaseScene());
  const int32_t line1 = kvtool::kTextShowcaseTop + 20, line4 = kvtool::kTextShowcaseTop + 150;
  kvtool::AnimateTextShowcase(0);
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  EXPECT_EQ(BrightIn(line1, line1 + 40), 0) << "budget 0: nothing yet";
  for (int frame = 1; frame < 145; ++frame) {
    kvtool::AnimateTextShowcase(frame);
    ASSERT_EQ(RenderFrame(0, 0, 0), 1);
  }
  EXPECT_GT(BrightIn(line1, line1 + 40), 200);
  EXPECT_GT(BrightIn(line4, line4 + 40), 100) << "the line after the hanging full stop";
  EXPECT_EQ(BrightIn(line4 + 50, kvtool::kTextShowcaseBottom), 0);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace kvtest
