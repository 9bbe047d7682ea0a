// The manager's 3-D operations: listener set-up, positions and static 3-D sounds (unused by the game).
#include <cstdlib>
#include "resource/archive.h"
#include "sound/sound_object.h"

// Gives static sounds a place in space around one listener, which Init3DListener takes from the
// primary buffer. Until that has succeeded, Set3DListenerParams does nothing. Load3DSound loads an
// entry from the SE slot and returns its id, which SetSoundPosition and Play3DSound then take;
// both ignore an id that has no sound.
void Init3DListener(SoundManager* m, float distanceFactor) {
  if (m->primary == nullptr) return;
  if (m->listener == nullptr) m->listener = plat::GetListener(m->primary);
  if (m->listener == nullptr) return;
  plat::SetListenerDistanceFactor(m->listener, distanceFactor);
  plat::SetListenerVelocity(m->listener, 0, 0, 0);
  plat::SetListenerRolloffFactor(m->listener, 5.0f);
  plat::SetListenerPosition(m->listener, 65535.0f, 65535.0f, 65535.0f);
}

void Set3DListenerParams(SoundManager* m, float x, float y, float z) {
  if (m->listener == nullptr) return;
  plat::SetListenerPosition(m->listener, x, y, z);
  plat::SetListenerOrientation(m->listener, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
}

void SetSoundPosition(SoundManager* m, int32_t id, float x, float y, float z) {
  SoundObject* s = FindSound(m, id);
  if (s != nullptr && s->buffer3d != nullptr) plat::Set3DPosition(s->buffer3d, x, y, z);
}

int32_t Load3DSound(SoundManager* m, int32_t entry, float x, float y, float z) {
  if (!m->ready || m->archives == nullptr) return -1;
  int32_t id = FindFreeSoundId(m);
  if (id < 0) return -1;
  uint8_t* data = nullptr;
  uint32_t size = m->archives->ReadArchiveEntry(m->slotSe, entry, &data);
  // An empty read skips the load and counts as a failure. The archive data is freed on either
  // path, so nothing may use it after this.
  int32_t ok = size > 0 ? LoadStaticWav(m, id, data, size, entry, 1) : 0;
  std::free(data);
  if (!ok) return -1;
  // The id is marked as used only after a successful load, so the failure return above leaves it
  // unmarked.
  MarkSoundId(m, id, 1);
  SoundObject* s = FindSound(m, id);
  if (s->buffer3d != nullptr) {
    plat::Set3DVelocity(s->buffer3d, 0, 0, 0);
    plat::Set3DMinDistance(s->buffer3d, 50.0f);
    plat::Set3DMaxDistance(s->buffer3d, 250.0f);
    plat::Set3DMode(s->buffer3d, 0);
    plat::Set3DPosition(s->buffer3d, x, y, z);
  }
  return id;
}

void Play3DSound(SoundManager* m, int32_t id, int32_t loop) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return;
  SetSoundVolume(m, id, 255, m->masterSe);
  plat::PlayBuffer(s->buffer, loop ? plat::DSBPLAY_LOOPING : 0);
}
