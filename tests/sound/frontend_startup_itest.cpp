// Start-up and shutdown over the sample game's archives: every archive in its place, the
// interface sounds loaded, each kind of sound playing, no box, and everything released at exit.
#include "frontend_fixture.h"

namespace {

using kvfrontend::FrontEndTest;

class StartupTest : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    cwd_.reset();
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(std::string(KV_BINARY_DIR) + "/sample-game");
  }
};

TEST_F(StartupTest, TheSampleGameSoundsAndShutsDownCleanly) {
  Start();
  ASSERT_NE(gSoundManager, nullptr);
  ASSERT_NE(gArchiveManager, nullptr);
  EXPECT_EQ(gSoundManager->ready, 1u);
  EXPECT_EQ(gSoundManager->slotBgm, 0);
  EXPECT_EQ(gSoundManager->slotSe, 1);
  EXPECT_EQ(gSoundManager->slotVoice, 2);
  EXPECT_EQ(gSoundManager->slotSe2, 255);  // no first-edition folder beside the sample
  for (int i = 0; i < 5; ++i) EXPECT_NE(gUiSoundIds[i], -1) << i;

  PlayBgm(2, 30, 1, 255, 0, 0);  // the intro and loop pair
  PlaySystemSe1();
  PlaySe(2, 255);
  PlaySe(3, 255);
  PlaySe(4, 255);
  PlaySystemSe8905();
  StartSeSlot(0, 1, 30, 1, 255, 0);
  PlayVoice(0, 1, 2001, 1, 255, 0, 0);
  PlayVoiceSample(3, 200);
  Frames(40);
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_NE(gBgmChannels[gCurrentBgmChannel].id, -1);
  EXPECT_EQ(gBgmChannels[gCurrentBgmChannel].state, kBgmPlaying);
  EXPECT_NE(gSeSlots[0].id, -1);
  EXPECT_NE(gVoiceChannels[0].id, -1);

  ShutdownSound();
  EXPECT_EQ(gSoundManager, nullptr);
  EXPECT_EQ(gArchiveManager, nullptr);
  for (int32_t id : gUiSoundIds) EXPECT_EQ(id, -1);
  EXPECT_EQ(gBgmChannels[0].id, -1);
  UpdateSound();  // nothing to update any more
}

}  // namespace
