// Tests of the overlay layers on the headless device: opens over opens, single and in-scene
// copies, priorities, fades (also while skipping), transforms, the seen mark, refused numbers and
// names, the record round trip of every kind through the snapshot block, and the pixels of a
// layer in front and of one inside the scene.
#include "graphics/anime.h"
#include "menus/saveslot.h"
#include "lib/sprite_writer.h"
#include "scene/overlay_layers.h"
#include "scene/stage_snapshot.h"
#include "scene/system_save.h"
#include "scene/weather.h"
#include "stage_fixture.h"

using namespace snap;

namespace kvtest {
namespace {

using namespace snap;

// Opens, changes and releases overlay layers, then compares the layer records with the textures,
// sprite files and graphics objects behind them. Layer i owns the entry i past a fixed base in
// each of those tables, and a layer inside the scene has a second object for the other buffer.
// Setters act on the record and its objects at once, while timed fades advance in
// UpdateOverlayLayers. Saving copies the records into a snapshot block, and restoring opens the
// layers again from them. SetUp writes the pictures and the animation that the tests share.
class OverlayTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // The pictures differ in size and colour, so a width of 40 or a red pixel means a.tga, and a
    // width of 20 or a green pixel means b.tga.
    WriteBytes(dir_ / "gcn/a.tga", Tga32(40, 30, [](int32_t, int32_t) { return 0xFFFF0000u; }));
    WriteBytes(dir_ / "gcn/b.tga", Tga32(20, 10, [](int32_t, int32_t) { return 0xFF00FF00u; }));
    WriteBytes(dir_ / "gcn/v000123.tga", Tga32(8, 8, [](int32_t, int32_t) { return 0xFF0000FFu; }));
    WriteBytes(dir_ / "gcn/h000007.tga", Tga32(8, 8, [](int32_t, int32_t) { return 0xFF0000FFu; }));
    kvtool::SpriteFileDesc file;
    std::string error;
    // Pattern 0 keeps its show inside a loop and pattern 1 runs straight to its end.
    // AnimationLayerFinishes relies on that difference.
    ASSERT_TRUE(kvtool::CompileSpriteSource("texture a.tga\npart\ncell tex=0 src=0,0,40,30\n"
                                            "pattern\nloop 0\nshow 0 2\nendloop\nend\n"
                                            "pattern\nshow 0 3\nend\n",
                                            &file, &error))
        << error;
    WriteBytes(dir_ / "gcn/x.ani", kvtool::WriteSpriteFile(file));
    // The seen marks are global; without this a mark set by an earlier test could satisfy
    // PicturesCountAsSeen.
    std::memset(gSeenTables, 0, sizeof gSeenTables);
  }
  void TearDown() override {
    ReleaseAllOverlayLayers();
    StageTest::TearDown();
  }
  static void Image(int32_t i, const char* name, int32_t priority, int32_t single) {
    // The null folder makes the open fall back to "gcn", where SetUp puts the pictures.
    OpenOverlayImage(i, name, priority, 2, 2, "", 256, nullptr, single);
  }
  // Alpha is the top byte of the colour, and the first corner stands for the whole object.
  static int32_t AlphaOf(int32_t obj) { return static_cast<int32_t>(gObjects[obj].MultiplyColor[0] >> 24); }
};
class SimpleOverlayTest : public OverlayTest {
 protected:
  // A wish of 0 runs the stage without render targets, so scene layers are drawn straight to the
  // screen.
  int32_t RenderTargetWish() override { return 0; }
};

