// Tests of the device start-up: the decisions of stretch and full render mode, the format table,
// every refusal and warning with its text, the caps text, the mode list and the release.
#include <climits>

#include "device_fixture.h"
#include "graphics/shader.h"

namespace kvtest {
namespace {

using namespace plat;

// Screen size and picture size are kept apart here: Create asks for 1280 x 720 while the screen is
// 1600 x 900, so a back buffer width of 1600 or 1280 tells which of the two the device start-up
// chose.
class DeviceStartupTest : public DeviceFixture {
 protected:
  void Screen(int* w, int* h) override { *w = 1600, *h = 900; }
};

TEST_F(DeviceStartupTest, StretchAndFullRenderModeOnACapableDevice) {
  // A leftover odd parity is planted before creation, so the 0 expected further down proves that
  // creation resets it.
  gPresentParity = 1;
  ASSERT_EQ(Create(1, 1), 1);
  EXPECT_EQ(gStretchMode, 1);
  ASSERT_NE(gStretchTarget, nullptr);
  GpuSurfaceDesc desc{};
  GpuGetSurfaceDesc(gStretchTarget, &desc);
  EXPECT_EQ(desc.width, 1280u);
  EXPECT_EQ(desc.height, 720u);
  EXPECT_EQ(desc.format, kFormatX8R8G8B8);
  // The back buffer has the size of the screen in stretch mode.
  EXPECT_EQ(gPresentParams.backBufferWidth, 1600u);
  EXPECT_EQ(gPresentParams.backBufferHeight, 900u);
  EXPECT_EQ(gFullRenderMode, 1);
  EXPECT_EQ(IsFullRenderMode(), 1);
  EXPECT_EQ(gWindowMode, 1);
  EXPECT_EQ(gPresentParity, 0);
  EXPECT_EQ(gScreenObjectSize.width, 1280);
  EXPECT_EQ(gScreenObjectSize.height, 720);
  EXPECT_EQ(GetPixelShaderVersion(), 2);
  // The table is indexed by format kind, and the streamed k names the kind that fails. If
  // kFormatKindCount grows, the new entries are filled with 0 by the language, so a new supported
  // kind needs its value added here.
  const uint8_t expected[kFormatKindCount] = {0, 2, 2, 1, 1, 1, 1, 1, 0, 1, 0};
  for (int k = 0; k < kFormatKindCount; ++k) EXPECT_EQ(gFormatSupport[k], expected[k]) << k;
  EXPECT_TRUE(Boxes().empty());
  // The value fits 128 * 255 / 256 = 127.5 cut to a whole number; a division by 255 would give
  // 128.
  EXPECT_EQ(gScaleTables[128][255], 127);  // built at creation
}

TEST_F(DeviceStartupTest, RenderTargetZeroUsesNeitherModeAndSaysNothing) {
  // Stretch is asked for, but render targets are switched off by the second setting, which wins.
  // The back buffer then stays at the 1280 of the picture instead of the screen's 1600.
  ASSERT_EQ(Create(1, 0), 1);
  EXPECT_EQ(gStretchMode, 0);
  EXPECT_EQ(gStretchTarget, nullptr);
  EXPECT_EQ(gFullRenderMode, 0);
  EXPECT_EQ(gPresentParams.backBufferWidth, 1280u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DeviceStartupTest, TwentyFourBitDesktopIsRefused) {
  GpuTestProfile profile;
  profile.overrideDisplayMode = true;
  profile.displayMode = {1600, 900, 60, kFormatR8G8B8};
  GpuSetTestProfile(profile);
  EXPECT_EQ(Create(1, 1), 0);
  EXPECT_TRUE(Shown("致命的なエラー|Direct3Dは、24ビットモードでは動作しません"));
  // A refused creation has to give back the instance it made for the checks; the second Create
  // below starts without a release in between.
  EXPECT_FALSE(GpuHasInstance());
  EXPECT_FALSE(GpuHasDevice());
  // A 16-bit desktop is accepted.
  profile.displayMode.format = kFormatR5G6B5;
  GpuSetTestProfile(profile);
  EXPECT_EQ(Create(0, 1), 1);
  EXPECT_EQ(gDesktopMode.format, kFormatR5G6B5);
}

TEST_F(DeviceStartupTest, DeviceWithoutPixelShadersOnlyWarns) {
  // RealCaps makes and releases an instance of its own, so it runs before the profile is set and
  // before Create.
  GpuCaps caps = RealCaps();
  caps.pixelShaderMajor = 0;
  caps.maxTextureWidth = caps.maxTextureHeight = 128;  // not tested without pixel shaders
  GpuTestProfile profile;
  profile.overrideCaps = true;
  profile.caps = caps;
  GpuSetTestProfile(profile);
  ASSERT_EQ(Create(1, 1), 1);
  EXPECT_TRUE(Shown("このビデオカードは、ピクセルシェーダーに対応しておりません。\n一部の描画が通常と異なります[0.0]"));
  EXPECT_EQ(GetPixelShaderVersion(), 0);
  // Too small for the stretch target and the full render mode: simple play.
  EXPECT_EQ(gStretchMode, 0);
  EXPECT_EQ(gFullRenderMode, 0);
  EXPECT_TRUE(Shown("必要なサイズのレンダリングターゲットが生成できません。簡易プレイモードで強制動作します。"));
  // Shader slots refuse and only log.
  debug_.clear();
  EXPECT_EQ(LoadPixelShader(0, "pf00.psh"), 0);
  // The capture appends every debug line to one string. It was emptied just before the load, so a
  // match can only come from the refused load, not from the creation.
  EXPECT_NE(debug_.find("PSがありません"), std::string::npos);
}

TEST_F(DeviceStartupTest, SmallTexturesWithPixelShadersAreRefusedNamingTheLimit) {
  GpuCaps caps = RealCaps();
  GpuTestProfile profile;
  profile.overrideCaps = true;
  profile.caps = caps;
  profile.caps.maxTextureWidth = 128;
  GpuSetTestProfile(profile);
  EXPECT_EQ(Create(1, 1), 0);
  // The text is matched only up to the x, because the height after it is the adapter's own and
  // differs between machines.
  EXPECT_TRUE(Shown("このビデオカードは、幅 256 pixel 以上のサイズのテクスチャを生成できません。[128x"));
  // The full caps are put back first, so the width passes again and the height of 200 is the only
  // limit left to refuse. The first box is still in the list, which is why the next match begins
  // with the word for height.
  profile.caps = caps;
  profile.caps.maxTextureHeight = 200;
  GpuSetTestProfile(profile);
  EXPECT_EQ(Create(1, 1), 0);
  EXPECT_TRUE(Shown("高さ 256 pixel 以上のサイズのテクスチャを生成できません。["));
  EXPECT_FALSE(GpuHasInstance());
}

TEST_F(DeviceStartupTest, ShadingAndSquareTextureWarningsDoNotStopCreation) {
  GpuTestProfile profile;
  profile.overrideCaps = true;
  profile.caps = RealCaps();
  profile.caps.shadeCaps = 0;
  // A 1280 x 720 target is not square, so this one flag produces a warning and also rules out the
  // stretch target and the full render mode, while creation still succeeds.
  profile.caps.textureCaps = kTexCapsSquareOnly;
  GpuSetTestProfile(profile);
  ASSERT_EQ(Create(1, 1), 1);
  EXPECT_TRUE(Shown("警告|このビデオデバイスはグーロブレンディングに対応していません。"));
  EXPECT_TRUE(Shown("警告|このビデオデバイスはグーロシェーディングに対応していません。"));
  EXPECT_TRUE(Shown("このビデオカードは長方形テクスチャを生成できません。[デバッグ用ダイアログ]"));
  EXPECT_EQ(gStretchMode, 0);  // square textures only
  EXPECT_EQ(gFullRenderMode, 0);
}

TEST_F(DeviceStartupTest, SimplePlayModeDecisionsInTheirOrder) {
  struct Case {
    const char* name;
    uint32_t renderTargets;
    // Bit n stands for the format whose value is n + 20; a format value of 21, for example, sets
    // bit 1.
    uint32_t unsupported;
    bool failLarge;
    const char* message;
  };
  const Case cases[] = {
      {"no render target", 0, 0, false, "レンダリングターゲット作成可能枚数０です。簡易プレイモードで強制動作します。"},
      {"no A8R8G8B8", 1, 1u << (kFormatA8R8G8B8 - 20), false, "A8R8G8B8テクスチャが生成できません。簡易プレイモードで強制動作します。"},
      {"no large target", 1, 0, true, "必要なサイズのレンダリングターゲットが生成できません。簡易プレイモードで強制動作します。"},
  };
  // Read once before the first profile is set, so each case changes one thing against the real
  // adapter and does not build on the case before it.
  const GpuCaps caps = RealCaps();
  for (const Case& c : cases) {
    GpuTestProfile profile;
    profile.overrideCaps = true;
    profile.caps = caps;
    profile.caps.simultaneousRenderTargets = c.renderTargets;
    profile.unsupportedFormatMask = c.unsupported;
    profile.failLargeRenderTargets = c.failLarge;
    GpuSetTestProfile(profile);
    ClearShownMessageBoxes();
    ASSERT_EQ(Create(1, 1), 1) << c.name;
    EXPECT_EQ(gFullRenderMode, 0) << c.name;
    EXPECT_TRUE(Shown(c.message)) << c.name;
    // The device must be gone before the next round creates one under another profile.
    ReleaseGraphicsDevice();
  }
}

TEST_F(DeviceStartupTest, StretchTargetThatCannotBeMadeWarnsAndGoesOn) {
  GpuTestProfile profile;
  profile.failLargeRenderTargets = true;  // the 1280 x 720 target is refused after the checks passed
  GpuSetTestProfile(profile);
  ASSERT_EQ(Create(1, 1), 1);
  EXPECT_EQ(gStretchMode, 0);
  EXPECT_EQ(gStretchTarget, nullptr);
  // The simple play warning for the same refusal opens with the same sentence. Only the second
  // half, about the stretch setting, tells the two apart, so the whole text is matched.
  EXPECT_TRUE(Shown("必要なサイズのレンダリングターゲットが生成できません。画面拡縮時設定の「確実に補間」は使えません。"));
}

TEST_F(DeviceStartupTest, DeviceCreationFailuresByError) {
  struct Case {
    // Results forced on the first and the second attempt to create the device. The second decides:
    // with out of video memory and then an invalid call, the box names the invalid call, and a
    // failure followed by kGpuOk gives a working device with no box.
    GpuResult first, second;
    int32_t result;
    const char* message;
  };
  const Case cases[] = {
      {kGpuErrNotAvailable, kGpuErrNotAvailable, 0, "Direct3Dの初期化に失敗しました[D3DERR_NOTAVAILABLE]\nこのグラフィックカード"},
      {kGpuErrOutOfVideoMemory, kGpuErrInvalidCall, 0, "Direct3Dの初期化に失敗しました[D3DERR_INVALIDCALL]"},
      {kGpuErrNotAvailable, kGpuErrOutOfVideoMemory, 0, "Direct3D が処理を行うのに十分なディスプレイ メモリがありません。"},
      {kGpuErrNotAvailable, kGpuOk, 1, nullptr},  // software vertex processing works
  };
  for (const Case& c : cases) {
    GpuTestProfile profile;
    profile.createDeviceErrors[0] = c.first;
    profile.createDeviceErrors[1] = c.second;
    GpuSetTestProfile(profile);
    ClearShownMessageBoxes();
    EXPECT_EQ(Create(0, 1), c.result);
    if (c.message) {
      EXPECT_TRUE(Shown(c.message)) << c.message;
      EXPECT_FALSE(GpuHasInstance());
    } else {
      EXPECT_TRUE(Boxes().empty());
    }
    ReleaseGraphicsDevice();
  }
}

TEST_F(DeviceStartupTest, FatalProbesOfTheAdapter) {
  struct Case {
    // Each row fails a single probe, so the box seen belongs to that probe. A null message means
    // that creation must fail silently.
    bool failInstance, failCaps, failMode, failDriver;
    const char* message;
  };
  const Case cases[] = {
      {true, false, false, false, "致命的なエラー|Direct3Dオブジェクトの生成に失敗しました。[DirectX9.0cが入っていない？]"},
      {false, true, false, false, "致命的なエラー|デバイス能力の取得に失敗しました、ハードウエアがDirectX9.0cに対応していないか"},
      {false, false, true, false, "致命的なエラー|ディスプレイモードの取得に失敗しました。[なにゆえ？]"},
      {false, false, false, true, nullptr},  // no driver: no message at all
  };
  for (const Case& c : cases) {
    GpuTestProfile profile;
    profile.failInstance = c.failInstance;
    profile.failCaps = c.failCaps;
    profile.failDisplayMode = c.failMode;
    profile.failDriverProbe = c.failDriver;
    GpuSetTestProfile(profile);
    // Without this the boxes of earlier rows would remain, and the silent driver row could not
    // demand an empty list.
    ClearShownMessageBoxes();
    EXPECT_EQ(Create(1, 1), 0);
    // EXPECT_TRUE expands to an if that already has its own else, so the else below pairs with the
    // test of c.message.
    if (c.message) EXPECT_TRUE(Shown(c.message)) << c.message;
    else EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(GpuHasInstance());
  }
}

TEST_F(DeviceStartupTest, CapsTextAndModeList) {
  ASSERT_EQ(Create(1, 1), 1);
  // The caps text comes in code page 932 and is converted to compare with the UTF-8 literals. Its
  // resolution is the screen's 1600 x 900, not the 1280 x 720 client area, and the texture limits
  // are taken from gDeviceCaps because they vary by adapter.
  std::string text = Cp932ToUtf8(FormatDeviceCaps());
  std::string expected = "画面解像度 1600ｘ900\r\nテクスチャ最大 " + std::to_string(gDeviceCaps.maxTextureWidth) + "ｘ" +
                         std::to_string(gDeviceCaps.maxTextureHeight) +
                         "\r\n非正方形テクスチャ 可能\r\nレンダリングターゲット XRBG：可能　ARGB：可能\r\n"
                         "ピクセルシェーダー ver 2.0";
  EXPECT_EQ(text, expected);
  EXPECT_GE(gDisplayModeCount, 1u);
  ASSERT_NE(gDisplayModeList, nullptr);
  // The capture is installed in SetUp, before Create, so the mode lines logged during creation are
  // in this string.
  EXPECT_NE(debug_.find(" Hz) - D3DFMT_X8R8G8B8\n"), std::string::npos) << debug_;
  // Later listings reuse the list.
  plat::GpuDisplayMode* list = gDisplayModeList;
  EnumDisplayModes(0);
  EXPECT_EQ(gDisplayModeList, list);
}

TEST_F(DeviceStartupTest, ReleaseClearsEverythingAndTwiceIsHarmless) {
  ASSERT_EQ(Create(1, 1), 1);
  EXPECT_EQ(ReleaseGraphicsDevice(), 1);
  EXPECT_EQ(gStretchTarget, nullptr);
  EXPECT_EQ(gDisplayModeList, nullptr);
  EXPECT_FALSE(GpuHasDevice());
  EXPECT_FALSE(GpuHasInstance());
  // The fixture's TearDown releases once more after this, so every test that releases by itself
  // depends on a repeated call being accepted.
  EXPECT_EQ(ReleaseGraphicsDevice(), 1);
  PresentFrame(1280, 720);  // without a device: nothing
}

// No fixture and no GL context: these operations have to work before a device exists. They write
// globals that outlive the test, so the folder and the vertex offset are put back by hand.
TEST(DeviceSmallOperationsTest, StoresAndTrivialAnswers) {
  SetWindowedPosition(12, 34);
  EXPECT_EQ(gWindowedPosition.x, 12);
  EXPECT_EQ(gWindowedPosition.y, 34);
  SetWindowStyles(1, 2);
  EXPECT_EQ(gWindowStyles[0], 1u);
  EXPECT_EQ(gWindowStyles[1], 2u);
  SetWindowStylesImpl(0x92CB0000u, 0x92080000u);
  EXPECT_EQ(gWindowStyles[0], 0x92CB0000u);
  // Static storage keeps the text alive for as long as the folder setting may refer to it, until
  // null is stored again.
  static const char kFolder[] = "gcn";
  SetGraphicsFolder(kFolder);
  EXPECT_EQ(GetGraphicsFolder(), kFolder);
  SetGraphicsFolder(nullptr);
  SetScreenObjectSize(640, 480);
  EXPECT_EQ(gScreenObjectSize.width, 640);
  EXPECT_EQ(gVertexOffset, 0.5f);
  SetDrawFloatParam(0.25f);
  // 0.25 and 0.5 are exact in binary, so comparing the floats for equality is sound.
  EXPECT_EQ(gVertexOffset, 0.25f);
  SetDrawFloatParam(0.5f);
  EXPECT_EQ(AbsInt(-7), 7);
  EXPECT_EQ(AbsInt(7), 7);
  // A caller therefore cannot count on a result of 0 or more for every input.
  EXPECT_EQ(AbsInt(INT_MIN), INT_MIN);  // has no positive counterpart
  // Only the relation of two answers is tested, so the flag's starting value does not matter, and
  // the second call turns it back.
  int32_t a = ToggleDisplayModeFlag();
  EXPECT_EQ(ToggleDisplayModeFlag(), a ^ 1);
}

}  // namespace
}  // namespace kvtest
