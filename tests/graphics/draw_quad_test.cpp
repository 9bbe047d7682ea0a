// Pixel tests of the object drawer's textured quads: blend modes, the colour rule of the colour
// groups, tiles meeting at their seams, the negative source shift, mirroring and rotation.
#include <cmath>

#include "draw_fixture.h"

namespace kvtest {
namespace {

class DrawQuadTest : public GraphicsTest {};

// A test picture in which a shift by one texel changes the colour: red grows by 3 per column and
// green by 5 per row, both wrapping at 256 without repeating inside 256 steps. Blue marks bands of
// 85 columns. For (100, 10) red is 300 & 255 = 44, green 50 and blue 80.
uint32_t Column(int32_t x, int32_t y) {
  return 0xFF000000u | static_cast<uint32_t>(x * 3 & 0xFF) << 16 | static_cast<uint32_t>(y * 5 & 0xFF) << 8 |
         static_cast<uint32_t>(x / 85 * 60 + 20);
}

// One channel of the blend equation with the drawer's factors, on a destination of alpha 1.
double Factor(int mode, bool source, double s, double sa, double d) {
  // Returns the source or the destination factor of a mode. Modes 7 and 9 have the factors of mode
  // 3 and differ only in the operation, which the caller applies. Modes 0 and 12 reach the
  // default, where the source replaces the destination.
  switch (mode) {
    case 1: case 11: return source ? sa : 1 - sa;
    case 2: return source ? 1 : 1 - sa;
    case 3: return source ? sa : 1;
    case 4: return source ? sa : 1 - s;
    case 5: return source ? d : s;
    case 6: return source ? 0 : s;
    case 7: case 9: return source ? sa : 1;
    case 8: return source ? 0 : 1 - s;
    case 10: return source ? 1 - d : 1 - s;
    default: return source ? 1 : 0;
  }
}

TEST_F(DrawQuadTest, EveryBlendModeFollowsItsFactors) {
  const uint32_t src = 0x60C08040u, dst = 0x406080u;  // texel alpha 0x60
  ASSERT_EQ(LoadPicture(1, "s.tga", 16, 16, std::vector<uint32_t>(256, src), 1, 1), 1);
  for (bool blendOp : {true, false}) {
    // The bit is not set again within this test, so the pass with blend operations has to come
    // first in the list.
    if (!blendOp) gDeviceCaps.miscCaps &= ~plat::kMiscCapsBlendOp;
    for (int mode = 0; mode <= 12; ++mode) {
      ReleaseAllObjects();
      Background(0, dst);
      CreateTextureObject(1, 1, 0, 1);
      SetObjectDestRect(1, 10, 10, 16, 16);
      SetObjectBlendMode(1, mode);
      ASSERT_EQ(Render(), 1);
      uint32_t want = 0;
      double sa = Ch(src, 24) / 255.0;
      // Without separate blend operations modes 7 and 9 fall back to the multiply modes.
      int m = mode;
      // Example for red, s = 192 and d = 64: with blend operations mode 7 gives 192 * 96 / 255 -
      // 64, about 8; as mode 6 it gives 64 * 192 / 255, about 48.
      if (!blendOp && mode == 7) m = 6;
      if (!blendOp && mode == 9) m = 8;
      for (int shift : {0, 8, 16}) {
        double s = Ch(src, shift) / 255.0, d = Ch(dst, shift) / 255.0;
        double a = s * Factor(m, true, s, sa, d), b = d * Factor(m, false, s, sa, d);
        // Mode 7 subtracts the destination from the source and mode 9 the other way round; the
        // remaining modes add. Results outside 0..1 are clamped by Unorm, so red in mode 9, about
        // -8, becomes 0.
        double r = m == 7 ? a - b : m == 9 ? b - a : a + b;
        want |= static_cast<uint32_t>(Unorm(r)) << shift;
      }
      EXPECT_TRUE(Near(Pixel(17, 17), want)) << "mode " << mode << (blendOp ? "" : " without blend ops");
      EXPECT_TRUE(Near(Pixel(40, 40), dst)) << "outside the quad";
    }
  }
}

TEST_F(DrawQuadTest, ColourGroupsScaleShiftOrLeaveColours) {
  const uint32_t tex = 0xFF804020u;
  ASSERT_EQ(LoadPicture(1, "t.tga", 16, 16, std::vector<uint32_t>(256, tex), 0, 1), 1);
  struct Case {
    int32_t level, mode;
  };
  // Level 128 is neutral, and modes 0 and 1 are tried on both sides of it. Modes 2 and 7 must
  // leave the texture as it is, even at the extreme levels 0 and 255.
  const Case cases[] = {{0, 0}, {128, 0}, {255, 0}, {64, 0}, {200, 0}, {100, 1}, {160, 1}, {0, 2}, {255, 7}};
  for (const Case& c : cases) {
    ReleaseAllObjects();
    CreateTextureObject(1, 1, 0, 1);
    SetObjectDestRect(1, 10, 10, 16, 16);
    SetGlobalColor(c.level, c.level, c.level, c.mode);
    ASSERT_EQ(Render(), 1);
    // The object's own colours are multiply 255 and add 0: t = 255 per channel.
    int32_t t = 255;
    // t runs from 0 to 510, with 255 meaning unchanged. Mode 0 scales: level 64 gives 255 * 64 >>
    // 7 = 127, and level 200 gives 255 + 72 * 255 / 127 = 399.
    if (c.mode == 0) t = c.level <= 128 ? (t * c.level) >> 7 : t + ((c.level - 128) * (510 - t)) / 127;
    // Mode 1 shifts by four per level: level 100 gives 255 + 400 - 512 = 143, level 160 gives 255
    // + 640 - 510 = 385.
    if (c.mode == 1) t = c.level <= 128 ? t + 4 * c.level - 512 : t + 4 * c.level - 510;
    t = std::clamp(t, 0, 510);
    // Up to 255 t is a multiplier and nothing is added; above that the multiplier stays 255 and
    // the excess is added. So 399 becomes multiply 255 and add 144, which takes a red of 128 to
    // the limit of 255.
    int32_t mul = t < 255 ? t : 255, add = t < 255 ? 0 : std::min(t - 255, 255);
    uint32_t want = 0;
    for (int shift : {0, 8, 16}) {
      want |= static_cast<uint32_t>(Unorm(Ch(tex, shift) / 255.0 * mul / 255.0 + add / 255.0)) << shift;
    }
    EXPECT_TRUE(Near(Pixel(12, 12), want)) << "level " << c.level << " mode " << c.mode;
  }
  // Groups other than 0 keep their neutral entries; a group out of the table counts as off.
  SetGlobalColor(0, 0, 0, 0);
  ReleaseAllObjects();
  CreateTextureObject(1, 1, 0, 1);
  SetObjectDestRect(1, 10, 10, 16, 16);
  // Group 0 is black at this point, so an unchanged texture shows that the object no longer
  // follows it.
  SetObjectColorGroup(1, 3);
  ASSERT_EQ(Render(), 1);
  EXPECT_TRUE(Near(Pixel(12, 12), tex));
  // Written straight into the object, so the drawer itself meets the group number that is out of
  // the table.
  gObjects[1].ColorGroup = 9;
  ASSERT_EQ(Render(), 1);
  EXPECT_TRUE(Near(Pixel(12, 12), tex));
}

TEST_F(DrawQuadTest, TilesMeetExactlyAtTheirSeams) {
  // 512 x 64: eight tiles of 64; the source spans four of them.
  ASSERT_EQ(LoadPicture(1, "wide.tga", 512, 64, Picture(512, 64, Column), 0), 1);
  ASSERT_EQ(gTextureSlots[1].TileColumns, 8);
  CreateTextureObject(1, 1, 0, 1);
  // The source covers columns 30 to 229, tiles 0 to 3. Their seams at 64, 128 and 192 land on
  // screen columns 134, 198 and 262.
  SetObjectRect(1, 100, 100, 30, 0, 200, 64);
  ASSERT_EQ(Render(), 1);
  Refresh();
  int bad = 0;
  for (int32_t y = 100; y < 164; ++y) {
    for (int32_t x = 100; x < 300; ++x) {
      // The comparison is exact, since a gap, an overlap or a slip of one texel at a seam must
      // count. Summing the misses gives one failure instead of up to 12800.
      if (Pixel(x, y) != (Column(x - 100 + 30, y - 100) & 0xFFFFFF)) ++bad;
    }
  }
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(Pixel(99, 120), 0u);
  EXPECT_EQ(Pixel(300, 120), 0u);
  EXPECT_EQ(gDrawCallCount, 4u) << "one draw call per tile shown";
}

TEST_F(DrawQuadTest, NegativeSourceLeftShiftsTheQuad) {
  ASSERT_EQ(LoadPicture(1, "n.tga", 64, 64, Picture(64, 64, Column), 0), 1);
  CreateTextureObject(1, 1, 0, 1);
  // Source columns -20 to -1 lie outside the picture. The quad therefore begins 20 pixels further
  // right, at 120, and only the remaining 50 of the 70 columns are drawn, up to 169.
  SetObjectRect(1, 100, 100, -20, 0, 70, 64);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(119, 110), 0u);
  for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(Pixel(120 + i, 110), Column(i, 10) & 0xFFFFFF) << i;
  EXPECT_EQ(Pixel(170, 110), 0u);
}

TEST_F(DrawQuadTest, ZeroSizeSourceDrawsNothing) {
  ASSERT_EQ(LoadPicture(1, "z.tga", 64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFFu), 0), 1);
  CreateTextureObject(1, 1, 0, 1);
  SetObjectRect(1, 100, 100, 10, 10, 0, 0);
  // The destination now has a size of 40 x 40 while the source stays empty, so it is the empty
  // source that must stop the drawing, before any draw call is counted.
  ResizeObject(1, 40, 40);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(gDrawCallCount, 0u);
  EXPECT_EQ(Pixel(110, 110), 0u);
}

