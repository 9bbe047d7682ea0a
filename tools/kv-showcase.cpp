// kv-showcase: opens the game window and shows objects of every kind through the graphics layer
// until the window is closed (or for --frames N), optionally writing the last frame as a PNG.
//   kv-showcase [--text] [--frames N] [--png out.png]      (KV_HEADLESS=1: no display needed)
//   kv-showcase --input [--frames N] [--png out.png]   the input scene (lib/showcase_input.h)
//   kv-showcase --window [--game DIR] [--frames N] [--png out.png]   the message window on the
//                                                   sample game (lib/showcase_window.h)
// --text shows the text scene (tagged text in a text window) instead of the object kinds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "graphics/api.h"
#include "lib/image_showcase.h"
#include "lib/showcase_input.h"
#include "lib/showcase_loop.h"
#include "lib/showcase_movie.h"
#include "lib/showcase_stage.h"
#include "lib/showcase_weather.h"
#include "lib/showcase_text.h"
#include "lib/showcase_window.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "platform/window.h"

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--input")) return kvtool::RunInputShowcase(argc - 1, argv + 1);
  if (argc > 1 && !std::strcmp(argv[1], "--window")) return kvtool::RunWindowShowcase(argc - 1, argv + 1);
  if (kvtool::WantsStageShowcase(argc, argv)) return kvtool::RunStageShowcase(argc, argv);
  if (kvtool::WantsWeatherShowcase(argc, argv)) return kvtool::RunWeatherShowcase(argc, argv);
  long frames = -1;
  std::string png;
  bool text = false;
  for (int i = 1; i < argc; ++i) {
    if (kvtool::TakeShowcaseFrameOption(argc, argv, &i, &frames, &png)) continue;
    if (!std::strcmp(argv[i], "--text")) {
      text = true;
    } else {
      std::fprintf(stderr, "usage: kv-showcase [--text] [--frames N] [--png out.png]\n");
      return 2;
    }
  }
  // The scene's files live in a folder of their own for the run.
  const std::string folder = kvtool::MakeShowcaseRunFolder();
  if (folder.empty()) return 1;
  std::filesystem::current_path(folder);
  if (!(text ? kvtool::WriteTextShowcaseFiles(folder) : kvtool::WriteShowcaseFiles(folder + "/gcn"))) return 1;

  int result = 1;
  plat::LoadTestHooksFromEnvironment();
  if (plat::InitWindowSystem()) {
    plat::WindowHandle window = kvtool::OpenShowcaseWindow("KvShowcase", "kv-showcase", kvtool::ShowcaseWindowProc);
    const bool device = window && CreateGraphicsDevice(window, 1280, 720, 1280, 720, 0, nullptr, 1, 1, 1) == 1;
    if (device) {
      SetGraphicsFolder("gcn");
      if (text ? kvtool::BuildTextShowcaseScene() : kvtool::BuildShowcaseScene()) {
        result = text || kvtool::ShowMoviePage(window) ? 0 : 1;
        kvtool::RunShowcaseFrames(frames, 10, [text](long frame) {
          text ? kvtool::AnimateTextShowcase(static_cast<int>(frame)) : kvtool::AnimateShowcase(static_cast<int>(frame));
        });
        if (!png.empty() && !plat::CaptureLastFrame(png)) result = 1;
      }
    }
    kvtool::CloseShowcaseWindow(window, device);
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return result;
}