TEST_F(OverlayTest, OpeningOverAnOpenLayerReleasesTheOldOne) {
  Image(3, "a.tga", 5, 1);
  // Image passes no size, so the 40 comes from the picture file itself.
  EXPECT_EQ(gOverlayLayers[3].width, 40);
  ASSERT_EQ(gTextureSlots[kOverlayTexture + 3].InUse, 1);
  OpenOverlayAnimation(3, "x.ani", 5, "", 256, nullptr, 1);
  // The image and the animation of one layer live in different tables. Opening the other kind must
  // free the old entry, as nothing would refer to it afterwards.
  EXPECT_EQ(gTextureSlots[kOverlayTexture + 3].InUse, 0) << "the image went";
  EXPECT_EQ(gSpriteFiles[kOverlaySpriteFile + 3].inUse, 1);
  EXPECT_EQ(gOverlayLayers[3].kind, 1);
  EXPECT_EQ(gObjects[kOverlayObject + 3].Kind, kObjSprite);
  Image(3, "b.tga", 5, 1);
  EXPECT_EQ(gSpriteFiles[kOverlaySpriteFile + 3].inUse, 0) << "the animation went";
  EXPECT_EQ(gOverlayLayers[3].kind, 0);
  EXPECT_EQ(gOverlayLayers[3].width, 20);
  EXPECT_EQ(gOverlayLayers[3].sourceHeight, 10);
  EXPECT_STREQ(gOverlayLayers[3].fileName, "b.tga");
  EXPECT_STREQ(gOverlayLayers[3].folder, "gcn") << "the graphics folder when none is given";
  ReleaseOverlayLayer(3);
  EXPECT_EQ(gTextureSlots[kOverlayTexture + 3].InUse, 0);
  EXPECT_EQ(gObjects[kOverlayObject + 3].InUse, 0);
  EXPECT_EQ(gOverlayLayers[3].active, 0);
}

TEST_F(OverlayTest, SingleLayersAreInFrontAndSceneLayersInBothBuffers) {
  // Buffer 1 rather than the initial one, so that the targets below show the first copy following
  // the current buffer and the second copy taking the other.
  gStageViewState.currentBuffer = 1;
  Image(0, "a.tga", 5, 1);
  EXPECT_EQ(gObjects[kOverlayObject].Priority, 5 + kOverlayFrontBase);
  EXPECT_EQ(gObjects[kOverlayObject].TargetTexture, -1);
  EXPECT_EQ(gObjects[kOverlaySecondObject].InUse, 0);
  EXPECT_EQ(gObjects[kOverlayObject].LayerMask, 2u);
  EXPECT_EQ(gObjects[kOverlayObject].FilterMode, 2);
  // The record keeps the plain priority, so the setter has to add the front base again for a
  // single layer; 7 alone would sort it among the scene objects.
  SetOverlayLayerPriority(0, 7);
  EXPECT_EQ(gObjects[kOverlayObject].Priority, 7 + kOverlayFrontBase);

  Image(1, "a.tga", 5, 0);
  EXPECT_EQ(gObjects[kOverlayObject + 1].Priority, 5);
  EXPECT_EQ(gObjects[kOverlayObject + 1].TargetTexture, kBgTargetTexture + 1);
  EXPECT_EQ(gObjects[kOverlaySecondObject + 1].Priority, 5);
  EXPECT_EQ(gObjects[kOverlaySecondObject + 1].TargetTexture, kBgTargetTexture + 0);
  SetOverlayLayerPriority(1, 7);
  EXPECT_EQ(gObjects[kOverlayObject + 1].Priority, 7) << "a layer in the scene keeps the plain value";
  EXPECT_EQ(gObjects[kOverlaySecondObject + 1].Priority, 7);
  EXPECT_EQ(gOverlayLayers[1].priority, 7);

  OpenOverlayAnimation(2, "x.ani", 4, "", 256, nullptr, 0);
  EXPECT_EQ(gObjects[kOverlaySecondObject + 2].Kind, kObjSprite) << "the second copy plays the same file";
  EXPECT_EQ(gObjects[kOverlaySecondObject + 2].TargetTexture, kBgTargetTexture + 0);
  PlayOverlayLayerAnim(2, 1, 1, 1);
  // For a sprite object, Texture is an index into gSpriteDisplays. The two copies have to change
  // pattern together, or the picture would depend on which buffer is shown.
  EXPECT_EQ(gSpriteDisplays[gObjects[kOverlaySecondObject + 2].Texture].pattern, 1);
  EXPECT_EQ(gSpriteDisplays[gObjects[kOverlayObject + 2].Texture].pattern, 1);
}

