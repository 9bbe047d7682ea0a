// Placeholder movie player: nothing plays, so the player stays absent.
#include "graphics/movie.h"

MoviePlayer* gMoviePlayer = nullptr;
int32_t gMovieRunning = 0;

void StopMovie(MoviePlayer*) { gMovieRunning = 0; }

void MovieObjectDelete(MoviePlayer* player, uint32_t flags) {
  StopMovie(player);
  if (flags & 1u) delete player;
}

int32_t ToggleMoviePause(MoviePlayer*) { return 1; }
int32_t SetMovieVolume(MoviePlayer*, int32_t) { return 1; }
void FitMovieWindow(MoviePlayer*, plat::WindowHandle) {}
int32_t PollMovieEvents(MoviePlayer*) { return 0; }

int32_t OpenMovieSource(const char*, int32_t*, int32_t*, uint32_t) { return 0; }
void ClearMovieRecord(int32_t) {}
