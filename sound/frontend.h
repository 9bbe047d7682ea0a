// The sound front end the shell and the frame tick call: start-up, shutdown, per-frame update.
#pragma once
#include <cstdint>

// Opens the sound archives and the sound device; called once by program start-up.
void InitSound();
// Stops every sound and releases the manager and the archives; called once at exit.
void ShutdownSound();
// Per-frame update of the BGM, voice and SE channels; nothing happens before InitSound.
void UpdateSound();

// Stops a voice channel: with frames, a fade to 0 that stops it; without, at once.
void StopVoice(int32_t channel, int32_t fadeFrames);
// Stops every sound-effect slot and frees its sound.
void StopAllSounds();
