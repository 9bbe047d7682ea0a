// The overlay movie layer with real GStreamer on the driven clock: the record an open fills, the
// layer not done while its movie plays and done at the end, a missing movie done at once, and the
// opening movie on layer 0's numbers.
#include "graphics/movie.h"
#include "lib/movie_writer.h"
#include "platform/clock.h"
#include "scene/overlay_layers.h"
#include "stage_fixture.h"

namespace kvtest {
namespace {

class OverlayMovieTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    plat::EnableDrivenClock(5000);
    kvtool::MovieOptions options;
    options.width = 96;
    options.height = 64;
    options.frames = 6;
    options.tone = false;
    std::filesystem::create_directories(dir_ / "mov");
    std::string error;
    ASSERT_TRUE(kvtool::WriteMovie(dir_ / "mov/ov.ogg", options, &error)) << error;
  }
  void TearDown() override {
    ReleaseAllOverlayLayers();
    for (int32_t r = 0; r < kMovieRecordCount; ++r) ClearMovieRecord(r);
    plat::DisableDrivenClock();
    gFpsOverride = 0;
    StageTest::TearDown();
  }
  static void At(uint64_t ms) {
    plat::SetDrivenClock(5000 + ms);
    FillMovieTextures();
  }
};

TEST_F(OverlayMovieTest, AMovieLayerIsDoneAtItsEnd) {
  OpenOverlayMovie(4, "mov\\ov.ogg", 6);
  const OverlayLayer& r = gOverlayLayers[4];
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.loadFlags, 2);
  EXPECT_EQ(r.width, 96);
  EXPECT_EQ(r.sourceHeight, 64);
  EXPECT_EQ(r.single, 0);
  EXPECT_EQ(gObjects[kOverlayObject + 4].Priority, 6 + kOverlayFrontBase);
  EXPECT_EQ(gObjects[kOverlaySecondObject + 4].InUse, 0) << "one copy only";
  At(0);
  EXPECT_FALSE(IsOverlayLayerDone(4));
  FadeOverlayLayer(4, 1, 100, 0);  // the setters reach the one copy
  EXPECT_EQ(gObjects[kOverlayObject + 4].MultiplyColor[0] >> 24, 100u);
  for (uint64_t t = 100; t < 3000 && !IsOverlayLayerDone(4); t += 100) At(t);
  EXPECT_TRUE(IsOverlayLayerDone(4));
  EXPECT_EQ(gOverlayLayers[4].active, 1) << "done, still open until released";
  ReleaseOverlayLayer(4);
  EXPECT_EQ(gTextureSlots[kOverlayTexture + 4].InUse, 0);
}

TEST_F(OverlayMovieTest, AMissingMovieFillsTheRecordAndIsDoneAtOnce) {
  OpenOverlayMovie(2, "mov\\none.ogg", 0);
  EXPECT_EQ(gOverlayLayers[2].active, 1);
  EXPECT_EQ(gOverlayLayers[2].kind, 2);
  EXPECT_TRUE(IsOverlayLayerDone(2));
}

TEST_F(OverlayMovieTest, OpeningMovieOnLayerZero) {
  gSettings.movLv = 7;  // no movie for this level
  PlayOpeningMovie(0);
  EXPECT_EQ(gObjects[kOverlayObject].InUse, 0);
  EXPECT_EQ(gFpsOverride, 0);
  gSettings.movLv = 0;
  PlayOpeningMovie(0);
  EXPECT_EQ(gFpsOverride, 30);
  EXPECT_EQ(gObjects[kOverlayObject].Priority, 4148);
  EXPECT_EQ(IsOpeningMovieDone(), 1) << "the sample has no opening movie";
  EXPECT_EQ(gFpsOverride, 0);
  EXPECT_EQ(gObjects[kOverlayObject].InUse, 0);
}

}  // namespace
}  // namespace kvtest
