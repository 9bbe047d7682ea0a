// The part marker of voice dramas (BGM 80 and above), shared by the sound layer and the music room.
//
// gDramaStartPart: the part at which the next drama start begins (the BGM player adds it to the
// first part letter). gMusicRoomTrack: the row being heard (0-6), -1 none; main thread only. The
// refill thread never touches the marker or graphics objects: it posts the new part number, and
// the main thread's per-frame sound update applies it (ApplyPostedDramaPart).
#pragma once
#include <atomic>
#include <cstdint>

extern int32_t gDramaStartPart;
extern int32_t gMusicRoomTrack;
extern std::atomic<int32_t> gPostedDramaPart;  // -1: nothing posted

void PostDramaPart(int32_t part);
// 1 when a posted part was applied to the marker.
int32_t ApplyPostedDramaPart();
