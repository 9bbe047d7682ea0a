// kv-showcase: opens the game window and shows objects of every kind through the graphics layer
// until the window is closed (or for --frames N), optionally writing the last frame as a PNG.
//   kv-showcase [--text] [--frames N] [--png out.png]      (KV_HEADLESS=1: no display needed)
//   kv-showcase --input [--frames N] [--png out.png]   the input scene (lib/showcase_input.h)
//   kv-showcase --window [--game DIR] [--frames N] [--png out.png]   the message window on the
//                                                   sample game (lib/showcase_window.h)
// --text shows the text scene (tagged text in a text window) instead of the object kinds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "graphics/api.h"
#include "lib/image_showcase.h"
#include "lib/showcase_input.h"
#include "lib/showcase_movie.h"
#include "lib/showcase_stage.h"
#include "lib/showcase_text.h"
#include "lib/showcase_window.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "platform/window.h"

namespace {

intptr_t Proc(plat::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  if (m == plat::WM_CLOSE) {
    plat::PostQuitMessage(0);
    return 0;
  }
  return plat::DefWindowProc(w, m, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && !std::strcmp(argv[1], "--input")) return kvtool::RunInputShowcase(argc - 1, argv + 1);
  if (argc > 1 && !std::strcmp(argv[1], "--window")) return kvtool::RunWindowShowcase(argc - 1, argv + 1);
  if (kvtool::WantsStageShowcase(argc, argv)) return kvtool::RunStageShowcase(argc, argv);
  long frames = -1;
  std::string png;
  bool text = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::strtol(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--text")) {
      text = true;
    } else if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
      png = std::filesystem::absolute(argv[++i]).string();
    } else {
      std::fprintf(stderr, "usage: kv-showcase [--text] [--frames N] [--png out.png]\n");
      return 2;
    }
  }
  // The scene's files live in a folder of their own for the run.
  std::string folder = (std::filesystem::temp_directory_path() / "kv-showcase-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;
  std::filesystem::current_path(folder);
  if (!(text ? kvtool::WriteTextShowcaseFiles(folder) : kvtool::WriteShowcaseFiles(folder + "/gcn"))) return 1;

  int result = 1;
  plat::LoadTestHooksFromEnvironment();
  if (plat::InitWindowSystem()) {
    plat::RegisterWindowClass("KvShowcase", Proc, 0);
    plat::Rect r{0, 0, 1280, 720};
    plat::AdjustWindowRect(&r, 0x92CB0000u, false);
    plat::WindowHandle window = plat::CreateWindow("KvShowcase", "kv-showcase", 0x92CB0000u, 40, 40, r.right - r.left,
                                                   r.bottom - r.top, nullptr, nullptr);
    if (window && CreateGraphicsDevice(window, 1280, 720, 1280, 720, 0, nullptr, 1, 1, 1) == 1) {
      SetGraphicsFolder("gcn");
      if (text ? kvtool::BuildTextShowcaseScene() : kvtool::BuildShowcaseScene()) {
        result = text || kvtool::ShowMoviePage(window) ? 0 : 1;
        plat::Message msg{};
        for (long frame = 0; frames < 0 || frame < frames; ++frame) {
          bool quit = false;
          while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
            if (msg.message == plat::WM_QUIT) quit = true;
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
          }
          if (quit) break;
          text ? kvtool::AnimateTextShowcase(static_cast<int>(frame)) : kvtool::AnimateShowcase(static_cast<int>(frame));
          RenderFrame(frame == 0, 0, 1);
          PresentFrame(1280, 720);
          plat::SleepMs(10);
        }
        if (!png.empty() && !plat::CaptureLastFrame(png)) result = 1;
      }
      ReleaseAllGraphics(1);
      ReleaseGraphicsDevice();
    }
    if (window) plat::DestroyWindow(window);
    plat::ShutdownWindowSystem();
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return result;
}
