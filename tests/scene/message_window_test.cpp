// The message window driven frame by frame: its states and what moves them, the open and close
// animation, the name plate, appends, the bar's buttons and the snapshot block.
#include <cmath>

#include "core/globals.h"
#include "core/util.h"
#include "window_fixture.h"

namespace kvtest {
namespace {

using MessageWindowTest = WindowTest;

// Drives the message window one frame at a time and checks its state, its graphics objects and the
// calls recorded in gCalls. A page is opened, typed until it waits or is done, and then moved on
// by input words, auto, skip or the bar's buttons. Settings such as the effect speed change how
// many frames the animations take. Window, backlog, settings and object state are globals, so the
// order of steps within a test matters. Later tests cover the snapshot block, panel mode, the
// quick-save panel and what a cancel does.
TEST_F(MessageWindowTest, TextModeOneIsDoneAsSoonAsItIsShown) {
  OpenPage("AB", 1);
  ASSERT_TRUE(RunTo(kWindowPageDone));
  EXPECT_EQ(IsPageDone(), 1);
  EXPECT_EQ(gMessageWindow.stopMarks, 1);
}

TEST_F(MessageWindowTest, TextModeTwoWaitsForAClickTheWheelAutoOrSkip) {
  struct Case {
    const char* name;
    InputWord word;
    int32_t userSkip;
  };
  // The user skip row passes kInputReserved so that the gUserSkip flag, not an input word, is what
  // ends the wait.
  const Case cases[] = {{"decide", kInputDecide, 0}, {"wheel down", kInputWheelDown, 0},
                        {"skip held (all text)", kInputSkipHeld, 0}, {"user skip", kInputReserved, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearBacklog();
    gSettings.skipAll = 1;
    OpenPage("AB", 2);
    ASSERT_TRUE(RunTo(kWindowPageWait));
    // Thirty frames without input show that the page does not move on by itself, so the single
    // step below is what ends the wait.
    Steps(30);
    EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
    gUserSkip = c.userSkip;
    Step({c.word});
    EXPECT_EQ(gMessageWindow.state, kWindowPageDone);
    gUserSkip = 0;
    CloseMessageWindow(0, 0);
  }
}

TEST_F(MessageWindowTest, UserAutoHoldsThePageWhileTheVoicePlays) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  gUserAuto = 1;
  gCalls.voiceDone = 0;
  // Runs past the longest auto delay, so only the unfinished voice can still be holding the page.
  Steps(gSettings.autoMax + 20);
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait) << "held while the voice plays";
  gCalls.voiceDone = 1;
  EXPECT_TRUE(RunTo(kWindowPageDone, gSettings.autoMax + 5)) << "then auto advances";
  // A click ends the hold at once.
  AddMessageText("CD", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  gCalls.voiceDone = 0;
  Step({kInputDecide});
  EXPECT_EQ(gMessageWindow.state, kWindowPageDone);
}

TEST_F(MessageWindowTest, ClickWaitMarksStopTypingAndAClickGoesOn) {
  // The \k mark splits the page into two stops. The first wait comes after "AB" with one stop
  // counted; after the click "CD" is typed, and the page end counts as the second stop.
  OpenPage("AB\\kCD", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step();
  EXPECT_EQ(gMessageWindow.stopMarks, 1);
  EXPECT_TRUE(gObjects[kCursorMark].Visible) << "the mark cursor";
  EXPECT_FALSE(gObjects[kCursorPageEnd].Visible);
  Step({kInputDecide});
  EXPECT_EQ(gMessageWindow.state, kWindowTyping);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step();
  EXPECT_EQ(gMessageWindow.stopMarks, 2);
  EXPECT_TRUE(gObjects[kCursorPageEnd].Visible) << "the page-end cursor";
}

TEST_F(MessageWindowTest, AClickOverABarButtonDoesNotAdvance) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Point(kButtonX[kButtonConfig] + 20, kButtonY + 20);
  // This step lets the pointer's new position register before the click arrives. Over a button the
  // click belongs to the bar; at (400, 300) the same click ends the page.
  Step();
  Step({kInputDecide});
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
  Point(400, 300);
  Step();
  Step({kInputDecide});
  EXPECT_EQ(gMessageWindow.state, kWindowPageDone);
}

TEST_F(MessageWindowTest, PageVoiceStopsChannelZeroOnAdvance) {
  gSettings.pageVoice = 1;
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputDecide});
  EXPECT_EQ(gCalls.stopVoice, 1);
  EXPECT_EQ(gCalls.restoreVoice, 0);
  gSettings.pageVoice = 0;
  AddMessageText("CD", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputDecide});
  // Still 1 from the first advance: with pageVoice off, this advance must not stop the voice
  // again.
  EXPECT_EQ(gCalls.stopVoice, 1);
  EXPECT_EQ(gCalls.restoreVoice, 1) << "the second channel returns to its level instead";
}

