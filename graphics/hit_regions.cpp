// Click regions in 48 groups of 128, the hover test, grid hit tests, the cursor warp to a region
// and the two debug aids that show the regions as shapes.
#include <cstdint>

#include "core/report.h"
#include "graphics/input.h"
#include "graphics/input_internal.h"
#include "graphics/object.h"

// Holds rectangles in logical screen coordinates, grouped so that only the group named in
// gMouseState takes part in the hover test. A region with state 0 is off but keeps its rectangle,
// and every search here returns the lowest matching index, so lower indices win where regions
// overlap. Setters and getters check their indices and log bad ones. The markers and the overlay
// copy the regions into shape objects when called, so later changes to a region show only after
// another call.
HitRegion gHitRegions[kHitGroupCount][kHitRegionsPerGroup] = {};

namespace {

// These 128 object numbers match the 128 regions of one group: region i is drawn as object 1023 -
// i.
constexpr int32_t kMarkerTop = 1023, kMarkerBottom = 896;
// Overlay objects are numbered downwards from here to the floor, which leaves room for 647 shapes
// out of the 6144 possible regions.
constexpr int32_t kOverlayTop = 2046;
// The overlay is a debug aid: it stops above the objects the screens and the stage own (up to
// 1396), so a full set of groups never reaches them.
constexpr int32_t kOverlayFloor = 1400;
constexpr int32_t kRegionPriority = 20000;

// Number of overlay shapes now in existence. They occupy consecutive numbers below kOverlayTop, so
// this count alone tells the next call which objects to release.
int32_t gOverlayMade = 0;
uint32_t gOverlayFrame = 0;

bool GroupOk(int32_t group, const char* what) {
  if (group >= 0 && group < kHitGroupCount) return true;
  DebugLog("%s: region group %d is not 0..47\n", what, group);
  return false;
}

bool RegionOk(int32_t group, int32_t index, const char* what) {
  if (!GroupOk(group, what)) return false;
  if (index >= 0 && index < kHitRegionsPerGroup) return true;
  DebugLog("%s: region %d is not 0..127\n", what, index);
  return false;
}

// The right and bottom edges are exclusive: x = 100 with width 50 covers 100..149, and two regions
// placed side by side never both match. A width or height of 0 or less contains nothing.
bool Contains(const HitRegion& r, int32_t x, int32_t y) {
  return r.state != 0 && r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and move
// the region to the other side of the screen.
int16_t Clip16(int32_t v) { return static_cast<int16_t>(v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : v)); }

void MakeShape(int32_t object, const HitRegion& r) {
  CreateShapeObject(object, 4, kRegionPriority, 1);
  SetObjectDestRect(object, r.x, r.y, r.width, r.height);
  SetObjectBlendMode(object, 1);
}

}  // namespace

int32_t HoverTest(int32_t x, int32_t y) {
  const MouseState& m = gMouseState;
  if (x < 1 || x > m.logicalWidth || y < 1 || y > m.logicalHeight) return -1;
  if (m.activeGroup < 0 || m.activeGroup >= kHitGroupCount) return -1;
  const HitRegion* group = gHitRegions[m.activeGroup];
  for (int32_t i = 0; i < kHitRegionsPerGroup; ++i) {
    if (Contains(group[i], x, y)) return i;
  }
  return -1;
}

// The 64-bit sums keep the grid's extent from overflowing. A cell size of 0 gives an extent of 0,
// so the test fails before the division. Outside the grid both outputs become -1, even if one axis
// alone would have matched.
int32_t HitTestGrid(int32_t* column, int32_t* row, int32_t x0, int32_t y0, int32_t cellWidth, int32_t cellHeight,
                    int32_t columns, int32_t rows) {
  const int64_t dx = static_cast<int64_t>(gMouseState.x) - x0, dy = static_cast<int64_t>(gMouseState.y) - y0;
  if (dx >= 0 && dy >= 0 && dx < static_cast<int64_t>(cellWidth) * columns &&
      dy < static_cast<int64_t>(cellHeight) * rows) {
    if (column) *column = static_cast<int32_t>(dx / cellWidth);
    if (row) *row = static_cast<int32_t>(dy / cellHeight);
    return 1;
  }
  if (column) *column = -1;
  if (row) *row = -1;
  return 0;
}

