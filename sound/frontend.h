// The sound front end the shell, the scripts and the screens call: start-up and shutdown, sound
// effects (fire-and-forget handles, interface sounds, the sixteen script SE slots), the four voice
// channels, the BGM channels with their cross-fade, the per-frame update and the sound blocks of
// the scene snapshot.
//
// Channel and slot records are plain fixed tables updated once a frame by UpdateSound; their fades
// count frames (durations in sixtieths of a second, converted at the frame rate and, for SE and
// BGM, scaled by the effect speed). Volumes are bytes 0..255 scaled by the settings "all_vol" and
// the kind's volume (0..256) on their way to the sound layer. Without a sound manager, or with
// one that found no device, nothing loads or plays and no missing-file box shows. Main thread only.
#pragma once
#include <cstdint>

#include "core/globals.h"

// ---- Start-up, shutdown, the frame ----

// Opens the sound archives and the sound device and loads the interface sounds; once, at start-up.
void InitSound();
// Frees the interface sounds, then the manager, then the archives, with their waits; once, at exit.
void ShutdownSound();
// Per-frame update: queued restarts, voices, SE slots and handles, the BGM channels, the drama
// marker. Nothing happens before InitSound.
void UpdateSound();

// ---- Sound effects (SE) ----

constexpr int32_t kSeSlotCount = 16;
constexpr int32_t kSeHandleCount = 8;
constexpr int32_t kUiSoundCount = 8;

// A cleared record (SeSlot{}, VoiceChannel{}, BgmChannel{}) is all zeros except its id, -1, and
// for BGM its number, -1: a zero id would name sound 0.
struct SeSlot {
  int32_t inUse;
  int32_t number;
  int32_t id = -1;     // sound id, -1 none
  int32_t counter;     // frames of the running fade
  int32_t fadeFrames;  // sixtieths of a second
  int32_t loop;
  int32_t volume;      // 0..255
  int32_t fadeStart;
  int32_t fadeTarget;
  int32_t stopAfterFade;
  int32_t loadedOnly;  // loaded by mode 1 and not started: the frame pass leaves it alone
  int32_t levelLeft;
  int32_t levelRight;
};

extern SeSlot gSeSlots[kSeSlotCount];
extern int32_t gSeHandles[kSeHandleCount];   // fire-and-forget effects, -1 free
extern int32_t gUiSoundIds[kUiSoundCount];   // the first five: SE 9211, 9212, 9213, 9214, 9015

// Volume byte sent for a slot or handle: volume x "all_vol" x "se_vol" / 65536, clamped.
int32_t SeSentVolume(int32_t volume);
// Volume of the interface sounds: ("all_vol" x "se_vol" x 255 / 256) / 255, clamped.
int32_t UiSoundVolume();

// Loads SE number into *id (streamed "SE_%04d.ogg", else static "SE_%04d.wav", this edition's
// archive first); -1 when absent, else LoadSound's result.
int32_t LoadSe(int32_t* id, int32_t number);
int32_t LoadAndPlaySe(int32_t* id, int32_t number, int32_t volume, int32_t loop, int32_t fadeMs);
void PlayLoadedSe(int32_t id, int32_t volume, int32_t loop);
int32_t PlayLoadedSeWithFade(int32_t id, int32_t volume, int32_t loop, int32_t fadeMs);
// Fire-and-forget on the first free handle (none free: dropped).
void PlaySe(int32_t number, int32_t volume);
// Mode 0 load and play, 1 load only; the sound id or -1.
int32_t StartSe(int32_t number, int32_t loop, int32_t volume, int32_t rawVolume, int32_t mode);
void StopAndFreeSound(int32_t id);
void PlaySystemSe0();
void PlaySystemSe1();
void PlaySystemSe2();
void PlaySystemSe3();
void PlaySystemSe4();
void PlaySystemSe8905();
void PlayTitleSe8905();
void PlaySystemSe8903();
// Frees every handle, stops every slot and zeroes all sixteen.
void StopAllSounds();

// Script SE slots. Modes: 0 load and play, 1 load only, 2 play what mode 1 loaded.
void StartSeSlot(int32_t slot, int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume, int32_t mode);
void StopSeSlot(int32_t slot, int32_t fadeFrames);
void FadeSeSlot(int32_t slot, int32_t target, int32_t frames);
int32_t IsSeSlotFadeDone(int32_t slot);
int32_t IsSeSlotPlaying(int32_t slot, int32_t keepWhenSkipping);
void FadeOutAllSeSlots(int32_t frames);
void ApplySeVolume(int32_t seVolume);
void SetSeEnabled(int32_t on, int32_t temporary);
// The frame pass over the handles and slots (part of UpdateSound).
void UpdateSeSlots();

// ---- Voices ----

constexpr int32_t kVoiceChannelCount = 4;

struct VoiceChannel {
  int32_t id = -1;     // sound id, -1 none
  int32_t character;
  int32_t speaker;     // first number of the file name
  int32_t number;      // second number of the file name, offset included
  int32_t volume;      // 0..255
  int32_t loop;
  int32_t counter;
  int32_t fadeFrames;  // sixtieths of a second
  int32_t fadeStart;
  int32_t fadeTarget;
  int32_t restoreVolume;  // volume to return to after ducking
  int32_t stopAfterFade;
  int32_t levelLeft;      // loudness of the last frame, for lip movement
  int32_t levelRight;
};

