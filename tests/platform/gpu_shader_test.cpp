// Pixel tests of assembled pixel shaders on the graphics device: each program drawn over one
// pixel and compared with the value computed from the instruction rules.
#include <functional>
#include <string>

#include "gpu_fixture.h"
#include "platform/psh.h"

namespace kvtest {
namespace {

using namespace plat;

class GpuShaderTest : public GpuFixture {
 protected:
  GpuPixelShader* Make(const char* source) {
    std::vector<uint32_t> code;
    std::string messages;
    EXPECT_TRUE(AssembleShader(source, &code, &messages)) << source << messages;
    GpuPixelShader* shader = nullptr;
    EXPECT_EQ(GpuCreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader), kGpuOk) << source;
    return shader;
  }
  // Draws one pixel with the shader: diffuse v0, specular v1, texture t0; returns 0xAARRGGBB.
  uint32_t Run(GpuPixelShader* shader, GpuTexture* t0) {
    GpuClear(kClearTarget, 0, 1, 0);
    GpuBeginScene();
    GpuSetTexture(0, t0);
    GpuSetPixelShader(shader);
    DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, kV0, kV1);
    GpuSetPixelShader(nullptr);
    GpuSetTexture(0, nullptr);
    GpuEndScene();
    return ReadPixels(target_)[0];
  }
  void SetUp() override {
    GpuFixture::SetUp();
    GpuCreateTexture(1, 1, 1, kUsageRenderTarget, kFormatA8R8G8B8, kPoolDefault, &rt_);
    GpuGetSurfaceLevel(rt_, 0, &target_);
    GpuSetRenderTarget(0, target_);
  }
  void TearDown() override {
    GpuSetRenderTarget(0, back_);
    GpuRelease(target_);
    GpuRelease(rt_);
    GpuFixture::TearDown();
  }
  static constexpr uint32_t kV0 = 0xFF806040u, kV1 = 0x40C02010u, kTex = 0xC0F08020u;
  GpuTexture* rt_ = nullptr;
  GpuSurface* target_ = nullptr;
};

// Channel values of the inputs in 0..1, indexed 0 blue, 1 green, 2 red, 3 alpha.
double C(uint32_t argb, int i) { return ((argb >> (8 * i)) & 255) / 255.0; }

