// The device in the game window with the overlay: a box raised in the middle of a frame (its
// nested loop draws the overlay in the same GL context) leaves that frame as it is without it.
#include <vector>

#include "platform/gpu.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/platform/window_fixture.h"

namespace {

using GpuOverlay = kvtest::HeadlessWindowTest;

struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};

constexpr int kW = 320, kH = 240;

void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse) {
  Vertex q[4] = {{x0, y0, 0, 1, diffuse, 0, 0, 0},
                 {x1, y0, 0, 1, diffuse, 0, 1, 0},
                 {x0, y1, 0, 1, diffuse, 0, 0, 1},
                 {x1, y1, 0, 1, diffuse, 0, 1, 1}};
  plat::GpuDrawPrimitiveUp(plat::kPrimTriangleStrip, 2, q, sizeof(Vertex));
}

// One frame: a textured blended quad, optionally a box, then more quads of the same state and
// of another, presented; the presented picture.
std::vector<uint32_t> DrawFrame(plat::WindowHandle w, plat::GpuTexture* texture, bool box) {
  using namespace plat;
  GpuBeginScene();
  GpuClear(kClearTarget, 0xFF102030u, 1.0f, 0);
  GpuSetRenderState(kRsCullMode, kCullNone);
  GpuSetRenderState(kRsAlphaBlendEnable, 1);
  GpuSetRenderState(kRsSrcBlend, kBlendSrcAlpha);
  GpuSetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
  GpuSetTextureStageState(0, kTssColorOp, kTopModulate);
  GpuSetTextureStageState(0, kTssColorArg1, kTaTexture);
  GpuSetTextureStageState(0, kTssColorArg2, kTaDiffuse);
  GpuSetTextureStageState(0, kTssAlphaOp, kTopModulate);
  GpuSetTextureStageState(0, kTssAlphaArg1, kTaTexture);
  GpuSetTextureStageState(0, kTssAlphaArg2, kTaDiffuse);
  GpuSetSamplerState(0, kSampMagFilter, kTexFilterLinear);
  GpuSetSamplerState(0, kSampMinFilter, kTexFilterLinear);
  GpuSetTexture(0, texture);
  GpuSetVertexFormat(kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1);
  Quad(10, 10, 90, 90, 0xC0FFFFFFu);
  if (box) {
    SetInteractiveMessageBoxesInHeadless(true);
    EXPECT_EQ(MessageBox(w, "In the middle of a frame", "Box", MB_OK), IDOK);
    SetInteractiveMessageBoxesInHeadless(false);
  }
  Quad(100, 10, 180, 90, 0x80FFFFFFu);
  GpuSetRenderState(kRsSrcBlend, kBlendOne);
  GpuSetRenderState(kRsDestBlend, kBlendOne);
  Quad(190, 10, 270, 90, 0x80FF8040u);
  GpuSetTexture(0, nullptr);
  GpuEndScene();
  EXPECT_EQ(GpuPresent(nullptr, nullptr, w), kGpuOk);
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  EXPECT_TRUE(GpuReadPresentedFrame(reinterpret_cast<uint8_t*>(px.data()), kW, kH));
  return px;
}

TEST_F(GpuOverlay, BoxRaisedMidFrameLeavesThePresentedFrameAsWithoutIt) {
  plat::WindowHandle w = MakeWindow(kW, kH);
  ASSERT_NE(w, nullptr);
  plat::ShowWindow(w, 1);
  ASSERT_TRUE(plat::GpuCreateInstance());
  plat::GpuPresentParams params;
  params.backBufferWidth = kW;
  params.backBufferHeight = kH;
  params.deviceWindow = w;
  params.vsync = 0;
  ASSERT_EQ(plat::GpuCreateDevice(w, plat::kVertexHardwarePure, params), plat::kGpuOk);
  plat::GpuTexture* texture = nullptr;
  ASSERT_EQ(plat::GpuCreateTexture(4, 4, 1, 0, plat::kFormatA8R8G8B8, plat::kPoolManaged, &texture), plat::kGpuOk);
  plat::GpuLockedRect locked{};
  ASSERT_EQ(plat::GpuLockTexture(texture, 0, nullptr, 0, &locked), plat::kGpuOk);
  for (int y = 0; y < 4; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
    for (int x = 0; x < 4; ++x) row[x] = (x + y) % 2 ? 0xFFE0A020u : 0x8020A0E0u;
  }
  ASSERT_EQ(plat::GpuUnlockTexture(texture, 0), plat::kGpuOk);

  std::vector<uint32_t> plain = DrawFrame(w, texture, false);
  // The box's Enter arrives while it is up.
  PushKey(SDLK_RETURN, true);
  PushKey(SDLK_RETURN, false);
  std::vector<uint32_t> withBox = DrawFrame(w, texture, true);
  ASSERT_EQ(plat::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(plain[static_cast<size_t>(50) * kW + 50] & 0xFFFFFF, withBox[static_cast<size_t>(50) * kW + 50] & 0xFFFFFF);
  size_t differ = 0;
  for (size_t i = 0; i < plain.size(); ++i) differ += (plain[i] & 0xFFFFFF) != (withBox[i] & 0xFFFFFF);
  EXPECT_EQ(differ, 0u);
  // And the frames after it are drawn as before.
  EXPECT_EQ(DrawFrame(w, texture, false), plain);
  plat::GpuRelease(texture);
  plat::GpuReleaseDevice();
  plat::GpuReleaseInstance();
}

}  // namespace
