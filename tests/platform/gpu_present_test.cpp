// Tests of the graphics device's present into the window (whole, source rectangle, letter-boxed)
// and of the injected device loss.
#include "gpu_fixture.h"

namespace kvtest {
namespace {

using namespace plat;

// A window of the given size in front of a 1280 x 720 back buffer.
template <int W, int H>
class GpuPresentTest : public GpuFixture {
 protected:
  // SetUp calls this before it creates the context, so the template arguments fix the window size
  // for a whole fixture while the back buffer stays at 1280 x 720.
  void Sizes(int* ww, int* wh, uint32_t* bw, uint32_t* bh) override {
    *ww = W, *wh = H, *bw = 1280, *bh = 720;
  }
  // Reads the picture of the whole window rather than the back buffer. The size is checked first
  // because the buffer is allocated and read as W x H.
  std::vector<uint32_t> Presented() {
    int w = 0, h = 0;
    EXPECT_TRUE(GpuGetPresentedFrameSize(&w, &h));
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    std::vector<uint32_t> px(static_cast<size_t>(W) * H);
    EXPECT_TRUE(GpuReadPresentedFrame(reinterpret_cast<uint8_t*>(px.data()), W, H));
    return px;
  }
  // Drops the alpha byte, so a band pixel compares equal to 0 whatever alpha it holds.
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[static_cast<size_t>(y) * W + x] & 0xFFFFFF; }
};

using Present4x3 = GpuPresentTest<1024, 768>;
using Present21x9 = GpuPresentTest<2560, 1080>;
using PresentSmall = GpuPresentTest<64, 48>;

TEST_F(Present4x3, LetterBoxedIntoTopAndBottomBands) {
  GpuClear(kClearTarget, 0xFF3060C0u, 1, 0);
  // The 16:9 picture at full width is 1024 * 720 / 1280 = 576 rows high, which leaves (768 - 576)
  // / 2 = 96 rows above and below. The bottom edge is exclusive: row 671 is the last of the
  // picture and row 672 is already band.
  Rect box{0, 96, 1024, 672};
  ASSERT_EQ(GpuPresent(nullptr, &box, nullptr), kGpuOk);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(At(px, 0, 95), 0u);
  EXPECT_EQ(At(px, 0, 96), 0x3060C0u);
  EXPECT_EQ(At(px, 1023, 671), 0x3060C0u);
  EXPECT_EQ(At(px, 500, 672), 0u);
}

TEST_F(Present21x9, LetterBoxedIntoLeftAndRightBands) {
  GpuClear(kClearTarget, 0xFF3060C0u, 1, 0);
  // At full height the picture is 1080 * 1280 / 720 = 1920 columns wide, leaving (2560 - 1920) / 2
  // = 320 on either side. Columns 320 to 2239 hold the picture.
  Rect box{320, 0, 2240, 1080};
  ASSERT_EQ(GpuPresent(nullptr, &box, nullptr), kGpuOk);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(At(px, 319, 540), 0u);
  EXPECT_EQ(At(px, 320, 0), 0x3060C0u);
  EXPECT_EQ(At(px, 2239, 1079), 0x3060C0u);
  EXPECT_EQ(At(px, 2240, 540), 0u);
}

TEST_F(PresentSmall, SourceRectangleIntoTheWholeWindowAndTheKeptPicture) {
  GpuClear(kClearTarget, 0xFF000000u, 1, 0);
  GpuBeginScene();
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  DrawQuad(-0.5f, -0.5f, 39.5f, 29.5f, 0xFF00FF00u);  // beyond the 32 x 24 source: no blend at its edge
  GpuEndScene();
  // A 32 x 24 source fills the 64 x 48 window at twice its size, so both window corners must come
  // from the green quad.
  Rect src{0, 0, 32, 24};
  ASSERT_EQ(GpuPresent(&src, nullptr, nullptr), kGpuOk);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(At(px, 0, 0), 0x00FF00u);
  EXPECT_EQ(At(px, 63, 47), 0x00FF00u);
  // A later present into part of the window keeps the rest of the picture.
  GpuClear(kClearTarget, 0xFFFF0000u, 1, 0);
  // Covers only the upper left quarter of the window. Pixel (63, 47) lies outside it and must
  // still be green from the first present, although the back buffer is now all red.
  Rect part{0, 0, 32, 24};
  ASSERT_EQ(GpuPresent(&src, &part, nullptr), kGpuOk);
  px = Presented();
  EXPECT_EQ(At(px, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(px, 63, 47), 0x00FF00u);
  // The right edge of 2000 lies beyond the 1280 columns of the back buffer, so the present is
  // refused.
  Rect bad{0, 0, 2000, 10};
  EXPECT_EQ(GpuPresent(&bad, nullptr, nullptr), kGpuErrInvalidCall);
}

// A back buffer of one colour is presented by a clear instead of a blit; whatever else wrote
// into it since its clear must still show.
struct OneColourCase {
  const char* name;
  // Receives the fixture's back buffer, which it does not own. It may leave another render target
  // bound, since the test binds the back buffer again before presenting.
  void (*steps)(GpuSurface* back);
  // Compared with the alpha byte included, unlike the values that go through At.
  uint32_t topLeft, bottomRight;  // 0xAARRGGBB of the presented picture
};

// Fills the target from its top left corner up to x1, y1 with exactly argb: both colour and alpha
// select the diffuse argument, so no texture takes part. The target stays bound afterwards.
void DrawWhole(GpuSurface* target, uint32_t argb, float x1 = 1280.0f, float y1 = 720.0f) {
  GpuSetRenderTarget(0, target);
  GpuBeginScene();
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
  GpuSetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  float x0 = -0.5f, y0 = -0.5f;
  // Shifts the far edges by half a pixel like the near ones. With x1 = 640 the quad runs from -0.5
  // to 639.5 and covers the pixel centres 0 to 639.
  x1 -= 0.5f, y1 -= 0.5f;
  GpuVertex q[4] = {{x0, y0, 0, 1, argb, 0, 0, 0}, {x1, y0, 0, 1, argb, 0, 1, 0}, {x0, y1, 0, 1, argb, 0, 0, 1},
                    {x1, y1, 0, 1, argb, 0, 1, 1}};
  GpuSetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1);
  EXPECT_EQ(GpuDrawPrimitiveUp(kPrimTriangleStrip, 2, q, sizeof(GpuVertex)), kGpuOk);
  GpuEndScene();
}

// Makes a second surface, as large as the back buffer, whose content comes from a clear alone. The
// previous target is bound again before returning, and the caller must release the result.
GpuSurface* ClearedTarget(uint32_t argb) {
  GpuSurface* rt = nullptr;
  EXPECT_EQ(GpuCreateRenderTarget(1280, 720, kFormatA8R8G8B8, 0, &rt), kGpuOk);
  GpuSurface* old = nullptr;
  GpuGetRenderTarget(0, &old);
  GpuSetRenderTarget(0, rt);
  GpuClear(kClearTarget, argb, 1, 0);
  GpuSetRenderTarget(0, old);
  GpuRelease(old);
  return rt;
}

const OneColourCase kOneColourCases[] = {
    {"cleared", [](GpuSurface*) { GpuClear(kClearTarget, 0xFF3060C0u, 1, 0); }, 0xFF3060C0u, 0xFF3060C0u},
    {"cleared with half alpha", [](GpuSurface*) { GpuClear(kClearTarget, 0x803060C0u, 1, 0); }, 0x803060C0u,
     0x803060C0u},
    {"drawn after the clear",
     [](GpuSurface* back) {
       GpuClear(kClearTarget, 0xFF000000u, 1, 0);
       DrawWhole(back, 0xFF00FF00u);
     },
     0xFF00FF00u, 0xFF00FF00u},
    {"written through a lock after the clear",
     [](GpuSurface* back) {
       GpuClear(kClearTarget, 0xFF000000u, 1, 0);
       GpuLockedRect lr{};
       // A failed ASSERT here returns from this lambda only; the test itself goes on to present
       // and compare.
       ASSERT_EQ(GpuLockRect(back, nullptr, 0, &lr), kGpuOk);
       for (uint32_t y = 0; y < 720; ++y) {
         // Rows are found through the pitch, which need not equal 1280 * 4 bytes.
         auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch);
         for (uint32_t x = 0; x < 1280; ++x) row[x] = 0xFFFF0000u;
       }
       GpuUnlockRect(back);
     },
     0xFFFF0000u, 0xFFFF0000u},
    {"a cleared target stretched over all of it",
     [](GpuSurface* back) {
       GpuClear(kClearTarget, 0xFF000000u, 1, 0);
       GpuSurface* rt = ClearedTarget(0xFF0000FFu);
       EXPECT_EQ(GpuStretchRect(rt, nullptr, back, nullptr, kTexFilterLinear), kGpuOk);
       GpuRelease(rt);
     },
     0xFF0000FFu, 0xFF0000FFu},
    {"a cleared target stretched over part of it",
     [](GpuSurface* back) {
       GpuClear(kClearTarget, 0xFF000000u, 1, 0);
       GpuSurface* rt = ClearedTarget(0xFF0000FFu);
       // A quarter of the back buffer, which lands on window pixels 0..31 by 0..23. The top left
       // pixel turns blue while the bottom right one keeps the black of the clear, so the buffer
       // no longer has one colour.
       Rect part{0, 0, 640, 360};
       EXPECT_EQ(GpuStretchRect(rt, nullptr, back, &part, kTexFilterLinear), kGpuOk);
       GpuRelease(rt);
     },
     0xFF0000FFu, 0xFF000000u},
    {"drawn after a present of its clear",
     [](GpuSurface* back) {
       GpuClear(kClearTarget, 0xFFFF0000u, 1, 0);
       // This present shows the plain red first. The draw after it covers only the upper left
       // quarter, so the red expected at the bottom right shows that the back buffer keeps its
       // content across a present.
       EXPECT_EQ(GpuPresent(nullptr, nullptr, nullptr), kGpuOk);
       DrawWhole(back, 0xFF00FF00u, 640.0f, 360.0f);
     },
     0xFF00FF00u, 0xFFFF0000u},
    {"cleared after a draw",
     [](GpuSurface* back) {
       // The reverse order: the clear comes last and must replace all that was drawn.
       DrawWhole(back, 0xFF00FF00u);
       GpuClear(kClearTarget, 0xFFFF00FFu, 1, 0);
     },
     0xFFFF00FFu, 0xFFFF00FFu},
};

