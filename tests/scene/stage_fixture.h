// Test fixture of the stage: a headless device (full render mode or simple mode) in its own game
// folder with the mask shaders, pictures written into "bak", "gcn" and "char", the stage blocks
// cleared, and the stage updaters run in the game step's order.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings.h"
#include "graphics/api.h"
#include "lib/image_writer.h"
#include "lib/stage_device.h"
#include "platform/gpu.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "scene/calendar.h"
#include "scene/characters.h"
#include "scene/game.h"
#include "scene/game_content.h"
#include "scene/message_window.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "support/testsupport.h"

namespace kvtest {

// Gives each stage test a fresh device, game folder and stage state, and reads rendered frames
// back as pixels. A test writes its pictures with the Put methods, starts an effect, advances it
// with Step and checks what Render returns. The stage state lives in globals shared by the whole
// process, so it is reset both before and after a test. The files go to a temporary folder that is
// also the working directory, which is why relative names such as "gcn" work.
class StageTest : public ::testing::Test {
 protected:
  virtual int32_t RenderTargetWish() { return 1; }

  void SetUp() override {
    plat::ClearShownMessageBoxes();
    for (const char* d : {"gcn", "gcn/buf", "bak", "bak/buf", "char", "char/buf"})
      std::filesystem::create_directories(dir_ / d);
    for (const char* name : {"pf00.psh", "pf01.psh", "pf02.psh", "pf03.psh"})
      std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/sample/gcn/" + name, dir_ / (std::string("gcn/") + name));
    // Maps character 0 to the file prefix ca and character 1 to cb; a test passes the same
    // prefixes to PutChara.
    WriteText(dir_ / "game_content.ini", "[characters]\n0=ca\n1=cb\n2=\n");
    ResetGameContent();
    // The device is created on this context, so the context comes first and TearDown destroys it
    // after the device.
    ASSERT_TRUE(plat::CreateOffscreenGpuContext(kW, kH)) << "no headless GL context";
    ASSERT_EQ(CreateGraphicsDevice(nullptr, kW, kH, kW, kH, 0, nullptr, 0, 0, RenderTargetWish()), 1);
    SetGraphicsFolder("gcn");
    gVisibleLayers = 0xFFFFFFFFu;
    kvtool::PrepareStageDevice();
    ResetStageBlocks();
  }

  void TearDown() override {
    ReleaseAllGraphics(1);
    ReleaseGraphicsDevice();
    plat::GpuClearTestProfile();
    plat::DestroyOffscreenGpuContext();
    SetGlobalColor(128, 128, 128, 2);
    ResetStageBlocks();
    ResetGameContent();
    gSettings.effectSpeed = 1.0f;
    gSettings.skipAll = 0;
    gUserSkip = 0;
  }

  // Tests also call this midway, to start a loop pass or a restore from a blank stage; it does not
  // free objects or textures.
  static void ResetStageBlocks() {
    gStageViewState = StageViewState{};
    for (CharaSlot& c : gCharaSlots) c = CharaSlot{};
    gQuakeOutput = {0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};
    gMessageWindow = MessageWindowBlock{};
    SetStageFilterLevel(256, 0);
    ResetColorTone();
    SetBgViewCentre(640, 360);
    gGameMode = 4;
    gSettings.effectSpeed = 1.0f;
    gSettings.skipAll = 0;
    gUserSkip = 0;
    gFrameResetRequest = 0;
  }
  static void Skip(bool on) {
    gSettings.skipAll = on ? 1 : 0;
    gUserSkip = on ? 1 : 0;
  }

  // The stage updaters in the game step's order (calendar, quake, view, tone, characters).
  static void Step(int32_t frames = 1) {
    for (int32_t i = 0; i < frames; ++i) {
      UpdateCalendar();
      UpdateQuake();
      UpdateBgView();
      UpdateColorTone();
      UpdateCharas();
    }
  }

