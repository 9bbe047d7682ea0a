// Tests of the stage's snapshot blocks: offsets against bytes set by hand, and each block's round
// trip through save and restore.
#include "menus/saveslot.h"
#include "scene/stage_snapshot.h"
#include "stage_fixture.h"

namespace kvtest {
namespace {

// Tests how the stage is written into a scene snapshot and rebuilt from it. One test lays out
// bytes by hand and restores them, which pins the format; others save a live stage, wipe the
// globals and restore, so that a value can only come back through the buffer. Background,
// characters, quake, tone and calendar share one buffer of kSceneSnapshotSize bytes. Restoring a
// background or character loads its picture, so the files have to exist beforehand; the last test
// runs without a device and shows no background.
class SnapshotTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    PutBackground(10, 0x808080, 1920, 720);
    PutChara("ca", 1, 200, 600, 0xFF0000);
    PutChara("cb", 4, 300, 500, 0x00FF00);
  }
  // The 0xEE filler makes bytes that a save leaves alone recognisable.
  std::vector<uint8_t> snap_ = std::vector<uint8_t>(kSceneSnapshotSize, 0xEE);
};

TEST_F(SnapshotTest, OffsetsAgainstBytesSetByHand) {
  std::vector<uint8_t> s(kSceneSnapshotSize, 0);
  // The block holds 32-bit fields; the one at offset 16, the duration, stays 0, which marks an
  // untimed quake.
  snap::PutLe32(&s[kSnapQuake + 0], 1);            // active
  snap::PutLe32(&s[kSnapQuake + 4], 3);            // direction
  snap::PutLe32(&s[kSnapQuake + 8], 12);           // amplitude
  snap::PutLe32(&s[kSnapQuake + 12], 0x200 | 13);  // shape
  snap::PutLe32(&s[kSnapQuake + 20], 16);          // speed
  snap::PutLe32(&s[24], 1);                        // shown
  snap::PutLe32(&s[28], static_cast<uint32_t>(-300));
  snap::PutLe32(&s[32], 0);
  snap::PutLeF32(&s[36], 1.5f);
  snap::PutLeF32(&s[40], 1.25f);
  snap::PutLe32(&s[44], 30);
  snap::PutLe32(&s[48], 0);
  snap::PutLe32(&s[52], 10);
  snap::PutLe32(&s[76], 1);
  snap::PutLe32(&s[84], 200);
  snap::PutLe32(&s[88], 180);
  std::memcpy(&s[92], "B000101.amp", 11);
  std::memcpy(&s[124], "bg.amp", 6);
  std::memcpy(&s[156], "ch.amp", 6);
  // Characters are stored by column, one array per field. Slot 1 is therefore 2 bytes into a
  // 16-bit column and 4 bytes into a 32-bit one; the first column ends at 16, which leaves room
  // for eight slots.
  snap::PutLe16(&s[192 + 2], 1);                   // slot 1 in use
  snap::PutLe16(&s[192 + 16 + 2], 1);              // character 1
  snap::PutLe32(&s[192 + 32 + 4], 4);              // pose 4
  snap::PutLe16(&s[192 + 64 + 2], 1);              // x is float
  snap::PutLeF32(&s[192 + 112 + 4], -20.0f);
  snap::PutLe32(&s[192 + 144 + 4], 7);             // priority
  snap::PutLe32(&s[192 + 176 + 4], 100);           // grey
  snap::PutLe32(&s[192 + 208 + 4], 200);           // alpha
  snap::PutLe32(&s[4352], 90);
  snap::PutLe32(&s[4356], 100);
  snap::PutLe32(&s[4360], 110);
  snap::PutLe32(&s[9252], 2010);
  snap::PutLe32(&s[9256], 1);
  snap::PutLe32(&s[9260], 1);
  // A weekday of -1 asks for it to be worked out from the date: 1 January 2010 gives 5, a Friday
  // counted from Sunday as 0.
  snap::PutLe32(&s[9264], static_cast<uint32_t>(-1));
  PutBackground(10, 0x606060, 1920, 720, 1);  // the evening picture
  RestoreStageSnapshot(s.data(), kSceneSnapshotSize);

  const StageViewState& v = gStageViewState;
  EXPECT_EQ(v.quakeActive, 1);
  EXPECT_EQ(v.quakeShape, 0x200 | 13);
  EXPECT_EQ(v.quakeDuration, 0);
  EXPECT_EQ(v.quakeSpeed, 16);
  EXPECT_EQ(v.shown, 1);
  EXPECT_EQ(v.number, 10);
  int32_t b = v.currentBuffer;
  EXPECT_EQ(v.panCurrentX[b], -300);
  EXPECT_FLOAT_EQ(v.zoomCurrentX[b], 1.5f);
  EXPECT_FLOAT_EQ(v.zoomCurrentY[b], 1.25f);
  EXPECT_FLOAT_EQ(v.rotationCurrent[b], 30.0f);
  EXPECT_EQ(v.timeOfDay, 1);
  EXPECT_EQ(v.bgFilterLevel, 200);
  EXPECT_EQ(v.charaFilterLevel, 180);
  EXPECT_STREQ(v.bgToneCurve, "bg.amp");
  EXPECT_STREQ(v.charaToneCurve, "ch.amp");
  EXPECT_STREQ(v.bgToneMap, "B000101.amp");
  ASSERT_TRUE(CharaExists(1));
  const CharaSlot& c = gCharaSlots[FindCharaSlot(1)];
  EXPECT_EQ(c.pose, 4u);
  EXPECT_FLOAT_EQ(c.xOffset, -20.0f);
  EXPECT_EQ(c.priority, 7);
  EXPECT_EQ(c.blue, 100);
  EXPECT_EQ(c.alpha, 200);
  EXPECT_EQ(c.state, 0);  // loaded into the incoming scene
  EXPECT_EQ(v.toneCurrent[0], 90);
  EXPECT_EQ(v.toneTarget[2], 110);
  // The tone comes back as already reached, with both current and target set, so no fade starts.
  EXPECT_EQ(v.toneActive, 0);
  EXPECT_EQ(v.calendarYear, 2010);
  EXPECT_EQ(v.calendarWeekday, 5);
  EXPECT_EQ(IsCalendarActive(), 0);
}

