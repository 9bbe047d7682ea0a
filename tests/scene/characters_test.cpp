// Tests of the character slots: states by render mode and kind, entry, exit and change frames,
// presets, the no-op repeat, the scene cross-fade path and the tone map choice.
#include "stage_fixture.h"

namespace kvtest {
namespace {

// Drives the character slots with SetChara, HideChara and the background calls, then checks slot
// fields, draw objects and textures after a known number of frames. A slot owns two objects and
// two textures: buffer tells which one holds the new image, and the other keeps the old one until
// a change ends. State 0 means settled. In full render mode some kinds wait for ShowBackground to
// start a scene cross-fade, while SimpleCharaTest turns that mode off and gets plain fades.
// SetChara takes a place either as a preset number or as the bits of a float, which is what Bits
// supplies.
uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

class CharaTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The poses differ in height so that standing on the bottom edge shows: on a 720-line screen a
    // height of 600 starts at y 120 and one of 400 at y 320.
    PutChara("ca", 1, 200, 600, 0xFF0000);
    PutChara("ca", 2, 200, 400, 0x00FF00);
    PutChara("cb", 1, 300, 500, 0x0000FF);
    PutBackground(10, 0x202020);
  }
  // A reference to the live slot, so a value read after Step is the current one.
  static const CharaSlot& Slot(int32_t s) { return gCharaSlots[s]; }
  // Alpha is the top byte of the first corner's colour.
  static int32_t AlphaOf(int32_t obj) { return static_cast<int32_t>(gObjects[obj].MultiplyColor[0] >> 24); }
  // Enters character 0 at preset 1 and lets it settle.
  static void Enter(int32_t kind = 0) {
    // One frame is enough to finish the entry, so after the Step the slot is back in state 0 and
    // ready for a change.
    SetChara(0, 1, 1, 0, 10, kind, 128, 128, 128, 255, 1);
    Step(1);
  }
};
// Same images and helpers as CharaTest; the wish of 0 selects the simple render mode.
class SimpleCharaTest : public CharaTest {
 protected:
  int32_t RenderTargetWish() override { return 0; }
};

TEST_F(CharaTest, StatesByShownAndKindInFullRenderMode) {
  struct Case { bool shown; int32_t kind; int32_t state, storedKind, frames; };
  // Columns: already shown, kind asked for, then the expected state, kind and frames. Kinds 0 and
  // 3 on a shown character both wait in state 9 and are stored as 3, while a negative kind is
  // stored as 0 and cuts the 20 frames to 1.
  const Case cases[] = {
      {false, 0, 1, 0, 20}, {false, 3, 7, 3, 20}, {false, -1, 1, 0, 1}, {false, 6, 1, 6, 20},
      {true, 0, 9, 3, 20}, {true, 3, 9, 3, 20}, {true, -2, 3, 0, 1}, {true, 1, 3, 1, 20}, {true, 7, 3, 7, 20},
  };
  for (const Case& c : cases) {
    ResetStageBlocks();
    if (c.shown) Enter();
    // Pose and preset both differ from what Enter set; the same values would count as a repeat and
    // change nothing.
    SetChara(0, 2, 2, 0, 10, c.kind, 128, 128, 128, 255, 20);
    EXPECT_EQ(Slot(0).state, c.state) << c.shown << " " << c.kind;
    EXPECT_EQ(Slot(0).kind, c.storedKind) << c.shown << " " << c.kind;
    EXPECT_EQ(Slot(0).frames, c.frames) << c.shown << " " << c.kind;
    // Frees slot 0, so the next case starts in the same slot.
    ReleaseCharaSlot(0, 0);
  }
}

TEST_F(SimpleCharaTest, SimpleModeFadesEveryChange) {
  SetChara(0, 1, 1, 0, 10, 3, 128, 128, 128, 255, 5);
  EXPECT_EQ(Slot(0).state, 1);
  EXPECT_EQ(Slot(0).kind, 0);
  // An entry asked for 5 frames runs 30, and so does the exit at the end of this test, while the
  // move of an unchanged pose keeps its 20.
  EXPECT_EQ(Slot(0).frames, 30);
  Step(30);
  EXPECT_EQ(Slot(0).state, 0);
  SetChara(0, 1, 2, 0, 10, 6, 128, 128, 128, 255, 20);
  EXPECT_EQ(Slot(0).state, 3);
  EXPECT_EQ(Slot(0).kind, 0);
  EXPECT_EQ(Slot(0).frames, 20);
  SetChara(0, 2, 2, 0, 10, 1, 128, 128, 128, 255, 20);
  EXPECT_EQ(Slot(0).frames, 0);  // a new pose changes at once
  HideChara(0, 3, 5);
  EXPECT_EQ(Slot(0).state, 2);
  EXPECT_EQ(Slot(0).kind, 0);
  EXPECT_EQ(Slot(0).frames, 30);
}

