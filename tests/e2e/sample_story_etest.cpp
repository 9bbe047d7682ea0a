// The whole program, headless on the driven clock, plays the sample story from the command line
// ("- 2001 - 0"): the script runs with the game command table, the background, the character and
// the first page come up with BGM and voice in the audio capture, and no box is shown on the way
// but the quit question of the scripted exit (and the window skin's pictures, which the sample
// game does not draw yet).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_process.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;

TEST(SampleStory, TheStoryPlaysFromTheCommandLineWithSoundAndWithoutABox) {
  kvtest::TempDir dir;
  ASSERT_TRUE(kvtest::WriteText(dir / "placeholder", ""));
  const std::string docs = dir / "docs", runtime = dir / "run";
  ASSERT_EQ(system(("mkdir -p '" + docs + "' '" + runtime + "'").c_str()), 0);
  const std::string log = dir / "stderr.txt", boxes = dir / "boxes.txt", png = dir / "frame.png",
                    wav = dir / "audio.wav";
  kvtest::GameProcess run(std::string(KV_BINARY_DIR) + "/sample-game", {"-", "2001", "-", "0"},
                          {{"KV_HEADLESS", "1"},
                           {"KV_DRIVEN_CLOCK", "1"},
                           {"KV_EXIT_AFTER_FRAMES", "1200"},
                           {"KV_CAPTURE_PNG", png},
                           {"KV_AUDIO_CAPTURE", wav},
                           {"KV_MSGBOX_LOG", boxes},
                           {"KV_DOCUMENTS_DIR", docs},
                           {"KV_REGISTRY_FILE", dir / "registry.ini"},
                           {"XDG_RUNTIME_DIR", runtime}},
                          log);
  ASSERT_EQ(run.Wait(280), 0) << ReadText(log);
  for (const std::string& line : kvtest::SplitLines(ReadText(boxes))) {
    if (line.find("sys_") != std::string::npos) continue;  // the window skin, not drawn yet
    EXPECT_EQ(line.rfind("退出游戏", 0), 0u) << line;
  }
  const std::string image = ReadText(png);
  ASSERT_GT(image.size(), 8u);
  EXPECT_EQ(image.substr(1, 3), "PNG");
  // The mixed output holds sound: BGM 1 from the first frame, then the first voice.
  const std::string audio = ReadText(wav);
  ASSERT_GT(audio.size(), 44u);
  int64_t energy = 0;
  for (size_t i = 44; i + 1 < audio.size(); i += 2) {
    const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(audio[i]) | (static_cast<uint8_t>(audio[i + 1]) << 8));
    energy += s < 0 ? -s : s;
  }
  EXPECT_GT(energy, 0);
}

}  // namespace
