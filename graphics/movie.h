// Full-screen movie playback (placeholder until the movie player is built: no movie ever runs).
#pragma once
#include <cstdint>

#include "platform/window.h"

// The one movie player; the movie command's record adds the skip variable, a system-variable
// number that decides whether the player may skip the movie.
struct MoviePlayer {
  int32_t skipVariable;
};
extern MoviePlayer* gMoviePlayer;
extern int32_t gMovieRunning;  // 1 while the movie runs and is not paused

void StopMovie(MoviePlayer* player);
// Destroys the player, and frees it when bit 0 of flags is set.
void MovieObjectDelete(MoviePlayer* player, uint32_t flags);
int32_t ToggleMoviePause(MoviePlayer* player);
int32_t SetMovieVolume(MoviePlayer* player, int32_t volume);
void FitMovieWindow(MoviePlayer* player, plat::WindowHandle window);
// 1 when the pending event was the end of the movie.
int32_t PollMovieEvents(MoviePlayer* player);

// Movie textures: the frame source is empty in this system (placeholders).
constexpr int32_t kMovieRecordCount = 8;
// Opens a movie for a texture format: the record number (8 or more: failure); the frame size is
// written only when the source knows it.
int32_t OpenMovieSource(const char* fileName, int32_t* width, int32_t* height, uint32_t format);
// Zeroes one movie record.
void ClearMovieRecord(int32_t record);