TEST_F(CharaTest, EntryAndExitFramesByKind) {
  // Half way (t = 0.5, e = 0.75) through a 10-frame entry at preset 1 (x 540 for width 200).
  struct Case { int32_t kind; int32_t alpha; float x, scale, originY; };
  // Alpha is linear: 255 x 0.5 is cut to 127. The slides use e: kind 1 comes from x 1280 and
  // stands at 405 + 320 = 725, kind 2 comes from -768 and stands at 405 - 192 = 213. An originY of
  // -1 means it is not checked.
  const Case cases[] = {
      {0, 127, 540.0f, 1.0f, -1.0f},
      {1, 127, 540.0f * 0.75f + 1280.0f * 0.25f, 1.0f, -1.0f},
      {2, 127, 540.0f * 0.75f - 768.0f * 0.25f, 1.0f, -1.0f},
      {6, 127, 540.0f, 0.875f, 720.0f},
      {7, 127, 540.0f, 1.25f, 300.0f},
  };
  for (const Case& c : cases) {
    ResetStageBlocks();
    SetChara(0, 1, 1, 0, 10, c.kind, 128, 128, 128, 255, 10);
    Step(5);
    // A fresh entry uses buffer 0, so its object is the first of the slot's pair.
    int32_t n = kCharaObject;
    EXPECT_EQ(AlphaOf(n), c.alpha) << c.kind;
    EXPECT_FLOAT_EQ(gObjects[n].CornerX[0], c.x) << c.kind;
    EXPECT_FLOAT_EQ(gObjects[n].CornerY[0], 120.0f) << c.kind;
    EXPECT_NEAR(gObjects[n].ScaleX, c.scale, 1e-5) << c.kind;
    if (c.originY >= 0) {
      EXPECT_FLOAT_EQ(gObjects[n].OriginY, c.originY) << c.kind;
    }
    Step(5);
    EXPECT_EQ(Slot(0).state, 0) << c.kind;
    EXPECT_EQ(AlphaOf(n), 255) << c.kind;
    // The exit mirrors it and frees the slot.
    HideChara(0, c.kind, 10);
    Step(5);
    EXPECT_EQ(AlphaOf(n), 127) << c.kind;
    Step(5);
    EXPECT_FALSE(Slot(0).inUse) << c.kind;
    EXPECT_FALSE(gObjects[n].InUse) << c.kind;
    EXPECT_FALSE(gTextureSlots[kCharaTexture].InUse) << c.kind;
  }
}

TEST_F(CharaTest, ChangeFramesByKindReleaseTheOldImage) {
  // A new pose and place: preset 1 -> preset 2 (x 540 -> 828 for width 200) over 10 frames.
  struct Case { int32_t kind; int32_t alphaN, alphaO; float xN; };
  // Kinds 1 and 2 ease the alpha too: 255 x 0.75 gives 191 for the new image and 255 x 0.25 gives
  // 63 for the old. Kinds 6 and 7 are linear, with 127 for both and x half way at 684.
  const Case cases[] = {
      {1, 191, 63, 540.0f * 0.25f + 828.0f * 0.75f},    // slides with e = 0.75
      {2, 191, 63, 540.0f * 0.25f + 828.0f * 0.75f},
      {6, 127, 127, 540.0f * 0.5f + 828.0f * 0.5f},
      {7, 127, 127, 540.0f * 0.5f + 828.0f * 0.5f},
  };
  for (const Case& c : cases) {
    ResetStageBlocks();
    Enter();
    SetChara(0, 2, 2, 0, 10, c.kind, 128, 128, 128, 255, 10);
    ASSERT_EQ(Slot(0).state, 3) << c.kind;
    // SetChara has just switched the buffer, so these numbers must be read after it: n is the
    // incoming image, o the outgoing one.
    int32_t n = kCharaObject + Slot(0).buffer, o = kCharaObject + 1 - Slot(0).buffer;
    Step(5);
    EXPECT_EQ(AlphaOf(n), c.alphaN) << c.kind;
    EXPECT_EQ(AlphaOf(o), c.alphaO) << c.kind;
    EXPECT_FLOAT_EQ(gObjects[n].CornerX[0], c.xN) << c.kind;
    EXPECT_FLOAT_EQ(gObjects[n].CornerY[0], 320.0f) << c.kind;  // the shorter pose stands on the bottom edge
    Step(5);
    EXPECT_EQ(Slot(0).state, 0) << c.kind;
    EXPECT_FALSE(gObjects[o].InUse) << c.kind;
    EXPECT_FALSE(gTextureSlots[kCharaTexture + 1 - Slot(0).buffer].InUse) << c.kind;
    EXPECT_FLOAT_EQ(gObjects[n].CornerX[0], 828.0f) << c.kind;
  }
}