TEST_F(MessageWindowTest, WheelUpOpensTheBacklogOnlyWithTwoEntries) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputWheelUp});
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait) << "one entry";
  // Ends the first page so that the next text becomes a second backlog entry, which wheel up needs
  // before it will open the backlog.
  Step({kInputDecide});
  AddMessageText("CD", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputWheelUp});
  EXPECT_EQ(gMessageWindow.state, kWindowBacklog);
  EXPECT_EQ(gCalls.se[1], 1);
}

TEST_F(MessageWindowTest, SpaceHidesTheWindowAndAClickShowsIt) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputHide});
  EXPECT_EQ(gMessageWindow.state, kWindowHidden);
  EXPECT_FALSE(gObjects[kTextLayer].Visible);
  EXPECT_FALSE(gObjects[kWindowFrame].Visible);
  EXPECT_FALSE(gObjects[kWindowButton].Visible);
  Steps(5);
  EXPECT_EQ(gMessageWindow.state, kWindowHidden);
  // The click is used up by showing the window, so the page is still waiting afterwards; a further
  // click would be needed to advance.
  Step({kInputDecide});
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait) << "shown again, not advanced";
  EXPECT_TRUE(gObjects[kTextLayer].Visible);
  EXPECT_TRUE(gObjects[kWindowFrame].Visible);
  EXPECT_EQ(gCalls.se[2], 1);
}

TEST_F(MessageWindowTest, ShiftTogglesSkipAndAClickClearsIt) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step({kInputSkipToggle});
  EXPECT_EQ(gUserSkip, 1);
  gUserSkip = 1;
  Step({kInputSkipToggle});
  EXPECT_EQ(gUserSkip, 0);
  Step({kInputSkipToggle});
  EXPECT_EQ(gUserSkip, 1);
  // Moves the pointer off the bar first, so the click counts as a plain click on the page and not
  // as a press of a button.
  Point(400, 300);
  Step({kInputDecide});
  EXPECT_EQ(gUserSkip, 0);
}

TEST_F(MessageWindowTest, EffectSpeedZeroOpensAndClosesInOneFrameAndThePlateJumps) {
  gSettings.effectSpeed = 0.0f;
  OpenMessageWindow(0, 1, 15);
  AddMessageText("AB", 2);
  Step();
  EXPECT_EQ(gMessageWindow.state, kWindowTyping) << "opened in one frame";
  Step();
  EXPECT_EQ(gMessageWindow.plateSlide, 10) << "the plate jumps";
  EXPECT_FLOAT_EQ(gObjects[kWindowFrame].ScaleX, 1.0f);
  // The call returns 1 because a window was open to close. The open flag only drops in the step
  // that follows, even with no animation frames; after that the same call returns 0.
  EXPECT_EQ(CloseMessageWindow(1, 15), 1);
  Step();
  EXPECT_EQ(gMessageWindow.open, 0);
  EXPECT_FALSE(gObjects[kWindowFrame].InUse);
  EXPECT_EQ(CloseMessageWindow(1, 15), 0) << "not open";
}

