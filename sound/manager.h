// The sound manager: the device, the list of sound objects with their ids, archive slots, masters.
//
// Every sound is named by an id from 0 to 1023; all operations take ids. The manager's list is
// changed only on the main thread, after the threads of the sound concerned have ended. The main
// thread never takes gSoundLock (the refill and repeat threads hold it around buffer work); it
// waits for a thread in 1 ms steps, owns and joins every thread and closes what the threads used.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include "platform/audio.h"
#include "platform/thread.h"

class ArchiveManager;
struct SoundObject;

// Results across the sound layer.
constexpr int32_t kSoundOk = 0;
constexpr int32_t kSoundFailed = 768;       // not found or failed
constexpr int32_t kSoundFadeStarted = 512;  // fade started or changed
constexpr int32_t kSoundIdCount = 1024;

struct PendingRestartNode {
  int32_t id;
  PendingRestartNode* next;
};

struct SoundManager {
  uint32_t ready;
  plat::SoundDevice* device;
  plat::SoundBuffer* primary;
  plat::SoundBuffer* keepAlive;
  SoundObject* head;
  SoundObject* tail;
  ArchiveManager* archives;
  std::array<uint32_t, 32> idBitmap;
  std::atomic<int32_t> currentBgm;  // read by the refill threads (voice dramas from 80)
  int32_t bgmVolume;
  uint8_t slotBgm, slotSe, slotVoice, slotBgm2, slotSe2, slotVoice2;
  uint8_t masterBgm, masterVoice, masterSe;
  uint8_t bgmChanging;
  int32_t voiceNumberA, voiceNumberB;
  // Sounds to restart after a fade-out; the fade threads add to it, the main thread takes it.
  PendingRestartNode* pendingRestarts;
  std::mutex pendingLock;
  plat::SoundListener* listener;
};

extern SoundManager* gSoundManager;
// Held by the refill and repeat threads while they touch a buffer; never by the main thread.
extern plat::CriticalSection* gSoundLock;

void CreateSoundManager(SoundManager* m, void* window, ArchiveManager* archives, uint8_t slotBgm,
                        uint8_t slotSe, uint8_t slotVoice, uint8_t slotBgm2, uint8_t slotSe2,
                        uint8_t slotVoice2, uint8_t masterBgm, uint8_t masterSe, uint8_t masterVoice,
                        int32_t use3d);
void DestroySoundManager(SoundManager* m);
SoundManager* NewSoundManager();             // a record for CreateSoundManager
void DeleteSoundManager(SoundManager* m);    // destroys and frees

int32_t FindFreeSoundId(SoundManager* m);
void MarkSoundId(SoundManager* m, int32_t id, int32_t used);
SoundObject* FindSound(SoundManager* m, int32_t id);

// Attenuation in hundredths of a decibel for a volume byte and a master level 0..10.
int32_t VolumeToAttenuation(float volume, int32_t master);
void SetSoundVolume(SoundManager* m, int32_t id, int32_t volume, int32_t master);
void ApplySoundMaster(SoundManager* m, int32_t id, int32_t master);
int32_t GetSoundVolume(SoundManager* m, int32_t id);
int32_t GetSoundLoopCount(SoundManager* m, int32_t id);
int32_t GetSoundEntry(SoundManager* m, int32_t id);
int32_t GetCurrentBgmNumber(SoundManager* m);

int32_t OggEntryExists(SoundManager* m, int32_t slot, const char* name);
void SetVoiceNumbering(SoundManager* m, int32_t a, int32_t b);

// 3-D operations (nothing in the game calls them).
void Init3DListener(SoundManager* m, float distanceFactor);
void Set3DListenerParams(SoundManager* m, float x, float y, float z);
void SetSoundPosition(SoundManager* m, int32_t id, float x, float y, float z);
int32_t Load3DSound(SoundManager* m, int32_t entry, float x, float y, float z);
void Play3DSound(SoundManager* m, int32_t id, int32_t loop);

// Pending restarts after a cross-fade (the queue the fade threads fill).
void RestartPendingSounds(SoundManager* m);
void FreePendingList(PendingRestartNode* node);
bool HasPendingRestarts(SoundManager* m);
void QueuePendingRestart(SoundManager* m, int32_t id);
void ClearPendingRestarts(SoundManager* m);

// One wait step of the main thread while a sound thread lets go (1 ms).
void SoundWaitStep();
// For tests on the stepped mixer: waits (in real time, without moving the driven clock) until
// every refill and repeat thread has handled every notification its buffer gave and every fade
// thread has seen the current time; false after a few seconds without that.
bool WaitForSoundThreads(SoundManager* m);