TEST_F(DrawQuadTest, MirroringReflectsAboutTheOrigin) {
  ASSERT_EQ(LoadPicture(1, "m.tga", 64, 64, Picture(64, 64, Column), 0), 1);
  CreateTextureObject(1, 1, 0, 1);
  SetObjectDestRect(1, 200, 200, 64, 64);
  // The origin is the centre of the 64 x 64 rectangle, so the mirrored picture covers the same
  // pixels and only its content is reversed. An origin elsewhere would move it.
  SetObjectOrigin(1, 232, 232);
  SetObjectFlip(1, 1);
  ASSERT_EQ(Render(), 1);
  // Steps of 7 from 0 end at 63, so both outermost columns are compared.
  for (int32_t i = 0; i < 64; i += 7) EXPECT_EQ(Pixel(200 + i, 210), Column(63 - i, 10) & 0xFFFFFF) << i;
  // The new value replaces the old one: screen column 210 shows source column 10 again, while the
  // rows are reversed.
  SetObjectFlip(1, 2);
  ASSERT_EQ(Render(), 1);
  for (int32_t i = 0; i < 64; i += 7) EXPECT_EQ(Pixel(210, 200 + i), Column(10, 63 - i) & 0xFFFFFF) << i;
}

TEST_F(DrawQuadTest, RotationTurnsCounterClockwiseAboutTheOrigin) {
  // Two colours tell the left half from the right, which makes the direction of the turn visible.
  auto halves = [](int32_t x, int32_t) { return x < 32 ? 0xFFFF0000u : 0xFF00FF00u; };
  ASSERT_EQ(LoadPicture(1, "r.tga", 64, 32, Picture(64, 32, halves), 0), 1);
  CreateTextureObject(1, 1, 0, 1);
  SetObjectSourceRect(1, 0, 0, 64, 32);
  SetObjectDestRect(1, 200, 200, 64, 32);
  SetObjectOrigin(1, 200, 200);
  SetObjectRotation(1, 90);
  ASSERT_EQ(Render(), 1);
  // (dx, dy) goes to (200 + dy, 200 - dx): the picture stands upwards from the origin.
  EXPECT_EQ(Pixel(216, 190), 0xFF0000u);
  // 50 pixels above the origin is source column 50, in the green half; the red pixel before it is
  // column 10. The turned picture covers x 200 to 231 and y 136 to 199, and the next two points
  // lie below and to the left of it.
  EXPECT_EQ(Pixel(216, 150), 0x00FF00u);
  EXPECT_EQ(Pixel(216, 210), 0u);
  EXPECT_EQ(Pixel(190, 180), 0u);
  // Scale about the origin too.
  SetObjectRotation(1, 0);
  // The rectangle grows to 128 x 64 with its top left corner fixed at the origin. Screen x = 320
  // is then source column 120 / 2 = 60, and x = 260 is column 30.
  SetObjectScale(1, 2);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(320, 250), 0x00FF00u);
  EXPECT_EQ(Pixel(260, 250), 0xFF0000u);
  EXPECT_EQ(Pixel(330, 270), 0u);
}

