// Pixel tests of the graphics device's drawing: clear, blend modes, texture stages with specular,
// sampling filters, the pixel-centre rule, rhw, primitives and render to texture.
#include "gpu_fixture.h"

namespace kvtest {
namespace {

using namespace plat;

// Draws small shapes with chosen states and compares the pixels read back with values worked out
// in the test. A typical test sets states and textures inside a scene, draws with DrawQuad or
// GpuDrawPrimitiveUp, ends the scene and then reads the surface. Tests that draw into a texture
// switch the render target to its surface and go back to back_ before they release it. Coordinates
// such as -0.5 to 3.5 cover pixels 0 to 3, because pixel centres lie on whole numbers.
class GpuDrawTest : public GpuFixture {};

TEST_F(GpuDrawTest, ClearFillsTheTargetAndLocksGiveBgraBytes) {
  ASSERT_EQ(GpuClear(kClearTarget, 0xFF402010u, 1.0f, 0), kGpuOk);
  GpuLockedRect lr{};
  ASSERT_EQ(GpuLockRect(back_, nullptr, kLockReadOnly, &lr), kGpuOk);
  const uint8_t* p = static_cast<const uint8_t*>(lr.bits);
  // The pitch is in bytes, four to a pixel, so a row here carries no padding.
  EXPECT_EQ(lr.pitch, static_cast<int32_t>(backW_ * 4));
  EXPECT_EQ(p[0], 0x10);  // blue first
  EXPECT_EQ(p[1], 0x20);
  EXPECT_EQ(p[2], 0x40);
  EXPECT_EQ(p[3], 0xFF);  // the unused byte of X8R8G8B8 reads as opaque
  EXPECT_EQ(GpuUnlockRect(back_), kGpuOk);
}

TEST_F(GpuDrawTest, ReadBackOfARenderTargetTextureIsBgraTopRowFirst) {
  GpuTexture* rt = nullptr;
  ASSERT_EQ(GpuCreateTexture(4, 2, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuSurface* s = nullptr;
  ASSERT_EQ(GpuGetSurfaceLevel(rt, 0, &s), kGpuOk);
  ASSERT_EQ(GpuSetRenderTarget(0, s), kGpuOk);
  // The clear colour differs in all four channels, so a swapped byte order shows, and it stays in
  // the lower row to expose a flipped image.
  GpuClear(kClearTarget, 0x11223344u, 1.0f, 0);
  ASSERT_EQ(GpuBeginScene(), kGpuOk);
  DrawQuad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFAABBCCu);  // the top row only
  ASSERT_EQ(GpuEndScene(), kGpuOk);
  // The target's pixels are read through a copy in system memory, made with the same size and
  // format as the source.
  GpuTexture* sys = nullptr;
  ASSERT_EQ(GpuCreateTexture(4, 2, 1, 0, kFormatA8R8G8B8, kPoolSystemMem, &sys), kGpuOk);
  GpuSurface* ss = nullptr;
  ASSERT_EQ(GpuGetSurfaceLevel(sys, 0, &ss), kGpuOk);
  ASSERT_EQ(GpuGetRenderTargetData(s, ss), kGpuOk);
  GpuLockedRect lr{};
  ASSERT_EQ(GpuLockRect(ss, nullptr, kLockReadOnly, &lr), kGpuOk);
  const uint8_t* p = static_cast<const uint8_t*>(lr.bits);
  const uint8_t top[4] = {0xCC, 0xBB, 0xAA, 0xFF}, bottom[4] = {0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(p, top, 4), 0);
  // The second row starts one pitch further on, which need not be 16 bytes even though the row
  // holds four pixels.
  EXPECT_EQ(std::memcmp(p + lr.pitch, bottom, 4), 0);
  GpuUnlockRect(ss);
  GpuRelease(ss);
  GpuRelease(sys);
  // Makes the back buffer the target again before the texture and its surface are released.
  GpuSetRenderTarget(0, back_);
  GpuRelease(s);
  GpuRelease(rt);
}

// The drawer's blend table on known colours, computed per channel from the factor rules.
TEST_F(GpuDrawTest, BlendModesOfTheDrawerGiveTheFactorRuleValues) {
  struct Case {
    uint32_t src, dst, op;
  };
  const Case cases[] = {
      {kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd},   {kBlendOne, kBlendInvSrcAlpha, kBlendOpAdd},
      {kBlendSrcAlpha, kBlendOne, kBlendOpAdd},           {kBlendSrcAlpha, kBlendInvSrcColor, kBlendOpAdd},
      {kBlendDestColor, kBlendSrcColor, kBlendOpAdd},     {kBlendZero, kBlendSrcColor, kBlendOpAdd},
      {kBlendSrcAlpha, kBlendOne, kBlendOpSubtract},      {kBlendZero, kBlendInvSrcColor, kBlendOpAdd},
      {kBlendSrcAlpha, kBlendOne, kBlendOpRevSubtract},   {kBlendInvDestColor, kBlendInvSrcColor, kBlendOpAdd},
      {kBlendOne, kBlendZero, kBlendOpAdd},
  };
  // Both colours have partial alpha and differing channels, so a wrong factor or a mixed-up
  // channel changes the result. The source alpha is C0, or 192.
  const uint32_t S = 0xC03090F0u, D = 0x8060A040u;
  GpuTexture* rt = nullptr;
  ASSERT_EQ(GpuCreateTexture(4, 4, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuSurface* s = nullptr;
  GpuGetSurfaceLevel(rt, 0, &s);
  GpuSetRenderTarget(0, s);
  for (const Case& c : cases) {
    // Cleared for every case, since the blend reads the destination and would otherwise start from
    // the case before.
    GpuClear(kClearTarget, D, 1.0f, 0);
    GpuBeginScene();
    // Both stage operations pass the vertex colour through unchanged, so S itself reaches the
    // blender without a texture.
    GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
    GpuSetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
    GpuSetRenderState(kRsAlphaBlendEnable, 1);
    GpuSetRenderState(kRsSrcBlend, c.src);
    GpuSetRenderState(kRsDestBlend, c.dst);
    GpuSetRenderState(kRsBlendOp, c.op);
    GpuSetRenderState(kRsCullMode, kCullNone);
    DrawQuad(-0.5f, -0.5f, 3.5f, 3.5f, S);
    GpuEndScene();
    // Index 5 in a surface four pixels wide is pixel (1, 1), well inside the quad.
    uint32_t got = ReadPixels(s)[5];
    // 8-bit blending: each term is the 8-bit product of value and factor, rounded; then the
    // terms are added or subtracted and clamped.
    for (int shift : {0, 8, 16, 24}) {
      int sc = Channel(S, shift), dc = Channel(D, shift), sa = Channel(S, 24);
      // Gives a factor as a byte from 0 to 255. The colour factors use the channel being checked,
      // while the source-alpha ones use the same value for all four channels.
      auto factor = [&](uint32_t f) {
        switch (f) {
          case kBlendZero: return 0;
          case kBlendOne: return 255;
          case kBlendSrcColor: return sc;
          case kBlendInvSrcColor: return 255 - sc;
          case kBlendSrcAlpha: return sa;
          case kBlendInvSrcAlpha: return 255 - sa;
          case kBlendDestColor: return dc;
          default: return 255 - dc;  // inverse destination colour
        }
      };
      // Adding 127 before the division rounds to nearest. For red with source alpha and its
      // inverse, 48 * 192 gives 36 and 96 * 63 gives 24, so the sum is 60.
      auto product = [](int a, int b) { return (a * b + 127) / 255; };
      int a = product(sc, factor(c.src)), b = product(dc, factor(c.dst));
      // Subtract takes destination from source and the reverse form does the opposite. With red
      // terms of 36 and 96 that is -60, clamped to 0 below, against 60.
      int r = c.op == kBlendOpAdd ? a + b : c.op == kBlendOpSubtract ? a - b : b - a;
      r = r < 0 ? 0 : r > 255 ? 255 : r;
      EXPECT_EQ(Channel(got, shift), r) << "src " << c.src << " dst " << c.dst << " op " << c.op
                                        << " channel " << shift;
    }
  }
  GpuSetRenderTarget(0, back_);
  GpuRelease(s);
  GpuRelease(rt);
}

TEST_F(GpuDrawTest, ModulateOfTextureAndDiffusePlusSpecularAdd) {
  // All four texels are equal, so neither the filter nor the texture coordinates can influence the
  // result.
  GpuTexture* t = MakeTexture(2, 2, kFormatA8R8G8B8, std::vector<uint32_t>(4, 0x80C86432u));
  GpuBeginScene();
  GpuSetRenderState(kRsSpecularEnable, 1);
  GpuSetTexture(0, t);
  GpuSetTextureStageState(0, kTssColorOp, kTopModulate);
  GpuSetTextureStageState(0, kTssColorArg1, kTaTexture);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopModulate);
  GpuSetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  GpuSetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  // The specular colour is added after texture and diffuse are multiplied. For red, 200 * 128 /
  // 255 is about 100.4, and adding 16 gives about 116.4.
  const uint32_t diffuse = 0xFF808080u, specular = 0x00102030u;
  DrawQuad(-0.5f, -0.5f, 7.5f, 7.5f, diffuse, specular);
  // Unbinds the texture before it is released below, so the stage does not go on naming it.
  GpuSetTexture(0, nullptr);
  GpuEndScene();
  uint32_t got = ReadPixels(back_)[3 * backW_ + 3];
  const uint32_t tex = 0x80C86432u;
  // Alpha is left out, since the back buffer's fourth byte is not a stored alpha.
  for (int shift : {0, 8, 16}) {
    double v = Channel(tex, shift) / 255.0 * Channel(diffuse, shift) / 255.0 + Channel(specular, shift) / 255.0;
    EXPECT_EQ(Channel(got, shift), Unorm(v)) << shift;
  }
  GpuRelease(t);
}

TEST_F(GpuDrawTest, ShapesWithoutTextureShowTheirDiffuseColour) {
  GpuBeginScene();
  GpuSetRenderState(kRsCullMode, kCullNone);
  GpuSetRenderState(kRsAlphaBlendEnable, 0);
  // The members must follow the order the vertex format implies, position with rhw and then
  // diffuse, because the draw call receives the raw bytes and a stride of sizeof(V).
  struct V {
    float x, y, z, rhw;
    uint32_t c;
  } tri[3] = {{0, 0, 0, 1, 0xFF3366CCu}, {20, 0, 0, 1, 0xFF3366CCu}, {0, 20, 0, 1, 0xFF3366CCu}};
  // No texture coordinates are declared and no texture is set, so the colour has to come from the
  // vertices alone.
  GpuSetVertexFormat(kFvfXyzRhw | kFvfDiffuse);
  EXPECT_EQ(GpuDrawPrimitiveUp(kPrimTriangleList, 1, tri, sizeof(V)), kGpuOk);
  V pts[2] = {{30, 30, 0, 1, 0xFF00FF00u}, {40, 31, 0, 1, 0xFFFF0000u}};
  EXPECT_EQ(GpuDrawPrimitiveUp(kPrimPointList, 2, pts, sizeof(V)), kGpuOk);
  GpuEndScene();
  std::vector<uint32_t> px = ReadPixels(back_);
  // Pixel (2, 2) lies inside the triangle, whose right angle is at (0, 0) with legs of 20.
  EXPECT_EQ(px[2 * backW_ + 2] & 0xFFFFFF, 0x3366CCu);
  EXPECT_EQ(px[30 * backW_ + 30] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(px[31 * backW_ + 40] & 0xFFFFFF, 0xFF0000u);
  // The right-hand neighbour of the first point stays black, so a point covers a single pixel.
  EXPECT_EQ(px[30 * backW_ + 31] & 0xFFFFFF, 0u);
}

// A two-texel row sampled over four pixels: point repeats texels, linear blends by distance.
TEST_F(GpuDrawTest, PointAndLinearSampling) {
  GpuTexture* t = MakeTexture(2, 1, kFormatX8R8G8B8, {0xFF000000u, 0xFFFFFFFFu});
  for (uint32_t filter : {kTexFilterPoint, kTexFilterLinear}) {
    GpuClear(kClearTarget, 0, 1, 0);
    GpuBeginScene();
    GpuSetTexture(0, t);
    GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    // Both filters are set, so the outcome does not depend on whether the driver takes the draw as
    // enlarging or shrinking.
    GpuSetSamplerState(0, kSampMagFilter, filter);
    GpuSetSamplerState(0, kSampMinFilter, filter);
    // Pixels 0 and 3 sample beyond the outer texel centres. Wrapping would mix in the texel from
    // the other end, while clamping keeps them at 0 and 255.
    GpuSetSamplerState(0, kSampAddressU, kAddressClamp);
    GpuSetSamplerState(0, kSampAddressV, kAddressClamp);
    DrawQuad(-0.5f, -0.5f, 3.5f, 0.5f, 0xFFFFFFFFu);
    GpuEndScene();
    std::vector<uint32_t> px = ReadPixels(back_);
    // Pixel i samples u = (i + 0.5) / 4, texel position 2u - 0.5.
    const uint32_t point[4] = {0, 0, 255, 255}, linear[4] = {0, 64, 191, 255};
    // For pixel 1, u is 0.375 and the position 0.25, so linear gives 63.75, or 64, and point takes
    // texel 0. Pixel 2 is at 0.75, which gives 191 and texel 1.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Channel(px[static_cast<size_t>(i)], 8), filter == kTexFilterPoint ? point[i] : linear[i])
          << "filter " << filter << " pixel " << i;
    }
  }
  GpuSetTexture(0, nullptr);
  GpuRelease(t);
}

// Pixel (x, y) has its centre at (x, y): a quad covering [2, 3) x [3, 4) fills one pixel, and so
// does the drawer's quad shifted by half a pixel.
TEST_F(GpuDrawTest, PixelCentreRuleOneUnitQuadLandsOnOnePixel) {
  // Unshifted, centre 2 lies on the left edge and counts while centre 3 lies on the right edge and
  // does not. Shifted, the quad spans 1.5 to 2.5 and holds centre 2 well inside.
  for (float shift : {0.0f, -0.5f}) {
    GpuClear(kClearTarget, 0, 1, 0);
    GpuBeginScene();
    GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg2);
    GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    DrawQuad(2 + shift, 3 + shift, 3 + shift, 4 + shift, 0xFFFFFFFFu);
    GpuEndScene();
    std::vector<uint32_t> px = ReadPixels(back_);
    // Counts over the whole surface, so a quad that spills into a neighbouring pixel is caught
    // wherever it lands.
    int lit = 0;
    for (uint32_t i = 0; i < px.size(); ++i) lit += (px[i] & 0xFFFFFF) ? 1 : 0;
    EXPECT_EQ(lit, 1) << shift;
    EXPECT_EQ(px[3 * backW_ + 2] & 0xFFFFFF, 0xFFFFFFu) << shift;
  }
}

// rhw weights the interpolation: with rhw 1 on the left and 1/4 on the right, the value at screen
// fraction f is f/4 / ((1 - f) + f/4).
TEST_F(GpuDrawTest, RhwGivesPerspectiveCorrectInterpolation) {
  GpuBeginScene();
  const float w = static_cast<float>(backW_);
  // Black on the left and full red on the right, so the red channel directly shows the
  // interpolated fraction.
  GpuVertex q[4] = {{-0.5f, -0.5f, 0, 1.0f, 0xFF000000u, 0, 0, 0}, {w - 0.5f, -0.5f, 0, 0.25f, 0xFFFF0000u, 0, 1, 0},
                    {-0.5f, 1.5f, 0, 1.0f, 0xFF000000u, 0, 0, 1}, {w - 0.5f, 1.5f, 0, 0.25f, 0xFFFF0000u, 0, 1, 1}};
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  GpuSetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1);
  ASSERT_EQ(GpuDrawPrimitiveUp(kPrimTriangleStrip, 2, q, sizeof(GpuVertex)), kGpuOk);
  GpuEndScene();
  std::vector<uint32_t> px = ReadPixels(back_);
  for (uint32_t x : {8u, 32u, 56u}) {
    // The quad starts at -0.5, so pixel x lies x + 0.5 pixels from its left edge.
    double f = (x + 0.5) / w;
    // Halfway across, at f = 0.5, this is 0.125 / 0.625 = 0.2, or 51 in a byte, where linear
    // interpolation would give about 128.
    double v = f * 0.25 / ((1 - f) + f * 0.25);
    int got = Channel(px[x], 16);
    // Interpolation runs in single-precision floats: the last bit of the byte may differ.
    EXPECT_NEAR(got, static_cast<int>(Unorm(v)), 1) << x;
    // The margin of 20 makes sure that a device which ignores rhw fails at all three pixels.
    EXPECT_LT(got, static_cast<int>(Unorm(f)) - 20) << "linear interpolation would give " << Unorm(f);
  }
}

TEST_F(GpuDrawTest, RenderToTextureAndDrawItBack) {
  GpuTexture* rt = nullptr;
  ASSERT_EQ(GpuCreateTexture(8, 8, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt), kGpuOk);
  GpuSurface* s = nullptr;
  GpuGetSurfaceLevel(rt, 0, &s);
  GpuSetRenderTarget(0, s);
  // Clears the texture to zero alpha too, which is what lets the undrawn half vanish when it is
  // blended later.
  GpuClear(kClearTarget, 0, 1, 0);
  GpuBeginScene();
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg2);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  // Alpha is taken from the vertex colour as well, so the drawn half is stored as opaque for the
  // blend in the second pass.
  GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
  GpuSetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  DrawQuad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFF20C040u);  // left half
  GpuEndScene();
  GpuSurface* current = nullptr;
  ASSERT_EQ(GpuGetRenderTarget(0, &current), kGpuOk);
  EXPECT_EQ(current, s);
  // The getter hands out a reference of its own, released here apart from the one held in s.
  GpuRelease(current);
  // The target changes back before the texture is bound, since a texture must not be drawn into
  // and sampled at the same time.
  GpuSetRenderTarget(0, back_);
  GpuClear(kClearTarget, 0xFF0000FFu, 1, 0);
  GpuBeginScene();
  GpuSetTexture(0, rt);
  // From here on both colour and alpha come from the texture, so its stored alpha decides what
  // shows over the blue clear.
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  GpuSetRenderState(kRsAlphaBlendEnable, 1);
  GpuSetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  GpuSetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  DrawQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFFu);
  GpuSetTexture(0, nullptr);
  GpuEndScene();
  std::vector<uint32_t> px = ReadPixels(back_);
  EXPECT_EQ(px[2 * backW_ + 1] & 0xFFFFFF, 0x20C040u);  // drawn half
  EXPECT_EQ(px[2 * backW_ + 6] & 0xFFFFFF, 0x0000FFu);  // transparent half shows the clear
  GpuRelease(s);
  GpuRelease(rt);
}

