// Sound objects: one playable sound, static (all of it in one buffer) or streamed (two halves
// refilled by a thread), read from a sound archive entry in PCM WAV, compressed WAV or Ogg Vorbis.
//
// Shared between the main thread and the sound's threads: state, loops, fading, volume and
// restartEntry (atomics), the fade parameters (under fadeLock, a few instructions at a time) and
// the done flags, each stored last by its thread. Everything about the stream (stream, part,
// decoder, leftover, stopHalf, the ACM buffers) belongs to whoever fills the buffer: the main
// thread before the refill thread starts, the refill thread while it runs.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include "platform/acm.h"
#include "platform/audio.h"
#include "platform/thread.h"
#include "sound/manager.h"
#include "sound/ogg_decoder.h"

constexpr uint16_t kFormatTagOgg = 0x674F;
constexpr uint32_t kDecodeBufferBytes = 256 * 1024;
constexpr uint32_t kStaticBufferFlags = 0x818A;  // global focus, notify, volume, software, static
constexpr uint32_t kStatic3DBufferFlags = 0x2819A;

enum SoundState : int32_t { kSoundStopped = 0, kSoundPlaying = 1, kSoundFading = 2, kSoundStopRequested = 3 };

struct SoundObject {
  int32_t id = 0;
  uint32_t streamed = 0;
  std::atomic<int32_t> state{0};
  std::atomic<int32_t> loops{0};    // 0 endless, 1 once, n: n passes
  std::atomic<uint8_t> fading{0};
  std::atomic<uint8_t> volume{255};
  uint16_t formatTag = 0;
  uint32_t halfBytes = 0;
  uint32_t dataStart = 0;
  uint32_t dataBytes = 0;           // sample bytes of the entry (WAV: its data chunk, clamped)
  int32_t slot = 0;
  int32_t part = -1;
  int32_t stream = -1;
  int32_t nextPart = -1;
  int32_t entry = -1;
  // Fade parameters, read and written together under fadeLock.
  std::mutex fadeLock;
  int32_t fadeMs = 0;
  int32_t fadeTarget = 0;
  uint32_t fadeEnd = 0;
  float fadeFrom = 0;
  std::atomic<uint32_t> fadeSeenMs{0};  // the clock value of the fade thread's last step
  plat::Thread* streamThread = nullptr;  // refill (streamed) or repeat (static) thread
  plat::Thread* fadeThread = nullptr;
  std::atomic<int32_t> streamDone{1};    // the thread's last act sets it
  std::atomic<int32_t> fadeDone{1};
  std::atomic<uint32_t> wakeupsHandled{0};  // notifications handled since the thread started
  uint32_t notifyBase = 0;                   // the buffer's notification count at that start
  std::array<plat::Event*, 3> events{};
  plat::SoundBuffer* buffer = nullptr;
  plat::SoundNotify* notify = nullptr;
  plat::Sound3DBuffer* buffer3d = nullptr;
  ArchiveManager* archives = nullptr;
  SoundManager* manager = nullptr;
  SoundObject* prev = nullptr;
  SoundObject* next = nullptr;
  int32_t restartSlot = 0;
  std::atomic<int32_t> restartEntry{-1};
  int32_t restartVolume = 0;
  int32_t restartLoops = 0;
  int32_t stopHalf = -1;
  bool endPending = false;            // the data ended with its tail still in leftover
  plat::AcmStream* acm = nullptr;
  plat::AcmStreamHeader acmHeader;
  uint32_t acmDstSize = 0;
  std::vector<uint8_t> acmDst;
  uint32_t acmSrcSize = 0;
  std::vector<uint8_t> acmSrc;
  bool acmRestart = true;             // the next conversion starts afresh
  std::vector<uint8_t> leftover;      // decoded bytes that did not fit the last filled half
  OggDecoder* decoder = nullptr;
  std::unique_ptr<uint8_t[]> decodeBuffer;  // 256 KB, this sound's own
  uint32_t dataRead = 0;              // bytes of `part` read since dataStart
  uint32_t audioSinceRewind = 0;      // decoded bytes since the last rewind or part change
  uint8_t silence = 0;                // the byte value of silence in the buffer's format
};

