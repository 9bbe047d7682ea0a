// Writer of small movies for tests and the sample game, on GStreamer's own encoders fed by appsrc:
// numbered frames of solid colours (a read-back pixel tells the frame) and a sine tone beside them.
#pragma once
#include <cstdint>
#include <string>

namespace kvtool {

enum class MovieContainer { kOggTheora, kWebmVp8, kAviVp8 };

struct MovieOptions {
  int32_t width = 64, height = 48;
  int32_t frames = 8;
  int32_t rate = 10;        // frames a second
  bool tone = true;         // a 440 Hz tone as long as the picture (Vorbis, or PCM in AVI)
  bool picture = true;      // false: the tone alone, in Ogg Vorbis (a file a movie player must refuse)
  MovieContainer container = MovieContainer::kOggTheora;
};

// The colour of frame i as 0xRRGGBB: 12 colours far apart, repeating.
uint32_t MovieFrameColour(int32_t frame);
// The number of the colour nearest to rgb, for reading a frame back from a picture.
int32_t NearestMovieFrameColour(uint32_t rgb);

// Encodes the movie into nativePath; false with *error when an element is missing or fails.
bool WriteMovie(const std::string& nativePath, const MovieOptions& options, std::string* error = nullptr);
// "ogg", "webm" or "avi"; false for another name.
bool ParseMovieContainer(const std::string& name, MovieContainer* out);

}  // namespace kvtool