TEST_F(GpuDrawTest, OpaqueFormatsSampleAlphaAsOne) {
  // The unused byte is 0, yet a source-alpha blend shows the texture fully.
  GpuTexture* t = MakeTexture(1, 1, kFormatX8R8G8B8, {0x00336699u});
  // White makes a failure plain: if the stored zero were used as alpha, the blend would leave the
  // pixel white.
  GpuClear(kClearTarget, 0xFFFFFFFFu, 1, 0);
  GpuBeginScene();
  GpuSetTexture(0, t);
  GpuSetTextureStageState(0, kTssColorOp, kTopSelectArg1);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
  GpuSetRenderState(kRsAlphaBlendEnable, 1);
  GpuSetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  GpuSetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  // Covers pixel (0, 0) alone, the one read below.
  DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFFu);
  GpuSetTexture(0, nullptr);
  GpuEndScene();
  EXPECT_EQ(ReadPixels(back_)[0] & 0xFFFFFF, 0x336699u);
  GpuRelease(t);
}

TEST_F(GpuDrawTest, DrawingOutsideASceneOrWithBadArgumentsIsRefused) {
  uint32_t dummy[8] = {};
  GpuSetVertexFormat(kFvfXyzRhw);
  // No scene has been opened yet, which is enough for the draw to be refused.
  EXPECT_EQ(GpuDrawPrimitiveUp(kPrimTriangleList, 1, dummy, 16), kGpuErrInvalidCall);
  GpuBeginScene();
  // Scenes do not nest. The refused second begin leaves the first one open, so the single end
  // further down closes it.
  EXPECT_EQ(GpuBeginScene(), kGpuErrInvalidCall);
  EXPECT_EQ(GpuDrawPrimitiveUp(kPrimTriangleList, 1, nullptr, 16), kGpuErrInvalidCall);
  // Position with rhw takes four floats, or 16 bytes, so vertices 8 bytes apart would overlap.
  EXPECT_EQ(GpuDrawPrimitiveUp(kPrimTriangleList, 1, dummy, 8), kGpuErrInvalidCall);  // stride too small
  EXPECT_EQ(GpuDrawPrimitiveUp(static_cast<GpuPrimitive>(99), 1, dummy, 16), kGpuErrInvalidCall);
  EXPECT_EQ(GpuPresent(nullptr, nullptr, nullptr), kGpuErrInvalidCall);  // inside a scene
  GpuEndScene();
  // The scene was closed just above, so this end has no begin to match.
  EXPECT_EQ(GpuEndScene(), kGpuErrInvalidCall);
}

}  // namespace
}  // namespace kvtest