TEST_F(PresentSmall, OneColourBackBufferShowsWhatWasLastWrittenIntoIt) {
  for (const OneColourCase& c : kOneColourCases) {
    SCOPED_TRACE(c.name);
    GpuSetRenderTarget(0, back_);
    c.steps(back_);
    // Needed because the steps may have changed the target, and the clear of the next case goes to
    // whichever target is bound.
    GpuSetRenderTarget(0, back_);
    ASSERT_EQ(GpuPresent(nullptr, nullptr, nullptr), kGpuOk);
    std::vector<uint32_t> px = Presented();
    // Index 0 is window pixel (0, 0) and the last element is pixel (63, 47), so a case that writes
    // only part of the buffer shows a different colour at each end.
    EXPECT_EQ(px[0], c.topLeft);
    EXPECT_EQ(px.back(), c.bottomRight);
  }
  // Into part of a picture of the same colour: that colour everywhere; of another colour: the
  // rest keeps it.
  Rect part{0, 0, 32, 24};
  GpuClear(kClearTarget, 0xFF102030u, 1, 0);
  ASSERT_EQ(GpuPresent(nullptr, nullptr, nullptr), kGpuOk);
  // Nothing is drawn between the two presents, so the second one again shows the colour of the
  // same clear.
  ASSERT_EQ(GpuPresent(nullptr, &part, nullptr), kGpuOk);
  std::vector<uint32_t> px = Presented();
  EXPECT_EQ(px[0], 0xFF102030u);
  EXPECT_EQ(px.back(), 0xFF102030u);
  GpuClear(kClearTarget, 0xFF405060u, 1, 0);
  // Only the 32 x 24 part takes the new colour. Filling the whole window with it would also change
  // the last pixel, which must keep 0xFF102030.
  ASSERT_EQ(GpuPresent(nullptr, &part, nullptr), kGpuOk);
  px = Presented();
  EXPECT_EQ(px[0], 0xFF405060u);
  EXPECT_EQ(px.back(), 0xFF102030u);
}