TEST_F(SnapshotTest, EachBlockRoundTrips) {
  SetStageFilterLevel(150, 1);
  SetStageToneCurve("dusk.amp", 2);
  SetBgTimeOfDay(0);
  ShowBackground(10, -1, 1, 0, 0, 0, 40, 0, 2.0f, 1.5f, 15.0f, 0);
  Step(1);
  SetChara(0, 1, 2, 0, 12, 0, 90, 90, 90, 240, 1);
  SetChara(1, 4, 0, 0, 5, 0, 128, 128, 128, 255, 1);
  Step(1);
  // Duration 0 makes this a lasting quake, the kind that a save keeps.
  StartQuake(13, 8, 0, 1, 4);
  StartColorTone(0, 0, 0, 140, 150, 160);
  Step(2);
  ShowCalendar(2012, 2, 29, -1, 0);
  SaveStageSnapshot(snap_.data());
  EXPECT_EQ(snap_[60], 0xEE);  // bytes between blocks stay as they were
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapView]), 1);
  // A 1920 wide picture centred on the 1280 wide screen starts at (1280 - 1920) / 2 = -320, and
  // the offset of 40 moves it to -280.
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapView + 4]), -320 + 40);
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapView + 20]), 15);
  EXPECT_EQ(snap::GetLe32(&snap_[kSnapCharas + kCharaColPose + 4]), 4u);
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapCharas + kCharaColGrey]), 90);
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapQuake + 12]), 13);
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapTone + 8]), 160);
  EXPECT_EQ(snap::GetLeI32(&snap_[kSnapCalendar + 12]), 3);

  // Copied by value, because the next line clears the global it is compared with.
  const StageViewState before = gStageViewState;
  ResetStageBlocks();
  ReleaseAllObjects();
  RestoreStageSnapshot(snap_.data(), kSceneSnapshotSize);
  Step(1);
  const StageViewState& v = gStageViewState;
  int32_t b = v.currentBuffer, ob = before.currentBuffer;
  EXPECT_EQ(v.bgFilterLevel, 150);
  EXPECT_STREQ(v.charaToneCurve, "dusk.amp");
  EXPECT_EQ(v.number, 10);
  // Compared with the old target, through the old buffer index, since the restored stage may use
  // the other buffer.
  EXPECT_EQ(v.panCurrentX[b], before.panTargetX[ob]);
  EXPECT_FLOAT_EQ(v.zoomCurrentX[b], 2.0f);
  EXPECT_FLOAT_EQ(v.rotationCurrent[b], 15.0f);
  EXPECT_EQ(v.quakeShape, 13);
  EXPECT_EQ(v.quakeAmplitude, 8);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.toneCurrent[i], before.toneFrom[i]);
  EXPECT_EQ(v.calendarDay, 29);
  ASSERT_TRUE(CharaExists(0));
  ASSERT_TRUE(CharaExists(1));
  EXPECT_EQ(gCharaSlots[FindCharaSlot(1)].pose, 4u);
  EXPECT_EQ(gCharaSlots[FindCharaSlot(0)].preset, 2);

  // A timed quake is not kept.
  StartQuake(0, 5, 30, 0, 8);
  SaveQuakeState(snap_.data());
  // The save of the whole stage left the lasting quake in these 24 bytes, so zeros show that the
  // block is cleared and not skipped.
  for (int i = 0; i < 24; ++i) EXPECT_EQ(snap_[i], 0) << i;
}