TEST_F(SimpleOverlayTest, SimpleModeDrawsSceneLayersOnTheScreenWithTheTone) {
  Image(1, "a.tga", 5, 0);
  EXPECT_EQ(gObjects[kOverlayObject + 1].TargetTexture, -1);
  // With 0 frames a single UpdateColorTone reaches the target. The tone is updated before the
  // layers because they take the current value when they are updated.
  StartColorTone(0, 0, 0, 200, 100, 50);
  UpdateColorTone();
  UpdateOverlayLayers();
  int32_t r = 0, g = 0, b = 0;
  GetCurrentColorTone(&r, &g, &b);
  const GraphicsObject& o = gObjects[kOverlayObject + 1];
  // The expected colour comes from SetObjectTone on a spare object instead of a formula written
  // out here. The top byte is masked off below, since the alpha of object 100 is not part of the
  // comparison.
  const GraphicsObject& expected = [&]() -> const GraphicsObject& {
    SetObjectTone(100, r, g, b);
    return gObjects[100];
  }();
  EXPECT_EQ(o.MultiplyColor[0] & 0xFFFFFFu, expected.MultiplyColor[0] & 0xFFFFFFu);
}

TEST_F(OverlayTest, Fades) {
  Image(4, "a.tga", 0, 0);
  // A fade of 0 frames takes effect inside the call, on both copies, with no update needed.
  FadeOverlayLayer(4, 2, 55, 0);
  EXPECT_EQ(AlphaOf(kOverlayObject + 4), 55);
  EXPECT_EQ(AlphaOf(kOverlaySecondObject + 4), 55);
  EXPECT_EQ(gObjects[kOverlayObject + 4].BlendMode, 2);
  EXPECT_EQ(gOverlayLayers[4].alpha, 55);

  FadeOverlayLayer(4, 1, 255, 4);
  EXPECT_EQ(gObjects[kOverlayObject + 4].BlendMode, 1) << "the blend at once";
  // The first update still shows the starting alpha, so a fade of 4 frames needs 5 updates. The
  // step is (255 - 55) / 4 = 50, giving 55 + 50 * k.
  const int32_t expected[] = {55, 105, 155, 205, 255};
  for (int32_t k = 0; k < 5; ++k) {
    UpdateOverlayLayers();
    EXPECT_EQ(AlphaOf(kOverlayObject + 4), expected[k]) << k;
  }
  EXPECT_EQ(gOverlayLayers[4].fadeFrames, 0);

  FadeOverlayLayer(4, 1, 0, 100);
  UpdateOverlayLayers();
  UpdateOverlayLayers();
  // Two of the 100 frames have passed, so alpha is still far from 0; the next update has to jump
  // to the target.
  Skip(true);
  UpdateOverlayLayers();
  EXPECT_EQ(AlphaOf(kOverlayObject + 4), 0) << "skipping ends the fade on its next frame";
  EXPECT_EQ(gOverlayLayers[4].alpha, 0);
}

TEST_F(OverlayTest, Transforms) {
  Image(6, "a.tga", 0, 1);
  // Angles count 4096 to a full turn: 1024 * 360 / 4096 is 90 degrees. The point 20, 15 is the
  // middle of the 40 by 30 picture.
  SetOverlayLayerRotation(6, 20, 15, 1024);
  EXPECT_FLOAT_EQ(gOverlayLayers[6].rotation, 90.0f);
  EXPECT_FLOAT_EQ(gObjects[kOverlayObject + 6].Rotation, 90.0f);
  EXPECT_FLOAT_EQ(gObjects[kOverlayObject + 6].OriginX, 20.0f);
  SetOverlayLayerScale(6, 10, 5, 1.5f);
  EXPECT_FLOAT_EQ(gObjects[kOverlayObject + 6].ScaleX, 1.5f);
  EXPECT_EQ(gOverlayLayers[6].centreY, 5);
  SetOverlayLayerDrawMode(6, 3);
  EXPECT_EQ(gObjects[kOverlayObject + 6].MirrorBits, 3u);
  SetOverlayLayerRect(6, 100, 50, 4, 2, 16, 8);
  EXPECT_EQ(gOverlayLayers[6].sourceWidth, 16);
  // Drawn size and source size are separate: the rectangle set the source to 16 by 8, and
  // stretching the layer to 32 by 24 must leave that alone.
  SetOverlayLayerSize(6, 100, 50, 32, 24);
  EXPECT_EQ(gOverlayLayers[6].width, 32);
  EXPECT_EQ(gOverlayLayers[6].sourceWidth, 16);
  SetOverlayLayerPos(6, 7, 9);
  EXPECT_EQ(gOverlayLayers[6].x, 7);
  SetOverlayLayerVisible(6, 0);
  EXPECT_EQ(gObjects[kOverlayObject + 6].Visible, 0);
  SetOverlayLayerColor(6, 10, 20, 30);
  EXPECT_EQ(gOverlayLayers[6].green, 20);
}

