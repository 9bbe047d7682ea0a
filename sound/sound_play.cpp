// Playing sounds: play once, n times or looped, stop, status, fades and the levels for lip movement.
#include <cmath>
#include <cstdlib>
#include "platform/clock.h"
#include "resource/archive.h"
#include "sound/sound_object.h"

namespace {

// Starts, stops and fades the linked sounds and reads their level. A stream, or a static sound
// played several times, has a thread that follows the buffer's notifications, and a fade has a
// thread of its own; a done flag for each tells when it has ended. PlaySound therefore stops the
// sound and reaps the old threads before it sets loops and state and starts anew. StopSound leaves
// the stop to a running fade thread and otherwise stops the buffer itself, and FadeSound re-aims a
// running fade rather than start a second.
bool StartThread(SoundObject* s, plat::Thread** slot, std::atomic<int32_t>* done, uint32_t (*body)(SoundObject*),
                 int priority) {
  if (slot == &s->streamThread) {
    s->notifyBase = plat::GetNotifyCount(s->buffer);
    s->wakeupsHandled.store(0, std::memory_order_release);
  }
  // Cleared before the thread exists: done afterwards, it could wipe out the 1 of a thread that
  // has already ended, and a wait would never return.
  done->store(0, std::memory_order_release);
  *slot = plat::CreateThread([s, body] { return body(s); }, priority);
  if (*slot == nullptr) done->store(1, std::memory_order_release);
  return *slot != nullptr;
}

void CloseEvents(SoundObject* s) {
  for (plat::Event*& e : s->events) {
    if (e != nullptr) plat::CloseEvent(e);
    e = nullptr;
  }
}

// 0 lets the buffer loop by itself and 1 plays it once, both without a thread; from 2 up a repeat
// thread is woken by the stop notification.
int32_t PlayStatic(SoundObject* s, int32_t loops) {
  if (loops == 0) return plat::PlayBuffer(s->buffer, plat::DSBPLAY_LOOPING) == plat::DS_OK ? kSoundOk : kSoundFailed;
  if (loops > 1) {
    s->notify = plat::GetBufferNotify(s->buffer);
    s->events[0] = plat::CreateEvent(false, false);
    plat::NotifyPosition stop{plat::DSBPN_OFFSETSTOP, s->events[0]};
    // Notifications can be set only while the buffer is stopped, so this comes before PlayBuffer.
    plat::SetNotificationPositions(s->notify, 1, &stop);
    if (!StartThread(s, &s->streamThread, &s->streamDone, RepeatThread, plat::kPriorityNormal)) {
      ReapSoundThreads(s);
      s->state = kSoundStopped;
      return kSoundFailed;
    }
  }
  plat::PlayBuffer(s->buffer, 0);
  return kSoundOk;
}

int32_t PlayStreamed(SoundObject* s) {
  RewindStream(s);
  FillStreamHalf(s, -1);
  plat::SetCurrentPosition(s->buffer, 0);
  s->notify = plat::GetBufferNotify(s->buffer);
  for (plat::Event*& e : s->events) e = plat::CreateEvent(false, false);
  // The first two fire a tenth into each half, when the play cursor has left the other one: with
  // halves of 176400 bytes, at 17640 and 194040. The third fires when the buffer stops.
  plat::NotifyPosition positions[3] = {
      {static_cast<uint32_t>(static_cast<float>(s->halfBytes) * 0.1f), s->events[0]},
      {static_cast<uint32_t>(static_cast<float>(s->halfBytes) * 1.1f), s->events[1]},
      {plat::DSBPN_OFFSETSTOP, s->events[2]}};
  plat::SetNotificationPositions(s->notify, 3, positions);
  if (!StartThread(s, &s->streamThread, &s->streamDone, StreamRefillThread, plat::kPriorityHighest)) {
    ReapSoundThreads(s);
    s->state = kSoundStopped;
    return kSoundFailed;
  }
  plat::PlayBuffer(s->buffer, plat::DSBPLAY_LOOPING);
  return kSoundOk;
}

// The volume a running fade has reached at now (single precision, as the fade thread computes).
float FadeVolumeAt(const SoundObject* s, uint32_t now) {
  // The signed difference stays right when the millisecond clock wraps past zero.
  int32_t left = static_cast<int32_t>(s->fadeEnd - now);
  if (s->fadeMs <= 0 || left <= 0) return static_cast<float>(s->fadeTarget);
  // From 200 to 40 over 1000 ms with 250 ms left: 250 * 160 / 1000 + 40 = 80.
  return static_cast<float>(left) * (s->fadeFrom - static_cast<float>(s->fadeTarget)) / static_cast<float>(s->fadeMs) +
         static_cast<float>(s->fadeTarget);
}

}  // namespace

void WaitStreamThread(SoundObject* s) {
  if (s->streamThread == nullptr) return;
  while (s->streamDone.load(std::memory_order_acquire) == 0) SoundWaitStep();
}

void WaitFadeThread(SoundObject* s) {
  if (s->fadeThread == nullptr) return;
  while (s->fadeDone.load(std::memory_order_acquire) == 0) SoundWaitStep();
}

// Waits for the threads but does not stop the sound. Notify handle and events go last, because the
// stream thread depends on them until it ends.
void ReapSoundThreads(SoundObject* s) {
  WaitFadeThread(s);
  if (s->fadeThread != nullptr) plat::CloseThread(s->fadeThread);
  s->fadeThread = nullptr;
  WaitStreamThread(s);
  if (s->streamThread != nullptr) plat::CloseThread(s->streamThread);
  s->streamThread = nullptr;
  if (s->notify != nullptr) plat::ReleaseSoundNotify(s->notify);
  s->notify = nullptr;
  CloseEvents(s);
}

