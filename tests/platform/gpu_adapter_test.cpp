// Tests of the graphics adapter: caps, display modes, the format table, and the fake profile.
#include "gpu_fixture.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/gpu_internal.h"

namespace kvtest {
namespace {

using namespace plat;

// Checks what the adapter reports before drawing starts: caps, display modes, usable formats and
// the errors of device creation. The fixture tests query an adapter that is ready for use; one of
// them installs a GpuTestProfile, after which the same calls return the profile's values. The two
// plain TESTs run without the fixture, one for the environment settings of the driver thread and
// one for calls made while no instance exists.
class GpuAdapterTest : public GpuFixture {};

// The request for Mesa's GL thread is only an environment setting, made when nobody chose.
TEST(GpuDriverThread, RequestedOnlyWhenNobodyChose) {
  const char* names[] = {"mesa_glthread", "MESA_DEBUG", "KV_GL_THREAD"};
  // Keeps copies, since a pointer from getenv may stop being valid once the variable is changed.
  // An empty optional records "unset" apart from "set to nothing".
  std::optional<std::string> kept[3];
  for (int i = 0; i < 3; ++i) {
    if (const char* v = std::getenv(names[i])) kept[i] = v;
  }
  struct Case {
    const char* glthread;  // before (null: unset), then the expected values
    const char* debug;
    const char* wish;
    const char* wantGlthread;
    const char* wantDebug;
  };
  // Read across: the three values before the call, then the two expected after it. In the fourth
  // row a chosen mesa_glthread also leaves MESA_DEBUG unset, so the debug default comes only with
  // the request itself.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "true", "silent"},
      {nullptr, nullptr, "0", nullptr, nullptr},          // KV_GL_THREAD=0: the driver's own choice
      {nullptr, nullptr, "1", "true", "silent"},
      {"false", nullptr, nullptr, "false", nullptr},      // the player's setting stays
      {nullptr, "flush", nullptr, "true", "flush"},       // and so does their debug setting
  };
  auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  // The marker text keeps an unset variable apart from an empty one and avoids building a string
  // from null.
  auto value = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v ? v : "(unset)";
  };
  for (const Case& c : cases) {
    set("mesa_glthread", c.glthread);
    set("MESA_DEBUG", c.debug);
    set("KV_GL_THREAD", c.wish);
    GpuRequestDriverThread();
    EXPECT_EQ(value("mesa_glthread"), c.wantGlthread ? c.wantGlthread : "(unset)");
    EXPECT_EQ(value("MESA_DEBUG"), c.wantDebug ? c.wantDebug : "(unset)");
  }
  // Puts the variables back, as later tests in this process would otherwise inherit the last row.
  for (int i = 0; i < 3; ++i) set(names[i], kept[i] ? kept[i]->c_str() : nullptr);
}

TEST_F(GpuAdapterTest, CapsOfTheGlDevice) {
  GpuCaps caps{};
  ASSERT_EQ(GpuGetCaps(&caps), kGpuOk);
  EXPECT_EQ(caps.pixelShaderMajor, 2u);
  EXPECT_GE(caps.maxTextureWidth, 2048u);
  EXPECT_EQ(caps.maxTextureWidth, caps.maxTextureHeight);
  // The flag would mean that textures must be square, so it has to be absent.
  EXPECT_EQ(caps.textureCaps & kTexCapsSquareOnly, 0u);
  EXPECT_EQ(caps.simultaneousRenderTargets, 1u);
  EXPECT_NE(caps.miscCaps & kMiscCapsBlendOp, 0u);
  EXPECT_NE(caps.stretchRectFilterCaps & kFilterCapsMagLinear, 0u);
  EXPECT_NE(caps.stretchRectFilterCaps & kFilterCapsMinLinear, 0u);
  EXPECT_NE(caps.shadeCaps & kShadeCapsColorGouraudRgb, 0u);
  EXPECT_NE(caps.shadeCaps & kShadeCapsAlphaGouraudBlend, 0u);
}

TEST_F(GpuAdapterTest, DisplayModeAndModeList) {
  GpuDisplayMode mode{};
  ASSERT_EQ(GpuGetDisplayMode(&mode), kGpuOk);
  EXPECT_GT(mode.width, 0u);
  EXPECT_GT(mode.height, 0u);
  EXPECT_EQ(mode.format, kFormatX8R8G8B8);
  uint32_t count = GpuGetModeCount(kFormatUnknown);
  ASSERT_GE(count, 1u);
  GpuDisplayMode listed{};
  EXPECT_EQ(GpuEnumMode(kFormatUnknown, 0, &listed), kGpuOk);
  // Valid indices run from 0 to count - 1, so the count itself is the first one refused.
  EXPECT_EQ(GpuEnumMode(kFormatUnknown, count, &listed), kGpuErrInvalidCall);
}