TEST_F(GpuShaderTest, ProgramsGiveTheValuesOfTheirInstructions) {
  struct Case {
    const char* source;
    std::function<double(int)> expected;  // per channel
  };
  auto clamp1 = [](double x) { return x < -1 ? -1 : x > 1 ? 1 : x; };
  const Case cases[] = {
      {"ps_1_1\ntex t0\nmov r0, t0\n", [](int i) { return C(kTex, i); }},
      {"ps_1_1\ndef c0, 0.5, 0.5, 0.5, 0.5\nmul r0, v0, c0\n", [](int i) { return C(kV0, i) * 0.5; }},
      {"ps_1_1\nadd r0, v0, v1\n", [](int i) { return C(kV0, i) + C(kV1, i); }},
      {"ps_1_1\nmov r0, 1-v0\n", [](int i) { return 1 - C(kV0, i); }},
      {"ps_1_1\nmov r0, v0_bx2\n", [](int i) { return 2 * (C(kV0, i) - 0.5); }},
      {"ps_1_1\nmov_x2 r0, v0_bias\n", [](int i) { return 2 * (C(kV0, i) - 0.5); }},
      {"ps_1_1\ntex t0\nmad r0, t0, v0, v1\n", [](int i) { return C(kTex, i) * C(kV0, i) + C(kV1, i); }},
      {"ps_1_1\ntex t0\nlrp r0, v1.a, t0, v0\n",
       [](int i) { return C(kV1, 3) * C(kTex, i) + (1 - C(kV1, 3)) * C(kV0, i); }},
      {"ps_1_1\ndp3 r0, v0, v1\n",
       [](int) { return C(kV0, 0) * C(kV1, 0) + C(kV0, 1) * C(kV1, 1) + C(kV0, 2) * C(kV1, 2); }},
      {"ps_1_1\ntex t0\nmov r0.rgb, t0\n+mov r0.a, v1.a\n", [](int i) { return i == 3 ? C(kV1, 3) : C(kTex, i); }},
      // A pair reads before either half writes.
      {"ps_1_1\nmov r0, v0\nmov r0.rgb, v1\n+add r0.a, r0.a, -v1.a\n",
       [](int i) { return i == 3 ? C(kV0, 3) - C(kV1, 3) : C(kV1, i); }},
      {"ps_1_1\nmov r0, v1\ncnd r0, r0.a, v0, v1\n", [](int i) { return C(kV1, i); }},  // v1.a <= 0.5
      {"ps_1_2\ndef c0, -0.1, 0, 0.1, 0\ncmp r0, c0, v0, v1\n",
       [](int i) { return i == 2 ? C(kV1, 2) : C(kV0, i); }},  // red (x) is below 0
      // ps_1_x registers hold -1..1: 1 + 1 is 1, halved 0.5.
      {"ps_1_1\ndef c0, 1, 1, 1, 1\nadd r1, c0, c0\nmul_d2 r0, r1, c0\n", [&](int) { return clamp1(2.0) * 0.5; }},
      {"ps_1_4\ntexld r0, t0\nmul_x4 r0, r0.b, v0\n", [](int i) { return 4 * C(kTex, 0) * C(kV0, i); }},
      // ps_2_0 registers are not clamped: 1 + 1 halved is 1.
      {"ps_2_0\ndef c0, 1, 1, 1, 1\ndef c2, 0.5, 0.5, 0.5, 0.5\nadd r1, c0, c0\nmul oC0, r1, c2\n", [](int) { return 1.0; }},
      {"ps_2_0\ndef c0, 4, 0.25, 2, 0.5\nrcp r0.x, c0.x\nrsq r0.y, c0.y\nexp r0.z, c0.w\nlog r0.w, c0.z\n"
       "mul r0, r0, c0.w\nmov oC0, r0\n",
       [](int i) {
         const double v[4] = {std::sqrt(2.0) * 0.5, 2.0 * 0.5, 0.25 * 0.5, 1.0 * 0.5};  // b, g, r, a
         return i == 0 ? v[0] : i == 1 ? v[1] : i == 2 ? v[2] : v[3];
       }},
      {"ps_2_0\ndcl t0.xy\ndcl v0\ndcl_2d s0\ntexld r0, t0, s0\nmin r1, r0, v0\nmax oC0, r1, c5\n",
       [](int i) { return std::min(C(kTex, i), C(kV0, i)); }},
  };
  GpuTexture* tex = MakeTexture(1, 1, kFormatA8R8G8B8, {kTex});
  for (const Case& c : cases) {
    GpuPixelShader* shader = Make(c.source);
    ASSERT_NE(shader, nullptr) << c.source;
    uint32_t got = Run(shader, tex);
    for (int i = 0; i < 4; ++i) {
      // Shader arithmetic runs in floats; the stored byte may round either way at a half.
      EXPECT_NEAR(static_cast<int>((got >> (8 * i)) & 255), static_cast<int>(Unorm(c.expected(i))), 1)
          << c.source << " channel " << i;
    }
    GpuRelease(shader);
  }
  GpuRelease(tex);
}

TEST_F(GpuShaderTest, ConstantsComeFromTheRegistersUnlessDefined) {
  GpuPixelShader* shader = Make("ps_2_0\ndef c1, 0, 0, 1, 1\nadd oC0, c0, c1\n");
  const float c[8] = {0.25f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};  // c1 here is overridden by def
  ASSERT_EQ(GpuSetPixelShaderConstantF(0, c, 2), kGpuOk);
  EXPECT_EQ(GpuSetPixelShaderConstantF(31, c, 2), kGpuErrInvalidCall);
  uint32_t got = Run(shader, nullptr);
  EXPECT_EQ(got, 0xFF4080FFu);  // r 0.25, g 0.5, b 0 + 1, a 0 + 1
  GpuRelease(shader);
}

TEST_F(GpuShaderTest, CreationChecksTheTokensAgain) {
  std::vector<uint32_t> code;
  std::string messages;
  ASSERT_TRUE(AssembleShader("ps_1_1\nmov r0, v0\n", &code, &messages));
  code[1] ^= 0x7Fu;  // opcode damaged
  GpuPixelShader* shader = nullptr;
  EXPECT_EQ(GpuCreatePixelShader(code.data(), static_cast<uint32_t>(code.size()), &shader), kGpuErrInvalidCall);
  EXPECT_EQ(shader, nullptr);
  EXPECT_EQ(GpuCreatePixelShader(nullptr, 0, &shader), kGpuErrInvalidCall);
}

}  // namespace
}  // namespace kvtest
