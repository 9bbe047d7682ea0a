// The sound blocks of the scene snapshot: BGM records, SE slots, looping voices and the two voice
// words, each field a little-endian u32 at its fixed place; and their restore.
#include "sound/frontend.h"

namespace {

static_assert(kSnapshotBgmOffset + 4 * 4 * 4 == kSnapshotSeOffset);
static_assert(kSnapshotSeOffset + 4 * 16 * 4 <= kSnapshotVoiceOffset);
static_assert(kSnapshotVoiceOffset + 6 * 4 * 4 <= kSnapshotVoiceSpeakerOffset);
static_assert(kSnapshotVoiceOffsetOffset + 4 <= kSceneSnapshotSize);

void Put(uint8_t* base, uint32_t at, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) base[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t Get(const uint8_t* base, uint32_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(base[at + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

// Field f of BGM record r; column c of SE slot s; column c of voice channel v.
uint32_t BgmAt(int f, int r) { return kSnapshotBgmOffset + 16 * f + 4 * r; }
uint32_t SeAt(int c, int s) { return kSnapshotSeOffset + 64 * c + 4 * s; }
uint32_t VoiceAt(int c, int v) { return kSnapshotVoiceOffset + 16 * c + 4 * v; }

}  // namespace

void SaveSoundSnapshot(uint8_t* snapshot) {
  // BGM: record 0 the current BGM (number, playing, loop, volume), record 1 unused, records 2 and
  // 3 the channels of the same number (number, state, loop, target volume).
  for (int f = 0; f < 4; ++f) {
    for (int r = 0; r < 4; ++r) Put(snapshot, BgmAt(f, r), 0);
  }
  if (gCurrentBgm != -1) {
    Put(snapshot, BgmAt(0, 0), gCurrentBgm);
    Put(snapshot, BgmAt(1, 0), 1);
    Put(snapshot, BgmAt(2, 0), gCurrentBgmLoop);
    Put(snapshot, BgmAt(3, 0), gCurrentBgmVolume);
  }
  for (int r = 2; r < 4; ++r) {
    const BgmChannel& c = gBgmChannels[r];
    Put(snapshot, BgmAt(0, r), c.number);
    Put(snapshot, BgmAt(1, r), c.state);
    Put(snapshot, BgmAt(2, r), c.loop);
    Put(snapshot, BgmAt(3, r), c.fadeTarget);
  }
  for (int s = 0; s < kSeSlotCount; ++s) {
    const SeSlot& slot = gSeSlots[s];
    Put(snapshot, SeAt(0, s), slot.inUse);
    Put(snapshot, SeAt(1, s), slot.number);
    Put(snapshot, SeAt(2, s), slot.loop);
    Put(snapshot, SeAt(3, s), slot.fadeTarget);
  }
  // Voices: only looping voices are kept; the flag column says which.
  for (int v = 0; v < kVoiceChannelCount; ++v) {
    const VoiceChannel& c = gVoiceChannels[v];
    const bool kept = c.loop != 0;
    const int32_t fields[6] = {kept ? 1 : 0, c.character, c.speaker, c.number, c.fadeStart, c.restoreVolume};
    for (int col = 0; col < 6; ++col) Put(snapshot, VoiceAt(col, v), kept ? fields[col] : 0);
  }
  Put(snapshot, kSnapshotVoiceSpeakerOffset, gVoiceDefaultSpeaker);
  Put(snapshot, kSnapshotVoiceOffsetOffset, gVoiceNumberOffset);
}

void RestoreSoundSnapshot(const uint8_t* snapshot) {
  StopBgm(0);
  if (Get(snapshot, BgmAt(1, 0)) != 0) {
    PlayBgm(Get(snapshot, BgmAt(0, 0)), 0, Get(snapshot, BgmAt(2, 0)), Get(snapshot, BgmAt(3, 0)), 0, 0);
  }
  for (int r = 2; r < 4; ++r) {
    const int32_t state = Get(snapshot, BgmAt(1, r));
    if (state == kBgmIdle || state == kBgmFadingOut) continue;
    StartBgmChannel(r, Get(snapshot, BgmAt(0, r)), -2, Get(snapshot, BgmAt(2, r)), Get(snapshot, BgmAt(3, r)), 1, 0);
  }
  StopAllSounds();
  for (int s = 0; s < kSeSlotCount; ++s) {
    const int32_t loop = Get(snapshot, SeAt(2, s));
    if (Get(snapshot, SeAt(0, s)) == 0 || loop == 0) continue;
    StartSeSlot(s, Get(snapshot, SeAt(1, s)), 0, loop, Get(snapshot, SeAt(3, s)), 0);
  }
  for (int v = 0; v < kVoiceChannelCount; ++v) StopVoice(v, 0);
  // The stored number already holds the offset of its time.
  const int32_t offset = gVoiceNumberOffset;
  gVoiceNumberOffset = 0;
  for (int v = 0; v < kVoiceChannelCount; ++v) {
    if (Get(snapshot, VoiceAt(0, v)) == 0) continue;
    PlayVoice(v, Get(snapshot, VoiceAt(1, v)), Get(snapshot, VoiceAt(2, v)), Get(snapshot, VoiceAt(3, v)),
              Get(snapshot, VoiceAt(4, v)), 1, 1);
    gVoiceChannels[v].restoreVolume = Get(snapshot, VoiceAt(5, v));
  }
  gVoiceNumberOffset = offset;
}

void RestoreVoiceSnapshotWords(const uint8_t* snapshot) {
  gVoiceDefaultSpeaker = Get(snapshot, kSnapshotVoiceSpeakerOffset);
  gVoiceNumberOffset = Get(snapshot, kSnapshotVoiceOffsetOffset);
}
