// Tests of the weather on the headless device with a fixed random sequence: target clamps, the
// spawn rhythm, lowered targets, stops of every kind running out, the surviving layer, where each
// kind draws, the old phase and the snapshot block.
#include <cmath>

#include "core/util.h"
#include "graphics/anime.h"
#include "lib/sprite_writer.h"
#include "scene/stage_snapshot.h"
#include "scene/weather.h"
#include "stage_fixture.h"

using namespace snap;

namespace kvtest {
namespace {

using namespace snap;

// Drives the weather frame by frame and compares gWeather, its particle array and the graphics
// objects with the expected values. SetUp puts white sheets and a small rain sprite into the game
// folder, where StartWeather finds them. A test then starts a kind, steps it with Frames and reads
// the globals, which the weather code and the tests share. Those globals outlive a test, so
// TearDown clears the weather before the stage goes down.
class WeatherTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // Seeding again for each test keeps its particles independent of the tests that ran before it.
    SeedRandom(12345);
    const auto white = [](int32_t, int32_t) { return 0xFFFFFFFFu; };
    WriteBytes(dir_ / "gcn/weather.tga", Tga32(64, 128, white));
    WriteBytes(dir_ / "gcn/sakura1_2.tga", Tga32(1536, 256, white));
    WriteBytes(dir_ / "gcn/sakura2.tga", Tga32(384, 64, white));
    WriteBytes(dir_ / "gcn/sakura3.tga", Tga32(192, 32, white));
    kvtool::SpriteFileDesc rain;
    std::string error;
    // A failed ASSERT only leaves SetUp; the test framework then skips the test body but still
    // calls TearDown.
    ASSERT_TRUE(kvtool::CompileSpriteSource(
        "texture weather.tga\npart\ncell tex=0 src=0,0,32,32\npattern\nshow 0 4\nend\n", &rain, &error))
        << error;
    WriteBytes(dir_ / "gcn/雨640x360.ani", kvtool::WriteSpriteFile(rain));
  }
  void TearDown() override {
    ClearWeather();
    StageTest::TearDown();
  }
  // Steps the weather alone. Sprite animation, colour tone and rendering do not advance here, so
  // tests that need them call them separately.
  static void Frames(int32_t n) {
    for (int32_t k = 0; k < n; ++k) UpdateWeather();
  }
  // Sums the flags, so the result is a count only while active holds 0 or 1. The tests compare it
  // with gWeather.liveCount, which is kept separately.
  static int32_t Active() {
    int32_t n = 0;
    for (const WeatherParticle& p : gWeather.particles) n += p.active;
    return n;
  }
  // The index is also the offset of the particle's objects from kWeatherObject and
  // kWeatherSecondObject. It is -1 when nothing is active, so check it before using it as an
  // index.
  static int32_t HighestActive() {
    int32_t h = -1;
    for (int32_t i = 0; i < kWeatherParticleCount; ++i)
      if (gWeather.particles[i].active) h = i;
    return h;
  }
};
class SimpleWeatherTest : public WeatherTest {
 protected:
  // A wish of 0 selects the simple mode, where weather objects are expected to have no target
  // texture (-1).
  int32_t RenderTargetWish() override { return 0; }
};

TEST_F(WeatherTest, TargetCountsAreClamped) {
  // The arguments are the kind with its flag bits, drift, fall speed, spread, target count,
  // priority setting and layer.
  StartWeather(3, 0, 10, 0, -5, 0, 1);
  EXPECT_EQ(gWeather.targetCount, 0);
  StartWeather(3, 0, 10, 0, 500, 0, 1);
  EXPECT_EQ(gWeather.targetCount, 400);
  // The order of the cases matters: -1000 leaves the count alone, so it reads 400 only because the
  // case before it clamped 500 to 400.
  const int32_t cases[][2] = {{-5, 0}, {399, 399}, {400, 400}, {500, 400}, {-1000, 400}, {12, 12}};
  for (const auto& c : cases) {
    SetWeatherCount(c[0]);
    EXPECT_EQ(gWeather.targetCount, c[1]) << c[0];
  }
}

