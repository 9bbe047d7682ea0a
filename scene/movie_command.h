// The movie command: a full-screen movie for the movie-quality setting and the script's edition.
#pragma once
#include <cstdint>

// The volume a movie plays at: all_vol x bgm_vol / 256 (0..256) with both sound switches on, else 0.
int32_t MovieCommandVolume();
// The movie file for a name, the "mov_lv" setting and the edition ("%s2.pak", "AM\%s1.pak", ...);
// false when it does not fit size bytes.
bool MovieFileName(const char* name, int32_t movLv, int32_t firstEdition, char* out, uint32_t size);
// Starts a movie (voices and sound effects stop); success shows in gMovieRunning. skipVariable is
// the system variable that must be set before a movie with a number of 200 or more may be skipped.
void PlayMovie(const char* name, int32_t skipVariable);
