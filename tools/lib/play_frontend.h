// kv-play's front-end scene: BGM, SE slots and voices through the game's sound front end.
#pragma once
#include <string>

namespace kvtool {

struct FrontEndSceneOptions {
  bool stepped = false;   // no device: the mixer is stepped by the program
  std::string capture;    // also write the mixed output here as a WAV file
};

// Writes the scene's archives into a private game folder, starts sound there with InitSound and
// plays, frame by frame: BGM 1, a looping SE slot fading in and out, a voice ducked by a second
// voice of the same character, and a cross-fade to BGM 3; prints the channel volumes as it goes.
// The exit code: 0, or 1 without a sound device.
int PlayFrontEndScene(const FrontEndSceneOptions& options);

}  // namespace kvtool