TEST_F(SimpleCharaTest, KindZeroChangeFadesTheImageInAtItsNewPlace) {
  Enter();
  SetChara(0, 1, 2, 0, 10, 0, 128, 128, 128, 255, 10);
  ASSERT_EQ(Slot(0).state, 3);
  // Pose 1 again at another preset: the picture is the same and the place alone changes.
  ASSERT_EQ(Slot(0).poseUnchanged, 1);
  Step(5);
  int32_t n = kCharaObject + Slot(0).buffer;
  EXPECT_EQ(AlphaOf(n), 127);  // presets differ: linear
  // Already at the new place half way through, so the image does not slide.
  EXPECT_FLOAT_EQ(gObjects[n].CornerX[0], 828.0f);
  Step(5);
  EXPECT_EQ(AlphaOf(n), 255);
  EXPECT_EQ(Slot(0).state, 0);
}

TEST_F(CharaTest, PresetsAndPositionSelector) {
  // Two presets one after the other, so the slot has a previous position to ask for. Selector 1
  // gives the current position and 2 the previous one.
  SetChara(0, 1, 5, 0, 10, 0, 128, 128, 128, 255, 1);
  float five = GetCharaPosX(200, 0, 1);
  SetChara(0, 1, 7, 0, 10, 0, 128, 128, 128, 255, 1);
  EXPECT_FLOAT_EQ(GetCharaPosX(200, 0, 1), five);
  // Presets 5 and 7 share an offset of -480 from the centred x, (1280 - 200) / 2 = 540.
  EXPECT_FLOAT_EQ(five, 540.0f - 480.0f);
  EXPECT_FLOAT_EQ(GetCharaPosX(200, 0, 2), five);  // the previous position (preset 5)
  SetCharaPosX(0, 12.5f);
  EXPECT_FLOAT_EQ(GetCharaPosX(200, 0, 1), 552.5f);
  // The centred x is 539, not 539.5, and 12.5 is added to it. Selector 2 gives this too, so
  // SetCharaPosX replaced the previous position as well.
  EXPECT_FLOAT_EQ(GetCharaPosX(201, 0, 2), 551.5f);  // (1280 - 201) / 2 in whole pixels
  EXPECT_FLOAT_EQ(GetCharaPosX(200, 0, 3), 0.0f);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("１、２番以外はありません[3]"), std::string::npos);
}

TEST_F(CharaTest, RepeatIsANoOpAndBadNumbersAreDropped) {
  Enter();
  int32_t buffer = Slot(0).buffer;
  // Kind and frame count take no part in the comparison, so nothing starts and the buffer does not
  // switch.
  SetChara(0, 1, 1, 0, 10, 6, 128, 128, 128, 255, 40);  // the same values, another kind
  EXPECT_EQ(Slot(0).state, 0);
  EXPECT_EQ(Slot(0).buffer, buffer);
  // The 1 after the bits marks them as a float offset instead of a preset number.
  SetChara(0, 1, Bits(1.0f), 1, 10, 0, 128, 128, 128, 255, 1);  // offset 1.0 against preset 1: same place
  EXPECT_EQ(Slot(0).state, 0);
  SetChara(38, 1, 1, 0, 10, 0, 128, 128, 128, 255, 1);
  SetChara(-1, 1, 1, 0, 10, 0, 128, 128, 128, 255, 1);
  // Character 1 is valid here; it is preset 11 that gets the call dropped.
  SetChara(1, 1, 11, 0, 10, 0, 128, 128, 128, 255, 1);
  EXPECT_FALSE(CharaExists(38));
  EXPECT_FALSE(CharaExists(1));
  EXPECT_FALSE(IsCharaFading(5));
  HideChara(5, 0, 10);  // not shown: nothing
  // Slot 0 belongs to character 0. The dropped calls above took no slot, so the next free one is
  // 1.
  EXPECT_EQ(FindFreeCharaSlot(), 1);
}

