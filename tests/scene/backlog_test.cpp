// The backlog: entries, voices and the view of state 5 driven frame by frame.
#include <string>

#include "sound/frontend.h"
#include "window_fixture.h"

namespace kvtest {
namespace {

// Feeds pages to the message window, opens the backlog view and checks entries, rows, scroll bar
// and sounds after single frames. Entry 0 is the newest throughout, while the view puts the newest
// row at the bottom. Pages leaves the window in page wait, the state from which OpenView's
// wheel-up enters the view; OpenView then gives the view one more frame before anything is
// checked. The entry rules are tested through PushBacklogLine and RememberLastVoice directly,
// without the view. State lives in globals such as gBacklog, gMessageWindow and gObjects, so
// values set by hand carry on into later steps of a test.
class BacklogTest : public WindowTest {
 protected:
  // count pages, each waited on, the newest shown in page wait.
  void Pages(int count, const char* last = "AB") {
    OpenMessageWindow(-1, 0, 0);
    for (int i = 0; i < count; ++i) {
      // The last page gets the caller's text and the earlier ones "page i": Pages(2) makes "page
      // 0", then "AB".
      AddMessageText(i + 1 == count ? last : ("page " + std::to_string(i)).c_str(), 2);
      ASSERT_TRUE(RunTo(kWindowPageWait));
      // Decide leaves a finished page. The last one is not left, so the newest entry is also the
      // page on screen.
      if (i + 1 < count) Step({kInputDecide});
    }
    Step();
  }
  void OpenView() {
    Step({kInputWheelUp});
    ASSERT_EQ(gMessageWindow.state, kWindowBacklog);
    Step();
  }
};

TEST_F(BacklogTest, ThreeHundredPagesLeave255WithoutTheOldest) {
  for (int i = 0; i < 300; ++i) PushBacklogLine(("p" + std::to_string(i)).c_str(), 0);
  EXPECT_EQ(gBacklog.count, 255);
  EXPECT_STREQ(gMessageWindow.backlog.text[0], "p299");
  // 300 pushes less 255 places drop p0 to p44; entry 254 is therefore 299 - 254 = 45.
  EXPECT_STREQ(gMessageWindow.backlog.text[254], "p45");
}

TEST_F(BacklogTest, KeysNamesAndVoicesOfNewEntries) {
  EXPECT_EQ(PushBacklogLine("plain", 0), 9);
  EXPECT_EQ(gMessageWindow.backlog.key[0], -1) << "no name, no voice";
  EXPECT_EQ(gMessageWindow.backlog.voices[0][0].number, -1);

  gMessageWindow.speakerId = 12;
  std::strcpy(gBacklog.name, "Ren");
  EXPECT_EQ(PushBacklogLine("named", 0), 6);
  EXPECT_EQ(gMessageWindow.backlog.key[0], 12) << "a name without a voice keys the speaker";
  EXPECT_STREQ(gMessageWindow.backlog.name[0], "Ren");
  // gBacklog.name still holds "Ren"; the second argument 1 leaves it out of the entry.
  PushBacklogLine("choice", 1);
  EXPECT_STREQ(gMessageWindow.backlog.name[0], "") << "no name asked";

  RememberLastVoice(7, 42, 3, 200);
  EXPECT_EQ(gBacklog.voiceKey, 3);
  EXPECT_EQ(PushBacklogLine("voiced", 0), 3);
  // The speaker is still 12, so the key of a remembered voice takes precedence over the speaker's.
  EXPECT_EQ(gMessageWindow.backlog.key[0], 3);
  EXPECT_EQ(gMessageWindow.backlog.voices[0][0].number, 42);
  EXPECT_EQ(gMessageWindow.backlog.voices[0][0].volume, 200);

  SetBacklogVoiceOff(1);
  // With the name left in place the entry would be keyed by speaker 12, as "named" was, and -1
  // would not be reached.
  gBacklog.name[0] = '\0';
  PushBacklogLine("muted", 0);
  EXPECT_EQ(gMessageWindow.backlog.voices[0][0].number, -1) << "the voice-off switch records none";
  EXPECT_EQ(gMessageWindow.backlog.key[0], -1);
}

TEST_F(BacklogTest, AppendsRecordUpToTenVoicesAndARepeatedOneOnce) {
  // Voice 0 is remembered before the page opens, so it goes into slot 0 with the first text.
  RememberLastVoice(1, 0, 2, 255);
  OpenPage("A", 2);
  AppendMessageText("B", 2);  // the same voice again
  EXPECT_EQ(gMessageWindow.voiceSlot, 0);
  // With voice 0 this makes 13 different voices for 10 slots: 0 to 9 are kept, and 10 to 12 are
  // dropped while their text is still appended.
  for (int n = 1; n <= 12; ++n) {
    RememberLastVoice(1, n, 2, 255);
    AppendMessageText("C", 2);
  }
  const BacklogVoice* v = gMessageWindow.backlog.voices[0];
  for (int i = 0; i < 10; ++i) EXPECT_EQ(v[i].number, i) << i;
  EXPECT_EQ(gMessageWindow.voiceSlot, 9);
  EXPECT_STREQ(gMessageWindow.backlog.text[0], "ABCCCCCCCCCCCC") << "appended without the marks";
}

TEST_F(BacklogTest, WheelDownAtTheNewestCloses) {
  Pages(2);
  OpenView();
  EXPECT_EQ(GetActiveHitGroup(), 1);
  EXPECT_TRUE(gObjects[kBacklogShade].InUse);
  // The view is at scroll 0, where nothing newer is left, so this step closes it instead of
  // scrolling.
  Step({kInputWheelDown});
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
  EXPECT_EQ(GetActiveHitGroup(), 0);
  EXPECT_FALSE(gObjects[kBacklogShade].InUse);
  EXPECT_TRUE(gObjects[kTextLayer].Visible);
}

TEST_F(BacklogTest, TheNewestRowShowsOnlyWhatWasRevealed) {
  // The page stops at the \k mark, with AB shown and CD still to come; stopMarks counts that one
  // mark.
  Pages(2, "AB\\kCD");
  EXPECT_EQ(gMessageWindow.stopMarks, 1);
  OpenView();
  // Two rows: the newest (entry 0) at the bottom, record 3 + 1.
  const TextWindowRecord& r = gTextWindows[kBacklogRowRecord + 1];
  EXPECT_STREQ(r.Text, "AB\\kCD");
  // The row is given the whole text. StopMark 1 and Budget 0 hold it at the first mark, while the
  // finished older page below has Budget -1.
  EXPECT_EQ(r.StopMark, 1);
  EXPECT_EQ(r.Budget, 0);
  EXPECT_STREQ(gTextWindows[kBacklogRowRecord].Text, "page 0");
  EXPECT_EQ(gTextWindows[kBacklogRowRecord].Budget, -1);
}

TEST_F(BacklogTest, AMutedCharactersIconIsGreyAndCannotBeClicked) {
  // 5 is the key of the voice remembered below; -1 matches no character, so the second pass shows
  // the normal icon.
  for (int32_t muted : {5, -1}) {
    SCOPED_TRACE(muted);
    gCalls = CallLog{};
    gCalls.mutedCharacter = muted;
    // Without this the entries of the first pass would fill further rows, and the newest would no
    // longer be in row 1.
    ClearBacklog();
    RememberLastVoice(9, 77, 5, 180);
    Pages(2);
    OpenView();
    // Both pages carry the voice; row 1 is the newest.
    const int32_t icon = kBacklogIcon + 1;
    EXPECT_TRUE(gObjects[icon].Visible);
    // A muted icon is drawn from 28 pixels further right in the image.
    EXPECT_EQ(gObjects[icon].SourceLeft, muted == 5 ? 28.0f : 0.0f);
    // Ten pixels inside the icon of row 1, which lies 160 below row 0. The pointer gets a frame of
    // its own before the click.
    Point(236 + 10, 32 + 160 + 10);
    Step();
    Step({kInputDecide});
    if (muted == 5) {
      EXPECT_TRUE(gCalls.voices.empty());
    } else {
      ASSERT_EQ(gCalls.voices.size(), 1u);
      // The middle values are the remembered voice: key 5, then 9, number 77 and volume 180.
      EXPECT_EQ(gCalls.voices[0], (std::vector<int32_t>{0, 5, 9, 77, 180, 0, 1}));
    }
    // Moves off the icon and closes the view and window, so the next pass can open them afresh.
    Point(600, 300);
    Step({kInputCancel});
    EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
    CloseMessageWindow(0, 0);
    SetBacklogVoiceOff(0);
  }
}

TEST_F(BacklogTest, ScrollThumbAndDrag) {
  Pages(6);
  OpenView();
  // Range 6 - 4 = 2.
  EXPECT_EQ(gObjects[kBacklogThumb].CornerY[0], 530);
  Step({kInputWheelUp});
  EXPECT_EQ(gBacklog.scroll, 1);
  EXPECT_EQ(gCalls.se[4], 1);
  Step();
  // The thumb moves over 444 pixels, with scroll 0 at 530. One step of a range of 2 puts it at 530
  // - 222 = 308.
  EXPECT_EQ(gObjects[kBacklogThumb].CornerY[0], 530 - 444 / 2);
  Step({kInputWheelUp});
  Step({kInputWheelUp});
  EXPECT_EQ(gBacklog.scroll, 2) << "up to the range";
  EXPECT_STREQ(gTextWindows[kBacklogRowRecord].Text, "page 0") << "the oldest at the top";
  // A drag to the bottom of the track: scroll 0.
  Point(1048, 600);
  // A drag needs both: the decide input starts it, and the held button keeps it going in later
  // frames.
  input_->Press(plat::VK_LBUTTON);
  Step({kInputDecide});
  EXPECT_EQ(gBacklog.scroll, 0);
  Point(1048, 130);
  Step();
  // At the upper end of the track the formula gives 2.5 for a range of 2; truncation keeps it at
  // 2, within the range.
  EXPECT_EQ(gBacklog.scroll, 2) << "(range + 0.5) x 444 / 444, truncated";
  input_->Release(plat::VK_LBUTTON);
  Step();
}

TEST_F(BacklogTest, ARangeOfZeroKeepsTheThumbAndIgnoresDrags) {
  // Three entries fit in the four rows, so the range is 0 and a pointer position has no scroll
  // value to map to.
  Pages(3);
  OpenView();
  Point(1048, 300);
  input_->Press(plat::VK_LBUTTON);
  Step({kInputDecide});
  Step();
  EXPECT_EQ(gBacklog.scroll, 0);
  EXPECT_EQ(gObjects[kBacklogThumb].CornerY[0], 530);
  input_->Release(plat::VK_LBUTTON);
  Step();
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(BacklogTest, WithoutBgmTheMeterFollowsTheLoudestPlayingEffect) {
  Pages(2);
  OpenView();
  gSeSlots[3].id = 5;
  gSeSlots[3].levelRight = 90;
  gSeSlots[4].id = -1;
  // Louder than slot 3 but with id -1, so the meter must show 90 and not 200.
  gSeSlots[4].levelLeft = 200;  // not playing
  Step();
  EXPECT_EQ(gObjects[kBacklogMeter].CornerX[1] - gObjects[kBacklogMeter].CornerX[0], 90);
  gSettings.se = 0;
  Step();
  EXPECT_EQ(gObjects[kBacklogMeter].CornerX[1] - gObjects[kBacklogMeter].CornerX[0], 0);
  gSettings.se = 1;
  // The slots are global and outlive the test, so they are put back for the tests that follow.
  gSeSlots[3] = SeSlot{};
  gSeSlots[4] = SeSlot{};
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

TEST_F(BacklogTest, ThePlateFollowsTheViewAndComesBackOnClose) {
  OpenMessageWindow(0, 0, 0);  // Aoi
  for (int i = 0; i < 5; ++i) {
    // The speaker changes before the text is added, so the entry takes Ren's name; entries 1 to 4
    // are Aoi's.
    if (i == 4) OpenMessageWindow(2, 0, 0);  // Ren speaks the newest page
    AddMessageText(("page " + std::to_string(i)).c_str(), 2);
    ASSERT_TRUE(RunTo(kWindowPageWait));
    if (i < 4) Step({kInputDecide});
  }
  OpenView();
  EXPECT_STREQ(gMessageWindow.speakerName, "Ren") << "the newest entry's name";
  EXPECT_EQ(gMessageWindow.plateSlide, 10) << "mode 1 slides";
  // Five entries in four rows give a range of 1, so this step reaches the end and shows entries 1
  // to 4.
  Step({kInputWheelUp});
  EXPECT_EQ(gBacklog.scroll, 1);
  EXPECT_STREQ(gMessageWindow.speakerName, "Aoi") << "the new top entry's name";
  Step({kInputCancel});
  EXPECT_EQ(gMessageWindow.state, kWindowPageWait);
  EXPECT_EQ(gCalls.se[2], 1);
  EXPECT_STREQ(gMessageWindow.speakerName, "Ren") << "entry 0's name again";
  for (int r = 0; r < 4; ++r) EXPECT_FALSE(gObjects[kBacklogRow + r].Visible);
  EXPECT_FALSE(gObjects[kBacklogUp].InUse);
}

}  // namespace
}  // namespace kvtest
