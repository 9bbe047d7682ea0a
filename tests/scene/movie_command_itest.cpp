// The movie command with real GStreamer (no window: the player's picture waits unseen): which file
// of a folder plays for the quality and the edition, the volume read back from the player, the
// failures and their warning, a second movie replacing the first, pause and stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/movie.h"
#include "lib/movie_writer.h"
#include "platform/clock.h"
#include "platform/media.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "scene/movie_command.h"
#include "scene/system_save.h"
#include "support/testsupport.h"

namespace {

// Plays small generated movies through PlayMovie and reads the result back from the global player
// gMoviePlayer, the flag gMovieRunning and the collected message boxes. The movies are written
// below a temporary folder that is also the current directory, which is where PlayMovie finds them
// by name. Settings, edition flag and player are globals, so SetUp and TearDown put them back
// around each test. The clock is driven and stands still unless a test moves it.
class MovieCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnableDrivenClock(1000);
    ResetSettings();
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
    gFirstEditionScript = 0;
  }
  void TearDown() override {
    // SetUp does not touch gMoviePlayer, so a player left here would carry over into the next
    // test. The pointer is cleared together with the delete for the same reason.
    if (gMoviePlayer) {
      MovieObjectDelete(gMoviePlayer, 1);
      gMoviePlayer = nullptr;
    }
    gFirstEditionScript = 0;
    ResetSettings();
    plat::DisableDrivenClock();
  }
  // A movie whose width tells it apart, at a program path under the game folder.
  void Movie(const std::string& path, int32_t width, int32_t frames = 3) {
    kvtool::MovieOptions options;
    options.width = width;
    options.height = 16;
    options.frames = frames;
    // Names such as "AM/mvtest0.pak" need their folder made first. An ASSERT in this helper ends
    // the helper, not the test that called it.
    std::filesystem::create_directories(std::filesystem::path(dir_ / path).parent_path());
    std::string error;
    ASSERT_TRUE(kvtool::WriteMovie(dir_ / path, options, &error)) << error;
  }
  // The width of the movie that plays, 0 for none.
  static int32_t PlayingWidth() {
    int32_t w = 0, h = 0;
    // A player that exists but has no frame size to report also counts as 0, the same as no
    // player.
    if (!gMoviePlayer || !plat::MediaFrameSize(gMoviePlayer->media, &w, &h)) return 0;
    return w;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& b : plat::ShownMessageBoxes()) out.push_back(b.text);
    return out;
  }

  kvtest::ScopedEnv headless_{"KV_HEADLESS", "1"};
  // cwd_ is built from dir_.path(), so dir_ has to stay declared before it; destruction runs the
  // other way round.
  kvtest::TempDir dir_;
  kvtest::ScopedCurrentDir cwd_{dir_.path()};
};

