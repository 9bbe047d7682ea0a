// The movie tables without a player: the volume scale, the 16:9 fit, the file name by quality and
// edition, the command's volume by the sound switches, and the frame hand-off between threads
// (this area runs under ThreadSanitizer too; GStreamer stays out of it).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "graphics/movie.h"
#include "platform/media.h"
#include "scene/movie_command.h"

namespace {

// Checks the movie helpers against tables of inputs and results, then passes pictures through a
// MediaFrameSlot. Volumes of 0 to 256 become a level in hundredths of a decibel and then a linear
// factor, while the command's volume comes from the global gSettings. In the slot, Put offers a
// picture, Take makes the newest one current and Front shows it. The first test holds only while
// no test in the same program has opened a movie.
TEST(MovieTables, GStreamerWaitsForTheFirstMovie) {
  EXPECT_FALSE(plat::MediaStarted()) << "nothing in this program has opened a movie";
}

TEST(MovieTables, VolumeScale) {
  struct Case {
    int32_t volume, level;
    double linear;
  };
  // The level is 2000 x log10(volume / 256) without its fraction: 128 gives -602.06, so -602, and
  // 255 gives -3.4, so -3. Volumes above 256 count as 256; zero and below give the floor of
  // -10000.
  const Case cases[] = {{256, 0, 1.0},       {255, -3, 0.99655}, {128, -602, 0.50003}, {1, -4816, 0.00390},
                        {0, -10000, 0.0},    {-5, -10000, 0.0},  {300, 0, 1.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(MovieVolumeLevel(c.volume), c.level) << c.volume;
    EXPECT_NEAR(MovieLinearVolume(MovieVolumeLevel(c.volume)), c.linear, 1e-4) << c.volume;
  }
  EXPECT_FLOAT_EQ(MovieLog10(1000.0f), 3.0f);
  // 0.01f is not exactly 0.01, so the expected side widens the same float; the double literal 0.01
  // would give another logarithm.
  EXPECT_DOUBLE_EQ(MovieLog10Double(0.01f), std::log10(static_cast<double>(0.01f)));
}

TEST(MovieTables, SixteenByNineFit) {
  struct Case {
    plat::Rect client, video;
  };
  // The larger 16:9 area that fits is centred. 1280 wide needs 720 rows, leaving (1024 - 720) / 2
  // = 152 above; 1080 high needs 1920 columns, leaving (2560 - 1920) / 2 = 320 at the left. The
  // last row shows that the client's own offset is kept.
  const Case cases[] = {
      {{0, 0, 1280, 1024}, {0, 152, 1280, 872}},
      {{0, 0, 1280, 720}, {0, 0, 1280, 720}},
      {{0, 0, 1024, 768}, {0, 96, 1024, 672}},
      {{0, 0, 2560, 1080}, {320, 0, 2240, 1080}},
      {{10, 20, 1290, 740}, {10, 20, 1290, 740}},
  };
  for (const Case& c : cases) {
    const plat::Rect r = FitMovieRect(c.client);
    EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
              std::vector<int32_t>({c.video.left, c.video.top, c.video.right, c.video.bottom}))
        << c.client.right << "x" << c.client.bottom;
  }
}

TEST(MovieTables, FileNameByQualityAndEdition) {
  struct Case {
    int32_t movLv, firstEdition;
    const char* file;
  };
  // The digit added to the name is 2 minus the level, and a level out of range, such as 7, is
  // treated as 0.
  const Case cases[] = {{0, 0, "mv002.pak"}, {1, 0, "mv001.pak"},     {2, 0, "mv000.pak"},     {7, 0, "mv002.pak"},
                        {0, 1, "AM\\mv002.pak"}, {1, 1, "AM\\mv001.pak"}, {2, 1, "AM\\mv000.pak"}, {7, 1, "AM\\mv002.pak"}};
  for (const Case& c : cases) {
    char out[64];
    ASSERT_TRUE(MovieFileName("mv00", c.movLv, c.firstEdition, out, sizeof out));
    EXPECT_STREQ(out, c.file) << c.movLv << " " << c.firstEdition;
  }
  char small[10];
  EXPECT_FALSE(MovieFileName("mv00", 0, 1, small, sizeof small)) << "\"AM\\mv002.pak\" needs 14 bytes";
  // "mv02.pak" takes 8 characters and the zero, 9 of the 10 bytes.
  EXPECT_TRUE(MovieFileName("mv0", 0, 0, small, sizeof small));
}

TEST(MovieTables, CommandVolumeFollowsTheSoundSwitches) {
  struct Case {
    int32_t allSound, bgm, allVol, bgmVol, volume;
  };
  // The two volumes multiply on the 256 scale: 195 x 134 / 256 = 102.07, so 102. Either switch at
  // 0 silences the movie, and the result stays within 0 to 256.
  const Case cases[] = {{1, 1, 256, 256, 256}, {1, 1, 195, 134, 102}, {1, 1, 128, 256, 128},
                        {0, 1, 256, 256, 0},   {1, 0, 256, 256, 0},   {1, 1, 400, 256, 256}, {1, 1, -20, 256, 0}};
  for (const Case& c : cases) {
    gSettings.allSound = c.allSound;
    gSettings.bgm = c.bgm;
    gSettings.allVolume = c.allVol;
    gSettings.bgmVolume = c.bgmVol;
    EXPECT_EQ(MovieCommandVolume(), c.volume) << c.allSound << c.bgm << " " << c.allVol << " " << c.bgmVol;
  }
  // gSettings is shared by the whole program, so the values of the last row must not remain.
  ResetSettings();
}

// A plain producer thread hands pictures over while the consumer takes them: each taken picture
// is whole (every byte of one frame's number) and the numbers only grow.
TEST(MovieFrameSlot, HandOffBetweenThreads) {
  plat::MediaFrameSlot slot;
  constexpr int32_t kW = 32, kH = 8, kPitch = kW * 4 + 4, kFrames = 2000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    std::vector<uint8_t> picture(kPitch * kH);
    for (int32_t i = 1; i <= kFrames; ++i) {
      // The fill is the low byte of the frame number, 44 for frame 300, so a picture mixed from
      // two neighbouring frames shows.
      std::memset(picture.data(), i & 0xFF, picture.size());
      slot.Put(picture.data(), kW, kH, kPitch, i);
    }
    done = true;
  });
  int64_t last = 0;
  int32_t taken = 0;
  for (;;) {
    // Read before Take on purpose. If it is true, the last Put is already done and this Take gets
    // it; read afterwards, the final picture could arrive between the two and be missed.
    const bool finished = done.load();
    if (slot.Take()) {
      const plat::MediaFrame f = slot.Front();
      ASSERT_GT(f.timeMs, last);
      ASSERT_EQ(f.width, kW);
      for (int32_t b = 0; b < kW * kH * 4; ++b) ASSERT_EQ(f.bgra[b], static_cast<uint8_t>(f.timeMs & 0xFF)) << b;
      last = f.timeMs;
      ++taken;
    }
    if (finished) break;
  }
  producer.join();
  EXPECT_EQ(last, kFrames) << "the newest picture is the one left";
  // The producer never waits, so pictures may be replaced before they are taken and no higher
  // count is certain.
  EXPECT_GE(taken, 1);
}