TEST_F(SnapshotTest, RestoreWithoutBackgroundClearsButKeepsCharacters) {
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  std::vector<uint8_t> s(kSceneSnapshotSize, 0);
  snap::PutLe16(&s[kSnapCharas], 1);
  snap::PutLe32(&s[kSnapCharas + kCharaColPreset], 1);
  snap::PutLe32(&s[kSnapCharas + kCharaColPose], 1);
  snap::PutLe32(&s[kSnapCharas + kCharaColGrey], 128);
  snap::PutLe32(&s[kSnapCharas + kCharaColAlpha], 255);
  // The buffer is zero-filled, so the filter levels have to be set to 256, the value
  // ResetStageBlocks uses; left at 0 they would be restored as 0.
  snap::PutLe32(&s[kSnapFilterLevels], 256);
  snap::PutLe32(&s[kSnapFilterLevels + 4], 256);
  RestoreStageSnapshot(s.data(), kSceneSnapshotSize);
  EXPECT_EQ(gStageViewState.shown, 0);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
  // Both background objects and their textures are gone, while the screen object of the current
  // buffer and the character stay.
  EXPECT_FALSE(gObjects[881].InUse);
  EXPECT_FALSE(gObjects[882].InUse);
  EXPECT_FALSE(gTextureSlots[113].InUse);
  EXPECT_FALSE(gTextureSlots[114].InUse);
  ASSERT_TRUE(CharaExists(0));
  EXPECT_TRUE(gObjects[kCharaObject + gCharaSlots[0].buffer].InUse);
  EXPECT_TRUE(gObjects[kBgScreenObject + gStageViewState.currentBuffer].InUse);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// The slot's snapshot carries the stage's blocks (no device: quake, tone, calendar and settings).
TEST(StageInSlotSnapshot, BuildAndRestoreCarryTheStage) {
  // No fixture resets the globals here, so the test clears them itself, at the start and again at
  // the end.
  gStageViewState = StageViewState{};
  StartQuake(0x100 | 13, 9, 0, 3, 12);
  StartColorTone(0, 0, 0, 100, 110, 120);
  UpdateColorTone();
  ShowCalendar(2012, 2, 29, -1, 0);
  SetBgTimeOfDay(2);
  SetStageFilterLevel(77, 0);
  SetStageToneCurve("late.amp", 1);
  std::vector<uint8_t> s(kSceneSnapshotSize, 0);
  BuildSceneSnapshot(s.data());
  EXPECT_EQ(snap::GetLeI32(&s[kSnapQuake + 12]), 0x100 | 13);
  gStageViewState = StageViewState{};
  RestoreSceneSnapshot(s.data());
  const StageViewState& v = gStageViewState;
  EXPECT_EQ(v.quakeActive, 1);
  EXPECT_EQ(v.quakeShape, 0x100 | 13);
  EXPECT_EQ(v.quakeSpeed, 12);
  EXPECT_EQ(v.toneCurrent[1], 110);
  EXPECT_EQ(v.toneActive, 0);
  EXPECT_EQ(v.calendarWeekday, 3);
  EXPECT_EQ(v.timeOfDay, 2);
  EXPECT_EQ(v.charaFilterLevel, 77);
  EXPECT_STREQ(v.bgToneCurve, "late.amp");
  EXPECT_EQ(v.shown, 0);
  StopQuake();
  ResetColorTone();
  gStageViewState = StageViewState{};
}

}  // namespace
}  // namespace kvtest
