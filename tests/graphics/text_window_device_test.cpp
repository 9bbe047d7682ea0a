// Text windows on the real headless device: sheets whose cells carry their glyph number as colour,
// so each pixel of the frame tells which cell of which sheet was drawn there.
#include "draw_fixture.h"
#include "graphics/glyph_tables.h"

namespace kvtest {
namespace {

class TextWindowDeviceTest : public GraphicsTest {
 protected:
  // The first row of cells of sheet variant v: cell g in colour (g, 50 v, 200), opaque.
  void LoadSheet(int32_t v) {
    const int32_t pitch = SheetCellPitch(v);
    auto cells = Picture(kSheetColumns * pitch, pitch, [&](int32_t x, int32_t) {
      return 0xFF000000u | static_cast<uint32_t>(x / pitch) << 16 | static_cast<uint32_t>(50 * v) << 8 | 200u;
    });
    ASSERT_EQ(LoadPicture(452 + v, "sheet" + std::to_string(v) + ".tga", kSheetColumns * pitch, pitch, cells), 1);
  }
};

TEST_F(TextWindowDeviceTest, OutlineAndBodyCellsLandWhereTheLayoutPutsThem) {
  for (int32_t v = 0; v < 4; ++v) LoadSheet(v);
  // Font 28, cells 32 in 40; spacing 60 keeps the single-byte cells apart (advance 44).
  ASSERT_EQ(CreateTextWindow(452, 5, "AB", 28, 10, 2, 60, 4, 32, 40, 1, 255, 255, 255, 255, 255, 255, 0), 1);
  ASSERT_EQ(CreateTextWindowObject(1, 5, 0, 1), 1);
  ASSERT_EQ(Render(), 1);
  const uint32_t a = static_cast<uint32_t>(MapSjisToGlyph('A', 1)), b = static_cast<uint32_t>(MapSjisToGlyph('B', 1));
  EXPECT_TRUE(Near(Pixel(20, 24), a << 16 | 0x00C8)) << "body of A from sheet 0";
  EXPECT_TRUE(Near(Pixel(2, 6), a << 16 | 50 << 8 | 0xC8)) << "outline of A from sheet 1";
  EXPECT_TRUE(Near(Pixel(64, 24), b << 16 | 0x00C8)) << "body of B";
  EXPECT_TRUE(Near(Pixel(46, 42), b << 16 | 50 << 8 | 0xC8)) << "outline of B";
  EXPECT_EQ(Pixel(42, 24), 0u) << "between the cells";
  EXPECT_EQ(Pixel(20, 50), 0u) << "below the line";
  EXPECT_EQ(gTextWindows[5].EndReached, 1);
  ClearTextWindow(5);
}

}  // namespace
}  // namespace kvtest
