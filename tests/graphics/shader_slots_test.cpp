// Tests of the pixel-shader slots: loading ".psh" files with their messages, and our own programs
// (a pass-through and a threshold wipe over the second texture's alpha) drawn and compared.
#include <cstring>
#include <filesystem>
#include <string>

#include "device_fixture.h"
#include "graphics/shader.h"
#include "platform/msgbox.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

using namespace plat;

// The picture of texture 0 as it is.
const char kPassThrough[] =
    "ps_1_1\n"
    "tex t0\n"
    "mov r0, t0\n";
// A wipe: c0.w is how far it has gone (0 to 1); the second texture's alpha says when each pixel
// turns. Pixels whose alpha the wipe has passed show the picture, the others are transparent.
const char kThresholdWipe[] =
    "ps_1_4\n"
    "def c1, 0, 0, 0, 0\n"
    "texld r0, t0\n"
    "texld r1, t1\n"
    "sub r1, c0.w, r1.a   ; at least 0 once passed\n"
    "cmp r0, r1, r0, c1\n";

class ShaderSlotsTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    std::filesystem::create_directories(dir_.path() + "/gcn");
    WriteText(dir_.path() + "/gcn/pass.psh", kPassThrough);
    WriteText(dir_.path() + "/gcn/wipe.psh", kThresholdWipe);
    ASSERT_EQ(Create(0, 1), 1);
    SetGraphicsFolder("gcn");
  }
  void TearDown() override {
    for (int32_t i = 0; i < kPixelShaderSlots; ++i) ReleasePixelShader(i);
    SetGraphicsFolder(nullptr);
    DeviceFixture::TearDown();
  }
  static GpuTexture* Texture(const std::vector<uint32_t>& argb) {
    GpuTexture* t = nullptr;
    uint32_t w = static_cast<uint32_t>(argb.size());
    EXPECT_EQ(GpuCreateTexture(w, 1, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kGpuOk);
    GpuLockedRect lr{};
    GpuLockTexture(t, 0, nullptr, 0, &lr);
    std::memcpy(lr.bits, argb.data(), w * 4);
    GpuUnlockTexture(t, 0);
    return t;
  }
  // The drawer's two-texture quad over a strip of n pixels of a cleared render target, with the
  // shader of the slot and c0; returns the strip's 0xAARRGGBB pixels.
  std::vector<uint32_t> DrawTwoTextures(int32_t slot, GpuTexture* a, GpuTexture* b, uint32_t n, const float c0[4]) {
    GpuTexture* rt = nullptr;
    GpuCreateTexture(n, 1, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt);
    GpuSurface* s = nullptr;
    GpuGetSurfaceLevel(rt, 0, &s);
    GpuSetRenderTarget(0, s);
    GpuClear(kClearTarget, 0, 1, 0);
    GpuBeginScene();
    struct V {
      float x, y, z, rhw;
      uint32_t diffuse, specular;
      float u0, v0, u1, v1;
    };
    const float w = static_cast<float>(n);
    // Shifted by half a pixel so that every pixel samples a texel centre.
    const float l = -0.5f, r = w - 0.5f, t = -0.5f, bt = 0.5f;
    V q[4] = {{l, t, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0, 0}, {r, t, 0, 1, 0xFFFFFFFFu, 0, 1, 0, 1, 0},
              {l, bt, 0, 1, 0xFFFFFFFFu, 0, 0, 1, 0, 1}, {r, bt, 0, 1, 0xFFFFFFFFu, 0, 1, 1, 1, 1}};
    GpuSetTexture(0, a);
    GpuSetTexture(1, b);
    GpuSetPixelShaderConstantF(0, c0, 1);
    GpuSetPixelShader(gPixelShaders[slot]);
    GpuSetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex2);
    EXPECT_EQ(GpuDrawPrimitiveUp(kPrimTriangleStrip, 2, q, sizeof(V)), kGpuOk);
    GpuSetPixelShader(nullptr);
    GpuSetTexture(0, nullptr);
    GpuSetTexture(1, nullptr);
    GpuEndScene();
    std::vector<uint32_t> out(n);
    GpuLockedRect lr{};
    GpuLockRect(s, nullptr, kLockReadOnly, &lr);
    std::memcpy(out.data(), lr.bits, n * 4);
    GpuUnlockRect(s);
    GpuRelease(s);
    GpuRelease(rt);
    return out;
  }
  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
};

