// Click regions: the first region wins, states other than 1, the hover bounds, the hovered region
// per condition, bad numbers, the grid tests and the two debug aids.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/input.h"
#include "graphics/object.h"
#include "support/fake_input.h"

namespace {

using kvtest::ScopedFakeInput;

// Exercises the click regions, the grid tests and the debug overlays through a fake input device.
// A test registers rectangles in a group, places the cursor and runs a frame; GetHoveredRegion
// then answers from that frame, so a changed cursor, button or flag needs another frame before it
// is queried. Regions live in the shared table gHitRegions, and the overlays take entries of
// gObjects, which the last tests inspect directly.
TEST(HitRegions, OverlappingRegionsHoverTheLowerIndex) {
  ScopedFakeInput fake;
  SetActiveHitGroup(2);
  SetHitRegion(2, 9, 0, 0, 200, 200, 1);
  SetHitRegion(2, 4, 50, 50, 200, 200, 2);
  fake->cursor = {100, 100};
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetHoveredRegion(-1), 4);
  EXPECT_EQ(GetHitRegionFlag(2, 4), 2);
  EXPECT_EQ(FindHitRegion(0, 2), 4);
  // Flag 0 uncovers region 9 beneath but leaves the rectangle stored, so GetHitRegion below still
  // reports x = 50 and w = 200 while returning 0.
  SetHitRegionFlag(2, 4, 0);
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetHoveredRegion(-1), 9);
  int32_t x, y, w, h;
  EXPECT_EQ(GetHitRegion(2, 4, &x, &y, &w, &h), 0);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(w, 200);
  // The out pointers may be null when just the returned flag is wanted.
  EXPECT_EQ(GetHitRegion(2, 9, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(HitRegions, HoverNeedsOneToTheScreenEdge) {
  struct Case {
    int32_t x, y, hovered;
  } const cases[] = {{0, 100, -1}, {1, 100, 0}, {1280, 100, 0}, {1281, 100, -1}, {100, 0, -1}, {100, 720, 0}};
  ScopedFakeInput fake;
  // Reaches from -10 to 1290 and 730, past the screen on all sides, so the cursor limits alone
  // decide the result: at x = 1281 the region still matches, yet nothing is hovered.
  SetHitRegion(0, 0, -10, -10, 1300, 740, 1);
  for (const Case& c : cases) {
    fake->cursor = {c.x, c.y};
    ScopedFakeInput::Frame();
    EXPECT_EQ(GetHoveredRegion(-1), c.hovered) << c.x << ", " << c.y;
  }
}

TEST(HitRegions, HoveredRegionPerCondition) {
  ScopedFakeInput fake;
  SetHitRegion(0, 7, 0, 0, 400, 400, 1);
  fake->cursor = {100, 100};
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetHoveredRegion(-1), 7);
  EXPECT_EQ(GetHoveredRegion(0), -1);  // no click
  fake->Press(plat::VK_RBUTTON);
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetHoveredRegion(1), 7);
  EXPECT_EQ(GetHoveredRegion(0), -1);
  EXPECT_EQ(GetHoveredRegion(9), 7);  // the right button's repeat on its first frame
  EXPECT_EQ(GetHoveredRegion(5), -1);  // no such button
  // One frame later the press is no longer new, and the repeat does not fire either.
  ScopedFakeInput::Frame();
  EXPECT_EQ(GetHoveredRegion(1), -1);
  EXPECT_EQ(GetHoveredRegion(9), -1);
  ScopedFakeInput::Frame(0);
  EXPECT_EQ(GetHoveredRegion(-1), -1);  // inactive
}

TEST(HitRegions, BadNumbersChangeNothing) {
  ScopedFakeInput fake;
  SetActiveHitGroup(3);
  // A copy of the whole table, since a bad index could land in a neighbour: region 128 of group 0
  // would be region 0 of group 1.
  std::vector<HitRegion> before(&gHitRegions[0][0], &gHitRegions[0][0] + kHitGroupCount * kHitRegionsPerGroup);
  SetHitRegion(48, 0, 1, 1, 1, 1, 1);
  SetHitRegion(-1, 0, 1, 1, 1, 1, 1);
  SetHitRegion(0, 128, 1, 1, 1, 1, 1);
  SetHitRegionFlag(0, -1, 1);
  DisableHitRegion(50, 0);
  ClearHitGroup(48);
  SetActiveHitGroup(48);
  SetActiveHitGroup(-1);
  EXPECT_EQ(GetActiveHitGroup(), 3);
  EXPECT_EQ(GetHitRegionFlag(0, 128), 0);
  EXPECT_EQ(FindHitRegion(0, 48), -1);
  EXPECT_EQ(std::memcmp(before.data(), gHitRegions, sizeof gHitRegions), 0);
}