TEST(MovieFrameSlot, KeepsRowsByPitchAndIgnoresBadPictures) {
  plat::MediaFrameSlot slot;
  EXPECT_FALSE(slot.Take());
  // Each row is 8 bytes of picture and 4 of filler; a 99 in the result would mean that the pitch
  // was ignored.
  const uint8_t rows[2 * 12] = {1, 2, 3, 4, 5, 6, 7, 8, 99, 99, 99, 99, 9, 10, 11, 12, 13, 14, 15, 16, 99, 99, 99, 99};
  slot.Put(rows, 2, 2, 12, 40);
  // Four pixels need 16 bytes, more than the pitch of 12.
  slot.Put(rows, 4, 2, 12, 41);  // a pitch shorter than the row: refused
  slot.Put(nullptr, 2, 2, 8, 42);
  // The refused pictures must not displace the waiting one, so frame 40 is still there to take.
  ASSERT_TRUE(slot.Take());
  EXPECT_FALSE(slot.Take()) << "nothing new";
  const plat::MediaFrame f = slot.Front();
  EXPECT_EQ(f.timeMs, 40);
  EXPECT_EQ(std::vector<uint8_t>(f.bgra, f.bgra + 16),
            std::vector<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  slot.Clear();
  EXPECT_FALSE(slot.HasFront());
}

}  // namespace