TEST_F(MessageWindowTest, OpeningOvershootsThenSettlesAndShuttingGrows) {
  OpenMessageWindow(-1, 1, 15);
  Steps(10);  // two thirds
  // After 10 of 15 frames the scale is 0.95 + 0.05 * 4/3, about 1.0167, which is above the final
  // 1.0. The last five frames bring it back down. The alphas rise in a straight line with integer
  // division: 255 * 10 / 15 = 170 for the overlay and 134 * 10 / 15 = 89 for the buttons.
  EXPECT_NEAR(gObjects[kWindowFrame].ScaleX, 0.95 + 0.05 * 4.0 / 3.0, 1e-4);
  EXPECT_EQ(gObjects[kWindowOverlay].MultiplyColor[0] >> 24, 255u * 10 / 15);
  EXPECT_EQ(gObjects[kWindowButton].MultiplyColor[0] >> 24, 134u * 10 / 15);
  Steps(4);
  EXPECT_LT(gObjects[kWindowFrame].ScaleX, 1.0167f);
  EXPECT_EQ(gMessageWindow.state, kWindowOpening);
  Step();
  EXPECT_EQ(gMessageWindow.state, kWindowTyping);
  EXPECT_FLOAT_EQ(gObjects[kWindowFrame].ScaleX, 1.0f);
  EXPECT_EQ(gObjects[kWindowFrame].MultiplyColor[0] >> 24, 207u);
  CloseMessageWindow(1, 15);
  Steps(14);
  // Closing grows towards 1.05. After 14 of 15 frames one fifteenth of the 0.05 is left, so the
  // scale is about 1.0467, and the next frame closes the window.
  EXPECT_NEAR(gObjects[kWindowFrame].ScaleX, 1.05 - 0.05 / 15.0, 1e-4);
  Step();
  EXPECT_EQ(gMessageWindow.open, 0);
}

TEST_F(MessageWindowTest, ThePlateSlidesInAndANewNameFlipsThePlates) {
  OpenMessageWindow(0, 0, 0);
  AddMessageText("AB", 2);
  EXPECT_STREQ(gMessageWindow.speakerName, "Aoi");
  const int32_t first = kNamePlate + gMessageWindow.plateIndex;
  Step();  // opening ends: the slide waits for it
  Step();
  EXPECT_EQ(gMessageWindow.plateSlide, 1);
  // The slide takes 10 steps and the distance left is squared: after one step (9/10)^2 = 0.81 of
  // the 32 pixels remains, so x is 274 - 25.92 = 248.08. Nine more steps land it on 274.
  EXPECT_NEAR(gObjects[first].CornerX[0], 274 - 32 * 0.81, 1e-3);
  Steps(9);
  EXPECT_NEAR(gObjects[first].CornerX[0], 274, 1e-3);
  EXPECT_EQ(gObjects[first].MultiplyColor[0] >> 24, 255u);
  EXPECT_EQ(gObjects[first].CornerY[0], 508);

  OpenMessageWindow(2, 0, 0);  // another speaker: the other plate
  EXPECT_STREQ(gMessageWindow.speakerName, "Ren");
  EXPECT_EQ(gMessageWindow.nameChanged, 1);
  const int32_t second = kNamePlate + gMessageWindow.plateIndex;
  EXPECT_NE(second, first);
  Step();
  EXPECT_NEAR(gObjects[second].CornerX[0], 274 + 32 * 0.81, 1e-3) << "from the other side";
  EXPECT_NEAR(gObjects[first].CornerX[0], 274 - 32 * 0.81, 1e-3);
  // The old plate fades out while the new one comes in: after one of 10 steps it has lost 255 /
  // 10, cut to 25, which leaves 230.
  EXPECT_EQ(gObjects[first].MultiplyColor[0] >> 24, 255u - 25);
}

TEST_F(MessageWindowTest, NameColourClasses) {
  // Each pair is an id and its expected class. Neighbours such as 57 and 58, or 98 and 99, fall
  // into different classes, so a range written one off would fail here. -1, for no speaker, has
  // class 9.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},  {5, 5},  {6, 7},  {10, 6}, {11, 7}, {12, 6}, {17, 7},
                                               {46, 6}, {57, 6}, {58, 7}, {98, 6}, {100, 8}, {-1, 9}, {99, 7}};
  for (auto [id, cls] : cases) EXPECT_EQ(NameColorClass(id), cls) << id;
}

TEST_F(MessageWindowTest, AGroupWordGivesClassEightAndVoiceKeyHundred) {
  OpenMessageWindow(-1, 0, 0);
  SetSpeakerName("The Crowd", 0, 3);
  EXPECT_EQ(gBacklog.voiceKey, 100);
  EXPECT_EQ(PushBacklogLine("x", 0), 8);
  gBacklog.voiceKey = -1;
  // In CP932 this character is the bytes 83 41, and 41 is also the letter A. The search must step
  // over whole characters, or the second byte would match the word that "xA" really contains.
  EXPECT_EQ(HasGroupSpeakerWord(plat::Utf8ToCp932("ア").c_str()), 0) << "a trail byte is no word";
  EXPECT_EQ(HasGroupSpeakerWord("xA"), 1);
  SetSpeakerName("Mio", 0, 3);
  EXPECT_EQ(gBacklog.voiceKey, -1);
}