TEST_F(WeatherTest, SpawnIntervalsAndDegreeWrap) {
  // Counts of 0 and below share the interval of count 1, which is 100 frames; a target of 100
  // spawns every 10 frames.
  const int32_t cases[][2] = {{0, 100}, {1, 100}, {100, 10}, {400, 5}, {1000, 4}, {-3, 100}};
  for (const auto& c : cases) EXPECT_EQ(GetWeatherSpawnInterval(c[0]), c[1]) << c[0];
  // Whole turns are removed but the sign stays: -370 becomes -10, not 350, and 725 - 720 leaves 5.
  EXPECT_FLOAT_EQ(WrapDegrees(-370.0f), -10.0f);
  EXPECT_FLOAT_EQ(WrapDegrees(725.0f), 5.0f);
  EXPECT_FLOAT_EQ(WrapDegrees(359.0f), 359.0f);
}

TEST_F(WeatherTest, PrefillAndRhythm) {
  // Flag 0x100 fills four fifths of the target on the first update, 80 of 100. The interval for
  // 100 is 10 frames, so the next particle comes on frame 10.
  StartWeather(3 | 0x100, 0, 10, 0, 100, 0, 1);
  UpdateWeather();  // frame 1: the pre-fill of 80, no spawn (1 % 10)
  EXPECT_EQ(gWeather.liveCount, 80);
  EXPECT_EQ(Active(), 80);
  Frames(8);  // frames 2..9
  EXPECT_EQ(gWeather.liveCount, 80);
  UpdateWeather();  // frame 10
  EXPECT_EQ(gWeather.liveCount, 81);
}

TEST_F(WeatherTest, TargetsAreApproachedOneStepAFrame) {
  StartWeather(3, 2, 10, 5, 10, 0, 1);
  // -1 is a real drift and becomes the target, while the -1000 below means no change.
  SetWeatherSpeedX(-1);
  SetWeatherSpeedY(12);
  SetWeatherSpread(8);
  SetWeatherSpeedX(-1000);  // kept
  UpdateWeather();
  EXPECT_FLOAT_EQ(gWeather.driftX, 1.0f);
  EXPECT_FLOAT_EQ(gWeather.speedY, 11.0f);
  EXPECT_EQ(gWeather.spread, 6);
  // Six updates in all: the drift goes 2, 1, 0, -1 and then rests, the speed stops at 12 after two
  // steps, and the spread reaches 8 after three.
  Frames(5);
  EXPECT_FLOAT_EQ(gWeather.driftX, -1.0f);
  EXPECT_FLOAT_EQ(gWeather.speedY, 12.0f);
  EXPECT_EQ(gWeather.spread, 8);
  SetWeatherSpread(2);  // the spread never falls
  Frames(3);
  EXPECT_EQ(gWeather.spread, 8);
}

TEST_F(WeatherTest, PrioritySettingOutsideTheRangeIsNotTaken) {
  StartWeather(2, 0, 10, 0, 10, 1, 1);
  EXPECT_EQ(gWeather.prioritySetting, 1);
  SetWeatherPriority(3);
  SetWeatherPriority(-1);
  EXPECT_EQ(gWeather.prioritySetting, 1);
  SetWeatherPriority(2);
  EXPECT_EQ(gWeather.prioritySetting, 2);
  // The setter ignores a bad priority and keeps the old one, but a start has no old value to keep
  // and falls back to 0.
  StartWeather(2, 0, 10, 0, 10, 7, 1);
  EXPECT_EQ(gWeather.prioritySetting, 0);
}

// A lowered target: particles above it die as they leave, for the wrapping kinds and the burst.
TEST_F(WeatherTest, ALoweredTargetLetsTheParticlesAboveItDie) {
  // Kind 0 is left out because rain is a single sprite object without particles.
  for (int32_t kind : {1, 2, 3, 4, 5, 6}) {
    StartWeather(kind | 0x100, 1, 30, 0, 60, 0, 1);
    Frames(300);
    // Without slots above 10 in use, the check after the lowering would pass without proving
    // anything.
    ASSERT_GT(HighestActive(), 10) << kind;
    SetWeatherCount(10);
    // Lowering the target removes nothing at once. Particles in slots 10 and up end only when they
    // leave, hence the long run.
    Frames(4000);
    EXPECT_LT(HighestActive(), 10) << kind;
    EXPECT_EQ(gWeather.liveCount, Active()) << kind;
  }
}