// The eleven formats of the start-up table: 2 render target, 1 texture only, 0 refused.
TEST_F(GpuAdapterTest, FormatSupportTable) {
  struct Case {
    GpuFormat format;
    int support;
  };
  const Case cases[] = {{kFormatR8G8B8, 0},   {kFormatA8R8G8B8, 2}, {kFormatX8R8G8B8, 2}, {kFormatR5G6B5, 1},
                        {kFormatX1R5G5B5, 1}, {kFormatA1R5G5B5, 1}, {kFormatA4R4G4B4, 1}, {kFormatX4R4G4B4, 1},
                        {kFormatA8P8, 0},     {kFormatA8, 1},       {kFormatP8, 0}};
  for (const Case& c : cases) {
    // Asks for the stronger use first. A format that can be a render target scores 2 at once, and
    // only a refusal leads to the plain texture question, which decides between 1 and 0.
    int got = GpuCheckTextureFormat(kFormatX8R8G8B8, kUsageRenderTarget, c.format) == kGpuOk ? 2
              : GpuCheckTextureFormat(kFormatX8R8G8B8, 0, c.format) == kGpuOk               ? 1
                                                                                             : 0;
    EXPECT_EQ(got, c.support) << c.format;
  }
  // Nothing runs on a 24-bit desktop.
  EXPECT_EQ(GpuCheckTextureFormat(kFormatR8G8B8, 0, kFormatA8R8G8B8), kGpuErrNotAvailable);
  // The first argument is the desktop's format, so a 16-bit desktop still allows 32-bit textures.
  EXPECT_EQ(GpuCheckTextureFormat(kFormatR5G6B5, 0, kFormatA8R8G8B8), kGpuOk);
}

TEST_F(GpuAdapterTest, FakeProfileReplacesWhatTheAdapterReports) {
  GpuTestProfile profile;
  profile.overrideDisplayMode = true;
  // A 24-bit mode is one the real adapter does not report here, as the mode test expects X8R8G8B8,
  // so reading it back proves the override is used.
  profile.displayMode = {1024, 768, 60, kFormatR8G8B8};
  profile.overrideCaps = true;
  profile.caps.pixelShaderMajor = 0;
  profile.caps.maxTextureWidth = 1024;
  // The mask counts its bits from format number 20, so bit n refuses format 20 + n.
  profile.unsupportedFormatMask = 1u << (kFormatA8R8G8B8 - 20);
  // Used up in the order of the create calls: the first attempt below gets entry 0 and the second
  // gets entry 1, whatever vertex mode is asked for.
  profile.createDeviceErrors[0] = kGpuErrNotAvailable;
  profile.createDeviceErrors[1] = kGpuErrInvalidCall;
  GpuSetTestProfile(profile);
  GpuDisplayMode mode{};
  ASSERT_EQ(GpuGetDisplayMode(&mode), kGpuOk);
  EXPECT_EQ(mode.format, kFormatR8G8B8);
  GpuCaps caps{};
  ASSERT_EQ(GpuGetCaps(&caps), kGpuOk);
  EXPECT_EQ(caps.pixelShaderMajor, 0u);
  EXPECT_EQ(caps.maxTextureWidth, 1024u);
  EXPECT_EQ(GpuCheckTextureFormat(kFormatX8R8G8B8, 0, kFormatA8R8G8B8), kGpuErrNotAvailable);
  GpuPresentParams params;
  params.backBufferWidth = 16;
  params.backBufferHeight = 16;
  EXPECT_EQ(GpuCreateDevice(nullptr, kVertexHardwarePure, params), kGpuErrNotAvailable);
  EXPECT_EQ(GpuCreateDevice(nullptr, kVertexSoftware, params), kGpuErrInvalidCall);
  // Starts from a default profile, so the earlier overrides are gone and only the two failures are
  // in force.
  profile = GpuTestProfile{};
  profile.failCaps = profile.failDisplayMode = true;
  GpuSetTestProfile(profile);
  EXPECT_NE(GpuGetCaps(&caps), kGpuOk);
  EXPECT_NE(GpuGetDisplayMode(&mode), kGpuOk);
}

TEST(GpuAdapterNoContextTest, NothingWorksWithoutAnInstance) {
  GpuCaps caps{};
  EXPECT_FALSE(GpuHasInstance());
  // The error code is not fixed for this call, only that it fails; the create and scene calls
  // below must give exactly the invalid-call code.
  EXPECT_NE(GpuGetCaps(&caps), kGpuOk);
  EXPECT_EQ(GpuGetModeCount(kFormatUnknown), 0u);
  GpuPresentParams params;
  EXPECT_EQ(GpuCreateDevice(nullptr, kVertexHardwarePure, params), kGpuErrInvalidCall);
  GpuTexture* t = nullptr;
  EXPECT_EQ(GpuCreateTexture(4, 4, 1, 0, kFormatA8R8G8B8, kPoolManaged, &t), kGpuErrInvalidCall);
  EXPECT_EQ(GpuBeginScene(), kGpuErrInvalidCall);
}

}  // namespace
}  // namespace kvtest