TEST_F(MessageWindowTest, AnOutOfTableSpeakerSetsNoName) {
  OpenMessageWindow(40, 0, 0);
  EXPECT_EQ(gMessageWindow.nameShown, 0);
  EXPECT_EQ(gMessageWindow.speakerId, -1);
}

TEST_F(MessageWindowTest, AppendsPastTheEndAreCutAtACharacterBoundary) {
  // The page holds 1023 bytes and a terminator. The append first adds the two bytes of \k, which
  // makes 1021; one two-byte character brings it to 1023, and the second is dropped whole, not
  // split.
  OpenPage(std::string(1019, 'a').c_str(), 2);
  const std::string two = plat::Utf8ToCp932("あい");
  AppendMessageText(two.c_str(), 2);
  const std::string page = GetMessagePageText();
  ASSERT_EQ(page.size(), 1023u);
  EXPECT_EQ(page.substr(1019, 2), "\\k");
  EXPECT_EQ(page.substr(1021), two.substr(0, 2));
  AppendMessageText("more", 2);
  EXPECT_EQ(std::string(GetMessagePageText()), page) << "nothing fits";
  // The backlog's copy of the page keeps to the same limit as the page itself.
  EXPECT_EQ(std::strlen(gMessageWindow.backlog.text[0]), 1023u);
}

TEST_F(MessageWindowTest, TheSnapshotBlockHoldsTheFieldsInPlace) {
  OpenPage("AB\\kCD", 2, 0);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Step();
  gBacklog.voiceKey = 7;
  // Filling the block with 0xEE shows which bytes SaveMessageState writes: those between its
  // fields must keep the filler. The offsets are a fixed layout that RestoreMessageWindowV2 reads
  // back, so moving a field breaks both sides.
  std::vector<uint8_t> snap(9268, 0xEE);
  SaveMessageState(snap.data());
  EXPECT_EQ(snap[528], 1);
  EXPECT_EQ(snap[530], 0) << "colour key";
  EXPECT_EQ(snap[536], 2);
  EXPECT_EQ(snap[538], 1);
  EXPECT_EQ(snap[540] | snap[541] << 8, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&snap[546])), "AB\\kCD");
  // The page text takes 1024 bytes from 546, so its last byte is 1569 and the next field starts at
  // 1570.
  EXPECT_EQ(snap[546 + 1023], 0);
  EXPECT_EQ(snap[1570] | snap[1571] << 8, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&snap[1572])), "Aoi");
  EXPECT_EQ(snap[1636], 0);
  EXPECT_EQ(snap[4376], 7);
  EXPECT_EQ(snap[529], 0xEE) << "between the fields: untouched";
  EXPECT_EQ(snap[1640], 0xEE) << "the choices' block";
}

TEST_F(MessageWindowTest, AnOpenWindowRestoredShowsItsPageWholeWithAnEmptyBacklog) {
  std::vector<uint8_t> snap(9268, 0);
  snap[528] = 1;
  snap[536] = 2;
  snap[538] = 2;
  std::memcpy(&snap[546], "AB\\kCD", 6);
  snap[1570] = 1;
  // Fills all 64 bytes of the name field, 1572 to 1635. The restore must cut the name to 63
  // characters and end it there, or reading it would run on into the bytes that follow.
  std::memset(&snap[1572], 'N', 64);  // no terminator: cut at 63
  snap[4376] = 3;
  // Gives the backlog a line before the restore, so the count of 0 below shows that restoring
  // empties it.
  PushBacklogLine("old", 0);
  RestoreMessageWindowV2(snap.data());
  EXPECT_EQ(gMessageWindow.open, 1);
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
  EXPECT_EQ(gMessageWindow.stopMarks, 2);
  EXPECT_EQ(gBacklog.count, 0);
  EXPECT_EQ(gBacklog.voiceOff, 0);
  EXPECT_EQ(gBacklog.voiceKey, 3);
  EXPECT_EQ(std::strlen(gMessageWindow.speakerName), 63u);
  Step();
  Step();
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
  EXPECT_EQ(gTextWindows[kTextRecord].EndReached, 1) << "the whole page is shown";
  EXPECT_TRUE(gObjects[kCursorPageEnd].Visible || !gObjects[kCursorPageEnd].InUse);
}

