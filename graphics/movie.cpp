// The full-screen movie player: start, stop, pause, volume, the 16:9 fit and the end poll.
#include "graphics/movie.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/report.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gpu.h"
#include "platform/media.h"

MoviePlayer* gMoviePlayer = nullptr;
int32_t gMovieRunning = 0;

namespace {

constexpr int32_t kSilence = -10000;
// The wide-name buffer of the file name: a longer name cannot be opened.
constexpr size_t kMaxMovieName = 260;

void SetLevel(MoviePlayer* player, int32_t volume) {
  plat::MediaSetVolume(player->media, MovieLinearVolume(MovieVolumeLevel(volume)));
}

// The video window's place: the fit of the window's client area (empty when it has none).
plat::Rect FitToWindow(plat::WindowHandle window) {
  plat::Rect client{};
  if (!window || !plat::GetClientRect(window, &client)) return plat::Rect{};
  return FitMovieRect(client);
}

}  // namespace

int32_t MovieVolumeLevel(int32_t volume) {
  if (volume <= 0) return kSilence;
  if (volume > 256) volume = 256;  // never a level above full
  return static_cast<int32_t>(100.0 * 20.0 * std::log10(static_cast<double>(volume) / 256.0));
}

double MovieLinearVolume(int32_t hundredthsDb) {
  if (hundredthsDb <= kSilence) return 0.0;
  if (hundredthsDb >= 0) return 1.0;
  return std::pow(10.0, hundredthsDb / 2000.0);
}

plat::Rect FitMovieRect(const plat::Rect& client) {
  const int32_t w = client.right - client.left, h = client.bottom - client.top;
  const int32_t a = w / 16, b = h / 9;
  if (a < b) {
    const int32_t top = client.top + (h - 9 * a) / 2;
    return plat::Rect{client.left, top, client.left + w, top + 9 * a};
  }
  const int32_t left = client.left + (w - 16 * b) / 2;
  return plat::Rect{left, client.top, left + 16 * b, client.top + h};
}

float MovieLog10(float v) { return std::log10(v); }
double MovieLog10Double(float v) { return std::log10(static_cast<double>(v)); }

void MovieObjectInit(MoviePlayer* player) {
  player->media = nullptr;
  player->videoRect = plat::Rect{};
  player->screenTexture = nullptr;
  player->textureWidth = player->textureHeight = 0;
}

void MovieObjectDestroy(MoviePlayer* player) { StopMovie(player); }

void MovieObjectDelete(MoviePlayer* player, uint32_t flags) {
  if (!player) return;
  MovieObjectDestroy(player);
  if (flags & 1u) delete player;
}

int32_t StartMovie(MoviePlayer* player, const char* fileName, plat::WindowHandle window, int32_t volume) {
  if (!player) return 0;
  StopMovie(player);
  // The name goes to the player as a native path; one that would not fit the wide buffer fails.
  if (!fileName || std::strlen(fileName) >= kMaxMovieName) return 0;
  const std::string native = plat::ResolvePath(fileName);
  if (native.empty()) return 0;
  player->media = plat::MediaOpen(native.c_str(), plat::kMediaFullScreen);
  if (!player->media) return 0;
  SetLevel(player, volume);
  plat::SleepMs(1);
  player->videoRect = FitToWindow(window);
  const bool running = plat::MediaRun(player->media);
  gMovieRunning = 1;
  return running ? 1 : 0;
}

void StopMovie(MoviePlayer* player) {
  if (player && player->media) {
    plat::MediaSetVolume(player->media, 0.0);
    plat::SleepMs(100);
    plat::MediaStop(player->media);
    plat::MediaClose(player->media);
    player->media = nullptr;
  }
  if (player) {
    plat::GpuRelease(player->screenTexture);
    player->screenTexture = nullptr;
    player->textureWidth = player->textureHeight = 0;
  }
  gMovieRunning = 0;
}

int32_t ToggleMoviePause(MoviePlayer* player) {
  if (!player || !player->media) return 1;
  if (gMovieRunning) {
    gMovieRunning = 0;
    plat::MediaPause(player->media);
  } else {
    gMovieRunning = 1;
    plat::MediaRun(player->media);
  }
  return 1;
}

int32_t SetMovieVolume(MoviePlayer* player, int32_t volume) {
  if (player && player->media) SetLevel(player, volume);
  return 1;
}

void FitMovieWindow(MoviePlayer* player, plat::WindowHandle window) {
  if (!player || !player->media) return;
  player->videoRect = FitToWindow(window);
}

int32_t PollMovieEvents(MoviePlayer* player) {
  if (!player || !player->media) return 0;
  std::string why;
  switch (plat::MediaPollEvent(player->media, &why)) {
    case plat::kMediaEventEnd:
      gMovieRunning = 0;
      return 1;
    case plat::kMediaEventError:
      // A stream that fails half way can never complete: it ends here as completion does.
      DebugLog("movie ended by an error: %s\n", why.c_str());
      gMovieRunning = 0;
      return 1;
    default:
      return 0;
  }
}