TEST(HitRegions, GridTests) {
  // The grid starts at (100, 50) with 10 x 10 cells. Without gaps, (139, 69) gives 39 / 10 = 3 and
  // 19 / 10 = 1. With gaps of 2 the pitch is 12: x = 111 is offset 11, past the 10 pixels of cell
  // 0, while 112 starts column 1. The variant with gaps judges the axes separately, so a row can
  // be reported beside column -1.
  struct Case {
    int32_t x, y, gapX, gapY;
    int32_t column, row, result;
  } const cases[] = {
      {100, 50, 0, 0, 0, 0, 1},  {139, 69, 0, 0, 3, 1, 1}, {140, 50, 0, 0, -1, -1, 0},
      {99, 50, 0, 0, -1, -1, 0}, {111, 50, 2, 2, -1, 0, 0}, {112, 50, 2, 2, 1, 0, 1},
      {111, 62, 2, 2, -1, 1, 0}, {145, 50, 2, 2, -1, 0, 0}, {100, 50, -10, 2, -1, 0, 0},  // pitch 0: no cell
  };
  ScopedFakeInput fake;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " gaps " << c.gapX << ", " << c.gapY);
    fake->cursor = {c.x, c.y};
    ScopedFakeInput::Frame();
    // 9 is no valid answer here, so an output left unwritten shows up.
    int32_t column = 9, row = 9;
    if (c.gapX == 0 && c.gapY == 0) {
      EXPECT_EQ(HitTestGrid(&column, &row, 100, 50, 10, 10, 4, 2), c.result);
    } else {
      EXPECT_EQ(HitTestGridWithGaps(&column, &row, 100, 50, 10, 10, c.gapX, c.gapY, 3, 2), c.result);
    }
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
}

TEST(HitRegions, OverlayShowsEveryGroupByColour) {
  ScopedFakeInput fake;
  SetActiveHitGroup(1);
  SetHitRegion(1, 0, 10, 20, 30, 40, 1);
  SetHitRegion(1, 1, 100, 20, 30, 40, 1);
  SetHitRegion(8, 0, 200, 20, 30, 40, 3);
  fake->cursor = {15, 25};
  ScopedFakeInput::Frame();
  ShowHitRegionOverlay(1);
  // Objects are handed out from 2046 downwards, one for each region in group order: 2046 and 2045
  // belong to group 1, 2044 to group 8.
  const uint32_t alphaOf[3] = {gObjects[2046].MultiplyColor[0] >> 24, gObjects[2045].MultiplyColor[0] >> 24,
                               gObjects[2044].MultiplyColor[0] >> 24};
  for (int32_t object : {2046, 2045, 2044}) {
    EXPECT_EQ(gObjects[object].InUse, 1) << object;
    EXPECT_EQ(gObjects[object].Priority, 20000);
    EXPECT_EQ(gObjects[object].LayerMask, 3u);
    EXPECT_EQ(gObjects[object].BlendMode, 1);
  }
  EXPECT_EQ(gObjects[2043].InUse, 0);
  EXPECT_EQ(alphaOf[0], 0u);  // hovered
  EXPECT_GE(alphaOf[1], 32u);
  EXPECT_LE(alphaOf[1], 96u);
  EXPECT_EQ(alphaOf[2], 64u);  // another group
  EXPECT_EQ(gObjects[2045].MultiplyColor[0] & 0xFFFFFF, 0x00FF00u);  // group 1 green
  EXPECT_EQ(gObjects[2044].MultiplyColor[0] & 0xFFFFFF, 0x0000FFu);  // group 8: 8 mod 6, blue
  // Corner 3 is the far one: 10 + 30 and 20 + 40.
  EXPECT_EQ(gObjects[2046].CornerX[3], 40.0f);
  EXPECT_EQ(gObjects[2046].CornerY[3], 60.0f);
  ShowHitRegionOverlay(0);  // the active group only
  EXPECT_EQ(gObjects[2045].InUse, 1);
  EXPECT_EQ(gObjects[2044].InUse, 0);
  ShowHitRegionOverlay(-1);
  EXPECT_EQ(gObjects[2046].InUse, 0);
  EXPECT_EQ(gObjects[2045].InUse, 0);
}

TEST(HitRegions, OverlayStopsAboveTheScreensObjects) {
  ScopedFakeInput fake;
  // Fills the whole table, far more regions than the 647 objects from 1400 to 2046 can show.
  for (int32_t g = 0; g < kHitGroupCount; ++g) {
    for (int32_t i = 0; i < kHitRegionsPerGroup; ++i) SetHitRegion(g, i, i, g, 4, 4, 1);
  }
  // Released first, so that finding it in use afterwards could be due to the overlay alone.
  ReleaseObject(1399);
  ShowHitRegionOverlay(1);
  EXPECT_EQ(gObjects[1400].InUse, 1);
  EXPECT_EQ(gObjects[1399].InUse, 0);
  ShowHitRegionOverlay(-1);
  EXPECT_EQ(gObjects[1400].InUse, 0);
}

TEST(HitRegions, MarkersOverOneGroup) {
  ScopedFakeInput fake;
  SetHitRegion(4, 0, 10, 10, 5, 5, 1);
  SetHitRegion(4, 2, 20, 10, 5, 5, 1);
  ShowRegionMarkers(4);
  // Region i gets object 1023 - i. Region 1 was not set, which leaves 1022 unused in between.
  EXPECT_EQ(gObjects[1023].InUse, 1);
  EXPECT_EQ(gObjects[1022].InUse, 0);
  EXPECT_EQ(gObjects[1021].InUse, 1);
  EXPECT_EQ(gObjects[1021].MultiplyColor[0], 0x80FF0000u);
  EXPECT_EQ(gObjects[1021].Priority, 20000);
  ReleaseRegionMarkers();
  EXPECT_EQ(gObjects[1023].InUse, 0);
  EXPECT_EQ(gObjects[1021].InUse, 0);
}

}  // namespace