TEST_F(WeatherTest, AStopRunsOutForEveryKindAndFreesEverything) {
  for (int32_t kind = 0; kind <= 6; ++kind) {
    StartWeather(kind | 0x100, 1, 30, 0, 80, 0, kind % 2);
    Frames(50);
    // Argument 0 lets the living particles run out, while 1 stops at once. Nothing here calls
    // ClearWeather, so running out must itself release the objects, textures and sprite file.
    StopWeather(0);
    int32_t frames = 0;
    // The limit turns a weather that never ends into a failure instead of a hang.
    while (!IsWeatherFinished() && frames < 6000) {
      UpdateWeather();
      ++frames;
    }
    EXPECT_LT(frames, 6000) << "kind " << kind;
    EXPECT_EQ(gWeather.active, 0) << kind;
    // One loop covers both object ranges and whatever lies between them.
    for (int32_t n = kWeatherObject; n < kWeatherSecondObject + kWeatherParticleCount; ++n)
      ASSERT_EQ(gObjects[n].InUse, 0) << kind << " object " << n;
    for (int32_t t = 110; t <= 112; ++t) EXPECT_EQ(gTextureSlots[t].InUse, 0) << kind << " texture " << t;
    EXPECT_EQ(gSpriteFiles[kWeatherSpriteFile].inUse, 0) << kind;
  }
}

TEST_F(WeatherTest, NoStopRequestedIsNeverFinished) {
  // With a target of 0 nothing is ever alive, yet an empty sky does not count as finished until a
  // stop is requested.
  StartWeather(2, 0, 10, 0, 0, 0, 1);
  EXPECT_EQ(IsWeatherFinished(), 0);
  StartWeather(2, 0, 10, 0, 20, 0, 1);
  Frames(30);
  StopWeather(0);
  EXPECT_EQ(IsWeatherFinished(), 0) << "sparks still rising";
}

TEST_F(WeatherTest, LayerTwoSurvivesOneImmediateStopAndANewStartIsClean) {
  StartWeather(1 | 0x100, 0, 10, 0, 50, 0, 2);
  Frames(2);
  // The first immediate stop only turns layer 2 into layer 0, and the second one really ends the
  // weather.
  StopWeather(1);
  EXPECT_EQ(gWeather.active, 1);
  EXPECT_EQ(gWeather.layer, 0);
  StopWeather(1);
  EXPECT_EQ(gWeather.active, 0);

  StartWeather(1 | 0x100, 0, 10, 0, 50, 0, 2);
  Frames(2);
  ASSERT_GT(Active(), 0);
  // A start clears the old weather completely, even one on layer 2 that would survive a single
  // stop. Without 0x100 the new one begins empty, so leftovers would show.
  StartWeather(3, 0, 10, 0, 5, 1, 1);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(gWeather.liveCount, 0);
  EXPECT_EQ(gObjects[kWeatherObject].InUse, 0);
  EXPECT_EQ(gTextureSlots[111].InUse, 0) << "the petal sheets went with the old weather";
}