TEST_F(ShaderSlotsTest, PassThroughShowsThePicture) {
  ASSERT_EQ(LoadPixelShader(2, "pass.psh"), 1);
  ASSERT_NE(gPixelShaders[2], nullptr);
  EXPECT_TRUE(Boxes().empty());
  const std::vector<uint32_t> picture = {0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u};
  GpuTexture* a = Texture(picture);
  const float c0[4] = {0, 0, 0, 0};
  EXPECT_EQ(DrawTwoTextures(2, a, a, 4, c0), picture);
  GpuRelease(a);
}

TEST_F(ShaderSlotsTest, ThresholdWipeOverTheSecondTexturesAlpha) {
  ASSERT_EQ(LoadPixelShader(0, "wipe.psh"), 1);
  const std::vector<uint32_t> picture = {0xFF112233u, 0xFF445566u, 0xFF778899u, 0xFFAABBCCu};
  const std::vector<uint32_t> order = {0x00000000u, 0x55000000u, 0xAA000000u, 0xFF000000u};  // alpha 0, 85, 170, 255
  GpuTexture* a = Texture(picture);
  GpuTexture* b = Texture(order);
  for (float progress : {0.0f, 0.5f, 1.0f}) {
    const float c0[4] = {0, 0, 0, progress};
    std::vector<uint32_t> got = DrawTwoTextures(0, a, b, 4, c0);
    for (size_t i = 0; i < 4; ++i) {
      bool passed = (order[i] >> 24) / 255.0f <= progress;
      EXPECT_EQ(got[i], passed ? picture[i] : 0u) << "progress " << progress << " pixel " << i;
    }
  }
  GpuRelease(a);
  GpuRelease(b);
}

TEST_F(ShaderSlotsTest, MissingFileWarnsWithThePath) {
  EXPECT_EQ(LoadPixelShader(1, "missing.psh"), 0);
  EXPECT_TRUE(Shown("ピクセルシェーダファイルが読み込めません。[gcn\\missing.psh]"));
  EXPECT_EQ(gPixelShaders[1], nullptr);
}

TEST_F(ShaderSlotsTest, RefusedTextKeepsTheOldShaderAndLogsWhy) {
  ASSERT_EQ(LoadPixelShader(3, "pass.psh"), 1);
  GpuPixelShader* old = gPixelShaders[3];
  WriteText(dir_.path() + "/gcn/bad.psh", "ps_1_1\nmov r0, q7\n");
  ClearShownMessageBoxes();
  debug_.clear();
  EXPECT_EQ(LoadPixelShader(3, "bad.psh"), 0);
  EXPECT_EQ(gPixelShaders[3], old);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(debug_.find("(2): error: unknown register 'q7'"), std::string::npos) << debug_;
}

TEST_F(ShaderSlotsTest, AssemblerWarningsAreShownInABox) {
  WriteText(dir_.path() + "/gcn/warn.psh", "ps_1_1\ndef c0, 2, 0, 0, 1\nmov r0, c0\n");
  EXPECT_EQ(LoadPixelShader(4, "warn.psh"), 1);
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
  const auto& box = plat::ShownMessageBoxes()[0];
  EXPECT_EQ(box.caption, "警告");
  EXPECT_NE(box.text.find("(2): warning: c0 holds a value outside [-1, 1]"), std::string::npos);
  EXPECT_NE(box.flags & plat::MB_SETFOREGROUND, 0u);
}

TEST_F(ShaderSlotsTest, ShaderThatCannotBeMadeIsRefusedWithAWarning) {
  ASSERT_EQ(LoadPixelShader(5, "pass.psh"), 1);
  GpuPixelShader* old = gPixelShaders[5];
  GpuReleaseDevice();  // the caps still name pixel shaders, but no shader can be made
  EXPECT_EQ(LoadPixelShader(5, "pass.psh"), 0);
  EXPECT_TRUE(Shown("ピクセルシェーダを生成できません。[gcn\\pass.psh]"));
  EXPECT_EQ(gPixelShaders[5], old);
}

TEST_F(ShaderSlotsTest, SlotNumbersAndRelease) {
  EXPECT_EQ(LoadPixelShader(16, "pass.psh"), 0);
  EXPECT_EQ(LoadPixelShader(-1, "pass.psh"), 0);
  ASSERT_EQ(LoadPixelShader(15, "pass.psh"), 1);
  EXPECT_EQ(ReleasePixelShader(15), 1);
  EXPECT_EQ(gPixelShaders[15], nullptr);
  EXPECT_EQ(ReleasePixelShader(15), 1);
  EXPECT_EQ(ReleasePixelShader(99), 1);
}

}  // namespace
}  // namespace kvtest