TEST_F(OverlayTest, PicturesCountAsSeen) {
  Image(0, "v000123.tga", 0, 1);
  Image(1, "h000007.tga", 0, 1);
  // The first letter of the name picks the table, v for 0 and h for 1, and the digits are the
  // entry. The tables do not mix: 123 was marked in table 0 and stays unmarked in table 1.
  EXPECT_EQ(GetSeenFlag(0, 123), 1);
  EXPECT_EQ(GetSeenFlag(1, 7), 1);
  EXPECT_EQ(GetSeenFlag(1, 123), 0);
  // SetUp writes no such picture, yet the layer still becomes active; neither the number nor the
  // absent file stops the open.
  Image(2, "v99999999.tga", 0, 1);  // beyond the table: the table refuses it
  EXPECT_EQ(gOverlayLayers[2].active, 1);
}

TEST_F(OverlayTest, BadNumbersAndNamesOpenNothing) {
  // Layers run from 0 to 31, so these are the values just outside each end and one further out.
  // Such a number reports done, which lets a loop waiting for it end.
  for (int32_t i : {-1, 32, 40}) {
    Image(i, "a.tga", 0, 1);
    OpenOverlayAnimation(i, "x.ani", 0, "", 256, nullptr, 1);
    OpenOverlayMovie(i, "m.ogg", 0);
    SetOverlayLayerRotation(i, 0, 0, 5);
    FadeOverlayLayer(i, 1, 0, 5);
    ReleaseOverlayLayer(i);
    EXPECT_TRUE(IsOverlayLayerDone(i));
    EXPECT_TRUE(IsOverlayLayerAnimDone(i));
  }
  EXPECT_EQ(gTextureSlots[kOverlayTexture + 40].InUse, 0) << "layer 40 would hit texture 118";
  EXPECT_EQ(gObjects[kOverlayObject + 40].InUse, 0);
  // The names count the four bytes of ".tga": 27 + 4 is 31, which leaves room for the terminator
  // in 32 bytes, while 28 + 4 is 32 and does not.
  const std::string name31(27, 'n'), name32(28, 'n');
  WriteBytes(dir_ / ("gcn/" + name31 + ".tga"), Tga32(4, 4, [](int32_t, int32_t) { return 0xFFFFFFFFu; }));
  Image(0, (name31 + ".tga").c_str(), 0, 1);
  EXPECT_EQ(gOverlayLayers[0].active, 1) << "31 bytes fit";
  Image(1, (name32 + ".tga").c_str(), 0, 1);
  EXPECT_EQ(gOverlayLayers[1].active, 0);
  OpenOverlayImage(2, "a.tga", 0, 2, 2, "", 256, "12345678", 1);
  EXPECT_EQ(gOverlayLayers[2].active, 0) << "a folder of 8 bytes";
  OpenOverlayImage(3, "a.tga", 0, 2, 2, std::string(32, 't').c_str(), 256, nullptr, 1);
  EXPECT_EQ(gOverlayLayers[3].active, 0) << "a tone name of 32 bytes";
  // A refused name is turned down before an object is taken, so nothing is left behind to release.
  EXPECT_EQ(gObjects[kOverlayObject + 1].InUse, 0);
}

