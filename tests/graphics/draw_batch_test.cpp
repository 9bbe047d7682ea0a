// Queued drawing: objects of the same state become one GL draw, every change of state starts a
// new one, and a device lost in the middle of a queue draws the next frame whole.
#include "draw_fixture.h"

namespace kvtest {
namespace {

class DrawBatchTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    WriteText(dir_ / "gcn/mix.psh", "ps_1_1\ntex t0\ntex t1\nlrp r0, c0.a, t1, t0\n");
    ASSERT_EQ(LoadPixelShader(2, "mix.psh"), 1);
    ASSERT_EQ(LoadPicture(1, "red.tga", 16, 16, std::vector<uint32_t>(256, 0xFFFF0000u), 0, 1), 1);
    // Another size: not a layer of the red picture's array texture, so a texture change for GL.
    ASSERT_EQ(LoadPicture(2, "green.tga", 32, 32, std::vector<uint32_t>(1024, 0xFF00FF00u), 0, 1), 1);
    ASSERT_EQ(LoadPicture(4, "blue.tga", 16, 16, std::vector<uint32_t>(256, 0xFF0000FFu), 0, 1), 1);
    ASSERT_EQ(CreateBlankTexture(3, 64, 64), 1);
  }
  // A 16 x 16 textured object at (x, 10) of the given priority.
  static void Quad(int32_t object, int32_t slot, int32_t priority, float x) {
    CreateTextureObject(object, slot, priority, 1);
    SetObjectDestRect(object, x, 10, 16, 16);
    SetObjectBlendMode(object, 0);
  }
  // Objects in draw order, each differing from the one before in one piece of state (or none).
  void BuildScene() {
    Background(0, 0x000040);
    Quad(1, 1, 1, 10);            // texture: red
    Quad(2, 1, 2, 40);            // the same state: queued with the one before
    Quad(3, 2, 3, 70);            // texture: green
    Quad(4, 2, 4, 100);           // blend
    SetObjectBlendMode(4, 1);
    SetObjectAlpha(4, 128);
    Quad(5, 2, 5, 130);           // filter
    SetObjectBlendMode(5, 1);
    SetObjectAlpha(5, 128);
    SetObjectFilter(5, 1);
    Quad(6, 2, 6, 0);             // target: into the render-target texture
    SetObjectTargetTexture(6, 3);
    CreateShapeObject(7, 4, 7, 1);  // stage: untextured
    SetObjectDestRect(7, 160, 10, 16, 16);
    SetObjectBlendMode(7, 0);
    SetObjectColor(7, 255, 255, 255, 0);
    Quad(8, 1, 8, 190);           // shader, constant 0.25
    SetObjectTexturePair(8, 4, 0);
    SetObjectShader(8, 0.25f, 2);
    Quad(9, 1, 9, 220);           // shader constant 0.75
    SetObjectTexturePair(9, 4, 0);
    SetObjectShader(9, 0.75f, 2);
  }
  void CheckScene() {
    EXPECT_EQ(Pixel(5, 5), 0x000040u);
    EXPECT_EQ(Pixel(12, 12), 0xFF0000u);
    EXPECT_EQ(Pixel(42, 12), 0xFF0000u);
    EXPECT_EQ(Pixel(72, 12), 0x00FF00u);
    uint32_t half = static_cast<uint32_t>(Unorm(128 / 255.0)) << 8 | static_cast<uint32_t>(Unorm(0x40 / 255.0 * (127 / 255.0)));
    EXPECT_TRUE(Near(Pixel(102, 12), half));
    EXPECT_TRUE(Near(Pixel(132, 12), half));
    EXPECT_EQ(Pixel(2, 30), 0x000040u) << "the object for the texture did not reach the screen";
    EXPECT_EQ(Pixel(162, 12), 0xFFFF00u);
    EXPECT_TRUE(Near(Pixel(192, 12), static_cast<uint32_t>(Unorm(0.75)) << 16 | static_cast<uint32_t>(Unorm(0.25))));
    EXPECT_TRUE(Near(Pixel(222, 12), static_cast<uint32_t>(Unorm(0.25)) << 16 | static_cast<uint32_t>(Unorm(0.75))));
    uint32_t target[64 * 64];
    ASSERT_EQ(ReadBackTexture(3, reinterpret_cast<uint8_t*>(target)), 1);
    EXPECT_EQ(target[12 * 64 + 2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(target[40 * 64 + 40] & 0xFFFFFF, 0u);
  }
};

TEST_F(DrawBatchTest, EachChangeOfStateStartsOneDrawAndSameStateQueues) {
  BuildScene();
  plat::GpuResetDrawStats();
  ASSERT_EQ(Render(), 1);
  plat::GpuDrawStats stats{};
  plat::GpuGetDrawStats(&stats);
  EXPECT_EQ(gDrawCallCount, 10u);
  // Background, red pair, green, blend, filter, target, shape, and the two shader constants.
  EXPECT_EQ(stats.draws, 9u);
  CheckScene();
  // The next frame sets only what differs from the one before.
  plat::GpuResetDrawStats();
  ASSERT_EQ(Render(), 1);
  plat::GpuGetDrawStats(&stats);
  EXPECT_EQ(stats.draws, 9u);
  CheckScene();
}

TEST_F(DrawBatchTest, ManyQuadsOfOneStateAreOneDrawAlsoFromPicturesOfOneSize) {
  // Red and blue alternate: pictures of one size are layers of one GL texture.
  for (int32_t i = 0; i < 200; ++i) {
    Quad(10 + i, i % 2 ? 4 : 1, 10, static_cast<float>(i % 40) * 20.0f);
    SetObjectDestRect(10 + i, static_cast<float>(i % 40) * 20.0f, static_cast<float>(i / 40) * 20.0f + 100.0f, 16, 16);
  }
  plat::GpuResetDrawStats();
  ASSERT_EQ(Render(), 1);
  plat::GpuDrawStats stats{};
  plat::GpuGetDrawStats(&stats);
  EXPECT_EQ(stats.draws, 1u);
  EXPECT_EQ(Pixel(2, 102), 0xFF0000u);
  EXPECT_EQ(Pixel(22, 102), 0x0000FFu);
  EXPECT_EQ(Pixel(39 * 20 + 15, 4 * 20 + 115), 0x0000FFu);
  EXPECT_EQ(Pixel(38 * 20 + 15, 4 * 20 + 115), 0xFF0000u);
  EXPECT_EQ(Pixel(17, 102), 0u);
}

TEST_F(DrawBatchTest, DeviceLostInTheMiddleOfAQueueDrawsTheNextFrameWhole) {
  BuildScene();
  ASSERT_EQ(Render(), 1);
  // Lost between two draws of one scene: the queued draws go with the device.
  plat::GpuBeginScene();
  plat::GpuSetRenderState(plat::kRsCullMode, plat::kCullNone);
  gDrawCallCount = 0;
  DrawObjectByKind(1);
  DrawObjectByKind(2);
  plat::GpuInjectDeviceLoss(1);
  DrawObjectByKind(3);
  plat::GpuEndScene();
  EXPECT_EQ(plat::GpuPresent(nullptr, nullptr, nullptr), plat::kGpuErrDeviceLost);
  // The renderer waits out the loss, rebuilds the device and then draws as before.
  for (int32_t i = 0; i < 4 && WasDeviceRestored() == 0; ++i) RenderFrame(1, 0, 0);
  ASSERT_EQ(WasDeviceRestored(), 1);
  ASSERT_EQ(LoadPixelShader(2, "mix.psh"), 1);
  ASSERT_EQ(Render(), 1);
  CheckScene();
}

}  // namespace
}  // namespace kvtest
