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

// Interface sounds: 0 hover, 1 decide, 2 cancel, 3 refused, 4 page; 8905 save or choice done.
void PlaySystemSe0();
void PlaySystemSe1();
void PlaySystemSe2();
void PlaySystemSe3();
void PlaySystemSe4();
void PlaySystemSe8905();
void PlayVoice(int32_t channel, int32_t character, int32_t speaker, int32_t number, int32_t volume, int32_t loop,
               int32_t noRecord);
void RestoreSecondVoiceVolume();
int32_t IsVoiceDone(int32_t channel, int32_t withInput, int32_t force);
int32_t IsCharacterVoiceMuted(int32_t character);
int32_t GetBgmLevel(int32_t side);
int32_t GetCurrentBgm();
