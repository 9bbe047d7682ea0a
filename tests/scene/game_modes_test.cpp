// The game modes: the end-of-game fade's global colour over its counters and the reset under a
// black cover, the menu modes holding the script while the stage goes on, the entry from a slot
// landing in play, and the render targets only in full render mode.
#include <gtest/gtest.h>

#include "graphics/object.h"
#include "graphics/texture.h"
#include "menus/menus.h"
#include "scene/game.h"
#include "scene/weather.h"
#include "stage_fixture.h"

namespace kvtest {
namespace {

class GameModesTest : public StageTest {};
class SimpleGameModesTest : public SimpleStageTest {};

TEST_F(GameModesTest, TheEndFadeDimsInSixteenStepsThenResetsUnderABlackCover) {
  PutBackground(10, 0x2040A0);
  ShowBackground(10, -1, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(2);
  gUserSkip = 1;
  gScriptAutoMode = 1;
  RequestEndGame();
  EXPECT_EQ(gGameMode, 2);
  for (int32_t counter = 1; counter <= 16; ++counter) {
    gFrameResetRequest = 0;
    EXPECT_EQ(GameModeFrame(0), 0);
    EXPECT_EQ(gGlobalColor[0].red, (16 - counter) * 8) << counter;
    EXPECT_EQ(gGlobalColor[0].blue, (16 - counter) * 8) << counter;
    EXPECT_EQ(gFrameResetRequest, counter == 16 ? 1 : 0) << counter;
    EXPECT_EQ(gGameMode, 2);
  }
  EXPECT_EQ(GameModeFrame(0), 0);  // counter 17: the reset
  EXPECT_EQ(gGameMode, 3);
  EXPECT_EQ(gEndGameCounter, 0);
  EXPECT_EQ(gGlobalColor[0].red, 128);
  EXPECT_EQ(gUserSkip, 0);
  EXPECT_EQ(gScriptAutoMode, 0);
  const GraphicsObject& cover = gObjects[kEndCoverObject];
  EXPECT_TRUE(cover.Visible);
  EXPECT_EQ(cover.Priority, 4);
  EXPECT_EQ(Render()[static_cast<size_t>(360) * kW + 640], 0u);  // black over the old scene
  EXPECT_EQ(GameModeFrame(0), 2);                                  // back to the title
  EXPECT_EQ(gGameMode, 0);
}

TEST_F(GameModesTest, MenuModesHoldTheScriptWhileAPanGoesOn) {
  PutBackground(20, 0x305070, 1920, 720);
  ShowBackground(20, -1, 0, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(2);
  for (int32_t mode : {5, 6, 7}) {
    StartBgPan(-200, 0, 30, 0);
    gGameMode = mode;
    EXPECT_EQ(GameModeFrame(0), 1) << mode;
    EXPECT_EQ(IsBgTweenActive(), 1) << mode;
    EXPECT_EQ(gGameMode, 4) << mode;  // the menus close at once until they are built
  }
}

TEST_F(GameModesTest, EnteringFromASlotLandsInPlayAtOnce) {
  gSaveMenuContext.chosenSlot = 3;  // no such slot: nothing is replaced
  gGameMode = 1;
  EXPECT_EQ(GameModeFrame(0), 0);
  EXPECT_EQ(gGameMode, 4);
  int32_t w = 0, h = 0;
  EXPECT_EQ(GetTextureSize(kBgTargetTexture, &w, &h), 1);
  EXPECT_EQ(w, 2048);
}

TEST_F(SimpleGameModesTest, NoRenderTargetsWithoutFullRenderMode) {
  FreeTexture(kBgTargetTexture);
  gGameMode = 0;
  EXPECT_EQ(GameModeFrame(0), 0);
  EXPECT_EQ(gGameMode, 4);
  int32_t w = 0, h = 0;
  GetTextureSize(kBgTargetTexture, &w, &h);
  EXPECT_EQ(w, 0);
}

TEST(GameModes, IsMoviePlayingFollowsThePlayer) { EXPECT_EQ(IsMoviePlaying(), 0); }

}  // namespace
}  // namespace kvtest