  // Takes a plain function pointer, so callers pass lambdas without captures; a colour has to
  // reach them through gColour.
  static std::vector<uint8_t> Tga32(int32_t w, int32_t h, uint32_t (*f)(int32_t, int32_t)) {
    kvtool::TgaFixture t;
    t.width = w;
    t.height = h;
    t.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint32_t v = f(x, y);
        std::memcpy(&t.pixels[(static_cast<size_t>(y) * w + x) * 4], &v, 4);
      }
    return kvtool::MakeTga(t);
  }
  // A background picture "B%04d%1d%1d.tga" of one opaque colour.
  void PutBackground(int32_t number, uint32_t rgb, int32_t w = 1280, int32_t h = 720, int32_t timeOfDay = 0) {
    char name[64];
    // Number 10 at time 0 gives bak/B000100.tga: 10 / 10 fills the four digits, 10 % 10 the fifth
    // and the time of day the sixth.
    std::snprintf(name, sizeof name, "bak/B%04d%1d%1d.tga", number / 10, number % 10, timeOfDay);
    gColour = 0xFF000000u | rgb;
    WriteBytes(dir_ / name, Tga32(w, h, [](int32_t, int32_t) { return gColour; }));
  }
  void PutChara(const std::string& prefix, uint32_t pose, int32_t w, int32_t h, uint32_t rgb) {
    char name[64];
    std::snprintf(name, sizeof name, "char/%s%06u.tga", prefix.c_str(), pose);
    gColour = 0xFF000000u | rgb;
    WriteBytes(dir_ / name, Tga32(w, h, [](int32_t, int32_t) { return gColour; }));
  }
  // An 8-bit grey BMP mask.
  void PutMask(const std::string& name, int32_t w, int32_t h, uint8_t (*f)(int32_t, int32_t)) {
    kvtool::BmpFixture b;
    b.width = w;
    b.height = h;
    b.bitsPerPixel = 8;
    // Palette entry i is the grey (i, i, i), so the index written by f is also the mask's grey
    // level.
    for (int i = 0; i < 256; ++i) b.palette.insert(b.palette.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    b.pixels.resize(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b.pixels[static_cast<size_t>(y) * w + x] = f(x, y);
    WriteBytes(dir_ / ("gcn/" + name), kvtool::MakeBmp(b));
  }

  // Renders the visible layers and reads the back buffer.
  std::vector<uint32_t> Render() {
    RenderFrame(1, 0, 0);
    // Stays empty if the back buffer cannot be fetched or locked, so check for that before
    // indexing.
    std::vector<uint32_t> out;
    plat::GpuSurface* back = nullptr;
    if (plat::GpuGetBackBuffer(0, &back) != plat::kGpuOk) return out;
    plat::GpuLockedRect lr{};
    if (plat::GpuLockRect(back, nullptr, plat::kLockReadOnly, &lr) == plat::kGpuOk) {
      out.resize(static_cast<size_t>(kW) * kH);
      // Copies row by row, since the locked pitch may be wider than kW * 4 bytes.
      for (int32_t y = 0; y < kH; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * kW], static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(y) * lr.pitch,
                    kW * 4);
      plat::GpuUnlockRect(back);
    }
    plat::GpuRelease(back);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  static uint32_t At(const std::vector<uint32_t>& px, int32_t x, int32_t y) { return px[static_cast<size_t>(y) * kW + x]; }
  static int32_t Ch(uint32_t c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }

  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::ShownMessageBoxes()) out.push_back(b.text);
    return out;
  }

  static inline uint32_t gColour = 0;
  static constexpr int32_t kW = 1280, kH = 720;
  // Members are built in this order before SetUp runs and destroyed in reverse after TearDown, so
  // cwd_ ends before the folder it points to.
  ScopedEnv headless_{"KV_HEADLESS", "1"};
  TempDir dir_;
  ScopedCurrentDir cwd_{dir_.path()};
};

class SimpleStageTest : public StageTest {
 protected:
  // SetUp asks for this value when it creates the device, and a virtual call there reaches the
  // override; 0 gives simple mode instead of full mode.
  int32_t RenderTargetWish() override { return 0; }
};

}  // namespace kvtest
