// The frame renderer: draw order by priority, layer masks, captures of frames and thumbnails, and
// the rebuild after a device loss.
#include <filesystem>

#include "app/shell.h"
#include "draw_fixture.h"

namespace kvtest {
namespace {

// Renders whole frames from object records and checks the pixels, the files written and the state
// of the texture slots. Tests create objects, change their priority, layers or rectangle, and then
// call Render, or RenderFrame where its arguments matter. Order looks at the draw order alone,
// without rendering. The visible layers, the save folder and the restored flag are globals that
// the tests set directly or through calls.
class RendererTest : public GraphicsTest {};

// BuildDrawOrder gets room for every object number. Places without an object hold a negative
// number and are dropped here, so the result is just the objects in the order they are drawn.
std::vector<int16_t> Order() {
  std::vector<int16_t> numbers(kObjectCount);
  BuildDrawOrder(numbers.data());
  std::vector<int16_t> used;
  for (int16_t n : numbers)
    if (n >= 0) used.push_back(n);
  return used;
}

TEST_F(RendererTest, DrawOrderAscendsByPriorityHigherNumbersFirstAmongEquals) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> objects;  // number, priority
    std::vector<int16_t> order;
  };
  const Case cases[] = {
      {{{5, 100}, {9, 100}, {12, 100}}, {12, 9, 5}},
      {{{0, 300}, {1, 100}, {2, 200}}, {1, 2, 0}},
      {{{3, -5}, {4, 29999}, {7, 0}, {8, 0}}, {3, 8, 7, 4}},
      {{{1, 30000}, {2, 30000}, {3, 10}}, {3, 2, 1}},  // 30000 is never taken for a free place
      {{{1, 30001}, {2, 10}}, {2}},                     // above the limit: left out
  };
  for (const Case& c : cases) {
    // Objects left from the case before would otherwise appear in this order as well.
    ReleaseAllObjects();
    for (auto [n, p] : c.objects) CreateShapeObject(n, 4, p, 1);
    EXPECT_EQ(Order(), c.order);
  }
  // Overlapping opaque shapes of equal priority: the lowest number ends on top.
  ReleaseAllObjects();
  const uint32_t colours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  const int32_t numbers[3] = {5, 9, 12};
  for (int i = 0; i < 3; ++i) {
    CreateShapeObject(numbers[i], 4, 100, 1);
    SetObjectDestRect(numbers[i], 10, 10, 20, 20);
    SetObjectColor(numbers[i], 255, colours[i] >> 16, (colours[i] >> 8) & 0xFF, colours[i] & 0xFF);
  }
  // All three squares cover 10 to 30 both ways. Object 5 is drawn last, so its red hides the other
  // two at (15, 15).
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(15, 15), 0xFF0000u);
}

// Object 1 is created with the visible argument 0 and object 3 is released, which leaves only
// object 2.
TEST_F(RendererTest, HiddenAndReleasedObjectsAreLeftOut) {
  CreateShapeObject(1, 4, 0, 0);
  CreateShapeObject(2, 4, 0, 1);
  CreateShapeObject(3, 4, 0, 1);
  ReleaseObject(3);
  EXPECT_EQ(Order(), std::vector<int16_t>{2});
}

// An object is drawn when its mask and the visible layers share a bit: 6 and 4 share one, 2 and 1
// do not. Showing layers adds bits, 1 | 6 = 7, and hiding removes them, 7 without 3 = 4.
TEST_F(RendererTest, LayerMasks) {
  CreateShapeObject(1, 4, 0, 1);
  SetObjectColor(1, 255, 255, 255, 255);
  struct Case {
    uint32_t mask, visible;
    bool drawn;
  };
  const Case cases[] = {{1, 0xFFFFFFFF, true}, {0, 0xFFFFFFFF, false}, {2, 1, false}, {6, 4, true}, {1, 0, false}};
  for (const Case& c : cases) {
    SetObjectLayers(1, c.mask);
    SetVisibleLayers(c.visible);
    ASSERT_EQ(Render(), 1);
    EXPECT_EQ(Pixel(100, 100), c.drawn ? 0xFFFFFFu : 0u) << c.mask << " / " << c.visible;
  }
  SetVisibleLayers(1);
  ShowLayers(6);
  EXPECT_EQ(gVisibleLayers, 7u);
  HideLayers(3);
  EXPECT_EQ(gVisibleLayers, 4u);
}

// The first argument of RenderFrame decides on clearing: with 0 the new frame is drawn over the
// old one, with 1 the old square is gone.
TEST_F(RendererTest, LaterFramesAreNotCleared) {
  CreateShapeObject(1, 4, 0, 1);
  SetObjectDestRect(1, 0, 0, 10, 10);
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  SetObjectDestRect(1, 20, 0, 10, 10);
  ASSERT_EQ(RenderFrame(0, 0, 0), 1);
  Refresh();
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu) << "the first frame's drawing stays";
  EXPECT_EQ(Pixel(25, 5), 0xFFFFFFu);
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  Refresh();
  EXPECT_EQ(Pixel(5, 5), 0u);
}

