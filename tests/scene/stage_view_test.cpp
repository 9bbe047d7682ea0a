// Tests of the background view: easing, the show sequence, the transition table, take-overs of
// pan and zoom, skipping, mask support, and the faults it mends.
#include <cmath>

#include "stage_fixture.h"

namespace kvtest {
namespace {

TEST(StageEase, CurvesAndTheirMiddle) {
  struct Case { int32_t kind; float t, want; };
  // Kinds 0 and 5 leave t unchanged. Kind 1 fits t squared (0.5 gives 0.25) and kind 2 fits 1 - (1
  // - t) squared (0.5 gives 0.75). Kind 3 is slow at both ends, so 0.25 gives 2 x 0.0625 = 0.125.
  // Kind 4 is slow in the middle, so 0.25 already gives 0.375.
  const Case cases[] = {
      {0, 0.3f, 0.3f}, {5, 0.3f, 0.3f}, {1, 0.5f, 0.25f}, {2, 0.5f, 0.75f},
      {3, 0.25f, 0.125f}, {3, 0.75f, 0.875f}, {4, 0.25f, 0.375f}, {4, 0.75f, 0.625f},
      {1, 1.0f, 1.0f}, {2, 0.0f, 0.0f}, {3, 1.0f, 1.0f}, {4, 0.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(EaseValue(c.kind, c.t), c.want, 1e-6) << c.kind << " " << c.t;
  // Kinds 3 and 4 are built from two halves that meet at 0.5. A step of 1e-4 moves a continuous
  // curve far less than the 1e-3 allowed here, so only a jump at the join fails.
  for (int32_t kind : {3, 4}) {
    EXPECT_NEAR(EaseValue(kind, 0.5f - 1e-4f), EaseValue(kind, 0.5f), 1e-3) << kind;
    EXPECT_NEAR(EaseValue(kind, 0.5f), 0.5f, 1e-6) << kind;
  }
}

TEST_F(StageTest, ShowSequenceSettlesAndFreesTheOldBuffer) {
  ASSERT_EQ(IsFullRenderMode(), 1);
  PutBackground(10, 0xFF0000);
  PutBackground(20, 0x0000FF);
  ShowBackground(10, 1, 1, 0, 4, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  // The state starts on buffer 0 and a show loads into the other buffer, so the first picture
  // lands in 1 and the next one in 0.
  EXPECT_EQ(gStageViewState.currentBuffer, 1);
  EXPECT_EQ(gObjects[kBgScreenObject + 1].Priority, 4150);
  EXPECT_EQ(gObjects[kBgObject + 1].TargetTexture, kBgTargetTexture + 1);
  EXPECT_EQ(IsBgTransitionBusy(), 1);
  EXPECT_EQ(gFrameResetRequest, 1);
  Step(4);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
  // A settled screen drops from 4150 to 4149, which leaves 4150 free for the next incoming screen.
  EXPECT_EQ(gObjects[kBgScreenObject + 1].Priority, 4149);
  EXPECT_STREQ(gStageViewState.bgToneMap, "B000100.amp");

  ShowBackground(20, 1, 1, 0, 4, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(gStageViewState.currentBuffer, 0);
  EXPECT_EQ(gObjects[kBgScreenObject].Priority, 4150);
  EXPECT_TRUE(gObjects[kBgScreenObject + 1].InUse);
  Step(4);
  EXPECT_EQ(gObjects[kBgScreenObject].Priority, 4149);
  // Once the incoming screen has settled, the outgoing buffer must give up its screen object,
  // background object and texture. Until then they have to stay in use, as line by line the old
  // picture is still part of the transition.
  EXPECT_FALSE(gObjects[kBgScreenObject + 1].InUse);
  EXPECT_FALSE(gObjects[kBgObject + 1].InUse);
  EXPECT_FALSE(gTextureSlots[kBgTexture + 1].InUse);
  EXPECT_FALSE(gTextureSlots[kBgMaskTexture].InUse);
  EXPECT_TRUE(gTextureSlots[kBgTexture].InUse);
  EXPECT_EQ(gStageViewState.number, 20);
}

// Alpha, offset and scale of screens b and o for (transition, k, d).
TEST_F(StageTest, TransitionTable) {
  PutBackground(10, 0x808080);
  struct Case {
    int32_t transition, k, d;
    int32_t alphaB;  // -1: not set
    float yB, xB, yO, xO, scaleB, scaleO;
  };
  // Marks corners a case does not check. Only yB is compared with it, so a case must give all four
  // corners or none.
  const float kAny = -9999.0f;
  // At frame 5 of 10 the alpha is 5 x 255 / 10 = 127, cut to an integer. The slides derive from
  // that alpha, but the scales fit the exact half: 1.25 is 1 + 0.5 squared, and a value taken from
  // 127 / 256 would miss the tolerance. In a slide the two screens stay one screen apart, for
  // example -182 + 720 = 538.
  const Case cases[] = {
      {1, 5, 10, 127, kAny, kAny, kAny, kAny, 1.0f, 1.0f},
      {11, 5, 10, 127, kAny, kAny, kAny, kAny, 1.25f, 1.0f},
      {12, 5, 10, 127, kAny, kAny, kAny, kAny, 1.0f, 1.75f},
      {13, 5, 10, 127, kAny, kAny, kAny, kAny, 1.25f, 1.75f},
      // (256 - 127)^2 = 16641: D = 16641 x 720 / 65536 = 182, E = 16641 x 1280 / 65536 = 325.
      {16, 5, 10, 127, -182.0f, 0.0f, 538.0f, 0.0f, 1.0f, 1.0f},
      {17, 5, 10, 127, 182.0f, 0.0f, -538.0f, 0.0f, 1.0f, 1.0f},
      {18, 5, 10, 127, 0.0f, 325.0f, 0.0f, -955.0f, 1.0f, 1.0f},
      {19, 5, 10, 127, 0.0f, -325.0f, 0.0f, 955.0f, 1.0f, 1.0f},
      {24, 5, 10, 255, kAny, kAny, kAny, kAny, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    ResetStageBlocks();
    // A first picture has to be shown and settled, so that the show under test has an outgoing
    // screen as well as an incoming one.
    ShowBackground(10, 1, 1, 0, 4, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
    Step(4);
    ShowBackground(10, c.transition, 1, 0, c.d, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
    // A show may replace the transition it was asked for with a plain cross-fade, which would make
    // the expected values below meaningless.
    ASSERT_EQ(gStageViewState.transition, c.transition);
    int32_t b = gStageViewState.currentBuffer, o = 1 - b;
    // Applies the chosen frame directly instead of stepping to it, so the case depends on k and d
    // alone.
    ApplyBgTransitionFrame(c.k, c.d);
    const GraphicsObject& sb = gObjects[kBgScreenObject + b];
    const GraphicsObject& so = gObjects[kBgScreenObject + o];
    // The alpha is the top byte of the corner colour.
    EXPECT_EQ(static_cast<int32_t>(sb.MultiplyColor[0] >> 24), c.alphaB) << c.transition;
    if (c.yB != kAny) {
      EXPECT_FLOAT_EQ(sb.CornerY[0], c.yB) << c.transition;
      EXPECT_FLOAT_EQ(sb.CornerX[0], c.xB) << c.transition;
      EXPECT_FLOAT_EQ(so.CornerY[0], c.yO) << c.transition;
      EXPECT_FLOAT_EQ(so.CornerX[0], c.xO) << c.transition;
    }
    EXPECT_NEAR(sb.ScaleX, c.scaleB, 1e-5) << c.transition;
    EXPECT_NEAR(so.ScaleX, c.scaleO, 1e-5) << c.transition;
  }
}

TEST_F(StageTest, Transition14GrowsPastOneAndSettlesInFloatingPoint) {
  PutBackground(10, 0x808080);
  // With lengths this short, an integer fraction of d would round to 0. The finite check over
  // every k from 0 to d catches a division by such a value.
  for (int32_t d : {1, 2, 3}) {
    ResetStageBlocks();
    ShowBackground(10, 14, 1, 0, d, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
    ASSERT_EQ(gStageViewState.transition, d == 0 ? 1 : 14);
    int32_t sb = kBgScreenObject + gStageViewState.currentBuffer;
    ApplyBgTransitionFrame(0, d);
    EXPECT_NEAR(gObjects[sb].ScaleX, 0.5f, 1e-5) << d;
    ApplyBgTransitionFrame(d, d);
    EXPECT_NEAR(gObjects[sb].ScaleX, 1.0f, 1e-5) << d;
    for (int32_t k = 0; k <= d; ++k) {
      ApplyBgTransitionFrame(k, d);
      EXPECT_TRUE(std::isfinite(gObjects[sb].ScaleX)) << d << " " << k;
    }
  }
  ResetStageBlocks();
  ShowBackground(10, 14, 1, 0, 3, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  // The scale runs from 0.5 to 1.0 but overshoots on the way: at frame 2 of 3 it is already above
  // 1.
  ApplyBgTransitionFrame(2, 3);
  EXPECT_GT(gObjects[kBgScreenObject + gStageViewState.currentBuffer].ScaleX, 1.0f);
}

TEST_F(StageTest, MaskTransitionLoadsTheMaskAndSetsTheThreshold) {
  PutBackground(10, 0x808080);
  PutMask("f0005.bmp", 64, 64, [](int32_t x, int32_t) { return static_cast<uint8_t>(x * 4); });
  for (int32_t softness = 0; softness < 4; ++softness) {
    ResetStageBlocks();
    // Transitions from 128 up select a mask by number: 133 - 128 = 5 loads f0005.bmp. The sixth
    // argument is the softness, which also picks the shader slot.
    ShowBackground(10, 128 + 5, 1, 0, 10, softness, 0, 0, 1.0f, 1.0f, 0.0f, 0);
    int32_t b = gStageViewState.currentBuffer;
    ASSERT_EQ(gStageViewState.transition, 133);
    EXPECT_TRUE(gTextureSlots[kBgMaskTexture].InUse);
    EXPECT_EQ(gObjects[kBgScreenObject + b].SecondTexture, kBgMaskTexture);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "gcn/buf/f0005.bmp"));
    ApplyBgTransitionFrame(5, 10);  // a = 127
    // The slope is 1 + 1 / 2^softness. With a = 127 the threshold is 2 x 127 / 256 - 1 = -0.0078
    // for softness 0 and 1.125 x 127 / 256 - 1 = -0.4419 for softness 3.
    const float slope[4] = {2.0f, 1.5f, 1.25f, 1.125f};
    EXPECT_EQ(gObjects[kBgScreenObject + b].ShaderSlot, softness);
    EXPECT_NEAR(gObjects[kBgScreenObject + b].ShaderConst0[3], slope[softness] * 127 / 256.0f - 1.0f, 1e-6);
    Step(10);
    // Settling must detach the mask from the screen object as well as free its slot, or the object
    // would go on naming a texture that is no longer in use.
    EXPECT_EQ(gObjects[kBgScreenObject + b].SecondTexture, -1);
    EXPECT_FALSE(gTextureSlots[kBgMaskTexture].InUse);
  }
}

TEST_F(StageTest, MaskFallsBackToACrossFadeWithoutShadersOrOnAnotherDesktop) {
  PutBackground(10, 0x808080);
  PutMask("f0005.bmp", 16, 16, [](int32_t, int32_t) { return uint8_t{0}; });
  for (int which = 0; which < 2; ++which) {
    ResetStageBlocks();
    uint32_t keptMajor = gDeviceCaps.pixelShaderMajor;
    plat::GpuFormat keptFormat = gDesktopMode.format;
    // The first pass takes away pixel shaders, the second sets a 16-bit desktop format. Either one
    // alone must turn the mask transition into transition 1 without loading the mask.
    if (which == 0) gDeviceCaps.pixelShaderMajor = 0;
    else gDesktopMode.format = plat::kFormatR5G6B5;
    ShowBackground(10, 133, 1, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
    // Both globals are restored within the pass. If the shader version stayed at 0, the second
    // pass would fall back because of it and prove nothing about the desktop format.
    gDeviceCaps.pixelShaderMajor = keptMajor;
    gDesktopMode.format = keptFormat;
    EXPECT_EQ(gStageViewState.transition, 1) << which;
    EXPECT_FALSE(gTextureSlots[kBgMaskTexture].InUse) << which;
  }
}

TEST_F(StageTest, UnknownTransitionWarnsAndRunsItsFrames) {
  PutBackground(10, 0x808080);
  ShowBackground(10, 5, 1, 0, 3, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  // The warning says that the display method of the B command is abnormal and ends with the
  // offending number. The number is kept as the transition and its three frames still run.
  EXPECT_NE(Boxes()[0].find("B命令の背景表示方法が異常です。5"), std::string::npos);
  EXPECT_EQ(gStageViewState.transition, 5);
  Step(2);
  EXPECT_EQ(IsBgTransitionBusy(), 1);
  Step(1);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
}

TEST_F(StageTest, SkippingGivesAOneFrameCrossFadeButTweensKeepTheirLength) {
  PutBackground(10, 0x808080);
  Skip(true);
  ShowBackground(10, 16, 1, 0, 60, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(gStageViewState.transition, 1);
  EXPECT_EQ(gStageViewState.frames, 1);
  Step(1);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
  // Skipping is still on here, yet the zoom needs its full 30 frames: it is active after 29 and
  // over after 30.
  StartBgZoom(2.0f, 2.0f, 640, 360, 30, 0);
  Step(29);
  EXPECT_EQ(IsBgTweenActive(), 1);
  Step(1);
  EXPECT_EQ(IsBgTweenActive(), 0);
  EXPECT_FLOAT_EQ(gStageViewState.zoomCurrentX[gStageViewState.currentBuffer], 2.0f);
}

TEST_F(StageTest, TweensRunOnlyInPlayOutsideTheBacklogAndHiddenWindow) {
  PutBackground(10, 0x808080);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  StartBgRotate(90.0f, 100, 200, 10, 0);
  for (int32_t state : {5, 6}) {
    gMessageWindow.state = state;
    Step(3);
    EXPECT_EQ(gStageViewState.rotateCounter[gStageViewState.currentBuffer], 0) << state;
  }
  // The window state is put back to one that lets tweens run, so that the game mode alone holds
  // the rotation.
  gMessageWindow.state = 3;
  gGameMode = 6;
  Step(3);
  EXPECT_EQ(gStageViewState.rotateCounter[gStageViewState.currentBuffer], 0);
  gGameMode = 4;
  Step(5);
  const GraphicsObject& bg = gObjects[kBgObject + gStageViewState.currentBuffer];
  // The nine steps above did not count, so this is frame 5 of 10 and linear easing gives 90 x 5 /
  // 10 = 45.
  EXPECT_NEAR(bg.Rotation, 45.0f, 1e-4);
  EXPECT_FLOAT_EQ(bg.OriginX, 100.0f);
  Step(5);
  EXPECT_EQ(IsBgTweenActive(), 0);
  EXPECT_FLOAT_EQ(gObjects[kBgObject + gStageViewState.currentBuffer].Rotation, 90.0f);
}

TEST_F(StageTest, ShowTakesOverPanAndZoomButNotRotation) {
  PutBackground(10, 0x808080, 1920, 720);
  PutBackground(20, 0x404040, 1920, 720);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  int32_t o = gStageViewState.currentBuffer;
  // A picture 1920 wide on a 1280 screen is centred at (1280 - 1920) / 2 = -320.
  EXPECT_EQ(gStageViewState.panCurrentX[o], -320);
  StartBgPan(200, 0, 10, 0);   // from -320 to -120
  StartBgZoom(3.0f, 3.0f, 640, 360, 10, 0);
  StartBgRotate(40.0f, 640, 360, 10, 0);
  Step(5);
  // The value 10000 for pan, zoom and rotation asks the show to carry on from the old screen
  // instead of setting new values. The pan moves to the new buffer with its counter at 5, so five
  // more steps finish it.
  ShowBackground(20, 1, 1, 0, 4, 0, 10000, 10000, 10000.0f, 10000.0f, 10000.0f, 0);
  int32_t b = gStageViewState.currentBuffer;
  ASSERT_NE(b, o);
  EXPECT_EQ(gStageViewState.panActive[b], 1);
  EXPECT_EQ(gStageViewState.panCounter[b], 5);
  EXPECT_EQ(gStageViewState.panTargetX[b], -120);
  EXPECT_EQ(gStageViewState.zoomActive[b], 1);
  EXPECT_FLOAT_EQ(gStageViewState.zoomTargetX[b], 3.0f);
  EXPECT_EQ(gStageViewState.rotateActive[b], 0);
  EXPECT_FLOAT_EQ(gStageViewState.rotationCurrent[b], 0.0f);  // the rotation's start, not its present value
  Step(5);
  EXPECT_EQ(gStageViewState.panActive[b], 0);
  // The pan value and the drawn edge move in opposite directions: as the pan goes from -320 to
  // -120, the left edge goes from -320 to -520.
  EXPECT_EQ(gStageViewState.panCurrentX[b], -120);
  // The picture stands 200 pixels further along than centred: its left edge at -520.
  EXPECT_FLOAT_EQ(gObjects[kBgObject + b].CornerX[0], -520.0f);
}

TEST_F(StageTest, TwoPansInOneFrameFoldWithoutDividingByZero) {
  PutBackground(10, 0x808080);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  int32_t b = gStageViewState.currentBuffer;
  // Starting a pan folds the running one into its present position by counter over length, which
  // would be 0 / 0 for this one.
  StartBgPan(100, 0, 0, 0);  // a 0-frame pan
  StartBgPan(50, 0, 10, 0);  // folded at once: stands at its end
  EXPECT_EQ(gStageViewState.panCurrentX[b], 100);
  StartBgPan(-50, 0, 10, 0);  // folded at counter 0: stays
  EXPECT_EQ(gStageViewState.panCurrentX[b], 100);
  // The target counts from the centred position, not from where the picture stands, hence -50 and
  // not 100 - 50.
  EXPECT_EQ(gStageViewState.panTargetX[b], -50);
}

TEST_F(StageTest, PictureLoadFailureUndoesTheSwitch) {
  // No picture exists under this number. The show has to return to buffer 0 and leave no
  // transition running, or the view would wait on an empty buffer.
  ShowBackground(10000000, 1, 1, 1, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(gStageViewState.currentBuffer, 0);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
  EXPECT_EQ(gStageViewState.shown, 0);
  // A negative number asks for a clear. With nothing on show, it must not start a transition
  // either.
  ShowBackground(-5, 1, 1, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(gStageViewState.currentBuffer, 0);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
}

TEST_F(StageTest, ShowDuringATransitionEndsItFirst) {
  PutBackground(10, 0x808080);
  PutBackground(20, 0x404040);
  ShowBackground(10, 1, 1, 0, 30, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(3);
  // Only 3 of 30 frames have run. The first show must be settled before buffer 0 is taken, or both
  // screens would hold priority 4150.
  ShowBackground(20, 1, 1, 0, 30, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  // Only the settled screen of the first show and the incoming one of the second remain.
  EXPECT_EQ(gObjects[kBgScreenObject + 1].Priority, 4149);
  EXPECT_EQ(gObjects[kBgScreenObject].Priority, 4150);
}

TEST_F(StageTest, ClearFadesTheScreenOnShowAndReleasesEverything) {
  PutBackground(10, 0x808080);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  int32_t b = gStageViewState.currentBuffer;
  ShowBackground(-10, 1, 1, 0, 4, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  // A clear fades the screen already on show, so the buffers do not switch, and the busy answer is
  // 2 where a show gives 1.
  EXPECT_EQ(gStageViewState.currentBuffer, b);
  EXPECT_EQ(IsBgTransitionBusy(), 2);
  Step(2);
  EXPECT_EQ(static_cast<int32_t>(gObjects[kBgScreenObject + b].MultiplyColor[0] >> 24), 2 * 255 / 4);
  Step(2);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
  EXPECT_EQ(gStageViewState.shown, 0);
  for (int32_t obj : {881, 882, 1033, 1034}) EXPECT_FALSE(gObjects[obj].InUse) << obj;
  // Transition -1: frames 0, over on the next frame.
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  // Transition -1 overrides the length of 30 given here.
  ClearBackground(-1, 1, 30);
  EXPECT_EQ(gStageViewState.frames, 0);
  Step(1);
  EXPECT_EQ(gStageViewState.shown, 0);
}

TEST_F(StageTest, SettingsAndTheirBounds) {
  SetStageFilterLevel(100, 1);
  EXPECT_EQ(gStageViewState.bgFilterLevel, 100);
  EXPECT_EQ(gStageViewState.charaFilterLevel, 256);
  SetStageFilterLevel(50, 2);
  // Target 1 is the background and 2 the characters; an unknown target such as 7 changes neither
  // level.
  SetStageFilterLevel(10, 7);
  EXPECT_EQ(gStageViewState.charaFilterLevel, 50);
  SetStageToneCurve("dusk.amp", 0);
  EXPECT_STREQ(gStageViewState.bgToneCurve, "dusk.amp");
  EXPECT_STREQ(gStageViewState.charaToneCurve, "dusk.amp");
  // A name too long for the field is refused whole, not cut, so the earlier curve stays. An empty
  // name is valid and clears the curve.
  SetStageToneCurve("a-name-that-is-far-too-long-for-it.amp", 1);
  EXPECT_STREQ(gStageViewState.bgToneCurve, "dusk.amp");
  SetStageToneCurve("", 2);
  EXPECT_STREQ(gStageViewState.charaToneCurve, "");
  ResetStageSettings();
  EXPECT_STREQ(gStageViewState.bgToneCurve, "");
  EXPECT_EQ(gStageViewState.bgFilterLevel, 256);
  SetBgViewCentre(10, 20);
  EXPECT_EQ(gStageViewState.viewCentreX[1], 10);
  EXPECT_EQ(gStageViewState.viewCentreY[0], 20);
}

TEST_F(StageTest, KindFadeOnlyWhenTheKindChangesWithTheWindowOpen) {
  PutBackground(10, 0x808080);
  gColour = 0xFF102030;
  WriteBytes(dir_ / "gcn/v000007.tga", Tga32(1280, 720, [](int32_t, int32_t) { return gColour; }));
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  // 32 is the finished value. With the message window closed, no fade starts.
  EXPECT_EQ(gStageViewState.kindFade, 32);
  gMessageWindow.open = 1;
  ShowBackground(7, -1, 1, 1, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  // The fourth argument changes the kind from 0 to 1 while the window is open, so the fade
  // restarts at 0 and gains 1 a frame.
  EXPECT_EQ(gStageViewState.kindFade, 0);
  EXPECT_EQ(gStageViewState.kind, 1);
  Step(3);
  EXPECT_EQ(gStageViewState.kindFade, 3);
}

TEST_F(SimpleStageTest, SimpleModeCrossFadesTheBackgroundObjects) {
  ASSERT_EQ(IsFullRenderMode(), 0);
  PutBackground(10, 0x808080);
  ShowBackground(10, 16, 1, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  int32_t b = gStageViewState.currentBuffer;
  EXPECT_EQ(gStageViewState.transition, 1);
  // Simple mode has no screen objects or render targets. The background object is drawn directly
  // and carries the fade itself, with priority 1 while incoming and 0 once settled.
  EXPECT_FALSE(gObjects[kBgScreenObject + b].InUse);
  EXPECT_EQ(gObjects[kBgObject + b].Priority, 1);
  EXPECT_EQ(gObjects[kBgObject + b].TargetTexture, -1);
  Step(5);
  EXPECT_EQ(static_cast<int32_t>(gObjects[kBgObject + b].MultiplyColor[0] >> 24), 127);
  Step(5);
  EXPECT_EQ(gObjects[kBgObject + b].Priority, 0);
}

TEST_F(SimpleStageTest, IdleFrameKeepsPanAndAddsTheQuake) {
  PutBackground(10, 0x808080, 1920, 720);
  ShowBackground(10, -1, 1, 0, 0, 0, 100, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  int32_t b = gStageViewState.currentBuffer;
  // The centred edge is -320, and a pan of 100 moves it to -420.
  EXPECT_FLOAT_EQ(gObjects[kBgObject + b].CornerX[0], -420.0f);
  gQuakeOutput.sceneX = 7;
  // No tween is running, so this update must keep the stored pan and add the quake to it: -420 + 7
  // = -413.
  UpdateBgView();
  EXPECT_FLOAT_EQ(gObjects[kBgObject + b].CornerX[0], -413.0f);
}

}  // namespace
}  // namespace kvtest