TEST_F(WeatherTest, RainIsOneSpriteObjectThatRepeats) {
  // The count is 0, yet rain still gets its object, because it does not depend on particles.
  StartWeather(0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(gSpriteFiles[kWeatherSpriteFile].inUse, 1);
  const GraphicsObject& o = gObjects[kWeatherObject];
  ASSERT_EQ(o.InUse, 1);
  EXPECT_EQ(o.Kind, kObjSprite);
  EXPECT_EQ(o.Priority, kWeatherFrontPriority);
  EXPECT_FLOAT_EQ(o.ScaleX, 2.0f);
  for (int32_t k = 0; k < 600; ++k) {
    UpdateAnimations(60);
    UpdateWeather();
  }
  EXPECT_EQ(gObjects[kWeatherObject].InUse, 1) << "the per-frame step leaves the rain alone";
  EXPECT_EQ(GetSpritePlayState(kWeatherObject), 1) << "plays on, pattern 0 for ever";
}

// Where each kind draws: sparks always at the priority setting on the screen; the others inside
// the scene into the background targets, in front at their front priority.
TEST_F(WeatherTest, WhereEachKindDraws) {
  // With buffer 1 current, the single copy of kind 4 below must go to target +1, while the petals
  // put one copy in +0 and one in +1.
  gStageViewState.currentBuffer = 1;
  StartWeather(2 | 0x100, 0, 10, 0, 40, 1, 0);
  Frames(20);
  ASSERT_GE(HighestActive(), 0);
  int32_t i = HighestActive();
  EXPECT_EQ(gObjects[kWeatherObject + i].Priority, 4153);
  EXPECT_EQ(gObjects[kWeatherObject + i].TargetTexture, -1);
  EXPECT_EQ(gObjects[kWeatherSecondObject + i].InUse, 0);

  StartWeather(1 | 0x100, 0, 10, 0, 40, 1, 0);
  Frames(1);
  i = HighestActive();
  ASSERT_GE(i, 0);
  EXPECT_EQ(gObjects[kWeatherObject + i].TargetTexture, kBgTargetTexture + 0);
  EXPECT_EQ(gObjects[kWeatherSecondObject + i].TargetTexture, kBgTargetTexture + 1);
  EXPECT_EQ(gObjects[kWeatherSecondObject + i].Texture, 110 + gWeather.particles[i].depth);
  // Depth 2 gives 2 % 3 == 2 and priority 1, from texture 112; depth 0 gives priority 10, from
  // texture 110.
  const int32_t p = gWeather.particles[i].depth % 3 == 2 ? 1 : 10;
  EXPECT_EQ(gObjects[kWeatherObject + i].Priority, p);

  StartWeather(3 | 0x100, 0, 10, 0, 40, 0, 1);
  Frames(1);
  i = HighestActive();
  EXPECT_EQ(gObjects[kWeatherObject + i].Priority, kWeatherFrontPriority);
  EXPECT_EQ(gObjects[kWeatherObject + i].TargetTexture, -1);
  EXPECT_EQ(gObjects[kWeatherSecondObject + i].InUse, 0);
  EXPECT_EQ(gObjects[kWeatherObject + i].LayerMask, 2u);
  EXPECT_EQ(gObjects[kWeatherObject + i].FilterMode, 2);

  StartWeather(4 | 0x100, 0, 10, 0, 40, 2, 0);
  Frames(1);
  i = HighestActive();
  EXPECT_EQ(gObjects[kWeatherObject + i].Priority, 10);
  EXPECT_EQ(gObjects[kWeatherObject + i].TargetTexture, kBgTargetTexture + 1);
}

TEST_F(SimpleWeatherTest, SimpleModeDrawsOneCopyWithTheTone) {
  StartColorTone(0, 0, 0, 200, 100, 50);
  UpdateColorTone();
  StartWeather(1 | 0x100, 0, 10, 0, 40, 0, 0);
  Frames(1);
  ASSERT_GT(Active(), 0);
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    if (!gWeather.particles[i].active) continue;
    // The second copy exists for the second background target. Without targets both copies would
    // land on the same screen.
    EXPECT_EQ(gObjects[kWeatherSecondObject + i].InUse, 0) << "petals drawn twice";
    EXPECT_EQ(gObjects[kWeatherObject + i].TargetTexture, -1);
  }
}

// The age keeps growing past the 16-bit range; the sine index stays within the table.
TEST_F(WeatherTest, PhasePastTheShortRange) {
  StartWeather(3, 0, 10, 0, 1, 0, 1);
  // The particle is placed by hand, since a target of 1 spawns only every 100 frames and the three
  // frames below would find none.
  SpawnWeatherParticleKind3(0, 1);
  // 40000 is above 32767; cut to 16 signed bits it would be -25536, a negative table index.
  gWeather.particles[0].phase = 40000;
  gWeather.particles[0].b = -100000.0f;  // far above: it stays alive
  Frames(3);
  EXPECT_EQ(gWeather.particles[0].phase, 40003);
  EXPECT_TRUE(std::isfinite(gObjects[kWeatherObject].CornerX[0]));
}

