// Pixel tests of shapes and composite objects: polygons, clears, circles and outlines, the line
// grid, the nine-slice frame, ASCII strings with line feeds and numbers.
#include "draw_fixture.h"

namespace kvtest {
namespace {

// The sheet helpers give every cell of a sheet a flat colour that encodes its index in the red
// channel, so one pixel of the finished frame tells which cell was drawn there. The colours stay
// distinct and within a byte up to cell 117 (20 + 117 * 2 = 254).
class DrawKindsTest : public GraphicsTest {
 protected:
  // A sheet of cells of 8 x 8, cell i coloured CellColour(i).
  static uint32_t CellColour(int32_t i) { return 0xFF000000u | static_cast<uint32_t>(20 + i * 2) << 16 | 0x80u << 8 | 0x40u; }
  // Cells are numbered row by row through integer division: with 3 columns the texel (17, 9) gives
  // 9 / 8 * 3 + 17 / 8 = 5.
  int32_t LoadSheet(int32_t slot, const char* name, int32_t columns, int32_t rows) {
    return LoadPicture(slot, name, columns * 8, rows * 8,
                       Picture(columns * 8, rows * 8, [&](int32_t x, int32_t y) { return CellColour(y / 8 * columns + x / 8); }), 1);
  }
  // Samples near the middle of an 8 x 8 cell whose top left corner is (x, y), away from its edges.
  // Pixel drops alpha, hence the mask on the expected colour.
  bool CellIs(int32_t x, int32_t y, int32_t cell) { return Pixel(x + 4, y + 4) == (CellColour(cell) & 0xFFFFFF); }
};

TEST_F(DrawKindsTest, ShapesDrawTheirOwnColourWhateverCameBefore) {
  // A render-target texture drawn first leaves its stage settings behind; the shape must not care.
  ASSERT_EQ(CreateBlankTexture(3, 16, 16), 1);
  // Priority 0 puts this object before the two shapes, so its state is the one they inherit.
  CreateTextureObject(1, 3, 0, 1);
  SetObjectAlpha(1, 40);
  CreateShapeObject(2, 4, 1, 1);
  SetObjectDestRect(2, 100, 100, 50, 50);
  SetObjectColor(2, 255, 10, 200, 30);
  CreateShapeObject(3, 3, 2, 1);
  // The slanted side runs along x + y = 500. (310, 110) sums to 420 and is inside; (390, 190) sums
  // to 580 and is outside, although the triangle's bounding box contains it.
  SetObjectCorners(3, 300, 100, 400, 100, 300, 200, 0, 0);
  SetObjectColor(3, 128, 255, 255, 255);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(120, 120), 0x0AC81Eu);
  EXPECT_TRUE(Near(Pixel(310, 110), 0x808080u)) << "alpha 128 over black";
  EXPECT_EQ(Pixel(390, 190), 0u) << "outside the triangle";
}

TEST_F(DrawKindsTest, ClearEmptiesTheCurrentTarget) {
  ASSERT_EQ(CreateBlankTexture(3, 16, 16), 1);
  CreateShapeObject(1, 4, 0, 1);
  SetObjectColor(1, 255, 255, 0, 0);
  SetObjectTargetTexture(1, 3);
  ASSERT_EQ(Render(), 1);
  uint32_t px[16 * 16];
  ASSERT_EQ(ReadBackTexture(3, reinterpret_cast<uint8_t*>(px)), 1);
  EXPECT_EQ(px[0], 0xFFFF0000u);
  CreateShapeObject(2, 4, 1, 1);
  // The red shape still exists and paints the texture again in this frame. The clear has the
  // higher priority and runs after it, so an empty texel can only come from the clear.
  SetObjectTexture(2, kTexClear);
  SetObjectTargetTexture(2, 3);
  ASSERT_EQ(Render(), 1);
  ASSERT_EQ(ReadBackTexture(3, reinterpret_cast<uint8_t*>(px)), 1);
  EXPECT_EQ(px[0], 0u) << "transparent black";
}

TEST_F(DrawKindsTest, CirclesAndOutlines) {
  CreateEllipseObject(1, 64, 1, 0, 1);
  SetObjectDestRect(1, 100, 100, 100, 60);  // the radius comes from the width alone
  SetObjectColor(1, 255, 255, 255, 0);
  CreateEllipseObject(2, 64, 0, 0, 1);
  SetObjectDestRect(2, 400, 100, 100, 100);
  SetObjectColor(2, 255, 0, 255, 255);
  CreateEllipseObject(3, 0, 1, 0, 1);
  SetObjectDestRect(3, 700, 100, 100, 100);
  SetObjectColor(3, 255, 255, 0, 0);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(150, 150), 0xFFFF00u);
  // Width 100 gives a radius of 50 around (150, 150), so the circle reaches down to y = 200 while
  // the rectangle ends at y = 160.
  EXPECT_EQ(Pixel(150, 195), 0xFFFF00u) << "below the rectangle: still inside the circle";
  EXPECT_EQ(Pixel(150, 205), 0u);
  // (106, 106) lies 44 pixels from the centre on both axes, about 62 in distance and so beyond the
  // radius of 50.
  EXPECT_EQ(Pixel(106, 106), 0u) << "the corner of the rectangle is outside";
  EXPECT_EQ(Pixel(450, 150), 0u) << "an outline leaves the centre";
  int lit = 0;
  // The rightmost point is at x = 500. A few columns are searched because the exact one depends on
  // how the line is rasterized.
  for (int32_t x = 497; x <= 501; ++x) lit += Pixel(x, 150) == 0x00FFFFu;
  EXPECT_GE(lit, 1) << "the outline passes through the rightmost point";
  EXPECT_EQ(Pixel(750, 150), 0u) << "no segments, nothing drawn";
}