TEST_F(MovieCommandTest, TheQualityAndTheEditionChooseTheFile) {
  Movie("mvtest0.pak", 48);
  Movie("mvtest1.pak", 64);
  Movie("mvtest2.pak", 80);
  Movie("AM/mvtest0.pak", 96);
  Movie("AM/mvtest1.pak", 112);
  Movie("AM/mvtest2.pak", 128);
  struct Case {
    int32_t movLv, firstEdition, width;
  };
  // Levels 0, 1 and 2 pick the file numbers 2, 1 and 0, and a level outside them, such as 7, falls
  // back to number 2. The edition flag moves the same choice into "AM": level 1 gives width 64
  // without it and 112 with it.
  const Case cases[] = {{0, 0, 80}, {1, 0, 64}, {2, 0, 48}, {7, 0, 80}, {0, 1, 128}, {1, 1, 112}, {2, 1, 96}, {7, 1, 128}};
  for (const Case& c : cases) {
    gSettings.movLv = c.movLv;
    gFirstEditionScript = c.firstEdition;
    PlayMovie("mvtest", 0);
    EXPECT_EQ(PlayingWidth(), c.width) << c.movLv << " " << c.firstEdition;
    EXPECT_EQ(gMovieRunning, 1);
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(plat::MediaStarted()) << "GStreamer started with the first movie";
}

TEST_F(MovieCommandTest, VolumeScaleIsReadBackFromThePlayer) {
  Movie("mvtest2.pak", 32);
  gSettings.allVolume = 256;
  gSettings.bgmVolume = 256;
  PlayMovie("mvtest", 0);
  ASSERT_NE(gMoviePlayer, nullptr);
  EXPECT_NEAR(plat::MediaGetVolume(gMoviePlayer->media), 1.0, 1e-4) << "all_vol 256 and bgm_vol 256";
  struct Case {
    int32_t volume;
    double linear;
  };
  // The wanted values match a volume cut to whole hundredths of a decibel. For 255,
  // 20*log10(255/256) is -0.034, kept as -0.03, and 10^(-0.03/20) is 0.99655; a plain 255/256 is
  // 0.99609 and would miss the tolerance. -5 and 300 are held to the ends of the range.
  const Case cases[] = {{256, 1.0}, {255, 0.99655}, {128, 0.50003}, {1, 0.00390}, {0, 0.0}, {-5, 0.0}, {300, 1.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetMovieVolume(gMoviePlayer, c.volume), 1);
    EXPECT_NEAR(plat::MediaGetVolume(gMoviePlayer->media), c.linear, 1e-4) << c.volume;
  }
  gSettings.bgm = 0;  // the music switch off: the movie is silent
  PlayMovie("mvtest", 0);
  ASSERT_NE(gMoviePlayer, nullptr);
  EXPECT_EQ(plat::MediaGetVolume(gMoviePlayer->media), 0.0);
}

TEST_F(MovieCommandTest, FilesThatCannotPlayWarnAndLeaveNoPlayer) {
  // A fixed seed gives the same noise bytes on each run. The 2 in "noise2.pak" and "tone2.pak" is
  // the number PlayMovie adds at the reset quality level.
  std::vector<uint8_t> noise(6000);
  uint32_t x = 99;
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  ASSERT_TRUE(kvtest::WriteBytes(dir_ / "noise2.pak", noise));
  kvtool::MovieOptions soundOnly;
  soundOnly.picture = false;
  ASSERT_TRUE(kvtool::WriteMovie(dir_ / "tone2.pak", soundOnly));
  for (const char* name : {"missing", "noise", "tone"}) {
    plat::ClearShownMessageBoxes();
    PlayMovie(name, 0);
    EXPECT_EQ(gMoviePlayer, nullptr) << name;
    EXPECT_EQ(gMovieRunning, 0) << name;
    // The warning names the movie as the caller passed it, without the added number and extension.
    EXPECT_EQ(Boxes(), std::vector<std::string>{plat::Cp932ToUtf8(SJIS("動画再生に失敗しました[")) + name + "]"});
  }
  // A name too long for the file name buffer is a failure with the same warning.
  plat::ClearShownMessageBoxes();
  const std::string longName(300, 'a');
  PlayMovie(longName.c_str(), 0);
  EXPECT_EQ(gMoviePlayer, nullptr);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MovieCommandTest, SecondMovieReplacesTheFirstAndSkipVariablesAreChecked) {
  Movie("mvtest2.pak", 32, 30);
  PlayMovie("mvtest", 250);
  ASSERT_NE(gMoviePlayer, nullptr);
  EXPECT_EQ(gMoviePlayer->skipVariable, 250);
  // Kept for comparing addresses; it must not be read through once the second PlayMovie has
  // replaced the player.
  const MoviePlayer* first = gMoviePlayer;
  PlayMovie("mvtest", 5000);
  ASSERT_NE(gMoviePlayer, nullptr);
  EXPECT_NE(gMoviePlayer, first);
  EXPECT_EQ(gMoviePlayer->skipVariable, 0) << "outside the system variables: skippable";
  EXPECT_EQ(gMovieRunning, 1);
}

TEST_F(MovieCommandTest, PauseTwiceResumesAndStopLeavesTheFlagClear) {
  Movie("mvtest2.pak", 32, 30);
  PlayMovie("mvtest", 0);
  ASSERT_NE(gMoviePlayer, nullptr);
  // The return value is 1 for pausing and for resuming alike, so gMovieRunning is what tells the
  // two apart.
  EXPECT_EQ(ToggleMoviePause(gMoviePlayer), 1);
  EXPECT_EQ(gMovieRunning, 0);
  EXPECT_EQ(ToggleMoviePause(gMoviePlayer), 1);
  EXPECT_EQ(gMovieRunning, 1);
  StopMovie(gMoviePlayer);
  EXPECT_EQ(gMovieRunning, 0);
  // Stopping drops the media but leaves the player object itself, which TearDown then deletes.
  EXPECT_EQ(gMoviePlayer->media, nullptr);
  EXPECT_EQ(PollMovieEvents(gMoviePlayer), 0) << "a stopped player has no events";

  // A player that was initialised but never opened a movie has to get through the same calls
  // without starting anything.
  MoviePlayer never;
  MovieObjectInit(&never);
  StopMovie(&never);
  EXPECT_EQ(gMovieRunning, 0);
  EXPECT_EQ(ToggleMoviePause(&never), 1);
  EXPECT_EQ(gMovieRunning, 0) << "nothing to pause or run";
  FitMovieWindow(&never, nullptr);
  EXPECT_EQ(SetMovieVolume(&never, 128), 1);
}

}  // namespace