TEST_F(WeatherTest, SnapshotRoundTrip) {
  StartWeather(3 | 0x800, -2, 14, 7, 120, 0, 1);
  // The 0xEE filling reveals any byte written before or after the weather block.
  std::vector<uint8_t> snap(kSceneSnapshotSize, 0xEE);
  SaveWeatherState(snap.data());
  // The kind and its variant flags share one word and are split again on restore.
  EXPECT_EQ(GetLe32(&snap[kSnapWeather + 4]), 3u | 0x800u);
  EXPECT_EQ(snap[kSnapWeather + kSnapWeatherSize], 0xEE) << "nothing past the block";
  EXPECT_EQ(snap[kSnapWeather - 1], 0xEE);
  ClearWeather();
  RestoreWeatherState(snap.data());
  EXPECT_EQ(gWeather.active, 1);
  EXPECT_EQ(gWeather.kind, 3);
  EXPECT_EQ(gWeather.variantFlags, 0x800);
  EXPECT_EQ(gWeather.targetDriftX, -2);
  EXPECT_EQ(gWeather.targetSpeedY, 14);
  EXPECT_EQ(gWeather.targetCount, 120);
  EXPECT_EQ(gWeather.layer, 1);
  EXPECT_EQ(gWeather.spread, 7) << "the saved spread";
  // The priority does not survive the round trip: the weather started with 0 and comes back with
  // 2.
  EXPECT_EQ(gWeather.prioritySetting, 2);
  UpdateWeather();
  // Four fifths of 120 is 96. A restored weather is filled ahead although 0x100 was not among its
  // flags.
  EXPECT_EQ(gWeather.liveCount, 96) << "pre-filled";

  // No weather saved: a surviving layer-2 weather goes as well.
  StartWeather(2, 0, 10, 0, 20, 0, 2);
  ClearWeather();
  SaveWeatherState(snap.data());
  StartWeather(2, 0, 10, 0, 20, 0, 2);
  // One immediate stop would only move layer 2 to layer 0, so restoring an empty block has to
  // clear harder than that.
  RestoreWeatherState(snap.data());
  EXPECT_EQ(gWeather.active, 0);
}

// Pixels: flakes inside the scene show through the current buffer's screen, sparks in front.
TEST_F(WeatherTest, ParticlesShowInTheSceneAndInFront) {
  PutBackground(10, 0x000000);
  ShowBackground(10, -1, 1, 0, 0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0);
  Step(2);
  const std::vector<uint32_t> plain = Render();
  // Counts pixels that differ from the frame without weather, so the background itself adds
  // nothing.
  auto lit = [&](const std::vector<uint32_t>& px) {
    int32_t n = 0;
    for (size_t k = 0; k < px.size(); ++k) n += px[k] != plain[k];
    return n;
  };
  StartWeather(3, 0, 10, 0, 200, 0, 0);
  for (int32_t i = 0; i < 200; ++i) SpawnWeatherParticleKind3(i, 1);
  UpdateWeather();
  EXPECT_GT(lit(Render()), 1000) << "flakes inside the scene";
  // The start removes the flakes, so the second count sees sparks alone.
  StartWeather(2, 0, 10, 0, 50, 2, 0);
  for (int32_t k = 0; k < 100; ++k) UpdateWeather();
  EXPECT_GT(lit(Render()), 50) << "sparks";
}

// A damaged block: huge speeds and spreads move the particles far off the screen without leaving
// the number ranges (the sanitizer build checks every conversion).
TEST_F(WeatherTest, HugeSavedValuesStayInRange) {
  for (int32_t kind = 1; kind <= 6; ++kind) {
    std::vector<uint8_t> snap(kSceneSnapshotSize, 0);
    const int32_t words[7] = {1, kind, 2147483000, 2147483000, 400, kind % 3, 2147483647};
    // Writes the seven words in little-endian order, four bytes apart, as the saved block holds
    // them.
    for (int32_t k = 0; k < 7; ++k) PutLe32(&snap[kSnapWeather + 4 * k], static_cast<uint32_t>(words[k]));
    RestoreWeatherState(snap.data());
    Frames(20);
    // Turning from 2147483000 to -2147483000 is a difference of 4294966000, which does not fit in
    // 32 signed bits.
    SetWeatherSpeedY(-2147483000);
    Frames(20);
    EXPECT_LE(gWeather.liveCount, 400) << kind;
    EXPECT_EQ(gWeather.liveCount, Active()) << kind;
  }
}

}  // namespace
}  // namespace kvtest