TEST_F(MessageWindowTest, TheQuickSaveNoticeFollowsOnlyASuccessfulWrite) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  // Setting the flag by hand makes HandleWindowButtons do the write at once, with no button press.
  // It is set again below for the second attempt; a failed write is counted in writes but adds no
  // notice to quick.
  gWindowSide.quickSavePending = 1;
  gCalls.writeResult = 0;
  HandleWindowButtons();
  EXPECT_EQ(gCalls.writes, 1);
  EXPECT_TRUE(gCalls.quick.empty());
  gWindowSide.quickSavePending = 1;
  gCalls.writeResult = 1;
  HandleWindowButtons();
  EXPECT_EQ(gCalls.quick, std::vector<int32_t>{0});
}

TEST_F(MessageWindowTest, BarButtonsOpenTheirScreensAndAutoAndSkipToggle) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  // Runs one frame by hand. UpdateInputState rewrites the input words, so the decide word must be
  // set after it and before HandleWindowButtons reads it. The pointer then leaves the bar for one
  // step, so that each press starts with a fresh hover.
  auto press = [&](int32_t b) {
    Point(kButtonX[b] + 20, kButtonY + 20);
    ScopedFakeInput::Frame();
    UpdateInputState(0);
    gInputState[kInputDecide] = 1;
    HandleWindowButtons();
    MessageWindowFrame();
    Render();
    Point(400, 300);
    Step();
  };
  press(kButtonSave);
  press(kButtonLoad);
  press(kButtonConfig);
  press(kButtonQuickSave);
  // Four presses leave three menu entries, because the config button is recorded in its own list.
  EXPECT_EQ(gCalls.menus, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 0}, {10, 1}}));
  EXPECT_EQ(gCalls.config, std::vector<int32_t>{0});
  press(kButtonAuto);
  EXPECT_EQ(gUserAuto, 1);
  press(kButtonSkip);
  EXPECT_EQ(gUserSkip, 1);
  gUserSkip = 0;
  gUserAuto = 0;
  gReplayMode = 3;
  // Sounds are counted across the whole test, so the count is taken first and only its rise by one
  // is checked.
  const int refused = gCalls.se[3];
  press(kButtonSave);
  EXPECT_EQ(gCalls.se[3], refused + 1) << "replaying: refused";
  EXPECT_EQ(gCalls.menus.size(), 3u);
}

TEST_F(MessageWindowTest, TheBarBrightensWhileThePointerIsLow) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Point(300, 700);
  Steps(16);
  EXPECT_EQ(gObjects[kWindowButton + 3].MultiplyColor[0] >> 24, 255u);
  Point(300, 300);
  Steps(8);
  // Half of the 16 steps down leaves 134 + 122 * 8 / 16 = 195. At the top the same sum gives 256,
  // which is held to 255.
  EXPECT_EQ(gObjects[kWindowButton + 3].MultiplyColor[0] >> 24, static_cast<uint32_t>(134 + (256 - 134) * 8 / 16));
}

