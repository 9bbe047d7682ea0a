// Full-screen movies through the message loop in headless mode with real GStreamer: the presented
// frames show the movie's colours in order inside the 16:9 rectangle with black bars, the end stops
// the player and sets its skip variable, and scripted keys skip a movie by its skip variable.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_bar.h"
#include "app/shell.h"
#include "core/settings.h"
#include "graphics/input.h"
#include "graphics/movie.h"
#include "lib/movie_writer.h"
#include "platform/clock.h"
#include "platform/gpu.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "scene/frame.h"
#include "scene/movie_command.h"
#include "scene/system_save.h"
#include "support/headless_main_window.h"
#include "support/testsupport.h"

namespace {

// Each test registers its own window class (eight a process), so this file holds few tests.
class MovieLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
    ASSERT_NO_FATAL_FAILURE(window_.Open(dir_.path(), "Kovarine MovieLoop", 1280, 1024));
    plat::SetScriptedMessageBoxAnswers({});
    Passes(20);
  }
  void TearDown() override {
    StopCurrentMovie();
    window_.Close();
  }
  static void Passes(int n) {
    int32_t code = 0;
    for (int i = 0; i < n; ++i) MessageLoopPass(&code);
  }
  void Movie(int32_t frames) {
    kvtool::MovieOptions options;
    options.width = 160;
    options.height = 90;
    options.frames = frames;
    std::string error;
    ASSERT_TRUE(kvtool::WriteMovie(dir_ / "mvtest2.pak", options, &error)) << error;
    gSettings.movLv = 0;  // the "2" file
  }
  // The presented window picture as 0xRRGGBB words, and its size.
  std::vector<uint32_t> Presented() {
    plat::GpuGetPresentedFrameSize(&w_, &h_);
    std::vector<uint32_t> px(static_cast<size_t>(w_) * h_);
    if (!plat::GpuReadPresentedFrame(reinterpret_cast<uint8_t*>(px.data()), w_, h_)) px.clear();
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  }
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[static_cast<size_t>(y) * w_ + x]; }
  static bool Black(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 16 && ((rgb >> 8) & 0xFF) < 16 && (rgb & 0xFF) < 16; }
  // Runs movie passes until the player is gone (the movie takes real time), at most a while.
  template <class EachPass>
  static void RunMovie(EachPass each) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int32_t code = 0;
    while (gMoviePlayer && std::chrono::steady_clock::now() < deadline) {
      MessageLoopPass(&code);
      each();
    }
  }
  // Enter as scripted input; the trigger word is set as well, for input states that are read
  // elsewhere than from the window's keys.
  // Enter held over the input's hold-off (15 updates after the window became active), then
  // released: the skip request the movie pass reads from the key state.
  static void PressEnter() {
    gAppActive = 1;
    const uint32_t f = plat::PresentedFrameCount();
    plat::SetScriptedInput({{f + 1, plat::ScriptedInput::kKeyDown, plat::VK_RETURN, 0},
                            {f + 20, plat::ScriptedInput::kKeyUp, plat::VK_RETURN, 0}});
    Passes(24);
  }

  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
  kvtest::HeadlessMainWindow window_;
  int w_ = 0, h_ = 0;
};

TEST_F(MovieLoopTest, FramesInOrderInsideTheFitWithBarsThenTheEndStopsThePlayer) {
  // A 1280 x 1024 screen is not wider than the window: the game starts full screen, and the
  // picture is 1280 x 720 at y 152.
  ASSERT_EQ(gWindowMode, 0);
  plat::Rect client{};
  ASSERT_TRUE(plat::GetClientRect(gMainWindow, &client));
  ASSERT_EQ(client.right, 1280);
  ASSERT_EQ(client.bottom, 1024);
  Movie(12);
  PlayMovie("mvtest", 250);
  ASSERT_NE(gMoviePlayer, nullptr);
  ASSERT_EQ(gMovieRunning, 1);
  std::vector<int32_t> seen;
  int32_t badBars = 0, passes = 0;
  RunMovie([&] {
    const std::vector<uint32_t> px = Presented();
    if (px.empty() || w_ != 1280 || h_ != 1024) return;
    ++passes;
    for (int y : {10, 140, 884, 1010}) badBars += Black(At(px, 640, y)) ? 0 : 1;
    const uint32_t centre = At(px, 640, 512);
    if (!Black(centre) && Black(At(px, 20, 20))) {
      ASSERT_FALSE(Black(At(px, 640, 160))) << "inside the top edge of the fit";
      ASSERT_FALSE(Black(At(px, 640, 864))) << "inside the bottom edge";
      const int32_t frame = kvtool::NearestMovieFrameColour(centre);
      if (seen.empty() || seen.back() != frame) seen.push_back(frame);
    }
  });
  EXPECT_EQ(gMoviePlayer, nullptr) << "the end stopped and deleted the player";
  EXPECT_EQ(gMovieRunning, 0);
  EXPECT_EQ(badBars, 0) << "over " << passes << " passes";
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << "frames in order";
  EXPECT_EQ(GetSystemVariable(250), 1u) << "a skip variable of 200 or more is set at the end";
  LoadSystemVariables(0);
  EXPECT_EQ(GetSystemVariable(250), 1u) << "and saved";
}

TEST_F(MovieLoopTest, EnterSkipsByTheSkipVariable) {
  Movie(60);
  PlayMovie("mvtest", 100);
  ASSERT_NE(gMoviePlayer, nullptr);
  PressEnter();
  EXPECT_EQ(gMoviePlayer, nullptr) << "below 200: always skippable";

  SetSystemVariable(250, 0);
  PlayMovie("mvtest", 250);
  ASSERT_NE(gMoviePlayer, nullptr);
  PressEnter();
  EXPECT_NE(gMoviePlayer, nullptr) << "250 not yet set: the key is ignored";
  EXPECT_EQ(gMovieRunning, 1);
  SetSystemVariable(250, 1);
  PressEnter();
  EXPECT_EQ(gMoviePlayer, nullptr) << "skipped once set";
}

TEST_F(MovieLoopTest, CutFileEndsInsteadOfHanging) {
  Movie(40);
  std::vector<uint8_t> bytes = kvtest::ReadBytes(dir_ / "mvtest2.pak");
  ASSERT_GT(bytes.size(), 4000u);
  bytes.resize(bytes.size() * 3 / 5);  // past the headers, half way through the frames
  ASSERT_TRUE(kvtest::WriteBytes(dir_ / "mvtest2.pak", bytes));
  PlayMovie("mvtest", 300);  // never skippable: only its end lets it go
  ASSERT_NE(gMoviePlayer, nullptr);
  RunMovie([] {});
  EXPECT_EQ(gMoviePlayer, nullptr);
}

}  // namespace