// Column and row are found independently, so a pointer in a gap between columns can still report a
// valid row while the result is 0. With cells of 32 and gaps of 8, dx = 70 gives 70 % 40 = 30,
// inside column 1, but dx = 75 gives 35 and lies in the gap. No gap is counted after the last
// cell.
int32_t HitTestGridWithGaps(int32_t* column, int32_t* row, int32_t x0, int32_t y0, int32_t cellWidth,
                            int32_t cellHeight, int32_t gapX, int32_t gapY, int32_t columns, int32_t rows) {
  const int64_t dx = static_cast<int64_t>(gMouseState.x) - x0, dy = static_cast<int64_t>(gMouseState.y) - y0;
  const int64_t px = static_cast<int64_t>(cellWidth) + gapX, py = static_cast<int64_t>(cellHeight) + gapY;
  int32_t c = -1, r = -1;
  // A pitch of 0 or less has no cells to find.
  if (px > 0 && dx >= 0 && dx < px * columns - gapX && dx % px < cellWidth) c = static_cast<int32_t>(dx / px);
  if (py > 0 && dy >= 0 && dy < py * rows - gapY && dy % py < cellHeight) r = static_cast<int32_t>(dy / py);
  if (column) *column = c;
  if (row) *row = r;
  return c >= 0 && r >= 0 ? 1 : 0;
}

// A bad group leaves the current one active. The range check also guarantees that the value fits
// the 8-bit field.
void SetActiveHitGroup(int32_t group) {
  if (GroupOk(group, "SetActiveHitGroup")) gMouseState.activeGroup = static_cast<int8_t>(group);
}

int32_t GetActiveHitGroup() { return gMouseState.activeGroup; }

void SetHitRegion(int32_t group, int32_t index, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  if (!RegionOk(group, index, "SetHitRegion")) return;
  gHitRegions[group][index] = {static_cast<uint8_t>(state), Clip16(x), Clip16(y), Clip16(width), Clip16(height)};
}

// A result of 0 means either a disabled region, whose rectangle is still written, or a bad index,
// where the outputs are left untouched; callers should give them values beforehand.
int32_t GetHitRegion(int32_t group, int32_t index, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  if (!RegionOk(group, index, "GetHitRegion")) return 0;
  const HitRegion& r = gHitRegions[group][index];
  if (x) *x = r.x;
  if (y) *y = r.y;
  if (width) *width = r.width;
  if (height) *height = r.height;
  return r.state;
}

void SetHitRegionFlag(int32_t group, int32_t index, int32_t state) {
  if (RegionOk(group, index, "SetHitRegionFlag")) gHitRegions[group][index].state = static_cast<uint8_t>(state);
}

void DisableHitRegion(int32_t group, int32_t index) {
  if (RegionOk(group, index, "DisableHitRegion")) gHitRegions[group][index].state = 0;
}

int32_t GetHitRegionFlag(int32_t group, int32_t index) {
  return RegionOk(group, index, "GetHitRegionFlag") ? gHitRegions[group][index].state : 0;
}

void ClearHitGroup(int32_t group) {
  if (!GroupOk(group, "ClearHitGroup")) return;
  for (HitRegion& r : gHitRegions[group]) r.state = 0;
}

void ClearAllHitGroups() {
  for (auto& group : gHitRegions) {
    for (HitRegion& r : group) r.state = 0;
  }
}

// The first argument is ignored. Unlike HoverTest, this searches whichever group is asked for,
// active or not, at the current mouse position.
int32_t FindHitRegion(int32_t, int32_t group) {
  if (!GroupOk(group, "FindHitRegion")) return -1;
  for (int32_t i = 0; i < kHitRegionsPerGroup; ++i) {
    if (Contains(gHitRegions[group][i], gMouseState.x, gMouseState.y)) return i;
  }
  return -1;
}

