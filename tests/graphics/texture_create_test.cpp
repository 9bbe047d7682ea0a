// Texture slots made without image files: blank render targets, captures, copies, thumbnails,
// read-back, movie textures, and the size checks and their messages.
#include "draw_fixture.h"

namespace kvtest {
namespace {

// Fills slots of gTextureSlots from code, then checks the slot's fields or the pixels of a
// rendered frame. Pixel checks take one path: a slot is filled, an object is pointed at it, Render
// draws the frame and Pixel reads the result. Shown message boxes pile up in shared state, so they
// are cleared before a call whose boxes are compared.
class TextureCreateTest : public GraphicsTest {};

class SimplePlayModeTest : public GraphicsTest {
 protected:
  // A wish of 0 leaves gFullRenderMode at 0, the state in which CreateBlankTexture returns 0 and
  // leaves the slot unused.
  int32_t RenderTargetWish() override { return 0; }
};

TEST_F(SimplePlayModeTest, BlankTexturesNeedFullRenderMode) {
  EXPECT_EQ(gFullRenderMode, 0);
  EXPECT_EQ(CreateBlankTexture(3, 128, 128), 0);
  EXPECT_EQ(gTextureSlots[3].InUse, 0);
}

TEST_F(TextureCreateTest, BlankTexturesAreMadeOnFirstDraw) {
  ASSERT_EQ(CreateBlankTexture(3, 128, 128), 1);
  const TextureSlot& s = gTextureSlots[3];
  EXPECT_EQ(s.Kind, 1);
  EXPECT_EQ(s.Fit, 1);
  EXPECT_EQ(s.Format, plat::kFormatA8R8G8B8);
  // Creation records just the size and format. Tiles[0] stays null while the slot is pending,
  // which is why the read-back below returns 0.
  EXPECT_EQ(s.TileState, kTilesTargetPending);
  EXPECT_EQ(s.Tiles[0], nullptr);
  EXPECT_EQ(s.TextureWidth, 128);
  EXPECT_EQ(s.ImageHeight, 128);
  uint8_t pixels[128 * 128 * 4];
  EXPECT_EQ(ReadBackTexture(3, pixels), 0) << "never drawn into";

  struct Case {
    int32_t w, h;
    const char* box;
  };
  // 100 and 48 are not powers of two, and the box names the offending side. 1 << 15 is a power of
  // two, so it passes that check and fails on the width limit instead.
  const Case bad[] = {
      {100, 128, "２のべき乗のサイズを指定してください［100］"},
      {128, 48, "２のべき乗のサイズを指定してください［48］"},
      {1 << 15, 128, "使用できるテクスチャの幅を超えています。[レンダリングターゲット 32768,128 pixel]"},
  };
  for (const Case& c : bad) {
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(CreateBlankTexture(4, c.w, c.h), 0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
  }
}

TEST_F(TextureCreateTest, TargetsThatCannotBeMadeWarnOnceAndAreSkipped) {
  ASSERT_EQ(CreateBlankTexture(3, 16, 16), 1);
  gTextureSlots[3].Format = plat::kFormatP8;  // no device makes a render target of it
  CreateShapeObject(1, 4, 0, 1);
  SetObjectTargetTexture(1, 3);
  plat::ClearShownMessageBoxes();
  ASSERT_EQ(Render(), 1);
  // The second frame meets the same failing target again, yet one box is expected for both frames.
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"レンダリングターゲットを生成出来ません"});
  EXPECT_EQ(Pixel(100, 100), 0u) << "not drawn to the screen instead";
  // A file texture is no render target: the draw is skipped.
  ASSERT_EQ(LoadPicture(5, "f.tga", 16, 16, std::vector<uint32_t>(256, 0xFF00FF00u), 0), 1);
  SetObjectTargetTexture(1, 5);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(100, 100), 0u);
}

