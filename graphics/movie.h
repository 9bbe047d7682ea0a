// Movies: the one full-screen movie player and the records of movie textures.
//
// The movie command creates the player, StartMovie runs it, the message loop polls its end and
// draws its frames (DrawMovieScreen) while the game stands still, the window procedure and the
// menu pause it and re-fit it. Movie textures (texture slots of type 2) each own one of eight
// records; FillMovieTextures, once per drawn frame before the scene is rendered, copies each
// record's due frame into its texture. Main thread only.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace plat {
struct MediaPlayer;
struct MediaFrame;
struct GpuTexture;
}  // namespace plat

// The one movie player: the platform player stands in for the graph and its four interfaces
// (control, events, video window, audio). The movie command's record adds the skip variable, a
// system-variable number that decides whether the player may skip the movie.
struct MoviePlayer {
  plat::MediaPlayer* media = nullptr;
  plat::Rect videoRect{};                   // the fitted picture in the client area
  plat::GpuTexture* screenTexture = nullptr;  // the current frame, for the full-screen pass
  int32_t textureWidth = 0, textureHeight = 0;
  int32_t skipVariable = 0;
};
extern MoviePlayer* gMoviePlayer;
extern int32_t gMovieRunning;  // 1 while the movie runs and is not paused

void MovieObjectInit(MoviePlayer* player);
void MovieObjectDestroy(MoviePlayer* player);
// Destroys the player, and frees it when bit 0 of flags is set.
void MovieObjectDelete(MoviePlayer* player, uint32_t flags);
// Opens the file (a program path), sets the volume (0..256), fits the picture to the window's
// client area and runs: 1 when running, 0 on failure.
int32_t StartMovie(MoviePlayer* player, const char* fileName, plat::WindowHandle window, int32_t volume);
// Silences, stops and releases everything; the running flag is 0 afterwards.
void StopMovie(MoviePlayer* player);
int32_t ToggleMoviePause(MoviePlayer* player);
int32_t SetMovieVolume(MoviePlayer* player, int32_t volume);
void FitMovieWindow(MoviePlayer* player, plat::WindowHandle window);
// 1 when the pending event was the end of the movie (an error ends it as well).
int32_t PollMovieEvents(MoviePlayer* player);

// The volume scale: 0..256 to hundredths of a decibel (256 gives 0; 0 and below -10000).
int32_t MovieVolumeLevel(int32_t volume);
// The player's linear volume for a level in hundredths of a decibel (-10000 gives 0).
double MovieLinearVolume(int32_t hundredthsDb);
// The 16:9 fit of the picture in a client rectangle.
plat::Rect FitMovieRect(const plat::Rect& client);
// Two log10 routines of a float.
float MovieLog10(float v);
double MovieLog10Double(float v);

// The full-screen pass: the current frame into the fitted rectangle of the client area, black
// around it, and present. 1 when a frame was presented.
int32_t DrawMovieScreen(MoviePlayer* player, const plat::Rect& client, plat::WindowHandle window);
// The same pass with a given frame (null: the one uploaded before), for any player.
int32_t DrawMovieFrame(MoviePlayer* player, const plat::MediaFrame* frame, const plat::Rect& client,
                       plat::WindowHandle window);

// Movie textures.
constexpr int32_t kMovieRecordCount = 8;
struct MovieRecord {
  uint8_t State;          // 1 while frames remain, 0 at the end, on an error, or when free
  uint8_t Open;           // the record belongs to a texture
  uint32_t Format;        // the texture's format
  int32_t Width, Height;  // the frame size
  int32_t Slot;           // the texture slot it fills, found at the first fill (-1 before)
  uint64_t OpenMs;        // the clock at the open: frames follow the clock from there
  plat::MediaPlayer* Source;
};
extern MovieRecord gMovieRecords[kMovieRecordCount];

// The state byte of the record of a movie texture slot; 0 for any other slot.
int32_t GetMovieTextureState(int32_t slot);
int32_t GetMovieTextureStateImpl(int32_t record);
// Opens a movie for a texture format: the record number 0..7 with the frame size written, or 8
// when the file cannot be played or all records are in use.
int32_t OpenMovieSource(const char* fileName, int32_t* width, int32_t* height, uint32_t format);
// The frame source's second entry; nothing calls it.
int32_t OpenMovieSourceAlt(const char* fileName);
// Zeroes one movie record (and closes its source).
void ClearMovieRecord(int32_t record);
// Once per drawn frame, before RenderFrame: each open record's due frame into its texture.
void FillMovieTextures();
// One record's fill (FillMovieTextures calls it for every open record); 1 when a frame was copied.
int32_t FillMovieTexture(int32_t record);
// A picture (B, G, R, A rows, 4 x width bytes a row) converted into a movie texture slot's tiles.
int32_t UploadMovieFrame(int32_t slot, const uint8_t* bgra, int32_t width, int32_t height);