TEST_F(DrawQuadTest, FilterModesPickPointOrLinear) {
  // Despite its name this makes vertical stripes one texel wide, as y is not used.
  auto checker = [](int32_t x, int32_t) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; };
  ASSERT_EQ(LoadPicture(1, "c.tga", 16, 16, Picture(16, 16, checker), 0, 1), 1);
  CreateTextureObject(1, 1, 0, 1);
  SetObjectRect(1, 100, 100, 0, 0, 16, 16);
  // Each texel covers four pixels from the origin on: texel 0 is x 100 to 103, texel 1 is x 104 to
  // 107.
  SetObjectScale(1, 4);
  SetObjectOrigin(1, 100, 100);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(101, 101), 0u) << "point sampling keeps hard edges when scaled";
  EXPECT_EQ(Pixel(105, 101), 0xFFFFFFu);
  SetObjectFilter(1, 1);
  ASSERT_EQ(Render(), 1);
  // This pixel lies next to the border between a black and a white texel, where linear sampling
  // mixes both. The wide limits leave the exact weight to the device.
  uint32_t p = Pixel(104, 101);
  EXPECT_GT(Ch(p, 0), 20);
  EXPECT_LT(Ch(p, 0), 235) << "linear sampling blends neighbours";
}

TEST_F(DrawQuadTest, RenderTargetTexturesDrawWithAlphaSquared) {
  ASSERT_EQ(CreateBlankTexture(3, 64, 64), 1);
  EXPECT_EQ(gTextureSlots[3].Tiles[0], nullptr) << "made on first use";
  CreateShapeObject(1, 4, 0, 1);
  SetObjectDestRect(1, 0, 0, 64, 64);
  SetObjectColor(1, 255, 200, 100, 50);
  SetObjectBlendMode(1, 0);
  SetObjectTargetTexture(1, 3);
  Background(0, 0x0000FF);
  // Priority 10 draws this object after the shape at priority 0, so the texture is already filled
  // when it is sampled in the same frame.
  CreateTextureObject(2, 3, 10, 1);
  SetObjectDestRect(2, 300, 300, 64, 64);
  SetObjectAlpha(2, 128);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(gTextureSlots[3].TileState, kTilesRenderTarget);
  // Alpha 128 counts twice, so the texture has a weight of about 0.252 and the blue background the
  // rest. That gives red 50, green 25 and blue 13 + 191, about 203.
  double a = (128 / 255.0) * (128 / 255.0);
  uint32_t want = static_cast<uint32_t>(Unorm(200 / 255.0 * a)) << 16 | static_cast<uint32_t>(Unorm(100 / 255.0 * a)) << 8 |
                  static_cast<uint32_t>(Unorm(50 / 255.0 * a + (1 - a)));
  EXPECT_TRUE(Near(Pixel(320, 320), want));
  EXPECT_EQ(Pixel(10, 10), 0x0000FFu) << "the shape went into the texture, not the screen";
  uint32_t pixels[64 * 64];
  ASSERT_EQ(ReadBackTexture(3, reinterpret_cast<uint8_t*>(pixels)), 1);
  // Index 65 is row 1, column 1 of the 64 wide texture. The colour is the shape's 200, 100, 50 as
  // stored, before the alpha of the second object takes part.
  EXPECT_EQ(pixels[65] & 0xFFFFFF, 0xC86432u);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

class TwoTextureTest : public GraphicsTest {};

TEST_F(TwoTextureTest, SecondTextureMixesThroughOurShader) {
  // The lrp line computes c0.a * t1 + (1 - c0.a) * t0, so the constant is the share of the second
  // texture. With 0.25 the red 255 falls to 191 and the blue rises to 64.
  WriteText(dir_ / "gcn/mix.psh", "ps_1_1\ntex t0\ntex t1\nlrp r0, c0.a, t1, t0\n");
  ASSERT_EQ(LoadPixelShader(2, "mix.psh"), 1);
  ASSERT_EQ(LoadPicture(1, "a.tga", 16, 16, std::vector<uint32_t>(256, 0xFFFF0000u), 0, 1), 1);
  ASSERT_EQ(LoadPicture(2, "b.tga", 16, 16, std::vector<uint32_t>(256, 0xFF0000FFu), 0, 1), 1);
  CreateTextureObject(1, 1, 0, 1);
  SetObjectDestRect(1, 10, 10, 16, 16);
  SetObjectBlendMode(1, 0);
  SetObjectTexturePair(1, 2, 0);
  SetObjectShader(1, 0.25f, 2);
  ASSERT_EQ(gObjects[1].ShaderOn, 1);
  ASSERT_EQ(Render(), 1);
  EXPECT_TRUE(Near(Pixel(12, 12), static_cast<uint32_t>(Unorm(0.75)) << 16 | static_cast<uint32_t>(Unorm(0.25))));
  // The next object draws with the texture stages again.
  CreateTextureObject(2, 1, 1, 1);
  // It has the same red texture but no shader, and draws after the first object. A trace of blue
  // here would mean the shader was still active.
  SetObjectDestRect(2, 40, 10, 16, 16);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(42, 12), 0xFF0000u);
  // Without a shader the second texture has no effect; a second slot without tiles draws nothing.
  gObjects[1].ShaderOn = 0;
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(12, 12), 0xFF0000u);
  // Nothing was loaded into slot 9. The object vanishes although its shader is off and its first
  // texture would be enough to draw it.
  SetObjectTexturePair(1, 9, 0);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(12, 12), 0u);
}

