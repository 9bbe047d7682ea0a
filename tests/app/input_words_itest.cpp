// The game window headless with scripted input: key presses, clicks and wheel notches reach the
// input words on the steps after they arrive, and a focus loss gives 15 steps without input.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_bar.h"
#include "app/shell.h"
#include "core/settings.h"
#include "graphics/input.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "scene/frame.h"
#include "scene/input_state.h"
#include "scene/system_save.h"
#include "support/headless_main_window.h"
#include "support/testsupport.h"

namespace {

struct Step {
  uint32_t framesBefore;  // frames presented before the pass that stepped
  std::array<int32_t, kInputWordCount> words;
};

class InputWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(window_.Open(dir_.path(), "Kovarine TamberlyInput", 1920, 1080, true));
    int32_t code = 0;
    for (int i = 0; i < 50; ++i) MessageLoopPass(&code);
    gAppActive = 1;
  }
  void TearDown() override {
    plat::SetScriptedInput({});
    window_.Close();
  }
  // Passes until `steps` more application steps have run; the words after each.
  std::vector<Step> Run(int32_t steps) {
    std::vector<Step> out;
    int32_t code = 0;
    for (int guard = 0; guard < steps * 40 && static_cast<int32_t>(out.size()) < steps; ++guard) {
      const uint32_t frames = plat::PresentedFrameCount();
      const int32_t before = gFramePacing.totalSteps;
      MessageLoopPass(&code);
      if (gFramePacing.totalSteps != before) {
        Step s{frames, {}};
        for (int32_t w = 0; w < kInputWordCount; ++w) s.words[w] = gInputState[w];
        out.push_back(s);
      }
    }
    return out;
  }
  // Frames (presented before the step) of the steps with the word set.
  static std::vector<uint32_t> FramesWith(const std::vector<Step>& steps, int32_t word) {
    std::vector<uint32_t> frames;
    for (const Step& s : steps) {
      if (s.words[word] != 0) frames.push_back(s.framesBefore);
    }
    return frames;
  }

  // The frame of the first step at or after a frame.
  static uint32_t NextStep(const std::vector<Step>& steps, uint32_t frame) {
    for (const Step& s : steps) {
      if (s.framesBefore >= frame) return s.framesBefore;
    }
    return 0;
  }

  kvtest::TempDir dir_;
  kvtest::HeadlessMainWindow window_;
};

TEST_F(InputWordsTest, ScriptedInputBecomesWords) {
  const uint32_t f = plat::PresentedFrameCount();
  std::vector<plat::ScriptedInput> script;
  ASSERT_TRUE(plat::ParseInputScript(std::to_string(f + 5) + " key-down 13\n" +
                                         std::to_string(f + 8) + " key-up 13\n" +
                                         std::to_string(f + 10) + " move 640 360\n" +
                                         std::to_string(f + 12) + " down 0\n" +
                                         std::to_string(f + 14) + " up 0\n" +
                                         std::to_string(f + 20) + " wheel -120\n" +
                                         std::to_string(f + 25) + " key-down 99\n" +  // keypad 3
                                         std::to_string(f + 26) + " key-up 99\n",
                                     &script));
  plat::SetScriptedInput(script);
  const std::vector<Step> steps = Run(40);
  // A step runs every eighth frame here (a frame is drawn on every pass). Each event shows on the
  // first step after the frame it was due at, and only there; the keypad key released before
  // that step is still seen through the key's latch.
  ASSERT_EQ(steps.size(), 40u);
  ASSERT_EQ(steps[1].framesBefore - steps[0].framesBefore, 8u);
  EXPECT_EQ(FramesWith(steps, kInputDecide), (std::vector<uint32_t>{NextStep(steps, f + 5), NextStep(steps, f + 12)}));
  EXPECT_EQ(FramesWith(steps, kInputWheelDown), (std::vector<uint32_t>{NextStep(steps, f + 20)}));
  EXPECT_EQ(FramesWith(steps, kInputDigit0 + 3), (std::vector<uint32_t>{NextStep(steps, f + 25)}));
  EXPECT_EQ(NextStep(steps, f + 25), NextStep(steps, f + 26));  // key-up before that step
  EXPECT_TRUE(FramesWith(steps, kInputCancel).empty());
  EXPECT_EQ(steps.back().words[kInputPointerX], 640);
  EXPECT_EQ(steps.back().words[kInputPointerY], 360);
}

TEST_F(InputWordsTest, FocusLossGivesFifteenEmptySteps) {
  const uint32_t f = plat::PresentedFrameCount();
  std::vector<plat::ScriptedInput> script;
  ASSERT_TRUE(plat::ParseInputScript(std::to_string(f) + " key-down 17\n", &script));  // Ctrl held
  plat::SetScriptedInput(script);
  std::vector<Step> steps = Run(3);
  ASSERT_EQ(steps.back().words[kInputSkipHeld], 1);
  plat::SendMessage(gMainWindow, plat::WM_KILLFOCUS, 0, 0);
  Run(2);
  plat::SendMessage(gMainWindow, plat::WM_SETFOCUS, 0, 0);
  steps = Run(16);
  ASSERT_EQ(steps.size(), 16u);
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(steps[i].words[kInputSkipHeld], 0) << i;
  EXPECT_EQ(steps[15].words[kInputSkipHeld], 1);
}

TEST_F(InputWordsTest, WarpToARegionMovesTheCursorThere) {
  SetHitRegion(0, 3, 200, 300, 100, 50, 1);
  SetActiveHitGroup(0);
  UpdateMouse(gMainWindow, 1);
  WarpCursorToRegion(gMainWindow, 0, 3);
  UpdateMouse(gMainWindow, 1);
  EXPECT_EQ(GetMouseX(), 202);  // the bottom-left corner, 2 pixels inside
  EXPECT_EQ(GetMouseY(), 348);
  EXPECT_EQ(GetHoveredRegion(-1), 3);
  ClearAllHitGroups();
}

}  // namespace
