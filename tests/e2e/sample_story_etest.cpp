// The whole program, headless on the driven clock, plays the sample story from the command line
// ("- 2001 - 0"): the script runs with the game command table; the background, the character and
// the window come up (captures at frames 400 and 1200, the rules' colours at fixed points), with
// BGM and voice in the audio capture, and no box on the way but the quit question of the scripted
// exit.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_process.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // Red, green, blue at a client point (below the 20-pixel menu bar of the capture).
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y + 20) * w + x) * 4]; }
};

Picture LoadPng(const std::string& path) {
  Picture p;
  int channels = 0;
  if (unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &channels, 4)) {
    p.rgba.assign(data, data + static_cast<size_t>(p.w) * p.h * 4);
    stbi_image_free(data);
  }
  return p;
}

TEST(SampleStory, TheStoryPlaysFromTheCommandLineWithSoundAndWithoutABox) {
  kvtest::TempDir dir;
  ASSERT_TRUE(kvtest::WriteText(dir / "placeholder", ""));
  const std::string log = dir / "stderr.txt", boxes = dir / "boxes.txt", png = dir / "frame.png",
                    wav = dir / "audio.wav";
  kvtest::GameProcess run(std::string(KV_BINARY_DIR) + "/sample-game", {"-", "2001", "-", "0"},
                          kvtest::IsolatedGameEnv(dir.path(), {{"KV_EXIT_AFTER_FRAMES", "1200"},
                                                               {"KV_CAPTURE_PNG", png},
                                                               {"KV_CAPTURE_AT", "400,1200"},
                                                               {"KV_AUDIO_CAPTURE", wav},
                                                               {"KV_MSGBOX_LOG", boxes}}),
                          log);
  ASSERT_EQ(run.Wait(280), 0) << ReadText(log);
  const std::vector<std::string> shown = kvtest::SplitLines(ReadText(boxes));
  ASSERT_EQ(shown.size(), 1u) << ReadText(boxes);
  EXPECT_EQ(shown[0].rfind("退出游戏", 0), 0u);
  // Frame 400: the background is in, the character half faded in, the window open.
  const Picture early = LoadPng(std::string(dir / "frame") + "-400.png");
  ASSERT_EQ(early.w, 1280);
  // Frame 1200: the second page; the sky of background 10, the building behind, the character
  // whole at the centre, the dark window at the bottom.
  const Picture late = LoadPng(png);
  ASSERT_EQ(late.w, 1280);
  ASSERT_EQ(late.h, 740);
  EXPECT_GT(late.At(200, 20)[2], 200);
  EXPECT_LT(late.At(200, 20)[0], 120);
  EXPECT_GT(late.At(300, 280)[0], 170);
  EXPECT_LT(late.At(640, 380)[0], 60);
  EXPECT_GT(late.At(640, 380)[2], 140);
  EXPECT_GT(early.At(640, 380)[0], late.At(640, 380)[0] + 10);  // still fading in at 400
  for (int c = 0; c < 3; ++c) EXPECT_LT(late.At(900, 620)[c], 70) << c;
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