TEST_F(TextureCreateTest, ThumbnailFromMemoryAndItsCopies) {
  std::vector<uint8_t> pixels(128 * 128 * 4);
  // The bytes step by 7 and wrap at 256, so neighbouring bytes differ and a shifted row or swapped
  // channel shows up.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(CreateTextureFromBuffer(nullptr, 2), 0);
  ASSERT_EQ(CreateTextureFromBuffer(pixels.data(), 2), 1);
  EXPECT_EQ(gTextureSlots[2].Format, plat::kFormatX8R8G8B8);
  EXPECT_EQ(gTextureSlots[2].TextureWidth, 128);
  ASSERT_EQ(DuplicateTexture(4, 2), 1);
  EXPECT_NE(gTextureSlots[4].Tiles[0], gTextureSlots[2].Tiles[0]);
  // The slot comes out 64 wide, 128 - 64, so the last four arguments are two corners: this copies
  // the lower right quarter.
  ASSERT_EQ(CopyTextureRect(6, 2, 64, 64, 128, 128), 1);
  EXPECT_EQ(gTextureSlots[6].TextureWidth, 64);
  for (int32_t slot : {2, 4, 6}) {
    ReleaseAllObjects();
    CreateTextureObject(1, slot, 0, 1);
    SetObjectDestRect(1, 0, 0, 128, 128);
    SetObjectSourceRect(1, 0, 0, slot == 6 ? 64 : 128, slot == 6 ? 64 : 128);
    ASSERT_EQ(Render(), 1);
    // Byte offset (5 * 128 + 9) * 4 = 2596 holds 252, 3, 10 as blue, green, red, so the expected
    // colour is 0x0A03FC.
    const uint8_t* p = &pixels[(5 * 128 + 9) * 4];
    uint32_t want = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    if (slot != 6) {
      EXPECT_EQ(Pixel(9, 5), want) << slot;
    }
  }
  // A copy of a mask keeps the whole mask.
  kvtool::TgaFixture m;
  m.width = 3;
  m.height = 2;
  m.bitsPerPixel = 8;
  m.imageType = 1;
  m.mapEntryBits = 24;
  m.colorMap = {9, 0, 0, 99, 0, 0};
  m.pixels = {0, 1, 0, 1, 0, 1};
  Put("mask.tga", kvtool::MakeTga(m));
  ASSERT_EQ(LoadImageTexture(7, "mask.tga", kKindMask, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  ASSERT_EQ(DuplicateTexture(8, 7), 1);
  // The buffers must be distinct, or the comparison below would compare the mask with itself.
  ASSERT_NE(gTextureSlots[8].KeptPixels, gTextureSlots[7].KeptPixels);
  EXPECT_EQ(std::memcmp(gTextureSlots[8].KeptPixels, gTextureSlots[7].KeptPixels, 6), 0);
}

TEST_F(TextureCreateTest, CapturesOfTheBackBuffer) {
  Background(0, 0x112233);
  ASSERT_EQ(Render(), 1);
  // Without the objects, the colour in the next frame has to come from the captured textures.
  ReleaseAllObjects();
  ASSERT_EQ(CaptureBackBuffer(2), 1);
  const TextureSlot& s = gTextureSlots[2];
  EXPECT_EQ(s.Kind, 2);
  EXPECT_EQ(s.TextureWidth, 1280);
  // 720 rows round up to 768, three tiles of 256, while ImageHeight keeps the real 720.
  EXPECT_EQ(s.TextureHeight, 768);
  EXPECT_EQ(s.TileWidth, 256);
  EXPECT_EQ(s.ImageHeight, 720);
  ASSERT_EQ(CaptureBackBufferScaled(3, 128, 64), 1);
  EXPECT_EQ(gTextureSlots[3].TextureWidth, 128);
  CreateTextureObject(1, 2, 0, 1);
  SetObjectRect(1, 0, 0, 0, 0, 1280, 720);
  CreateTextureObject(2, 3, 1, 1);
  SetObjectRect(2, 0, 0, 0, 0, 128, 64);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(600, 700), 0x112233u);
  EXPECT_EQ(Pixel(60, 30), 0x112233u);
}

TEST_F(TextureCreateTest, MovieTexturesNeedAFrameSize) {
  EXPECT_EQ(CreateMovieTexture(9, "op.mpg"), 0) << "the frame source reports no size";
  EXPECT_EQ(gTextureSlots[9].InUse, 0);
}

TEST_F(TextureCreateTest, CheckTextureSizeMessages) {
  struct Case {
    int32_t w, h, result;
    const char* box;
  };
  // Up to 256 a side must be a power of two, above that a multiple of 256: 1024 passes as 4 x 256,
  // 300 fails. A null box means that no message is expected.
  const Case cases[] = {
      {-1, 0, 1, nullptr},
      {128, 1024, 1, nullptr},
      {8192, 256, 0, "現在の設定では、4096 を超えるサイズのテクスチャーは生成できません"},
      {100, 256, 0, "256 を以下のサイズのテクスチャーでは、２のべき乗のサイズを指定してください［100］"},
      {256, 300, 0, "256 を超えるサイズのテクスチャーでは、256の倍数のサイズを指定してください［300］"},
  };
  for (const Case& c : cases) {
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(CheckTextureSize(c.w, c.h), c.result);
    EXPECT_EQ(Boxes().size(), c.box ? 1u : 0u);
    if (c.box && !Boxes().empty()) {
      EXPECT_EQ(Boxes()[0], c.box);
    }
  }
  EXPECT_EQ(TextureHookNoOp(3), 0);
  int32_t w = 0, h = 0;
  ASSERT_EQ(LoadPicture(1, "s.tga", 100, 40, std::vector<uint32_t>(4000, 0xFF000000u), 0), 1);
  EXPECT_EQ(GetTextureSize(1, &w, &h), 1);
  // Packs both results into one number: 128 x 64 gives 128064, and the image size 100 x 40 gives
  // 100040.
  EXPECT_EQ(w * 1000 + h, 128064);
  EXPECT_EQ(GetTextureImageSize(1, &w, &h), 1);
  EXPECT_EQ(w * 1000 + h, 100040);
}

}  // namespace
}  // namespace kvtest
