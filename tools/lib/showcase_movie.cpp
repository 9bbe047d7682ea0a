// The showcase's movie page: full screen through the movie player, then a movie texture object.
#include "lib/showcase_movie.h"

#include <string>

#include "graphics/api.h"
#include "graphics/movie.h"
#include "lib/movie_writer.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace kvtool {

namespace {

constexpr int32_t kMovieSlot = 900, kMovieObject = 900;

// Pumps the window's messages; true when a key or a click asks to skip, quit when it closes.
bool Pump(bool* quit) {
  bool skip = false;
  plat::Message msg{};
  while (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (msg.message == plat::WM_QUIT) *quit = true;
    if (msg.message == plat::WM_KEYDOWN || msg.message == plat::WM_LBUTTONDOWN) skip = true;
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
  }
  return skip;
}

}  // namespace

bool ShowMoviePage(plat::WindowHandle window) {
  const std::string folder = plat::GetCurrentDirectory();
  MovieOptions full;
  full.width = 640;
  full.height = 360;
  full.frames = 30;
  MovieOptions overlay;
  overlay.width = 200;
  overlay.height = 120;
  overlay.frames = 40;
  overlay.tone = false;
  if (!WriteMovie(plat::ResolvePath("showcase0.pak", true), full) ||
      !WriteMovie(plat::ResolvePath("showcase1.pak", true), overlay)) {
    return false;
  }
  // Full screen with sound; the pass draws the frames as the game's message loop does.
  MoviePlayer player;
  MovieObjectInit(&player);
  if (!StartMovie(&player, "showcase0.pak", window, 256)) return false;
  bool quit = false;
  const uint64_t deadline = plat::NowMs() + 20000;
  while (!quit && plat::NowMs() < deadline) {
    if (Pump(&quit) || PollMovieEvents(&player)) break;
    plat::Rect client{};
    if (plat::GetClientRect(window, &client)) DrawMovieScreen(&player, client, window);
    plat::SleepMs(5);
  }
  StopMovie(&player);
  if (quit) return true;

  // A movie texture on an object over the scene, until its last frame stays.
  if (!CreateMovieTexture(kMovieSlot, "showcase1.pak")) return false;
  CreateTextureObject(kMovieObject, kMovieSlot, 40, 1);
  SetObjectRect(kMovieObject, 780, 470, 0, 0, 200, 120);
  for (int frame = 0; !quit && GetMovieTextureState(kMovieSlot) != 0 && frame < 2000; ++frame) {
    Pump(&quit);
    FillMovieTextures();
    RenderFrame(frame == 0, 0, 1);
    PresentFrame(1280, 720);
    plat::SleepMs(10);
  }
  return true;
}

}  // namespace kvtool
