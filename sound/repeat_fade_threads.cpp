// The repeat thread (a static sound played n times) and the fade thread (volume over the clock).
#include <algorithm>
#include "platform/clock.h"
#include "sound/sound_object.h"

uint32_t RepeatThread(SoundObject* s) {
  plat::WaitForEvent(s->events[0], plat::kInfinite);
  plat::EnterCriticalSection(gSoundLock);
  s->loops.fetch_sub(1);
  while (s->loops.load() > 0 && s->state.load() != kSoundStopped) {
    plat::PlayBuffer(s->buffer, 0);
    // A stop between the check and the replay must not be undone.
    if (s->state.load() == kSoundStopped) plat::StopBuffer(s->buffer);
    NotificationHandled(s);
    plat::WaitForEvent(s->events[0], plat::kInfinite);
    plat::EnterCriticalSection(gSoundLock);
    s->loops.fetch_sub(1);
  }
  EndStreamThread(s);
  return 0;
}

uint32_t FadeThread(SoundObject* s) {
  SoundManager* m = s->manager;
  // fading and the state were set by FadeSound before the start: a stop may already be waiting.
  {
    std::lock_guard<std::mutex> lock(s->fadeLock);
    s->fadeEnd = plat::TimeGetTime() + static_cast<uint32_t>(s->fadeMs);
    s->fadeFrom = static_cast<float>(s->volume.load());
  }
  if (s->restartEntry.load() >= 0) ClearPendingRestarts(m);
  while (s->state.load() == kSoundFading) {
    const uint32_t now = plat::TimeGetTime();
    const int32_t master = m->masterSe;
    bool done = false;
    {
      std::lock_guard<std::mutex> lock(s->fadeLock);
      float v;
      const int32_t left = static_cast<int32_t>(s->fadeEnd - now);
      if (s->fadeMs > 0 && left > 0) {
        v = static_cast<float>(left) * (s->fadeFrom - static_cast<float>(s->fadeTarget)) /
                static_cast<float>(s->fadeMs) + static_cast<float>(s->fadeTarget);
      } else {
        if (s->fadeTarget < 1) break;  // faded to silence: the sound stops below
        v = static_cast<float>(s->fadeTarget);
        int32_t fading = kSoundFading;
        if (!s->state.compare_exchange_strong(fading, kSoundPlaying)) break;  // a stop came first
        done = true;
      }
      plat::SetVolume(s->buffer, VolumeToAttenuation(v, master));
      if (done) {
        s->volume = static_cast<uint8_t>(s->fadeTarget);
        s->fading = 0;
      }
    }
    s->fadeSeenMs.store(now, std::memory_order_release);
    if (done) {
      s->fadeDone.store(1, std::memory_order_release);
      return 0;
    }
    plat::SleepMs(33);
  }
  if (s->state.load() != kSoundStopped) {
    s->loops = 0;  // a repeat thread must not replay what the fade stops
    plat::StopBuffer(s->buffer);
    plat::SetCurrentPosition(s->buffer, 0);
    plat::SetVolume(s->buffer, 0);
    while (s->streamDone.load(std::memory_order_acquire) == 0) plat::SleepMs(1);
  }
  if (s->restartEntry.load() >= 0) QueuePendingRestart(m, s->id);
  s->fading = 0;
  s->state = kSoundStopped;
  s->fadeSeenMs.store(plat::TimeGetTime(), std::memory_order_release);
  s->fadeDone.store(1, std::memory_order_release);
  return 0;
}
