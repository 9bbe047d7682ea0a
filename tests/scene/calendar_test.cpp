// Tests of the calendar: the weekday rule, the phases at full speed and while skipping, and the
// date cells.
#include "stage_fixture.h"

namespace kvtest {
namespace {

// Checks the calendar's weekday rule, then steps UpdateCalendar by hand and reads the phase, the
// sprite objects and their source rectangles. ShowCalendar stores the date and its weekday and,
// unless its last argument is 0, sets up the objects from 1338 to 1353 and texture slot 405.
// UpdateCalendar then advances one frame per call until IsCalendarActive gives 0, by which time
// those are free again. Weekdays count from Sunday as 0, so Friday 1 January 2010 is 5.
TEST(CalendarWeekday, Congruence) {
  EXPECT_EQ(CalendarWeekday(2010, 1, 1), 5);
  EXPECT_EQ(CalendarWeekday(2012, 2, 29), 3);
  EXPECT_EQ(CalendarWeekday(2000, 3, 1), 3);
  EXPECT_EQ(CalendarWeekday(2026, 12, 19), 6);
}

class CalendarTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The tests read source rectangles and positions, not pixels, so the sizes of these images
    // matter and the colour does not.
    gColour = 0xFF204060;
    for (const char* n : {"gcn/calender_00.tga", "gcn/calender_01.tga"})
      WriteBytes(dir_ / n, Tga32(1280, 720, [](int32_t, int32_t) { return gColour; }));
    // Cells are 40 wide: digit d starts at 40 x d, the blank at 400 and the 32-wide separator at
    // 440, which gives 472. The weekday strip below has seven cells of 104.
    WriteBytes(dir_ / "gcn/calender_10.tga", Tga32(472, 48, [](int32_t, int32_t) { return gColour; }));
    WriteBytes(dir_ / "gcn/calender_11.tga", Tga32(728, 32, [](int32_t, int32_t) { return gColour; }));
  }
};

TEST_F(CalendarTest, PhasesAtFullSpeedAndWhileSkipping) {
  struct Case { bool skip; int32_t phase2, phase3, phase4, phase5, done; };
  // Skipping cuts the phase lengths to a third: phase 2 starts after 10 updates instead of 30,
  // phase 5 after 60 instead of 180.
  for (Case c : {Case{false, 31, 61, 121, 181, 182}, Case{true, 11, 21, 41, 61, 62}}) {
    ResetStageBlocks();
    Skip(c.skip);
    ShowCalendar(2010, 9, 7, -1, 1);
    EXPECT_EQ(IsCalendarActive(), 1);
    int32_t firstAt[6] = {0, 0, 0, 0, 0, 0}, doneAt = 0;
    // Updates count from 1, so 0 in firstAt or doneAt means "not reached". The limit of 400 ends
    // the loop if the calendar does not.
    for (int32_t i = 1; i <= 400 && !doneAt; ++i) {
      UpdateCalendar();
      if (!IsCalendarActive()) {
        doneAt = i;
        break;
      }
      int32_t p = gStageViewState.calendarPhase;
      if (p >= 0 && p < 6 && firstAt[p] == 0) firstAt[p] = i;
    }
    EXPECT_EQ(firstAt[2], c.phase2) << c.skip;
    EXPECT_EQ(firstAt[3], c.phase3) << c.skip;
    EXPECT_EQ(firstAt[4], c.phase4) << c.skip;
    EXPECT_EQ(firstAt[5], c.phase5) << c.skip;
    EXPECT_EQ(doneAt, c.done) << c.skip;
    for (int32_t o = 1338; o <= 1353; ++o) EXPECT_FALSE(gObjects[o].InUse) << o;
    EXPECT_FALSE(gTextureSlots[405].InUse);
  }
}

TEST_F(CalendarTest, CellsOfMonthNineDaySeven) {
  ShowCalendar(2010, 9, 7, -1, 1);
  EXPECT_EQ(gStageViewState.calendarWeekday, 2);
  // A one-digit month has its blank in front and a one-digit day has it behind, so both numbers
  // sit next to the separator.
  EXPECT_FLOAT_EQ(gObjects[1348].SourceLeft, 400.0f);  // blank
  EXPECT_FLOAT_EQ(gObjects[1349].SourceLeft, 360.0f);  // 9
  EXPECT_FLOAT_EQ(gObjects[1350].SourceLeft, 440.0f);  // separator
  EXPECT_FLOAT_EQ(gObjects[1350].SourceRight, 472.0f);
  EXPECT_FLOAT_EQ(gObjects[1351].SourceLeft, 280.0f);  // 7 first
  EXPECT_FLOAT_EQ(gObjects[1352].SourceLeft, 400.0f);  // then blank
  EXPECT_FLOAT_EQ(gObjects[1353].SourceLeft, 208.0f);  // Tuesday
  EXPECT_STREQ(gTextureSlots[405].FileName, "calender_00.tga");
  for (int32_t o = 1338; o <= 1353; ++o) {
    if (o == 1347) continue;
    EXPECT_FALSE(gObjects[o].Visible) << o;
  }
  UpdateCalendar();
  EXPECT_TRUE(gObjects[1349].Visible);
  EXPECT_FLOAT_EQ(gObjects[1349].CornerX[0], 316.0f);
  for (int32_t i = 0; i < 20; ++i) UpdateCalendar();
  // 20 more updates at half a pixel take 10 off 316.
  EXPECT_FLOAT_EQ(gObjects[1349].CornerX[0], 306.0f);  // half a pixel a frame to the left
  // The first calendar is still running; a second call replaces its cells and starts again at
  // phase 0.
  ShowCalendar(2011, 12, 25, 0, 1);
  EXPECT_FLOAT_EQ(gObjects[1348].SourceLeft, 40.0f);
  EXPECT_FLOAT_EQ(gObjects[1351].SourceLeft, 80.0f);
  EXPECT_FLOAT_EQ(gObjects[1352].SourceLeft, 200.0f);
  EXPECT_EQ(gStageViewState.calendarPhase, 0);
}

TEST_F(CalendarTest, ShowZeroOnlyStoresTheDate) {
  ShowCalendar(2012, 2, 29, -1, 0);
  EXPECT_EQ(IsCalendarActive(), 0);
  EXPECT_EQ(gStageViewState.calendarDay, 29);
  // The weekday is worked out even though nothing is shown.
  EXPECT_EQ(gStageViewState.calendarWeekday, 3);
  EXPECT_FALSE(gObjects[1338].InUse);
}

}  // namespace
}  // namespace kvtest
