// The refill thread of a streamed sound: wakes on the half notifications and refills the other half.
#include "sound/sound_object.h"

uint32_t StreamRefillThread(SoundObject* s) {
  for (;;) {
    uint32_t r = plat::WaitForAnyEvent(s->events.data(), 3, plat::kInfinite);
    int32_t index = r < 3 ? static_cast<int32_t>(r - plat::kWaitObject0) : 2;
    plat::EnterCriticalSection(gSoundLock);
    if (index == 2) break;  // the buffer stopped
    if (FillStreamHalf(s, index)) {
      plat::StopBuffer(s->buffer);  // the half that held the end has played
      break;
    }
    plat::LeaveCriticalSection(gSoundLock);
    s->wakeupsHandled.fetch_add(1, std::memory_order_acq_rel);
  }
  // The main thread joins this thread, then releases the notify handle and closes the events.
  s->loops = 0;
  s->state = kSoundStopped;
  plat::LeaveCriticalSection(gSoundLock);
  s->streamDone.store(1, std::memory_order_release);
  return 0;
}
