// The sprite pattern interpreter: which part a display shows frame by frame for loops, ends,
// holds, speeds, markers, breaks and loop exits, the look-ahead of the cross-fade, and the guards
// that end a frame's walk over a pattern that cannot advance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/anime.h"
#include "lib/sprite_writer.h"
#include "platform/testhooks.h"
#include "support/testsupport.h"

namespace {

class AnimePatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeAllSpriteSlots();
    plat::ClearShownMessageBoxes();
  }
  void TearDown() override { FreeAllSpriteSlots(); }
  static void FreeAllSpriteSlots() {
    for (int32_t s = 0; s < kSpriteFileCount; ++s) FreeSpriteFileImpl(s);
    for (int32_t d = 0; d < kSpriteDisplayCount; ++d) ClearSpriteDisplay(d);
  }

  // Loads a file of four one-cell parts and the pattern of the source's steps into slot 3, and
  // makes a display on it.
  int32_t Display(const std::string& steps, int32_t playsLeft = 0, int32_t hold = 0, int32_t speed = 60,
                  int32_t option = 0) {
    std::string source = "speed " + std::to_string(speed) + "\n";
    for (int i = 0; i < 4; ++i) source += "part\ncell tex=0 src=0,0,8,8\n";
    source += "pattern\n" + steps;
    kvtool::SpriteFileDesc file;
    std::string error;
    EXPECT_TRUE(kvtool::CompileSpriteSource(source, &file, &error)) << error;
    const std::vector<uint8_t> bytes = kvtool::WriteSpriteFile(file);
    EXPECT_EQ(LoadSpriteFileFromMemory(3, "t.ani", bytes.data(), static_cast<uint32_t>(bytes.size()), 1, 0, 0,
                                       nullptr, nullptr, 256, nullptr),
              1);
    return CreateSpriteDisplay(3, 0, 1, hold, playsLeft, option);
  }
  // The part the display shows, or -1 when it shows nothing.
  static int32_t Shown(int32_t display) {
    const SpriteDisplay& d = gSpriteDisplays[display];
    if (d.playState == 0 && d.hold == 0) return -1;
    const SpritePattern& p = gSpriteFiles[d.file].patterns[d.pattern];
    if (d.step > p.stepCount || p.steps[d.step].opcode != kStepShow) return -1;
    return p.steps[d.step].argument;
  }
  // The part shown after each of n frames at 60 frames a second.
  static std::string Run(int32_t display, int n, int32_t rate = 60) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      UpdateAnimations(rate);
      const int32_t part = Shown(display);
      out += part < 0 ? '-' : static_cast<char>('A' + part);
    }
    return out;
  }
  kvtest::ScopedEnv headless_{"KV_HEADLESS", "1"};
};

TEST_F(AnimePatternTest, PartsShownFrameByFrame) {
  struct Row {
    const char* what;
    std::string steps;
    int32_t playsLeft, hold;
    int frames;
    std::string shown;
  } rows[] = {
      {"held last part", "show 2 3\nend\n", 1, 1, 6, "CCCCCC"},
      {"once without hold disappears", "show 2 3\nend\n", 1, 0, 5, "CCC--"},
      {"loop of two runs twice", "loop 2\nshow 0 1\nshow 1 1\nendloop\nend\n", 1, 0, 6, "ABAB--"},
      {"nested loops keep their own counters", "loop 2\nloop 3\nshow 0 1\nendloop\nshow 1 1\nendloop\nend\n", 1, 0,
       9, "AAABAAAB-"},
      {"forever repeats", "show 0 1\nshow 1 2\nend\n", 0, 0, 7, "ABBABBA"},
      {"two plays", "show 0 2\nend\n", 2, 0, 6, "AAAA--"},
      {"zero duration skipped", "show 0 0\nshow 1 1\nend\n", 0, 0, 3, "BBB"},
      {"unknown opcode ends", "show 0 1\nop 7 0 0\nshow 1 1\nend\n", 1, 0, 3, "A--"},
  };
  for (const Row& r : rows) {
    const int32_t d = Display(r.steps, r.playsLeft, r.hold);
    ASSERT_GE(d, 0) << r.what;
    EXPECT_EQ(Run(d, r.frames), r.shown) << r.what;
    if (r.playsLeft == 1) {
      EXPECT_EQ(gSpriteDisplays[d].playState, 0) << r.what;
    }
    ClearSpriteDisplay(d);
  }
}

