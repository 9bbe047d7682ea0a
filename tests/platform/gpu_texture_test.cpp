// Tests of the graphics device's textures: lock and upload, formats, surface loads with their
// filters, surface copies, stretch-rect, levels and references.
#include "gpu_fixture.h"

namespace kvtest {
namespace {

using namespace plat;

// Checks the textures of the device from two sides: what a lock or surface read shows as stored,
// and what a draw makes of it. The tests fill a level through a lock or a surface load, then read
// the level itself through LockWords, or draw it and read the render target. Pixels are compared
// as 0xAARRGGBB words, which lie in memory as blue, green, red, alpha. References taken on
// textures and level surfaces are given back with GpuRelease, and a test that switches the render
// target sets back_ again before it releases its own target.
class GpuTextureTest : public GpuFixture {
 protected:
  // Draws texture t 1:1 over the top-left of the back buffer with point sampling.
  void DrawTexture(GpuTexture* t, uint32_t w, uint32_t h) {
    GpuClear(kClearTarget, 0xFF000000u, 1, 0);
    GpuBeginScene();
    GpuSetTexture(0, t);
    // Select-arg-1 passes the texel on unchanged, so the vertex colour given to DrawQuad plays no
    // part in the result.
    GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    GpuSetSamplerState(0, kSampMagFilter, kTexFilterPoint);
    GpuSetSamplerState(0, kSampMinFilter, kTexFilterPoint);
    // Pixel centres lie on whole coordinates, so the quad is moved by half a pixel to make texel
    // and pixel edges meet. For a 4 x 4 texture it runs from -0.5 to 3.5, and texel (1, 2) lands
    // exactly on pixel (1, 2).
    DrawQuad(-0.5f, -0.5f, w - 0.5f, h - 0.5f, 0xFFFFFFFFu);
    GpuSetTexture(0, nullptr);
    GpuEndScene();
  }
  // Draws texture t over the top-left pixel of the render target that is set, its colour and
  // alpha taken as they are (no clear).
  void DrawTexel(GpuTexture* t) {
    GpuBeginScene();
    GpuSetTexture(0, t);
    GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
    // From -0.5 to 0.5 the quad covers just the pixel whose centre is at (0, 0).
    DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFFu);
    GpuSetTexture(0, nullptr);
    GpuEndScene();
  }
  // The texture's level 0 as 0xAARRGGBB words, read through a lock.
  static std::vector<uint32_t> LockWords(GpuTexture* t) {
    GpuSurface* s = nullptr;
    GpuGetSurfaceLevel(t, 0, &s);
    std::vector<uint32_t> out = ReadPixels(s);
    // GpuGetSurfaceLevel handed out a reference of its own, which ends here; the words have been
    // copied out by then.
    GpuRelease(s);
    return out;
  }
};

TEST_F(GpuTextureTest, LockOfARectanglePointsIntoTheLevelAndUnlockUploads) {
  GpuTexture* t = MakeTexture(4, 4, kFormatA8R8G8B8, std::vector<uint32_t>(16, 0xFF000000u));
  // Left 1, top 2, right 3, bottom 3 with the far edges exclusive: two texels of row 2.
  Rect r{1, 2, 3, 3};
  GpuLockedRect lr{};
  ASSERT_EQ(GpuLockTexture(t, 0, &r, 0, &lr), kGpuOk);
  // The pitch is that of the whole level, 4 texels of 4 bytes, and not the 8 bytes of the locked
  // part.
  EXPECT_EQ(lr.pitch, 16);
  EXPECT_EQ(GpuLockTexture(t, 0, &r, 0, &lr), kGpuErrInvalidCall);  // already locked
  const uint8_t white[4] = {255, 255, 255, 255};
  // The refused second lock was given the same lr, so this write also relies on that call having
  // left bits usable.
  std::memcpy(lr.bits, white, 4);
  ASSERT_EQ(GpuUnlockTexture(t, 0), kGpuOk);
  EXPECT_EQ(GpuUnlockTexture(t, 0), kGpuErrInvalidCall);
  // The right edge, 5, lies one past the level's width of 4.
  Rect outside{3, 3, 5, 4};
  EXPECT_EQ(GpuLockTexture(t, 0, &outside, 0, &lr), kGpuErrInvalidCall);
  DrawTexture(t, 4, 4);
  std::vector<uint32_t> px = ReadPixels(back_);
  // Row 2, column 1 is the texel the lock pointed at. Its right neighbour was inside the locked
  // rectangle too but was not written, so it keeps the black of the start.
  EXPECT_EQ(px[2 * backW_ + 1], 0xFFFFFFFFu);
  EXPECT_EQ(px[2 * backW_ + 2], 0xFF000000u);
  GpuRelease(t);
}

// Sixteen-bit formats keep what they can store; what is drawn is the stored value widened.
TEST_F(GpuTextureTest, SixteenBitAndAlphaFormatsStoreAndSampleTheirBits) {
  struct Case {
    GpuFormat format;
    uint16_t stored;     // what the lock shows for 0xC8FF8000
    uint32_t sampled;    // what is drawn (alpha as sampled)
  };
  // Green shows the rounding best. 0x80 becomes 16 in five bits and widens to 16 * 8 + 16 / 4 =
  // 132 = 0x84; in six bits it becomes 32 and widens to 0x82; in four bits it is 8 and doubles to
  // 0x88. Alpha 0xC8 becomes one set bit or 0xC. The X formats store ones in the unused bits and
  // sample as opaque.
  const Case cases[] = {
      {kFormatA1R5G5B5, 0xFE00, 0xFFFF8400u}, {kFormatX1R5G5B5, 0xFE00, 0xFFFF8400u},
      {kFormatR5G6B5, 0xFC00, 0xFFFF8200u},   {kFormatA4R4G4B4, 0xCF80, 0xCCFF8800u},
      {kFormatX4R4G4B4, 0xFF80, 0xFFFF8800u},
  };
  GpuTexture* rt = nullptr;
  // The target has eight bits per channel and an alpha channel, so it adds no rounding of its own
  // and the sampled alpha can be read back.
  ASSERT_EQ(GpuCreateTexture(2, 2, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuSurface* target = nullptr;
  GpuGetSurfaceLevel(rt, 0, &target);
  // The bytes of 0xC8FF8000 in memory order: blue, green, red, alpha.
  const uint8_t src[4] = {0x00, 0x80, 0xFF, 0xC8};
  for (const Case& c : cases) {
    GpuTexture* t = nullptr;
    ASSERT_EQ(GpuCreateTexture(1, 1, 1, 0, c.format, kPoolManaged, &t), kGpuOk) << c.format;
    GpuSurface* s = nullptr;
    GpuGetSurfaceLevel(t, 0, &s);
    ASSERT_EQ(GpuLoadSurfaceFromMemory(s, nullptr, src, kFormatA8R8G8B8, 4, nullptr, Rect{0, 0, 1, 1}, kFilterNone),
              kGpuOk);
    GpuLockedRect lr{};
    ASSERT_EQ(GpuLockRect(s, nullptr, kLockReadOnly, &lr), kGpuOk);
    const uint8_t* p = static_cast<const uint8_t*>(lr.bits);
    // The 16-bit word is stored low byte first.
    EXPECT_EQ(p[0] | (p[1] << 8), c.stored) << c.format;
    GpuUnlockRect(s);
    GpuSetRenderTarget(0, target);
    DrawTexel(t);
    EXPECT_EQ(ReadPixels(target)[0], c.sampled) << c.format;
    // The next pass locks and loads with the back buffer set, and after the last pass target can
    // be released without still being in use.
    GpuSetRenderTarget(0, back_);
    GpuRelease(s);
    GpuRelease(t);
  }
  GpuRelease(target);
  GpuRelease(rt);
}

TEST_F(GpuTextureTest, A8SamplesAsBlackWithItsAlpha) {
  GpuTexture* t = nullptr;
  ASSERT_EQ(GpuCreateTexture(1, 1, 1, 0, kFormatA8, kPoolManaged, &t), kGpuOk);
  GpuLockedRect lr{};
  GpuLockTexture(t, 0, nullptr, 0, &lr);
  static_cast<uint8_t*>(lr.bits)[0] = 0x5A;
  GpuUnlockTexture(t, 0);
  GpuTexture* rt = nullptr;
  GpuCreateTexture(1, 1, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt);
  GpuSurface* target = nullptr;
  GpuGetSurfaceLevel(rt, 0, &target);
  GpuSetRenderTarget(0, target);
  // Starting from opaque white shows that the black and the alpha of 0x5A both come from the draw,
  // not from what the target held before.
  GpuClear(kClearTarget, 0xFFFFFFFFu, 1, 0);
  DrawTexel(t);
  EXPECT_EQ(ReadPixels(target)[0], 0x5A000000u);
  GpuSetRenderTarget(0, back_);
  GpuRelease(target);
  GpuRelease(rt);
  GpuRelease(t);
}

// A paletted 2 x 2 picture loaded without filter lands unscaled at the top-left; the rest of the
// surface becomes transparent black; the palette's flags byte is the alpha.
TEST_F(GpuTextureTest, PalettedLoadWithoutFilterCopiesToTheTopLeft) {
  // White all over, so that each zero found later must have been written by the load.
  GpuTexture* t = MakeTexture(4, 4, kFormatA8R8G8B8, std::vector<uint32_t>(16, 0xFFFFFFFFu));
  GpuSurface* s = nullptr;
  GpuGetSurfaceLevel(t, 0, &s);
  GpuPaletteEntry palette[256] = {};
  // The entry's order is red, green, blue, flags, which gives 0x80112233.
  palette[1] = {0x11, 0x22, 0x33, 0x80};
  palette[2] = {0xFF, 0x00, 0x00, 0xFF};
  // The 9s catch a wrong step between rows: with a pitch of 2 the second row would be read as 9, 2
  // instead of 2, 1.
  const uint8_t pixels[2 * 3] = {1, 2, 9, 2, 1, 9};  // pitch 3, the third byte outside the rectangle
  // The mirror and dither flags are accepted beside kFilterNone and must not change the result.
  ASSERT_EQ(GpuLoadSurfaceFromMemory(s, nullptr, pixels, kFormatP8, 3, palette, Rect{0, 0, 2, 2},
                                     kFilterNone | kFilterMirror | kFilterDither),
            kGpuOk);
  std::vector<uint32_t> px = LockWords(t);
  EXPECT_EQ(px[0], 0x80112233u);
  EXPECT_EQ(px[1], 0xFFFF0000u);
  // Index 4 is the start of row 1, as the surface is four texels wide.
  EXPECT_EQ(px[4], 0xFFFF0000u);
  EXPECT_EQ(px[5], 0x80112233u);
  for (size_t i : {2u, 3u, 6u, 8u, 15u}) EXPECT_EQ(px[i], 0u) << i;
  EXPECT_EQ(GpuLoadSurfaceFromMemory(s, nullptr, pixels, kFormatP8, 3, nullptr, Rect{0, 0, 2, 2}, kFilterNone),
            kGpuErrInvalidData);  // no palette
  EXPECT_EQ(GpuLoadSurfaceFromMemory(s, nullptr, pixels, kFormatP8, 1, palette, Rect{0, 0, 2, 2}, kFilterNone),
            kGpuErrInvalidData);  // pitch shorter than a row
  GpuRelease(s);
  GpuRelease(t);
}

TEST_F(GpuTextureTest, TriangleFilterScalesOntoTheWholeSurface) {
  GpuTexture* t = nullptr;
  ASSERT_EQ(GpuCreateTexture(4, 1, 1, 0, kFormatX8R8G8B8, kPoolManaged, &t), kGpuOk);
  GpuSurface* s = nullptr;
  GpuGetSurfaceLevel(t, 0, &s);
  const uint8_t rgb[6] = {0, 0, 0, 255, 255, 255};  // two R8G8B8 pixels: black, white
  ASSERT_EQ(GpuLoadSurfaceFromMemory(s, nullptr, rgb, kFormatR8G8B8, 6, nullptr, Rect{0, 0, 2, 1}, kFilterTriangle),
            kGpuOk);
  std::vector<uint32_t> px = LockWords(t);
  // The centre of target pixel i lies at (i + 0.5) * 2 / 4 - 0.5 in the source. Pixel 1 lies at
  // 0.25 and takes a quarter of white, 63.75, hence 64; pixel 2 takes three quarters, 191.25. The
  // outer two lie beyond the end centres and get the end colour alone.
  const int expected[4] = {0, 64, 191, 255};  // tent weights at -1/4, 1/4, 3/4, 5/4 of a texel
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Channel(px[static_cast<size_t>(i)], 0), expected[i], 1) << i;
  // The source has no alpha, and the X8 format reads as opaque.
  EXPECT_EQ(px[0] >> 24, 0xFFu);
  GpuRelease(s);
  GpuRelease(t);
}

TEST_F(GpuTextureTest, SurfaceToSurfaceCopyAndStretchRect) {
  GpuTexture* src = MakeTexture(2, 1, kFormatA8R8G8B8, {0xFF000000u, 0xFFFFFFFFu});
  GpuTexture* copy = nullptr;
  GpuCreateTexture(2, 1, 1, 0, kFormatA8R8G8B8, kPoolManaged, &copy);
  GpuSurface *ss = nullptr, *cs = nullptr;
  GpuGetSurfaceLevel(src, 0, &ss);
  GpuGetSurfaceLevel(copy, 0, &cs);
  ASSERT_EQ(GpuLoadSurfaceFromSurface(cs, nullptr, ss, nullptr, kFilterNone), kGpuOk);
  EXPECT_EQ(LockWords(copy), (std::vector<uint32_t>{0xFF000000u, 0xFFFFFFFFu}));
  EXPECT_EQ(GpuStretchRect(ss, nullptr, back_, nullptr, kTexFilterLinear), kGpuErrInvalidCall);  // not a target

  GpuTexture *a = nullptr, *b = nullptr;
  GpuCreateTexture(2, 1, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &a);
  GpuCreateTexture(4, 1, 1, kUsageRenderTarget, kFormatX8R8G8B8, kPoolDefault, &b);
  GpuSurface *as = nullptr, *bs = nullptr;
  GpuGetSurfaceLevel(a, 0, &as);
  GpuGetSurfaceLevel(b, 0, &bs);
  // The stretch needs a render target as its source, so the picture is first loaded into one.
  ASSERT_EQ(GpuLoadSurfaceFromSurface(as, nullptr, ss, nullptr, kFilterNone), kGpuOk);
  for (uint32_t filter : {kTexFilterPoint, kTexFilterLinear}) {
    ASSERT_EQ(GpuStretchRect(as, nullptr, bs, nullptr, filter), kGpuOk);
    std::vector<uint32_t> px = ReadPixels(bs);
    // Twice as wide, point sampling repeats each texel, while linear gives the same weights as the
    // triangle filter: 0, 1/4, 3/4, 1.
    const int point[4] = {0, 0, 255, 255}, linear[4] = {0, 64, 191, 255};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(Channel(px[static_cast<size_t>(i)], 8), filter == kTexFilterPoint ? point[i] : linear[i], 1)
          << filter << " " << i;
    }
  }
  // bs is four pixels wide, so a right edge of 5 must be refused rather than clipped.
  Rect bad{0, 0, 5, 1};
  EXPECT_EQ(GpuStretchRect(as, nullptr, bs, &bad, kTexFilterPoint), kGpuErrInvalidCall);
  for (GpuSurface* s : {ss, cs, as, bs}) GpuRelease(s);
  for (GpuTexture* t : {src, copy, a, b}) GpuRelease(t);
}

TEST_F(GpuTextureTest, LevelsDescriptionsAndReferences) {
  GpuTexture* t = nullptr;
  ASSERT_EQ(GpuCreateTexture(16, 8, 2, 0, kFormatA8R8G8B8, kPoolManaged, &t), kGpuOk);
  EXPECT_EQ(GpuGetLevelCount(t), 2u);
  GpuSurfaceDesc d{};
  ASSERT_EQ(GpuGetLevelDesc(t, 1, &d), kGpuOk);
  EXPECT_EQ(d.width, 8u);
  EXPECT_EQ(d.height, 4u);
  EXPECT_EQ(GpuGetLevelDesc(t, 2, &d), kGpuErrInvalidCall);
  GpuSurface* s = nullptr;
  ASSERT_EQ(GpuGetSurfaceLevel(t, 1, &s), kGpuOk);
  GpuSurface* again = nullptr;
  GpuGetSurfaceLevel(t, 1, &again);
  // Asking again gives the same surface, but with one more reference, so releasing again leaves s
  // valid.
  EXPECT_EQ(s, again);
  GpuRelease(again);
  GpuRelease(t);  // the surface keeps the texture
  ASSERT_EQ(GpuGetSurfaceDesc(s, &d), kGpuOk);
  EXPECT_EQ(d.format, kFormatA8R8G8B8);
  GpuRelease(s);
  // Releasing null does nothing. The cast is needed to pick the texture form of GpuRelease, as a
  // bare nullptr has no type to choose by.
  GpuRelease(static_cast<GpuTexture*>(nullptr));

  GpuTexture* full = nullptr;
  // A level count of 0 asks for the full chain: each side halves until both are 1, and a side that
  // has reached 1 stays there.
  ASSERT_EQ(GpuCreateTexture(8, 2, 0, 0, kFormatA8R8G8B8, kPoolManaged, &full), kGpuOk);
  EXPECT_EQ(GpuGetLevelCount(full), 4u);  // 8x2, 4x1, 2x1, 1x1
  GpuRelease(full);
}

TEST_F(GpuTextureTest, RefusedCreations) {
  GpuTexture* t = nullptr;
  EXPECT_EQ(GpuCreateTexture(0, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kGpuErrInvalidCall);
  // P8 and R8G8B8 are accepted as source formats of a surface load, but not as formats of a
  // texture.
  EXPECT_EQ(GpuCreateTexture(4, 4, 1, 0, kFormatP8, kPoolManaged, &t), kGpuErrInvalidCall);
  EXPECT_EQ(GpuCreateTexture(4, 4, 1, 0, kFormatR8G8B8, kPoolManaged, &t), kGpuErrInvalidCall);
  // A render target must be in the default pool, and the next call shows that its format is
  // limited too.
  EXPECT_EQ(GpuCreateTexture(4, 4, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolManaged, &t), kGpuErrInvalidCall);
  EXPECT_EQ(GpuCreateTexture(4, 4, 1, kUsageRenderTarget, kFormatR5G6B5, kPoolDefault, &t), kGpuErrInvalidCall);
  EXPECT_EQ(GpuCreateTexture(1u << 20, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kGpuErrInvalidCall);
  // None of the refused calls may have written to t.
  EXPECT_EQ(t, nullptr);
}

}  // namespace
}  // namespace kvtest