extern VoiceChannel gVoiceChannels[kVoiceChannelCount];
extern int32_t gVoiceNumberOffset;
extern int32_t gVoiceDefaultSpeaker;   // the running script's number
extern int32_t gVoiceScriptOverride;   // speaker used instead, -1 none
extern uint32_t gVoiceStartTime;       // milliseconds of the last voice start on channel 0
extern int32_t gVoiceSwitchCharacters[10];

int32_t MapVoiceCharacter(int32_t character);
// Channels outside 0..3 are reported and ignored by every call below.
void PlayVoice(int32_t channel, int32_t character, int32_t speaker, int32_t number, int32_t volume, int32_t loop,
               int32_t noRecord);
void StopVoice(int32_t channel, int32_t fadeFrames);
void FadeVoiceChannel(int32_t channel, int32_t frames, int32_t target);
void FadeOutAllVoices(int32_t frames);
void RestoreSecondVoiceVolume();
void ApplyVoiceVolume(int32_t voiceVolume);
int32_t IsVoiceDone(int32_t channel, int32_t withInput, int32_t force);
int32_t HasVoiceTimeElapsed(int32_t ms);
void SetVoiceEnabled(int32_t on, int32_t temporary);
void AddVoiceNumberOffset(int32_t d);
void SetVoiceSpeaker(int32_t speaker);
int32_t IsCharacterVoiceMuted(int32_t character);
void PlayVoiceSample(int32_t n, int32_t volume);
int32_t GetVoiceLevel(int32_t side);
// The frame pass over the four channels (part of UpdateSound).
void UpdateVoiceChannels();

// ---- BGM ----

constexpr int32_t kBgmChannelCount = 4;

struct BgmChannel {
  int32_t number = -1;  // BGM number, -1 none
  int32_t id = -1;      // sound id, -1 none
  int32_t state;       // 0 idle, 1 playing, 2 paused, 3 fading in, 4 fading out, 5 volume fade
  int32_t counter;
  int32_t fadeFrames;  // sixtieths of a second, at least 1
  int32_t loop;
  int32_t volume;      // 0..255
  int32_t fadeStart;
  int32_t fadeTarget;
  int32_t levelLeft;
  int32_t levelRight;
};

enum BgmState : int32_t {
  kBgmIdle = 0,
  kBgmPlaying = 1,
  kBgmPaused = 2,
  kBgmFadingIn = 3,
  kBgmFadingOut = 4,
  kBgmVolumeFade = 5,
};

extern BgmChannel gBgmChannels[kBgmChannelCount];
extern int32_t gCurrentBgmChannel;  // 0 or 1
extern int32_t gCurrentBgm;         // the number last asked for, -1 none
extern int32_t gCurrentBgmVolume;
extern int32_t gCurrentBgmLoop;
extern int32_t gPendingBgm;         // -1 none

// Volume byte sent for a channel: volume x "all_vol" x "bgm_vol" / 65536, clamped.
int32_t BgmSentVolume(int32_t volume);
int32_t PlayBgm(int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume, int32_t force, int32_t secondPart);
void CrossfadeToBgm(int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume, int32_t force,
                    int32_t evenWhenOff, int32_t secondPart);
void StartBgmChannel(int32_t channel, int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume,
                     int32_t force, int32_t secondPart);
int32_t StopBgm(int32_t fadeFrames);
void FadeOutBgmChannel(int32_t channel, int32_t frames);
void FadeBgmChannelVolume(int32_t channel, int32_t volume, int32_t frames);
void FadeBgmVolume(int32_t volume, int32_t frames);
void PauseBgmChannel(int32_t channel, int32_t pause);
int32_t PauseBgm(int32_t pause);
int32_t IsBgmStopped();
int32_t IsBgmSteady();
int32_t GetBgmLevel(int32_t side);
void ApplyBgmVolume(int32_t bgmVolume);
void SetBgmEnabled(int32_t on, int32_t temporary);
int32_t GetCurrentBgm();
void SetPendingBgm(int32_t number);
void PlayPendingBgm();
// The frame pass over the four channels (part of UpdateSound).
void UpdateBgmChannels();

// ---- Scene snapshot blocks ----
// Little-endian u32 fields at fixed offsets of the 9,268-byte scene snapshot.

constexpr uint32_t kSnapshotBgmOffset = 3836;          // 4 records x 4 fields, column by column
constexpr uint32_t kSnapshotSeOffset = 3900;           // 4 columns of 16 slots
constexpr uint32_t kSnapshotVoiceOffset = 4220;        // 6 columns of 4 channels
constexpr uint32_t kSnapshotVoiceSpeakerOffset = 4364;
constexpr uint32_t kSnapshotVoiceOffsetOffset = 4372;

// Writes the BGM, SE and voice blocks and the two voice words.
void SaveSoundSnapshot(uint8_t* snapshot);
// Step 9 of the snapshot restore: the BGM channels, then every sound stopped and the looping SE
// slots started again, then the voice channels stopped and the looping voices played again.
void RestoreSoundSnapshot(const uint8_t* snapshot);
// The two voice words of step 10: the default speaker and the number offset.
void RestoreVoiceSnapshotWords(const uint8_t* snapshot);