// Returns the stored hover index rather than searching again. Condition -1 asks for the hover
// alone, 0..7 also require a press of that button, and from 8 on a repeat of button condition - 8,
// so 9 means button 1 repeating.
int32_t GetHoveredRegion(int32_t condition) {
  if (gMouseState.windowActive == 0) return -1;
  if (condition == -1) return gMouseState.hovered;
  if (condition < -1) return -1;
  const bool clicked = condition < 8 ? IsMouseButtonPressedInScreen(condition) != 0
                                     : IsMouseButtonRepeatInScreen(condition - 8) != 0;
  return clicked ? gMouseState.hovered : -1;
}

void WarpCursorToRegion(plat::WindowHandle window, int32_t group, int32_t index) {
  if (index < 0 || gMouseState.windowActive == 0 || !RegionOk(group, index, "WarpCursorToRegion")) return;
  const HitRegion& r = gHitRegions[group][index];
  if (r.state == 0) return;
  float s, offX, offY;
  LetterBox(&s, &offX, &offY);
  // Shifts by the letterbox offset, then scales to client pixels, landing 2 pixels inside the
  // lower left corner. With scale 1.5 and no offset, x = 100 gives 152 and a bottom edge of 200
  // gives 298.
  const int32_t x = static_cast<int32_t>((r.x + offX) * s + 2.0f);
  const int32_t y = static_cast<int32_t>((r.y + r.height + offY) * s - 2.0f);
  WarpCursorClient(window, x, y);
}

// Old markers are released before the group is checked, so a call with a bad group still removes
// them.
void ShowRegionMarkers(int32_t group) {
  ReleaseRegionMarkers();
  if (!GroupOk(group, "ShowRegionMarkers")) return;
  for (int32_t i = 0; i < kHitRegionsPerGroup; ++i) {
    const HitRegion& r = gHitRegions[group][i];
    if (r.state == 0) continue;
    MakeShape(kMarkerTop - i, r);
    SetObjectColor(kMarkerTop - i, 128, 255, 0, 0);
  }
}

void ReleaseRegionMarkers() {
  for (int32_t object = kMarkerTop; object >= kMarkerBottom; --object) ReleaseObject(object);
}

// Mode -1 only removes the overlay, 0 shows the active group and other values show all groups.
// Each call rebuilds the shapes and advances the frame counter, so the pulse moves only as often
// as this is called.
void ShowHitRegionOverlay(int32_t mode) {
  static constexpr uint8_t kColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                             {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  for (int32_t i = 0; i < gOverlayMade; ++i) ReleaseObject(kOverlayTop - i);
  gOverlayMade = 0;
  const uint32_t frame = gOverlayFrame++;
  if (mode == -1) return;
  const int32_t active = gMouseState.activeGroup;
  const int32_t phase = static_cast<int32_t>(frame % 128u);
  // A triangle wave over 128 calls: 32 at phase 0, 96 at phase 64 and back to 33 at phase 127.
  const int32_t pulse = 32 + (phase < 64 ? phase : 128 - phase);
  for (int32_t group = 0; group < kHitGroupCount; ++group) {
    if (mode == 0 && group != active) continue;
    for (int32_t i = 0; i < kHitRegionsPerGroup; ++i) {
      const HitRegion& r = gHitRegions[group][i];
      if (r.state == 0) continue;
      const int32_t object = kOverlayTop - gOverlayMade;
      // Leaving early is consistent, because gOverlayMade already counts exactly the shapes made
      // so far; regions in later groups simply go without one.
      if (object < kOverlayFloor) return;
      MakeShape(object, r);
      SetObjectLayers(object, 3);
      // Inactive groups get a constant 64, the active group pulses, and its hovered region gets 0,
      // which sets it apart from its neighbours.
      const int32_t alpha = group != active ? 64 : (i == gMouseState.hovered ? 0 : pulse);
      const uint8_t* c = kColours[group % 6];
      SetObjectColor(object, alpha, c[0], c[1], c[2]);
      ++gOverlayMade;
    }
  }
}
