// The colour and rebuild steps of texture loading: tone curves and colour levels, the shadow
// through a mask texture, text textures, bbm slots across a device loss, half resolution, and
// 16-bit desktops.
#include <filesystem>

#include "draw_fixture.h"

namespace kvtest {
namespace {

// Checks what happens to pixels between file and slot, and whether a slot survives being rebuilt.
// Colour steps are checked on locked texels or on the rendered screen, with expected values worked
// out from the curve or the grey weights. The rebuild tests inject a device loss and let two
// Render calls return 0, after which the slot must hold its content again. The 16-bit desktop
// needs its display profile in place before the device exists, so it has a fixture of its own.
class TextureColourTest : public GraphicsTest {};

TEST_F(TextureColourTest, ToneCurvesAndColourLevelsApplyAtLoad) {
  std::vector<uint8_t> negative(256);
  // The curve maps a level to 255 minus itself, so a channel that was skipped or mapped twice is
  // easy to tell.
  for (int i = 0; i < 256; ++i) negative[i] = static_cast<uint8_t>(255 - i);
  Put("neg.tc", negative);
  Put("p.tga", Tga32(2, 1, {0x80FF0000u, 0xFF102030u}));
  ASSERT_EQ(LoadImageTexture(1, "p.tga", 1, 0, 0, "neg.tc", nullptr, 256, nullptr, 256, 0), 1);
  plat::GpuLockedRect lr{};
  ASSERT_EQ(plat::GpuLockTexture(gTextureSlots[1].Tiles[0], 0, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
  const uint32_t* t = static_cast<const uint32_t*>(lr.bits);
  // Red 255 becomes 0, while green and blue go from 0 to 255. Alpha 0x80 does not pass through the
  // curve.
  EXPECT_EQ(t[0], 0x8000FFFFu) << "alpha kept";
  EXPECT_EQ(t[1], 0xFFEFDFCFu);
  plat::GpuUnlockTexture(gTextureSlots[1].Tiles[0], 0);
  EXPECT_STREQ(gTextureSlots[1].ToneCurve, "neg.tc");

  // Level 0: grey. Pixels weigh red by 77; palettes (kept red-first) weigh their first byte by 28.
  ASSERT_EQ(LoadImageTexture(1, "p.tga", 1, 0, 0, nullptr, nullptr, 0, nullptr, 256, 0), 1);
  ASSERT_EQ(plat::GpuLockTexture(gTextureSlots[1].Tiles[0], 0, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
  // Red alone gives 255 * 77 / 256 = 76 = 0x4C in all three channels, with alpha still 0x80.
  EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[0], 0x804C4C4Cu);
  plat::GpuUnlockTexture(gTextureSlots[1].Tiles[0], 0);
  kvtool::TgaFixture f;
  f.width = 1;
  f.height = 1;
  f.bitsPerPixel = 8;
  f.imageType = 1;
  f.mapEntryBits = 24;
  f.colorMap = {0, 0, 255};  // red
  f.pixels = {0};
  Put("red8.tga", kvtool::MakeTga(f));
  ASSERT_EQ(LoadImageTexture(1, "red8.tga", 0, 0, 0, nullptr, nullptr, 0, nullptr, 256, 0), 1);
  ASSERT_EQ(plat::GpuLockTexture(gTextureSlots[1].Tiles[0], 0, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
  // The same red through a palette gives 255 * 28 / 256 = 27 = 0x1B, so the two paths yield
  // different greys for one colour.
  EXPECT_EQ(static_cast<const uint32_t*>(lr.bits)[0] & 0xFFFFFF, 0x1B1B1Bu);
  plat::GpuUnlockTexture(gTextureSlots[1].Tiles[0], 0);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

class TextureMoreTest : public GraphicsTest {};

TEST_F(TextureMoreTest, ShadowThroughAMaskTexture) {
  // A fully opaque 1280 x 720 mask and a curve that makes everything black.
  ASSERT_EQ(LoadPicture(9, "mask.tga", 1280, 720, std::vector<uint32_t>(1280 * 720, 0xFF000000u), 1, 1), 1);
  std::filesystem::create_directories(dir_ / "bak");
  // All 256 entries are 0, so any colour under the opaque mask becomes black.
  ASSERT_TRUE(WriteBytes(dir_ / "bak/shadow.tc", std::vector<uint8_t>(256, 0)));
  Put("c.tga", Tga32(64, 64, std::vector<uint32_t>(64 * 64, 0xFF8090A0u)));
  ASSERT_EQ(LoadImageTextureEx(1, "c.tga", 1, 0, 0, nullptr, nullptr, 256, 0, 0, 9, "shadow.tc", nullptr, 256, 0), 1);
  CreateTextureObject(1, 1, 0, 1);
  // White behind the picture, so that a black pixel cannot come from an empty screen.
  Background(0, 0xFFFFFF);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(10, 10), 0u) << "darkened through the mask";
  // Without a mask slot the picture is loaded as it is.
  ASSERT_EQ(LoadImageTextureEx(1, "c.tga", 1, 0, 0, nullptr, nullptr, 256, 0, 0, -1, "shadow.tc", nullptr, 256, 0), 1);
  // Object 1 still refers to slot 1, so reloading the slot is enough to change the frame.
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(10, 10), 0x8090A0u);
  // 24-bit pictures get no shadow, only the message.
  kvtool::TgaFixture f;
  f.width = 2;
  f.height = 2;
  f.bitsPerPixel = 24;
  f.pixels = std::vector<uint8_t>(12, 9);
  Put("d.tga", kvtool::MakeTga(f));
  plat::ClearShownMessageBoxes();
  // The load still returns 1: a shadow that cannot be applied does not reject the picture.
  ASSERT_EQ(LoadImageTextureEx(1, "d.tga", 1, 0, 0, nullptr, nullptr, 256, 0, 0, 9, "shadow.tc", nullptr, 256, 0), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"24ビットに対する影はまだ未実装"});
}

TEST_F(TextureMoreTest, TextTexturesKeepTheirRecordAndComeBackAfterALoss) {
  ASSERT_EQ(CreateTextTexture(20, "abc", 16, 10, 2, 0, 4, 0, 255, 255, 255, 0, 0, 0, 0, 0), 1);
  const TextureSlot& s = gTextureSlots[20];
  EXPECT_EQ(s.Type, kSlotText);
  EXPECT_EQ(s.Kind, 1);
  // 176 rounds up to 192, three tiles of 64, and the height of 48 rounds up to 64.
  EXPECT_EQ(s.TextureWidth, 192);  // (0 + 16) x (10 + 1) = 176, a multiple of 64
  EXPECT_EQ(s.TextureHeight, 64);  // (16 + 4) x 2 + 8 = 48
  EXPECT_EQ(s.TileColumns, 3);
  ASSERT_GE(s.Record, 0);
  const TextWindowRecord& r = gTextWindows[s.Record];
  EXPECT_EQ(r.InUse, 1);
  EXPECT_STREQ(r.Text, "abc");
  EXPECT_EQ(r.StopMark, -1);
  EXPECT_EQ(r.TextureSlot, 20);

  plat::GpuInjectDeviceLoss(1);
  EXPECT_EQ(Render(), 0);
  EXPECT_EQ(Render(), 0);
  EXPECT_EQ(gTextureSlots[20].Type, kSlotText);
  // The record number is read from the slot again rather than taken from r, so the check holds
  // even if the rebuild picks another record.
  ASSERT_GE(gTextureSlots[20].Record, 0);
  EXPECT_STREQ(gTextWindows[gTextureSlots[20].Record].Text, "abc");
  // Saved before the free, because the record has to be examined after the slot has let go of it.
  int16_t record = gTextureSlots[20].Record;
  FreeTexture(20);
  EXPECT_EQ(gTextWindows[record].InUse, 0) << "freeing the texture clears its record";
  EXPECT_EQ(gTextWindows[record].Text, nullptr);
}

TEST_F(TextureMoreTest, HalfResolutionKeepsTheFullSizeInItsFields) {
  auto halves = [](int32_t x, int32_t) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; };
  ASSERT_EQ(LoadPicture(1, "h.tga", 64, 64, Picture(64, 64, halves), 0), 1);
  // The fourth argument, 1, halves the stored texels: 64 pixels fit in a tile of 32, while
  // TextureWidth still says 64 and so the drawn size does not shrink.
  ASSERT_EQ(LoadImageTexture(1, "h.tga", 0, 1, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  const TextureSlot& s = gTextureSlots[1];
  EXPECT_EQ(s.Half, 1);
  EXPECT_EQ(s.TextureWidth, 64);
  EXPECT_EQ(s.TileWidth, 32);
  CreateTextureObject(1, 1, 0, 1);
  SetObjectBlendMode(1, 0);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
  // Column 56 lies past the 32 stored texels, so blue here proves that the tile is stretched back
  // to 64 pixels.
  EXPECT_EQ(Pixel(56, 56), 0x0000FFu);
}

TEST_F(TextureMoreTest, BbmSlotsAreRebuiltAsBbmAndWideGridsDraw) {
  const int32_t w = 18 * 16, h = 16;
  std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) indices[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x / 16 + 1);
  std::vector<uint8_t> palette(256 * 4, 0);
  for (int i = 1; i <= 18; ++i) palette[i * 4 + 1] = static_cast<uint8_t>(12 * i), palette[i * 4 + 3] = 255;  // green
  std::vector<std::vector<uint8_t>> tiles;
  for (int c = 0; c < 18; ++c) tiles.push_back(kvtool::MakeIndexedTgaTile(indices, w, c * 16, 0, 16, 16, palette));
  Put("s.bbm", kvtool::MakeBbm(w, h, 16, 16, 18, 1, tiles));
  ASSERT_EQ(LoadBbmTexture(700, "s.bbm", 0, 0, 0, nullptr, nullptr, 256, nullptr), 1);
  CreateTextureObject(1, 700, 0, 1);
  SetObjectBlendMode(1, 0);
  ASSERT_EQ(Render(), 1);
  // Samples the middle of each 16-pixel tile: column 0 shows green 12 and column 17 shows 216.
  for (int c = 0; c < 18; ++c) EXPECT_EQ(Pixel(c * 16 + 8, 8), static_cast<uint32_t>(12 * (c + 1)) << 8) << c;

  plat::GpuInjectDeviceLoss(1);
  EXPECT_EQ(Render(), 0);
  EXPECT_EQ(Render(), 0);
  EXPECT_EQ(gTextureSlots[700].InUse, 1);
  // The slot must still name the bbm loader, since its file is a tile container and not a plain
  // picture.
  EXPECT_EQ(gTextureSlots[700].Loader, kLoaderBbm);
  EXPECT_EQ(gTextureSlots[700].TileColumns, 18);
  // The first frame after the two that returned 0. The last column is checked because it lies
  // beyond 16 tiles.
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(17 * 16 + 8, 8), static_cast<uint32_t>(12 * 18) << 8);
}

class SixteenBitDesktopTest : public GraphicsTest {
 protected:
  // The profile has to be set before the device is created, so that the desktop mode read then is
  // the 16-bit one.
  void BeforeDevice() override {
    plat::GpuTestProfile p;
    p.overrideDisplayMode = true;
    p.displayMode = {1920, 1080, 60, plat::kFormatR5G6B5};
    plat::GpuSetTestProfile(p);
  }
};

TEST_F(SixteenBitDesktopTest, OneBitAlphaIsCutAbove250) {
  ASSERT_EQ(gDesktopMode.format, plat::kFormatR5G6B5);
  // Alphas 251 and 250 sit on either side of the cut, and the format has just bit 15 to hold the
  // result.
  Put("a.tga", Tga32(2, 1, {0xFBFFFFFFu, 0xFAFFFFFFu}));
  ASSERT_EQ(LoadImageTexture(1, "a.tga", 2, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 1);
  const TextureSlot& s = gTextureSlots[1];
  ASSERT_EQ(s.Format, plat::kFormatA1R5G5B5);
  plat::GpuLockedRect lr{};
  ASSERT_EQ(plat::GpuLockTexture(s.Tiles[0], 0, nullptr, plat::kLockReadOnly, &lr), plat::kGpuOk);
  const uint16_t* t = static_cast<const uint16_t*>(lr.bits);
  EXPECT_EQ(t[0] & 0x8000, 0x8000) << "251: opaque";
  EXPECT_EQ(t[1] & 0x8000, 0) << "250: transparent";
  plat::GpuUnlockTexture(s.Tiles[0], 0);
  // Masks need a 32-bit desktop.
  EXPECT_EQ(LoadImageTexture(1, "a.tga", kKindMask, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0), 0);
  // Frame captures are 32-bit pictures: a 16-bit back buffer gives no file.
  std::filesystem::create_directories(dir_ / "tmp");
  // The tmp folder exists and the frame itself succeeds, so the missing file is due to the back
  // buffer's format.
  ASSERT_EQ(RenderFrame(1, 1, 0), 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tmp/a00000.tga"));
}

}  // namespace
}  // namespace kvtest