TEST_F(CharaTest, NinthCharacterIsRefused) {
  // Nine characters share the images of "ca", so the ninth is refused for lack of a slot and not
  // for want of an image. The content is reset after the write so that the new file is used.
  WriteText(dir_ / "game_content.ini", "[characters]\n0=ca\n1=ca\n2=ca\n3=ca\n4=ca\n5=ca\n6=ca\n7=ca\n8=ca\n");
  ResetGameContent();
  for (int32_t c = 0; c < 9; ++c) SetChara(c, 1, 1, 0, 10, 0, 128, 128, 128, 255, 1);
  EXPECT_FALSE(CharaExists(8));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("これ以上、キャラクターを登録出来ません"), std::string::npos);
}

TEST_F(CharaTest, KindThreeWaitsForTheSceneCrossFade) {
  // A settled first background gives the later ShowBackground call a scene to cross-fade from.
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  SetChara(0, 1, 1, 0, 10, 3, 128, 128, 128, 255, 0);
  EXPECT_EQ(Slot(0).state, 7);
  // While it waits, the slot is reserved but nothing is drawn.
  EXPECT_FALSE(gObjects[kCharaObject].InUse);
  ShowBackground(-20, 1, 1, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(Slot(0).state, 0);
  int32_t n = kCharaObject + Slot(0).buffer;
  EXPECT_TRUE(gObjects[n].InUse);
  // The character is drawn into the target of the incoming background and so appears together with
  // the scene.
  EXPECT_EQ(gObjects[n].TargetTexture, kBgTargetTexture + gStageViewState.currentBuffer);
  EXPECT_EQ(Slot(0).width, 200);
  Step(10);
  EXPECT_EQ(IsBgTransitionBusy(), 0);
  EXPECT_TRUE(gObjects[n].InUse);
}

TEST_F(CharaTest, ShorterPoseAfterTheSceneCrossFadeStandsOnTheBottomEdge) {
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(1);
  Enter();
  SetChara(0, 2, 1, 0, 10, 0, 128, 128, 128, 255, 10);
  ASSERT_EQ(Slot(0).state, 9);
  EXPECT_EQ(Slot(0).height, 600);  // sizes wait for the image
  ShowBackground(-20, 1, 1, 0, 10, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(Slot(0).height, 400);
  // The old pose is still needed for the outgoing scene; its object goes when the cross-fade ends.
  EXPECT_EQ(Slot(0).oldPending, 1);
  Step(10);
  int32_t n = kCharaObject + Slot(0).buffer;
  EXPECT_FLOAT_EQ(gObjects[n].CornerY[0], 320.0f);
  EXPECT_EQ(Slot(0).oldPending, 0);
  EXPECT_FALSE(gObjects[kCharaObject + 1 - Slot(0).buffer].InUse);
}

TEST_F(CharaTest, ToneMapByExistenceAndTimeOfDay) {
  struct Case { int32_t timeOfDay; bool bgMap; const char* want; };
  // The background's own map wins if its file exists. Otherwise the time of day picks a general
  // map, and times 0 and 4 have none.
  const Case cases[] = {{0, false, ""}, {1, false, "evening.amp"}, {2, false, "night.amp"},
                        {3, false, "indoor.AMP"}, {4, false, ""}, {1, true, "B000111.amp"}};
  for (const Case& c : cases) {
    ResetStageBlocks();
    SetBgTimeOfDay(c.timeOfDay);
    std::snprintf(gStageViewState.bgToneMap, sizeof gStageViewState.bgToneMap, "B%04d%1d%1d.amp", 1, 1, c.timeOfDay);
    // The file stays on disk for the rest of the test, so this case has to come after the ones
    // that expect no such map.
    if (c.bgMap) WriteBytes(dir_ / "gcn/B000111.amp", std::vector<uint8_t>(256, 0x80));
    SetChara(0, 1, 1, 0, 10, 0, 128, 128, 128, 255, 1);
    EXPECT_STREQ(gTextureSlots[kCharaTexture].ToneCurve, c.want) << c.timeOfDay << c.bgMap;
    ReleaseCharaSlot(0, 0);
  }
}

TEST_F(SimpleCharaTest, IndoorMapIsFoundWhateverTheCaseOnDisk) {
  // The map is asked for as "indoor.AMP"; the file is "indoor.amp" and takes red away.
  std::vector<uint8_t> curve(768);
  // Three tables of 256 bytes for red, green and blue: the first maps everything to 0, the other
  // two leave values as they are.
  for (int i = 0; i < 256; ++i) curve[i] = 0, curve[256 + i] = static_cast<uint8_t>(i), curve[512 + i] = static_cast<uint8_t>(i);
  WriteBytes(dir_ / "gcn/indoor.amp", curve);
  PutChara("ca", 3, 200, 300, 0xFF8040);
  SetBgTimeOfDay(3);
  SetChara(0, 3, 1, 0, 10, 0, 128, 128, 128, 255, 1);
  Step(1);
  std::vector<uint32_t> px = Render();
  ASSERT_FALSE(px.empty());
  // The pose is 200 x 300 at the bottom centre, covering x 540 to 740 and y 420 to 720, so this
  // point is inside it.
  uint32_t c = At(px, 640, 600);
  EXPECT_EQ(Ch(c, 16), 0);
  EXPECT_NEAR(Ch(c, 8), 0x80, 2);
  EXPECT_NEAR(Ch(c, 0), 0x40, 2);
}

TEST_F(CharaTest, EmptyPrefixAndMissingImagesLoadNothing) {
  SetChara(2, 1, 1, 0, 10, 0, 128, 128, 128, 255, 1);  // "2=" is empty
  EXPECT_TRUE(CharaExists(2));
  // Slots are handed out in order of use, so character 2 is in slot 0. Without an image its size
  // stays 0, yet the character counts as existing.
  EXPECT_EQ(Slot(0).width, 0);
  SetChara(1, 9, 1, 0, 10, 0, 128, 128, 128, 255, 1);
  EXPECT_EQ(Slot(1).height, 0);
  EXPECT_EQ(gUsedImageNames.missing.count("cb000009.tga"), 1u);
  // Two objects belong to a slot, so + 2 is the first object of slot 1.
  EXPECT_FALSE(gObjects[kCharaObject + 2].InUse);
}

TEST_F(CharaTest, UnusedFormsKeepTheFieldsTheyDoNotName) {
  Enter();
  SetCharaAlpha(0, 100, 4);
  EXPECT_EQ(Slot(0).alpha, 100);
  EXPECT_EQ(Slot(0).pose, 1u);
  EXPECT_EQ(Slot(0).preset, 1);
  // Steps as many frames as the call asked for, so the slot has settled before the next setter
  // changes it.
  Step(4);
  SetCharaColor(0, 10, 20, 30, 1);
  EXPECT_EQ(Slot(0).green, 20);
  EXPECT_EQ(Slot(0).alpha, 100);
  Step(1);
  SetCharaPriority(0, 33);
  EXPECT_EQ(Slot(0).priority, 33);
  Step(1);
  SetCharaX(0, 4, 1);
  // The second argument of SetCharaX is a preset number, not a pixel position.
  EXPECT_EQ(Slot(0).preset, 4);
  Step(1);
  SetCharaPose(0, 2, 1);
  EXPECT_EQ(Slot(0).pose, 2u);
  EXPECT_EQ(Slot(0).state, 9);  // kind 0 in full render mode waits for the scene
  SetCharaPose(5, 2, 1);        // not shown: nothing
  EXPECT_FALSE(CharaExists(5));
}

TEST_F(CharaTest, CleanupFollowsTheKeepFlag) {
  Enter();
  gStageViewState.keepCharas = 1;
  HideChara(0, 3, 10);
  // With the keep flag set, an exit of kind 3 leaves the character in state 8 instead of freeing
  // it; the cleanup call does that.
  EXPECT_EQ(Slot(0).state, 8);
  CleanupCharaSlots();
  EXPECT_FALSE(CharaExists(0));
  Enter();
  // Without the flag, cleanup frees a settled character as well, with no HideChara before it.
  gStageViewState.keepCharas = 0;
  CleanupCharaSlots();
  EXPECT_FALSE(CharaExists(0));
}

}  // namespace
}  // namespace kvtest