// Every kind through the snapshot block: images and animations come back with their properties,
// movies are released.
TEST_F(OverlayTest, RecordsRoundTripThroughTheSnapshot) {
  // The properties are moved away from what the open sets, so one lost on the way through the
  // snapshot shows up in the comparison. The rectangle comes before the size because the size must
  // differ from the source.
  Image(0, "a.tga", 9, 0);
  FadeOverlayLayer(0, 2, 99, 0);
  SetOverlayLayerDrawMode(0, 1);
  SetOverlayLayerColor(0, 10, 20, 30);
  SetOverlayLayerRect(0, 100, 50, 4, 2, 16, 8);
  SetOverlayLayerScale(0, 3, 4, 2.0f);
  SetOverlayLayerSize(0, 100, 50, 32, 24);
  SetOverlayLayerVisible(0, 0);
  OpenOverlayAnimation(5, "x.ani", 3, "", 200, nullptr, 1);
  PlayOverlayLayerAnim(5, 1, 1, 2);
  EXPECT_EQ(gOverlayLayers[5].animPattern, 1);
  EXPECT_EQ(gOverlayLayers[5].loop, 2);
  // A movie layer's record, as its open leaves it.
  OverlayLayer movie{};
  std::strcpy(movie.fileName, "m.ogg");
  movie.active = movie.visible = 1;
  movie.kind = 2;
  // The record is put in place by hand, with no movie, texture or object behind it.
  gOverlayLayers[9] = movie;

  std::vector<uint8_t> snap(kSceneSnapshotSize, 0);
  SaveOverlayLayers(snap.data());
  // These are byte offsets inside the record of layer 0, at the start of the block. They pin the
  // stored layout: moving a field would make blocks that are already saved read differently.
  EXPECT_EQ(snap[kSnapOverlayLayers + 76], 1) << "active";
  EXPECT_EQ(GetLe16(&snap[kSnapOverlayLayers + 94]), 99) << "alpha";
  EXPECT_EQ(GetLeF32(&snap[kSnapOverlayLayers + 132]), 2.0f) << "scale";
  // This has to be a copy, because ReleaseAllOverlayLayers clears the entry that a reference would
  // point to.
  const OverlayLayer image = gOverlayLayers[0];
  gOverlayLayers[9] = OverlayLayer{};
  ReleaseAllOverlayLayers();

  RestoreOverlayLayers(snap.data());
  const OverlayLayer& r = gOverlayLayers[0];
  EXPECT_EQ(std::memcmp(&r, &image, sizeof r), 0) << "the image layer as it was";
  EXPECT_EQ(AlphaOf(kOverlayObject), 99);
  EXPECT_EQ(gObjects[kOverlaySecondObject].MirrorBits, 1u);
  EXPECT_EQ(gObjects[kOverlayObject].Visible, 0);
  EXPECT_EQ(gOverlayLayers[5].kind, 1);
  EXPECT_EQ(gSpriteFiles[kOverlaySpriteFile + 5].inUse, 1);
  // Pattern 1 was playing when the block was saved, so the 0 shows that the restore opens the file
  // afresh and does not resume it.
  EXPECT_EQ(gOverlayLayers[5].animPattern, 0) << "an animation starts over";
  EXPECT_EQ(gOverlayLayers[9].active, 0) << "movies are not restored";
  EXPECT_EQ(gObjects[kOverlayObject + 9].InUse, 0);
}

// The slot's snapshot carries the weather (step 8 of the restore) and the layers (step 11).
TEST_F(OverlayTest, TheSlotSnapshotCarriesWeatherAndLayers) {
  WriteBytes(dir_ / "gcn/weather.tga", Tga32(64, 128, [](int32_t, int32_t) { return 0xFFFFFFFFu; }));
  // Of these arguments, 3, 2 and 90 are checked after the restore as kind, prioritySetting and
  // targetCount.
  StartWeather(3, 2, 12, 5, 90, 0, 1);
  Image(7, "b.tga", 3, 1);
  std::vector<uint8_t> snap(kSceneSnapshotSize, 0);
  BuildSceneSnapshot(snap.data());
  // Both are cleared first, so whatever is active after the restore must have come from the block.
  ClearWeather();
  ReleaseAllOverlayLayers();
  RestoreSceneSnapshot(snap.data());
  EXPECT_EQ(gWeather.active, 1);
  EXPECT_EQ(gWeather.kind, 3);
  EXPECT_EQ(gWeather.targetCount, 90);
  EXPECT_EQ(gWeather.prioritySetting, 2);
  EXPECT_EQ(gOverlayLayers[7].active, 1);
  EXPECT_STREQ(gOverlayLayers[7].fileName, "b.tga");
  EXPECT_EQ(gObjects[kOverlayObject + 7].Priority, 3 + kOverlayFrontBase);
  // TearDown releases the layers but not the weather, so the test ends it itself.
  ClearWeather();
}