void InitSoundObject(SoundObject* s);

int32_t LoadSound(SoundManager* m, int32_t* id, int32_t slot, int32_t entry, int32_t tryStream,
                  int32_t use3d, int32_t isOgg);
int32_t OpenStreamSound(SoundManager* m, int32_t id, int32_t slot, int32_t entry, int32_t isOgg);
int32_t LoadStaticWav(SoundManager* m, int32_t id, const uint8_t* data, uint32_t size, int32_t entry,
                      int32_t use3d);
int32_t PlaySound(SoundManager* m, int32_t id, int32_t loops);
void StopSound(SoundManager* m, int32_t id);
int32_t IsSoundPlaying(SoundManager* m, int32_t id);
int32_t FadeSound(SoundManager* m, int32_t id, int32_t target, int32_t ms);
int32_t FadeOutSound(SoundManager* m, int32_t id, int32_t ms);
void DestroySound(SoundManager* m, int32_t id);
void FreeSound(SoundManager* m, int32_t id);
void GetSoundLevel(SoundManager* m, int32_t id, int32_t* left, int32_t* right);
int32_t PlayBgmFile(SoundManager* m, int32_t* id, int32_t number, int32_t crossFade, int32_t loops,
                    int32_t fadeMs, int32_t secondPart, int32_t volume);
int32_t PlayVoiceFile(SoundManager* m, int32_t* id, int32_t slot, const char* name, int32_t loop, int32_t volume);
int32_t PlayVoiceFileByNumber(SoundManager* m, int32_t* id, int32_t slot, int32_t character, int32_t loop,
                              int32_t volume, int32_t number);
// Releases s and every sound after it in the list.
void ReleaseSoundResources(SoundManager* m, SoundObject* s);
void DeleteSoundObject(SoundManager* m, SoundObject* s);

// Internals shared by the object files and the threads.
void AppendSound(SoundManager* m, SoundObject* s);
// The entry that follows name in a multi-part track or voice drama, or -1.
int32_t FindNextPart(SoundManager* m, int32_t slot, const char* name);
// Waits for and joins finished threads, releasing the notify handle and the events.
void ReapSoundThreads(SoundObject* s);
void WaitStreamThread(SoundObject* s);
void WaitFadeThread(SoundObject* s);
// Fills one half of a streamed sound: the first fill (index -1) or the refill after the
// notification of half index; true when the sound is to stop now (its last half has played).
bool FillStreamHalf(SoundObject* s, int32_t index);
void FillSilence(SoundObject* s, uint8_t* p, uint32_t n);
// Puts s back at the start of its first part (replay): decoder, leftover, part, stream position.
void RewindStream(SoundObject* s);

uint32_t StreamRefillThread(SoundObject* s);
uint32_t RepeatThread(SoundObject* s);
uint32_t FadeThread(SoundObject* s);

// The refill and repeat threads' side of their handshake with the main thread. After a handled
// notification, with gSoundLock held: the lock is left, then the notification counted (the main
// thread's wait for the threads compares that count with the buffer's).
inline void NotificationHandled(SoundObject* s) {
  plat::LeaveCriticalSection(gSoundLock);
  s->wakeupsHandled.fetch_add(1, std::memory_order_acq_rel);
}
// The thread's end, with gSoundLock held: the sound is stopped, the lock left, and streamDone
// stored last, after which the main thread may join the thread and release what it used.
inline void EndStreamThread(SoundObject* s) {
  s->loops = 0;
  s->state = kSoundStopped;
  plat::LeaveCriticalSection(gSoundLock);
  s->streamDone.store(1, std::memory_order_release);
}