TEST_F(PresentSmall, InjectedLossIsLostThenNotResetUntilTheDeviceIsMadeAgain) {
  ASSERT_EQ(GpuTestCooperativeLevel(), kGpuOk);
  // The argument counts the polls that answer "lost": two here, after which the device reports
  // "not reset" on each further poll below.
  GpuInjectDeviceLoss(2);
  EXPECT_EQ(GpuTestCooperativeLevel(), kGpuErrDeviceLost);
  EXPECT_EQ(GpuTestCooperativeLevel(), kGpuErrDeviceLost);
  EXPECT_EQ(GpuTestCooperativeLevel(), kGpuErrDeviceNotReset);
  EXPECT_EQ(GpuTestCooperativeLevel(), kGpuErrDeviceNotReset);
  // Presenting still answers "lost" even though the polls have moved on to "not reset".
  EXPECT_EQ(GpuPresent(nullptr, nullptr, nullptr), kGpuErrDeviceLost);
  // Work on a lost device is accepted and does nothing.
  EXPECT_EQ(GpuBeginScene(), kGpuOk);
  DrawQuad(0, 0, 10, 10, 0xFFFFFFFFu);
  EXPECT_EQ(GpuEndScene(), kGpuOk);
  EXPECT_EQ(GpuClear(kClearTarget, 0xFFFFFFFFu, 1, 0), kGpuOk);

  GpuRelease(back_);
  // Cleared so that TearDown does not release the old surface a second time if an assertion below
  // ends the test early.
  back_ = nullptr;
  GpuReleaseDevice();
  EXPECT_FALSE(GpuHasDevice());
  GpuPresentParams params;
  params.backBufferWidth = 64;
  params.backBufferHeight = 48;
  // Only the device is made again; the instance and the GL context from SetUp stay in use. The new
  // device starts without the injected loss.
  ASSERT_EQ(GpuCreateDevice(nullptr, kVertexSoftware, params), kGpuOk);
  EXPECT_EQ(GpuTestCooperativeLevel(), kGpuOk);
  // Refills the fixture's pointer, because TearDown binds back_ as the render target whenever a
  // device exists.
  ASSERT_EQ(GpuGetBackBuffer(0, &back_), kGpuOk);
  EXPECT_EQ(GpuPresent(nullptr, nullptr, nullptr), kGpuOk);
}

TEST_F(PresentSmall, ObjectsOfAReleasedDeviceStaySafeToRelease) {
  GpuTexture* t = MakeTexture(2, 2, kFormatA8R8G8B8, std::vector<uint32_t>(4, 0xFFFFFFFFu));
  GpuSurface* s = nullptr;
  // The surface is level 0 of the texture, held by a reference of its own. Both outlive the device
  // here, and the surface is released before its texture.
  GpuGetSurfaceLevel(t, 0, &s);
  GpuRelease(back_);
  back_ = nullptr;
  GpuReleaseDevice();
  // TearDown releases the device once more, so repeated calls have to be accepted there too.
  GpuReleaseDevice();  // twice is harmless
  GpuRelease(s);
  GpuRelease(t);
}

}  // namespace
}  // namespace kvtest