TEST_F(OverlayTest, RecordsWithoutPlainNamesStayReleased) {
  // Apart from the two names the record is good for opening, so a refusal can be put down to the
  // names.
  auto record = [](const char* name, const char* folder) {
    OverlayLayer r{};
    std::strncpy(r.fileName, name, sizeof r.fileName);
    std::strncpy(r.folder, folder, sizeof r.folder);
    r.active = r.visible = 1;
    r.scale = 1.0f;
    return r;
  };
  // The names cover a step to the parent folder, an absolute path, a parent folder in the folder
  // field, an empty name and a drive prefix.
  std::vector<OverlayLayer> bad = {record("../a.tga", "gcn"), record("/etc/a.tga", "gcn"), record("a.tga", ".."),
                                   record("", "gcn"), record("c:a.tga", "gcn")};
  OverlayLayer unterminated = record("a.tga", "gcn");
  // Filling the whole array leaves no terminator, so the check must stop at the end of the field
  // instead of searching for a zero.
  std::memset(unterminated.fileName, 'a', sizeof unterminated.fileName);
  bad.push_back(unterminated);
  OverlayLayer folderUnterminated = record("a.tga", "gcn");
  std::memset(folderUnterminated.folder, 'g', sizeof folderUnterminated.folder);
  bad.push_back(folderUnterminated);
  for (size_t k = 0; k < bad.size(); ++k) {
    // An open layer is there first each time, to show that a refused record also releases the old
    // picture and does not leave it standing.
    Image(2, "b.tga", 0, 1);
    RestoreOverlayLayer(2, bad[k]);
    EXPECT_EQ(gOverlayLayers[2].active, 0) << k;
    EXPECT_EQ(gObjects[kOverlayObject + 2].InUse, 0) << k;
  }
  // The same builder with plain names does open, which shows that the refusals above do not come
  // from the rest of the record.
  RestoreOverlayLayer(2, record("a.tga", "gcn"));
  EXPECT_EQ(gOverlayLayers[2].active, 1);
}

TEST_F(OverlayTest, AnimationLayerFinishes) {
  OpenOverlayAnimation(7, "x.ani", 0, "", 256, nullptr, 1);
  EXPECT_FALSE(IsOverlayLayerAnimDone(7));
  PlayOverlayLayerAnim(7, 1, 1, 1);  // pattern 1 once
  // The limit of 100 turns an animation that does not end into a failed check rather than a
  // hanging test.
  int32_t frames = 0;
  while (!IsOverlayLayerAnimDone(7) && frames < 100) {
    UpdateAnimations(60);
    ++frames;
  }
  EXPECT_LT(frames, 100);
  EXPECT_TRUE(IsOverlayLayerAnimDone(12)) << "a layer that is not open";
}

// Pixels: a single layer over the screen, and a layer in the scene drawn into the buffer shown.
TEST_F(OverlayTest, PixelsInFrontAndInTheScene) {
  PutBackground(10, 0x101010);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(2);
  Image(0, "a.tga", 0, 1);
  // The points read below lie inside the pictures: 110, 110 in the 40 by 30 one placed at 100,
  // 100; 410, 305 in the 20 by 10 one at 400, 300; and 730, 120 in the animation cell at 700, 100.
  // No layer covers 600, 600.
  SetOverlayLayerPos(0, 100, 100);
  Image(1, "b.tga", 5, 0);
  SetOverlayLayerPos(1, 400, 300);
  OpenOverlayAnimation(2, "x.ani", 0, "", 256, nullptr, 1);
  SetOverlayLayerPos(2, 700, 100);
  UpdateAnimations(60);
  std::vector<uint32_t> px = Render();
  ASSERT_FALSE(px.empty());
  EXPECT_EQ(At(px, 110, 110), 0xFF0000u);
  EXPECT_EQ(At(px, 410, 305), 0x00FF00u) << "the scene copy shows in the current buffer";
  EXPECT_EQ(At(px, 600, 600), 0x101010u);
  EXPECT_EQ(At(px, 730, 120), 0xFF0000u) << "an animation layer shows at its neutral tone";
}

}  // namespace
}  // namespace kvtest
