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
    NotificationHandled(s);
  }
  // The main thread joins this thread, then releases the notify handle and closes the events.
  EndStreamThread(s);
  return 0;
}