TEST_F(RendererTest, CapturesOfFramesAndThumbnail) {
  std::filesystem::create_directories(dir_ / "tmp");
  Background(0, 0x204060);
  // Five capturing frames leave three files, numbered 0 to 2.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(RenderFrame(1, 1, 0), 1);
  for (const char* name : {"a00000.tga", "a00001.tga", "a00002.tga"}) {
    auto bytes = ReadBytes(dir_ / (std::string("tmp/") + name));
    ASSERT_EQ(bytes.size(), 18u + 1280u * 720u * 4u) << name;
    EXPECT_EQ(bytes[17], 0x20) << "top-down";
    // Pixels are stored as blue, green, red, so 0x204060 starts with 0x60.
    EXPECT_EQ(bytes[18 + 0], 0x60);
    EXPECT_EQ(bytes[18 + 2], 0x20);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tmp/a00003.tga"));
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  ASSERT_EQ(RenderFrame(1, 1, 0), 1);
  // A frame without capture ended the first series, so the next one takes the letter b and counts
  // from 0 again.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "tmp/b00000.tga"));

  // The thumbnail: every tenth pixel of every tenth row into the save folder.
  ASSERT_EQ(RenderFrame(1, 0, 0), 1);
  CreateShapeObject(1, 4, 0, 1);
  SetObjectDestRect(1, 0, 0, 10, 10);
  SetObjectColor(1, 255, 255, 0, 0);
  // save.tga is written to this global folder; it is emptied again at the end so that no later
  // test uses the temporary one.
  std::snprintf(gSaveFolder, sizeof gSaveFolder, "%s", dir_.path().c_str());
  ASSERT_EQ(RenderFrame(1, 2, 0), 1);
  auto thumb = ReadBytes(dir_ / "save.tga");
  // 1280 / 10 = 128 and 720 / 10 = 72. Both fit in one byte, so the low bytes at 12 and 14 of the
  // header are the whole size.
  ASSERT_EQ(thumb.size(), 18u + 128u * 72u * 4u);
  EXPECT_EQ(thumb[12], 128);
  EXPECT_EQ(thumb[14], 72);
  EXPECT_EQ(thumb[18 + 2], 0xFF) << "pixel (0, 0) is the red square";
  EXPECT_EQ(thumb[18 + 4 + 0], 0x60) << "pixel (10, 0) is the background";
  gSaveFolder[0] = '\0';
}

// Covers three kinds of texture: slot 1 comes from a file and can be loaded again, slot 2 comes
// from memory and cannot, and slot 3 is a render target that only needs to be made anew.
TEST_F(RendererTest, DeviceLossRebuildsFileTexturesAndEmptiesCapturedOnes) {
  ASSERT_EQ(LoadPicture(1, "bg.tga", 64, 64, std::vector<uint32_t>(64 * 64, 0xFF336699u), 0), 1);
  std::vector<uint8_t> thumb(128 * 128 * 4, 0x80);
  ASSERT_EQ(CreateTextureFromBuffer(thumb.data(), 2), 1);
  ASSERT_EQ(CreateBlankTexture(3, 64, 64), 1);
  CreateTextureObject(1, 1, 0, 1);
  CreateShapeObject(2, 4, 0, 1);
  SetObjectTargetTexture(2, 3);
  ASSERT_EQ(Render(), 1);
  ASSERT_EQ(gTextureSlots[3].TileState, kTilesRenderTarget);
  // Zeroed so that the 1 below can only come from the rebuild that follows.
  gDeviceRestored = 0;

  // Two calls fail while the device is lost. The third rebuilds but still returns 0, and only the
  // fourth draws, so a 0 from Render does not mean that nothing was done.
  plat::GpuInjectDeviceLoss(2);
  EXPECT_EQ(Render(), 0) << "lost";
  EXPECT_EQ(Render(), 0) << "lost";
  EXPECT_EQ(Render(), 0) << "rebuilt on this call";
  EXPECT_EQ(gDeviceRestored, 1);
  EXPECT_EQ(gTextureSlots[1].InUse, 1);
  EXPECT_NE(gTextureSlots[1].Tiles[0], nullptr);
  EXPECT_EQ(gTextureSlots[2].InUse, 0) << "a texture made from memory is gone";
  EXPECT_EQ(gTextureSlots[3].InUse, 1);
  EXPECT_EQ(gTextureSlots[3].TileState, kTilesTargetPending) << "made again on first use";
  EXPECT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(10, 10), 0x336699u);
  EXPECT_EQ(gTextureSlots[3].TileState, kTilesRenderTarget);
  // The good frame just drawn has not cleared the flag.
  EXPECT_EQ(WasDeviceRestored(), 1);
  SetDeviceRestoredFlag(0);
  EXPECT_EQ(gDeviceRestored, 0);
}

// With the graphics and the device released, a frame must return 0 and not try to draw.
TEST_F(RendererTest, NoDeviceDrawsNothing) {
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  EXPECT_EQ(RenderFrame(1, 0, 0), 0);
}

}  // namespace
}  // namespace kvtest
