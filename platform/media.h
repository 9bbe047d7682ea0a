// Movies on GStreamer: the player behind the full-screen movie and the frame source of movie textures.
//
// What it offers: a player opens a native file path in one of two ways. Full-screen play decodes
// picture and sound in step with the clock of the stream (the sound goes to GStreamer's own audio
// sink, in headless mode to a sink that keeps time without a device); the newest picture waits in
// a latest-frame slot for the main thread. Frame play decodes the picture only, ahead of time into
// a short queue, and the main thread takes the frame due at a time of its own clock. The format is
// found from the content, never from the name (the game's movie files all end in ".pak").
//
// Rules: main thread only, except that GStreamer's threads fill the slots behind these calls. The
// main thread alone reads frames, uploads and draws; nothing here touches OpenGL. GStreamer starts
// once per process, at the first open (MediaStartup); when it cannot start every open fails.
// Pictures are B, G, R, A bytes (0xAARRGGBB words), rows top row first, 4 x width bytes a row.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

// Starts GStreamer on the first call; later calls answer the first one's result.
bool MediaStartup();
bool MediaStarted();  // whether a start was made and succeeded

struct MediaPlayer;
enum MediaMode : int32_t { kMediaFullScreen = 0, kMediaFrames = 1 };
// Opens and prerolls a file (RenderFile): null when it cannot be played or holds no video stream.
// Full-screen players wait paused; frame players start decoding at once.
MediaPlayer* MediaOpen(const char* nativePath, MediaMode mode);
// Stops and frees (the streaming threads are joined before it returns); null is harmless.
void MediaClose(MediaPlayer* player);
bool MediaRun(MediaPlayer* player);    // playing (Run)
bool MediaPause(MediaPlayer* player);  // paused (Pause)
bool MediaStop(MediaPlayer* player);   // back to the start, no thread running (Stop)
// The linear sound volume, 0 silence to 1 full (put_Volume); frame players have no sound.
bool MediaSetVolume(MediaPlayer* player, double linear);
double MediaGetVolume(MediaPlayer* player);

enum MediaEvent : int32_t { kMediaEventNone = 0, kMediaEventEnd = 1, kMediaEventError = 2 };
// The next end or error message of the player's bus, without waiting (GetEvent); other messages
// on the way are released unread. `why` (optional) receives an error's text.
MediaEvent MediaPollEvent(MediaPlayer* player, std::string* why);
// The picture size once prerolled.
bool MediaFrameSize(MediaPlayer* player, int32_t* width, int32_t* height);

// A picture owned by the player, valid until the player's next frame call or its close.
struct MediaFrame {
  const uint8_t* bgra = nullptr;
  int32_t width = 0, height = 0;
  int64_t timeMs = 0;  // the picture's time in the stream
};
// Full-screen players: the newest picture delivered; false before the first one. `fresh` tells
// whether it arrived since the last call.
bool MediaLatestFrame(MediaPlayer* player, MediaFrame* out, bool* fresh);
// Frame players: the picture due at `timeMs` of the stream, pictures that are late skipped to it.
enum MediaFrameResult : int32_t { kMediaFrameKept = 0, kMediaFrameNew = 1, kMediaFrameEnd = 2 };
// kMediaFrameNew with the new picture in out; kMediaFrameKept when the shown one is still due (or
// the next has not been decoded yet); kMediaFrameEnd once the stream has ended or failed and no
// picture is left (the last one stays readable through out).
MediaFrameResult MediaFrameAt(MediaPlayer* player, int64_t timeMs, MediaFrame* out);

// The hand-off of the newest picture from a streaming thread to the main thread: the producer
// copies a picture in under the lock, the consumer swaps it out, so neither waits on the other
// for longer than a copy and no memory is allocated once the size is settled.
class MediaFrameSlot {
 public:
  // Any thread: keeps a copy of a picture (pitch bytes a row), replacing one not yet taken.
  void Put(const uint8_t* bgra, int32_t width, int32_t height, int32_t pitch, int64_t timeMs);
  // Consumer: true when a picture arrived since the last take; it is then in front().
  bool Take();
  bool HasFront() const { return frontWidth_ > 0; }
  MediaFrame Front() const;
  void Clear();

 private:
  std::mutex lock_;
  std::vector<uint8_t> back_;
  int32_t backWidth_ = 0, backHeight_ = 0;
  int64_t backTime_ = 0;
  bool fresh_ = false;
  // Consumer side only.
  std::vector<uint8_t> front_;
  int32_t frontWidth_ = 0, frontHeight_ = 0;
  int64_t frontTime_ = 0;
};

}  // namespace plat
