// Choices: layout, conditions, replay, picks by click and digit, the remembering variable and the
// snapshot block.
#include <filesystem>

#include "window_fixture.h"

namespace kvtest {
namespace {

// Exercises the choice menu frame by frame against global state. Options are added first, then
// Show opens the menu and steps 30 frames until its phase reads 0, and only then does a test click
// or press a digit. Results are read back from gChoiceMenu, the drawn objects, the recorded calls
// and the system variables that remember past picks. Two tests leave Show out and call ShowChoices
// directly, because they look at the menu before its fade has run.
class ChoicesTest : public WindowTest {
 protected:
  void Show(int32_t choice = 0, int32_t script = 1) {
    ShowChoices(choice, script);
    Steps(30);  // the fade
    ASSERT_EQ(gChoiceMenu.phase, 0);
  }
  float TextY(int32_t k) { return gObjects[kChoiceText + k].CornerY[0]; }
  // The first Step carries no key, so the pointer already rests on the option, 10 pixels below its
  // top edge, in the frame where the decide arrives.
  void Click(int32_t k) {
    Point(400, static_cast<int32_t>(TextY(k)) + 10);
    Step();
    Step({kInputDecide});
  }
};

TEST_F(ChoicesTest, ThreeVisibleOptionsLieAt208292And376) {
  AddChoice("one", 1, 0, 0);
  AddChoice("hidden", 1, 5, 0);
  AddChoice("two", 1, 0, 0);
  AddChoice("three", 1, 0, 0);
  Show();
  EXPECT_EQ(gChoiceMenu.visibleCount, 3);
  EXPECT_EQ(TextY(0), 208);
  // Objects are indexed by the order of adding, but places are given to visible options only:
  // option 2 takes the second place, 208 + 84 = 292, and option 3 the third, 292 + 84 = 376.
  EXPECT_EQ(TextY(2), 292);
  EXPECT_EQ(TextY(3), 376);
  EXPECT_FALSE(gObjects[kChoiceText + 1].InUse) << "not laid out";
  EXPECT_EQ(gObjects[kChoiceBack].CornerX[0], 248);
  EXPECT_EQ(gObjects[kChoiceBack].CornerY[0], 208 - 14);
}

TEST_F(ChoicesTest, AForcedOptionWhoseConditionFailsIsGreyAndCannotBePicked) {
  AddChoice("yes", 1, 0, 0);
  AddChoice("locked", 1, 9, 1);
  Show();
  EXPECT_EQ(gChoiceMenu.disabled[1], 1);
  EXPECT_EQ(gTextWindows[kChoiceRecord + 1].BodyColor[2], 160);
  Click(1);
  EXPECT_EQ(gChoiceMenu.active, 1);
  EXPECT_EQ(gCalls.se[3], 1);
  Click(0);
  EXPECT_EQ(gChoiceMenu.active, 0);
  EXPECT_EQ(GetChoiceResult(), 0);
}

TEST_F(ChoicesTest, ReplayLetsOnlyTakenOptionsBePickedAndMarksThem) {
  SetSystemVariable(992, 1u);  // option 0 taken before
  gReplayMode = 2;
  AddChoice("taken", 1, 0, 0);
  AddChoice("new", 1, 0, 0);
  Show();
  EXPECT_EQ(gChoiceMenu.disabled[0], 0);
  EXPECT_TRUE(gObjects[kChoiceBack + 3].Visible) << "the taken mark";
  EXPECT_EQ(gChoiceMenu.disabled[1], 1);
  // Each option owns four objects from kChoiceBack, the last being its taken mark, so option 1's
  // mark is 4 + 3.
  EXPECT_FALSE(gObjects[kChoiceBack + 4 + 3].InUse);
  EXPECT_EQ(gTextWindows[kChoiceRecord + 1].BodyColor[0], 160);
}

TEST_F(ChoicesTest, PickingTheThirdSetsBitTwoAndWritesTheSystemSave) {
  for (const char* t : {"a", "b", "c"}) AddChoice(t, 1, 0, 0);
  Show();
  Click(2);
  EXPECT_EQ(GetChoiceResult(), 2);
  // Picking index 2 sets bit 1 << 2, which is 4.
  EXPECT_EQ(GetSystemVariable(992), 4u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Sys.sav"));
  EXPECT_EQ(gCalls.se8905, 1);
  EXPECT_STREQ(gMessageWindow.backlog.text[0], "c") << "the pick goes to the backlog";
  EXPECT_FALSE(gObjects[kChoiceBack + 8].InUse) << "released";
}

TEST_F(ChoicesTest, RememberingVariables) {
  // Choice 1 of script 2005 gives 1 + 900 + 8 = 909; script 1234 falls to 992, the variable script
  // 1 uses in the tests above.
  const std::pair<std::pair<int32_t, int32_t>, int32_t> cases[] = {
      {{1, 2005}, 909}, {{0, 2003}, 900}, {{2, 3904}, 990}, {{1, 1234}, 992}};
  for (auto [args, variable] : cases) {
    AddChoice("a", 1, 0, 0);
    ShowChoices(args.first, args.second);
    EXPECT_EQ(gChoiceMenu.rememberVariable, variable) << args.second;
    CloseChoices();
  }
}

TEST_F(ChoicesTest, DigitTwoPicksTheSecondSlot) {
  AddChoice("a", 1, 0, 0);
  AddChoice("b", 1, 0, 0);
  Show();
  // The pointer is parked off the options, so only the digit can pick. Digits count from one,
  // hence index 1.
  Point(10, 10);
  Step({static_cast<InputWord>(kInputDigit0 + 2)});
  EXPECT_EQ(GetChoiceResult(), 1);
}

TEST_F(ChoicesTest, ANinthOptionIsRefusedWithAWarning) {
  plat::ClearShownMessageBoxes();
  for (int i = 0; i < 9; ++i) AddChoice("x", 1, 0, 0);
  EXPECT_EQ(gChoiceMenu.optionCount, 8);
  EXPECT_EQ(gChoiceMenu.visibleCount, 8);
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
}

TEST_F(ChoicesTest, AFadeOfNoFramesEndsAtOnce) {
  gSettings.effectSpeed = 0.0f;
  AddChoice("a", 1, 0, 0);
  ShowChoices(0, 1);
  Step();
  EXPECT_EQ(gChoiceMenu.phase, 0);
  EXPECT_EQ(gObjects[kChoiceText].MultiplyColor[0] >> 24, 255u);
}

TEST_F(ChoicesTest, AHiddenWindowDropsTheNextDecide) {
  AddChoice("a", 1, 0, 0);
  Show();
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputHide});
  ASSERT_EQ(gMessageWindow.state, kWindowHidden);
  Point(400, static_cast<int32_t>(TextY(0)) + 10);
  Step({kInputDecide});  // shows the window again
  EXPECT_EQ(gChoiceMenu.active, 1) << "that decide is dropped";
  Step({kInputDecide});
  EXPECT_EQ(GetChoiceResult(), 0);
}

TEST_F(ChoicesTest, ARoundTripKeepsTheLowBytes) {
  SetSystemVariable(44, 3);
  AddChoice("low byte", 300, 3, 0);
  AddChoice("forced", 2, 1, 1);
  ShowChoices(4, 2005);
  // The 0xEE fill exposes bytes the save leaves alone, such as 3700, where eight texts of 256
  // bytes from 1652 end.
  std::vector<uint8_t> snap(9268, 0xEE);
  SaveChoiceState(snap.data());
  EXPECT_EQ(snap[1640], 1);
  EXPECT_EQ(snap[1644], 0);
  EXPECT_EQ(snap[1648], 2);
  EXPECT_STREQ(reinterpret_cast<char*>(&snap[1652 + 256]), "forced");
  EXPECT_EQ(snap[3700], 0xEE) << "not written";
  // Variable 300 is saved as one byte: 300 - 256 = 44. After the restore the condition therefore
  // reads variable 44, set to 3 above.
  EXPECT_EQ(snap[3764], 44);
  EXPECT_EQ(snap[3772 + 1], 1);
  EXPECT_EQ(snap[3780 + 1], 1);
  EXPECT_EQ(snap[3788], 4);
  EXPECT_EQ(snap[3792] | snap[3793] << 8, 2005);
  CloseChoices();
  RestoreChoicesV2(snap.data());
  EXPECT_EQ(gChoiceMenu.active, 1);
  EXPECT_EQ(gChoiceMenu.variable[0], 44);
  EXPECT_EQ(gChoiceMenu.visibleCount, 2) << "variable 44 holds 3";
  EXPECT_EQ(gChoiceMenu.rememberVariable, 4 + 900 + 8);
  snap[3764] = 0xC8;  // -56: outside the table, its condition is false
  RestoreChoicesV2(snap.data());
  EXPECT_EQ(gChoiceMenu.visibleCount, 1);
}

}  // namespace
}  // namespace kvtest