TEST_F(DrawKindsTest, LineGridSteps) {
  CreateGridObject(1, 20, 0, 1);
  SetObjectDestRect(1, 0, 0, 100, 60);
  SetObjectColor(1, 255, 0, 255, 0);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(40, 30), 0x00FF00u) << "vertical line at 40";
  EXPECT_EQ(Pixel(50, 40), 0x00FF00u) << "horizontal line at 40";
  EXPECT_EQ(Pixel(50, 30), 0u);
  // 120 is a multiple of the step 20, so only the grid's width of 100 keeps this pixel dark.
  EXPECT_EQ(Pixel(120, 30), 0u) << "no line past the grid";
  // A grid takes its step from the object's filter value, so this sets the step itself.
  SetObjectFilter(1, 0);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(40, 30), 0u) << "a step of 0 draws nothing";
}

TEST_F(DrawKindsTest, NineSliceFrameKeepsItsCorners) {
  ASSERT_EQ(LoadSheet(1, "frame.tga", 3, 3), 1);
  CreateFrameObject(1, 1, 0, 1);
  SetObjectSourceRect(1, 0, 0, 24, 24);
  // Corners of 8 x 8 put the right column at 400 + 100 - 8 = 492 and the bottom row at 400 + 60 -
  // 8 = 452. The cells between them stretch to fill the rest.
  SetObjectDestRect(1, 400, 400, 100, 60);
  ASSERT_EQ(Render(), 1);
  EXPECT_TRUE(CellIs(400, 400, 0));
  EXPECT_TRUE(CellIs(492, 400, 2));
  EXPECT_TRUE(CellIs(400, 452, 6));
  EXPECT_TRUE(CellIs(492, 452, 8));
  EXPECT_TRUE(CellIs(440, 420, 4));
  EXPECT_TRUE(CellIs(440, 400, 1));
  EXPECT_TRUE(CellIs(400, 430, 3));
  EXPECT_EQ(Pixel(407, 407), CellColour(0) & 0xFFFFFF) << "corners keep 8 x 8";
  EXPECT_EQ(Pixel(408, 408), CellColour(4) & 0xFFFFFF);
}

TEST_F(DrawKindsTest, StringWithLineFeed) {
  ASSERT_EQ(LoadSheet(1, "font.tga", 16, 6), 1);
  // The escape ends at the exclamation mark, which is no hex digit. The sheet's 96 cells hold the
  // codes 32 to 127, so 0xC8 would be cell 168, past its end.
  CreateStringObject(1, 1, 0, 1, "AB\nC D\xC8!");
  SetObjectRect(1, 100, 100, 0, 0, 8, 8);
  ASSERT_EQ(Render(), 1);
  EXPECT_TRUE(CellIs(100, 100, 'A' - 32));
  EXPECT_TRUE(CellIs(108, 100, 'B' - 32));
  EXPECT_TRUE(CellIs(100, 108, 'C' - 32));
  // Cell 0, the one for the space, is not black in this sheet, so drawing it would show here.
  EXPECT_EQ(Pixel(112, 112), 0u) << "a space advances without drawing";
  EXPECT_TRUE(CellIs(116, 108, 'D' - 32));
  EXPECT_EQ(Pixel(128, 112), 0u) << "a byte outside the sheet leaves its cell empty";
  EXPECT_TRUE(CellIs(132, 108, '!' - 32));
}

TEST_F(DrawKindsTest, NumbersByDigitCount) {
  ASSERT_EQ(LoadSheet(1, "digits.tga", 10, 1), 1);
  struct Case {
    int32_t value, count;
    std::vector<int32_t> cells;  // the digit in each cell from x = 300, -1 empty
  };
  // A positive count pads with empty cells on the left, a negative one pads with zeros, and 0
  // shows just the digits needed. A count too small keeps the low digits, so 1234 with count 2
  // gives 34, and a minus sign is not drawn. The closing -1 of each row checks that no further
  // digit follows.
  const Case cases[] = {
      {7, 3, {-1, -1, 7, -1}},
      {7, -3, {0, 0, 7, -1}},
      {0, 0, {0, -1}},
      {1234, 2, {3, 4, -1}},
      {905, 0, {9, 0, 5, -1}},
      {-42, 0, {4, 2, -1}},
  };
  for (const Case& c : cases) {
    ReleaseAllObjects();
    CreateNumberObject(1, 1, 0, 1, c.value, c.count, 2);
    SetObjectRect(1, 300, 300, 0, 0, 8, 8);
    ASSERT_EQ(Render(), 1);
    for (size_t i = 0; i < c.cells.size(); ++i) {
      // Digits are 10 pixels apart: the cell width of 8 plus the spacing of 2 given to
      // CreateNumberObject.
      int32_t x = 300 + static_cast<int32_t>(i) * 10;
      if (c.cells[i] < 0) {
        EXPECT_EQ(Pixel(x + 4, 304), 0u) << c.value << "/" << c.count << " cell " << i;
      } else {
        EXPECT_TRUE(CellIs(x, 300, c.cells[i])) << c.value << "/" << c.count << " cell " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kvtest