TEST_F(TwoTextureTest, SecondSamplerStaysPointAndWrapWhateverTheFilterMode) {
  // The shader returns the second texture alone, so the screen shows nothing but how the second
  // sampler reads. The grey of the first texture must not appear.
  WriteText(dir_ / "gcn/second.psh", "ps_1_1\ntex t0\ntex t1\nmov r0, t1\n");
  ASSERT_EQ(LoadPixelShader(3, "second.psh"), 1);
  ASSERT_EQ(LoadPicture(1, "a.tga", 16, 16, std::vector<uint32_t>(256, 0xFF808080u), 0, 1), 1);
  const uint32_t columns[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  ASSERT_EQ(LoadPicture(2, "b.tga", 16, 16, Picture(16, 16, [&](int32_t x, int32_t) { return columns[x / 4]; }), 0, 1),
            1);
  // The source runs over twice the first texture's width: u goes from 0 to 2, a texel a pixel.
  CreateTextureObject(1, 1, 0, 1);
  SetObjectRect(1, 10, 10, 0, 0, 32, 4);
  SetObjectBlendMode(1, 0);
  SetObjectTexturePair(1, 2, 0);
  SetObjectShader(1, 0.0f, 3);
  for (int32_t filter : {0, 1, 2}) {
    SetObjectFilter(1, filter);
    ASSERT_EQ(Render(), 1);
    // Sharp bands, and the picture repeated from u = 1 on.
    for (int32_t x = 0; x < 32; ++x) {
      // At x = 20 the expected band is (20 % 16) / 4 = 1, green. Linear sampling would mix colours
      // at the band edges, and clamping would leave everything from x = 16 on white.
      EXPECT_EQ(Pixel(10 + x, 11), columns[(x % 16) / 4] & 0xFFFFFFu) << "filter " << filter << ", x " << x;
    }
  }
}

TEST_F(TwoTextureTest, MakeOpaqueDropsTheSecondTextureAndFillsAlpha) {
  ASSERT_EQ(LoadPicture(1, "a.tga", 16, 16, std::vector<uint32_t>(256, 0x20FF0000u), 1, 1), 1);
  CreateTextureObject(1, 1, 0, 1);
  // Pairs the object with a valid slot first, so that the -1 below is a change made by
  // MakeObjectTextureOpaque.
  SetObjectTexturePair(1, 1, 0);
  MakeObjectTextureOpaque(1);
  EXPECT_EQ(gObjects[1].SecondTexture, -1);
  SetObjectDestRect(1, 10, 10, 16, 16);
  ASSERT_EQ(Render(), 1);
  // The texels were loaded with alpha 0x20. Blended by that alpha over black, the red would come
  // out near 0x20, so full red shows that the alpha was filled.
  EXPECT_EQ(Pixel(12, 12), 0xFF0000u);
}

}  // namespace
}  // namespace kvtest