TEST_F(AnimePatternTest, SpeedsAndRates) {
  int32_t d = Display("show 0 2\nshow 1 2\nend\n");
  SetSpriteDisplaySpeed(d, 50);
  EXPECT_EQ(Run(d, 8), "AAAABBBB");  // half the tick rate
  SetSpriteDisplaySpeed(d, 0);
  const int32_t step = gSpriteDisplays[d].step;
  EXPECT_EQ(Run(d, 5), "BBBBB");  // frozen, still drawn
  EXPECT_EQ(gSpriteDisplays[d].step, step);
  EXPECT_EQ(SetSpriteDisplaySpeed(d, -1), 0);
  ClearSpriteDisplay(d);

  d = Display("show 0 1\nshow 1 1\nend\n", 0, 0, 30);
  EXPECT_EQ(Run(d, 4, 60), "AABB");  // a file speed of 30 at 60 frames: a tick every other frame
  ClearSpriteDisplay(d);
  d = Display("show 0 1\nshow 1 1\nend\n", 0, 0, 30);
  EXPECT_EQ(Run(d, 4, 30), "ABAB");  // at a rate of 30 one tick a frame
  ClearSpriteDisplay(d);
  d = Display("show 0 1\nshow 1 1\nend\n", 0, 0, 60);
  EXPECT_EQ(Run(d, 2, 0), "AB");  // a rate of 0 counts as 60
}

TEST_F(AnimePatternTest, MarkersBreaksAndLoopExits) {
  int32_t d = Display("show 0 2 7\nshow 1 1\nend\n");
  UpdateAnimations(60);
  EXPECT_EQ(TakeSpriteDisplayMarker(d), 7);
  EXPECT_EQ(TakeSpriteDisplayMarker(d), 0);  // taken
  ClearSpriteDisplay(d);

  // A break leaves the endless loop at its next loop end.
  d = Display("loop 0\nshow 0 1\nendloop\nshow 1 1\nend\n", 1);
  EXPECT_EQ(Run(d, 3), "AAA");
  BreakSpriteDisplayLoop(d);
  EXPECT_EQ(Run(d, 3), "B--");
  ClearSpriteDisplay(d);

  // A break with no loop open waits for a loop end.
  d = Display("show 0 2\nloop 0\nshow 1 1\nendloop\nshow 2 1\nend\n", 1);
  BreakSpriteDisplayLoop(d);
  EXPECT_EQ(Run(d, 4), "AABC");  // kept through the loop start, taken by the first loop end
  ClearSpriteDisplay(d);

  // The loop-exit state turns 2 on the last tick of the show step before the loop end.
  d = Display("loop 0\nshow 0 3\nendloop\nend\n");
  RequestSpriteDisplayLoopExit(d);
  UpdateAnimations(60);
  UpdateAnimations(60);
  EXPECT_EQ(GetSpriteDisplayLoopExitState(d), 1);
  UpdateAnimations(60);
  EXPECT_EQ(GetSpriteDisplayLoopExitState(d), 2);
}

TEST_F(AnimePatternTest, GuardsEndTheFrameOfAPatternThatCannotAdvance) {
  const char* guards[] = {
      "loop 0\nendloop\nend\n",  // an endless loop with nothing in it
      "show 0 0\nend\n",         // a repeating pattern whose only part lasts no time
  };
  for (const char* steps : guards) {
    const int32_t d = Display(steps);
    for (int frame = 0; frame < 3; ++frame) {
      UpdateAnimations(60);  // returns: the walk gives up the frame's budget
      EXPECT_EQ(gSpriteDisplays[d].budget, 0) << steps;
    }
    ClearSpriteDisplay(d);
  }
  std::string deep;
  for (int i = 0; i < 17; ++i) deep += "loop 2\n";
  deep += "show 1 1\n";
  for (int i = 0; i < 17; ++i) deep += "endloop\n";
  const int32_t d = Display(deep + "end\n", 1);
  EXPECT_EQ(Run(d, 1), "B");
  EXPECT_LE(gSpriteDisplays[d].loopDepth, kSpriteLoopDepth);
}

TEST_F(AnimePatternTest, LookAheadFindsTheNextPart) {
  const int32_t d = Display("show 0 2\nloop 2\nshow 1 1\nendloop\nshow 2 1\nend\n", 0, 0, 60, 1);
  UpdateAnimations(60);  // A under way: the next part is B
  EXPECT_EQ(gSpriteDisplays[d].nextStep, 2);
  UpdateAnimations(60);
  UpdateAnimations(60);  // first B: next is B again (the loop)
  EXPECT_EQ(Shown(d), 1);
  EXPECT_EQ(gSpriteDisplays[d].nextStep, 2);
  UpdateAnimations(60);  // second B: next is C
  EXPECT_EQ(gSpriteDisplays[d].nextStep, 4);
  UpdateAnimations(60);  // C: the pattern repeats into A
  EXPECT_EQ(Shown(d), 2);
  EXPECT_EQ(gSpriteDisplays[d].nextStep, 0);
}

TEST_F(AnimePatternTest, AFreedFileStopsItsDisplays) {
  const int32_t d = Display("show 0 1\nshow 1 1\nend\n");
  FreeSpriteFile(3);
  UpdateAnimations(60);  // skipped, nothing read from the freed file
  EXPECT_EQ(gSpriteDisplays[d].step, 0);
  EXPECT_EQ(gSpriteDisplays[d].budget, 0);
}

}  // namespace