int32_t PlaySound(SoundManager* m, int32_t id, int32_t loops) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return kSoundFailed;
  s->stopHalf = -1;
  if (s->state.load() != kSoundStopped) StopSound(m, id);
  ReapSoundThreads(s);  // a replay waits for the old threads
  // Set after the reaping, since EndStreamThread zeroes loops and sets the state to stopped.
  s->loops = loops;
  s->restartEntry = -1;
  s->state = kSoundPlaying;
  int32_t r = s->streamed ? PlayStreamed(s) : PlayStatic(s, loops);
  return r;
}

void StopSound(SoundManager* m, int32_t id) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return;
  if (s->state.load() != kSoundStopped) {
    int32_t fading = kSoundFading;
    // The exchange succeeds only while the state is still fading, and the stop is then left to the
    // fade thread. If the fade finished in between, the last branch stops the buffer.
    if (s->fading.load() && s->state.compare_exchange_strong(fading, kSoundStopRequested)) {
      WaitFadeThread(s);
    } else if (s->state.load() == kSoundStopRequested) {
      WaitFadeThread(s);
    } else {
      // The state goes first, so that a repeat thread never replays what is being stopped.
      s->state = kSoundStopped;
      plat::StopBuffer(s->buffer);
      plat::SetCurrentPosition(s->buffer, 0);
    }
  }
  WaitStreamThread(s);
}

// Returns the state itself, 0 when stopped. A static sound played once has no thread to record its
// end, so it is noticed here from the buffer's status.
int32_t IsSoundPlaying(SoundManager* m, int32_t id) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return 0;
  if (s->state.load() != kSoundStopped) {
    uint32_t status = 0;
    plat::GetStatus(s->buffer, &status);
    if ((status & plat::DSBSTATUS_PLAYING) == 0) s->state = kSoundStopped;
  }
  return s->state.load();
}

int32_t FadeSound(SoundManager* m, int32_t id, int32_t target, int32_t ms) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return 0;
  const int32_t state = s->state.load();
  if (state != kSoundPlaying && state != kSoundFading) return 0;
  target = std::clamp(target, 0, 255);
  {
    std::lock_guard<std::mutex> lock(s->fadeLock);
    if (s->fading.load()) {
      // Re-aim the running fade from where it is now.
      const uint32_t now = plat::TimeGetTime();
      s->volume = static_cast<uint8_t>(std::clamp(std::lround(FadeVolumeAt(s, now)), 0L, 255L));
      s->fadeFrom = static_cast<float>(s->volume.load());
      s->fadeTarget = target;
      s->fadeMs = std::max(ms, 0);
      s->fadeEnd = now + static_cast<uint32_t>(s->fadeMs);
      if (target < 1) s->loops = 0;  // a fade to silence ends the sound: no pass may stop it first
      return kSoundFadeStarted;
    }
  }
  // fading can be 0 while the thread is still on its way out, so it is waited for before its
  // handle is replaced.
  WaitFadeThread(s);
  if (s->fadeThread != nullptr) plat::CloseThread(s->fadeThread);
  s->fadeThread = nullptr;
  if (target < 1) s->loops = 0;
  {
    std::lock_guard<std::mutex> lock(s->fadeLock);
    s->fadeMs = std::max(ms, 0);
    s->fadeTarget = target;
  }
  s->state = kSoundFading;
  s->fading = 1;
  if (!StartThread(s, &s->fadeThread, &s->fadeDone, FadeThread, plat::kPriorityAboveNormal)) {
    s->fading = 0;
    s->state = kSoundPlaying;
    return 0;
  }
  return kSoundFadeStarted;
}

int32_t FadeOutSound(SoundManager* m, int32_t id, int32_t ms) {
  return FadeSound(m, id, 0, ms);
}

void GetSoundLevel(SoundManager* m, int32_t id, int32_t* left, int32_t* right) {
  *left = 0;
  *right = 0;
  SoundObject* s = FindSound(m, id);
  if (s == nullptr || s->state.load() == kSoundStopped || s->buffer == nullptr) return;
  uint32_t play = 0, write = 0;
  if (plat::GetCurrentPosition(s->buffer, &play, &write) != plat::DS_OK) return;
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  if (plat::LockBuffer(s->buffer, write, 1024, &p1, &n1, &p2, &n2, 0) != plat::DS_OK) return;
  // 256 stereo 16-bit frames, read across the wrap when the lock comes in two regions.
  int64_t sum[2] = {0, 0};
  // Runs on across both regions: even samples are left, odd ones right.
  uint32_t index = 0;
  auto add = [&](const void* p, uint32_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (uint32_t i = 0; i + 1 < n; i += 2, ++index) {
      int16_t v = static_cast<int16_t>(static_cast<uint16_t>(b[i] | (b[i + 1] << 8)));
      sum[index & 1] += std::abs(static_cast<int32_t>(v));
    }
  };
  add(p1, n1);
  if (p2 != nullptr) add(p2, n2);
  plat::UnlockBuffer(s->buffer, p1, n1, p2, n2);
  *left = static_cast<int32_t>(sum[0] / 256);
  *right = static_cast<int32_t>(sum[1] / 256);
}
