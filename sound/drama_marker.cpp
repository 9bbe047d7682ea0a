// The voice-drama part marker shared with the music room: the refill thread posts, the frame applies.
#include "sound/drama_marker.h"

int32_t gDramaStartPart = 0;
int32_t gMusicRoomTrack = -1;
std::atomic<int32_t> gPostedDramaPart{-1};

void PostDramaPart(int32_t part) {
  gPostedDramaPart.store(part, std::memory_order_release);
}

int32_t ApplyPostedDramaPart() {
  int32_t part = gPostedDramaPart.exchange(-1, std::memory_order_acq_rel);
  if (part < 0) return 0;
  // The music room's row objects (1208 + row) move with the marker once that screen exists:
  // the old row's source back to y 32, the new row's to y 64.
  gMusicRoomTrack = part;
  return 1;
}