TEST_F(MessageWindowTest, ContentFileMissingGivesOneWarningAndEmptyNames) {
  std::filesystem::remove(dir_ / "game_content.ini");
  ResetGameContent();
  plat::ClearShownMessageBoxes();
  EXPECT_STREQ(GetSpeakerTableName(0), "");
  EXPECT_STREQ(GetGroupSpeakerWord(1), "");
  EXPECT_STREQ(GetSpeakerTableName(2), "");
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 1u);
  // One bad line spoils the whole file: the valid entry 0=A comes back empty too. The message
  // boxes are not cleared in between, so the second warning makes the count 2.
  WriteText(dir_ / "game_content.ini", "[speakers]\n0=A\nbroken line\n");
  ResetGameContent();
  EXPECT_STREQ(GetSpeakerTableName(0), "") << "damaged: every value empty";
  EXPECT_EQ(plat::ShownMessageBoxes().size(), 2u);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(MessageWindowTest, PanelModeCoversTheScreenAndItsFadeEndsAtOnceWithoutFrames) {
  OpenMessageWindow(-1, 0, 0);
  SetPanelMode(1);
  AddMessageText("AB", 2);
  EXPECT_FALSE(gObjects[kWindowFrame].Visible);
  ASSERT_TRUE(gObjects[kWindowPanel].InUse);
  EXPECT_EQ(gObjects[kWindowPanel].MultiplyColor[0] >> 24, 134u);
  EXPECT_EQ(gObjects[kTextLayer].CornerX[0], 75);
  EXPECT_EQ(gObjects[kTextLayer].CornerY[0], 26);
  StartWindowFade(30, 1);  // out over 30 sixtieths
  EXPECT_EQ(IsWindowFading(), 1);
  Steps(15);
  // Half of the 30 frames takes away 134 * 15 / 30 = 67, which leaves 67. The text is hidden from
  // the start of the fade out and returns when the panel has faded back in.
  EXPECT_EQ(gObjects[kWindowPanel].MultiplyColor[0] >> 24, 134u - 134u * 15 / 30);
  EXPECT_FALSE(gObjects[kTextLayer].Visible);
  Steps(15);
  EXPECT_EQ(IsWindowFading(), 0);
  EXPECT_EQ(gObjects[kWindowPanel].MultiplyColor[0] >> 24, 0u);
  StartWindowFade(30, 1);
  EXPECT_EQ(IsWindowFading(), 0) << "already the target";
  // Effect speed 0 leaves the fade no frames, so one step takes the panel from 0 straight to 134.
  gSettings.effectSpeed = 0.0f;
  StartWindowFade(30, 0);
  Step();
  EXPECT_EQ(IsWindowFading(), 0) << "no frames: done at once";
  EXPECT_EQ(gObjects[kWindowPanel].MultiplyColor[0] >> 24, 134u);
  EXPECT_TRUE(gObjects[kTextLayer].Visible);
  SetPanelMode(0);
  EXPECT_TRUE(gObjects[kWindowFrame].Visible);
  EXPECT_FALSE(gObjects[kWindowPanel].Visible);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(MessageWindowTest, TheQuickSaveButtonsShowTheQuickSlotSlidingUp) {
  // A quick slot's header: kind 2, the time 2026-05-04 13:07, the line "Quick line".
  std::vector<uint8_t> header(65624, 0);
  header[0] = 2;
  // The words follow the Windows SYSTEMTIME order: year, month, day of the week, day, hour,
  // minute. The third word, 1, is Monday, and the day of the month is the 4 after it.
  const uint16_t time[8] = {2026, 5, 1, 4, 13, 7, 0, 0};
  std::memcpy(&header[8], time, sizeof time);
  std::memcpy(&header[24], "Quick line", 10);
  ASSERT_TRUE(WriteBytes(dir_ / "save_Q.sav", header));
  // The panel is built from the save folder, so this must point at the temporary directory before
  // BuildQuickSavePanel runs. It is a global, so the end of the test empties it again.
  std::snprintf(gSaveFolder, sizeof gSaveFolder, "%s", dir_.path().c_str());
  BuildQuickSavePanel();
  ASSERT_TRUE(gObjects[kQuickPanel + 1].InUse);
  EXPECT_STREQ(gObjects[kQuickPanel + 1].Text, "2026 05/04 13:07");
  EXPECT_STREQ(gTextWindows[kQuickPanelRecord].Text, "<F10Quick line>");
  EXPECT_TRUE(gObjects[kQuickPanel + 3].InUse) << "the thumbnail";
  EXPECT_FALSE(gObjects[kQuickPanel].Visible);

  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  Point(kButtonX[kButtonQuickLoad] + 20, kButtonY + 20);
  Step();
  EXPECT_TRUE(gObjects[kQuickPanel].Visible);
  // The slide takes 16 frames. After the first, 15/16 of the 32 pixels is left, so the panel
  // stands at 560 + 30 = 590; fifteen more frames bring it to 560.
  EXPECT_FLOAT_EQ(gObjects[kQuickPanel].CornerY[0], 560 + 32.0f * 15 / 16) << "from 32 pixels below";
  EXPECT_EQ(gCalls.se[0], 1) << "the first hover";
  Steps(15);
  EXPECT_FLOAT_EQ(gObjects[kQuickPanel].CornerY[0], 560);
  EXPECT_EQ(gObjects[kQuickPanel].MultiplyColor[0] >> 24, 255u);
  // Staying on the button does not play the hover sound again.
  EXPECT_EQ(gCalls.se[0], 1);
  EXPECT_TRUE(gObjects[kWindowTooltip].Visible);
  Point(400, 300);
  Steps(16);
  EXPECT_FALSE(gObjects[kQuickPanel].Visible);
  gSaveFolder[0] = '\0';
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(MessageWindowTest, SmallerCalls) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  EXPECT_EQ(CanSaveNow(), 1);
  gStageViewState.quakeActive = 1;
  gStageViewState.quakeDuration = 30;
  EXPECT_EQ(CanSaveNow(), 0) << "a timed quake";
  // The quake moves and scales the window about (640, 600).
  gQuakeOutput.windowX = 10, gQuakeOutput.windowY = -4, gQuakeOutput.windowScale = 1.5f;
  // The quake's offset is added to the layout, so the text's x goes from 274 to 274 + 10 = 284,
  // and the frame is scaled by 1.5 about y 600.
  LayoutMessageWindow(0);
  EXPECT_EQ(gObjects[kTextLayer].CornerX[0], 284);
  EXPECT_EQ(gObjects[kWindowFrame].CornerY[0], 492);
  EXPECT_EQ(gObjects[kWindowFrame].OriginY, 600);
  EXPECT_FLOAT_EQ(gObjects[kWindowFrame].ScaleX, 1.5f);
  gStageViewState.quakeActive = 0;
  gStageViewState.quakeDuration = 0;
  // A neutral output has zero offsets and a scale of 1. Without putting it back, the layout below
  // would still be shifted by 10 and enlarged.
  gQuakeOutput = QuakeOutput{0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};
  LayoutMessageWindow(1);
  EXPECT_EQ(gObjects[kTextLayer].CornerX[0], 274);
  AddChoice("a", 1, 0, 0);
  ShowChoices(0, 1);
  EXPECT_EQ(CanSaveNow(), 0) << "a choice fading in";
  Steps(30);
  EXPECT_EQ(CanSaveNow(), 1);
  LoadChoiceGraphic();
  int32_t w = 0, h = 0;
  GetTextureImageSize(kChoiceTexture, &w, &h);
  CloseChoices();
  EXPECT_EQ(GetChoiceResult(), -1);

  SetSpeakerNameById("Guard", 12);
  EXPECT_EQ(GetSpeakerId(), 12);
  EXPECT_STREQ(gBacklog.name, "Guard");
  gBacklog.voiceKey = 4;
  ResetSpeakerColor();
  EXPECT_EQ(gBacklog.voiceKey, 4) << "a speaker is set";
  // ResetSpeakerColor clears the voice key only when no speaker is set, so the id is put back to
  // -1 to reach that case.
  gMessageWindow.speakerId = -1;
  ResetSpeakerColor();
  EXPECT_EQ(gBacklog.voiceKey, -1);
  SetWindowAutoHide(1);
  EXPECT_EQ(GetWindowAutoHide(), 1);
  ClearMessageState();
  EXPECT_EQ(gMessageWindow.open, 0);
  EXPECT_STREQ(gBacklog.name, "");
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(MessageWindowTest, ACancelDoesWhatRClickSays) {
  OpenPage("AB", 2);
  ASSERT_TRUE(RunTo(kWindowPageWait));
  // Runs one frame by hand, with the cancel word set after UpdateInputState, which would otherwise
  // overwrite it, and before HandleWindowButtons, which acts on it.
  auto cancel = [&] {
    ScopedFakeInput::Frame();
    UpdateInputState(0);
    gInputState[kInputCancel] = 1;
    HandleWindowButtons();
    MessageWindowFrame();
    Render();
  };
  gSettings.rClick = 0;
  cancel();
  EXPECT_EQ(gMessageWindow.state, kWindowHidden) << "0 hides the window";
  Step({kInputDecide});
  ASSERT_EQ(gMessageWindow.state, kWindowPageWait);
  gSettings.rClick = 1;
  cancel();
  EXPECT_EQ(gCalls.config, std::vector<int32_t>{0});
  gSettings.rClick = 2;
  cancel();
  EXPECT_EQ(gCalls.menus, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
  // rClick is still 2, so this cancel asks for the same menu as before. During a replay it is
  // refused: the refusal sound plays once more and the menu list stays at one entry.
  gReplayMode = 1;
  const int refused = gCalls.se[3];
  cancel();
  EXPECT_EQ(gCalls.se[3], refused + 1);
  EXPECT_EQ(gCalls.menus.size(), 1u);
}

}  // namespace
}  // namespace kvtest
