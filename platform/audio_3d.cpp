// The 3-D listener and buffer interfaces: every value is accepted and stored, none is heard.
#include "platform/audio_internal.h"

namespace plat {

// Hands out listener and per-buffer 3-D objects and stores the values written to them; nothing
// here feeds the mixer. A listener hangs off a primary buffer and a 3-D object off a secondary
// one, with pointers both ways. Both are made on the first request, and later requests return the
// same object until it is released. Setters and getters go through one template that takes the
// mixer lock, so a stored vector is not seen half written.
SoundListener* GetListener(SoundBuffer* primary) {
  if (primary == nullptr || !primary->primary) return nullptr;
  std::lock_guard<std::mutex> lock(MixLock());
  if (primary->listener == nullptr) {
    primary->listener = new SoundListener;
    primary->listener->primary = primary;
    primary->listener->values.distanceFactor = 1.0f;
    primary->listener->values.rolloffFactor = 1.0f;
  }
  return primary->listener;
}

// A single release deletes the listener however many times GetListener returned it, since no
// references are counted. Clearing the buffer's pointer first lets the next GetListener build a
// fresh one with default factors.
void ReleaseListener(SoundListener* l) {
  if (l == nullptr) return;
  std::lock_guard<std::mutex> lock(MixLock());
  if (l->primary != nullptr) l->primary->listener = nullptr;
  delete l;
}

namespace {
// Runs the given function on the object's values under the mixer lock, for both listener and
// buffer objects. The function must not take that lock again, because std::mutex is not recursive.
template <typename T, typename F>
int32_t Store(T* target, F&& set) {
  if (target == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  set(target->values);
  return DS_OK;
}
}  // namespace

int32_t SetListenerDistanceFactor(SoundListener* l, float f) {
  return Store(l, [&](Stored3D& v) { v.distanceFactor = f; });
}
int32_t SetListenerRolloffFactor(SoundListener* l, float f) {
  return Store(l, [&](Stored3D& v) { v.rolloffFactor = f; });
}
int32_t SetListenerPosition(SoundListener* l, float x, float y, float z) {
  return Store(l, [&](Stored3D& v) { v.position[0] = x, v.position[1] = y, v.position[2] = z; });
}
int32_t SetListenerVelocity(SoundListener* l, float x, float y, float z) {
  return Store(l, [&](Stored3D& v) { v.velocity[0] = x, v.velocity[1] = y, v.velocity[2] = z; });
}
int32_t SetListenerOrientation(SoundListener* l, float fx, float fy, float fz, float tx, float ty, float tz) {
  return Store(l, [&](Stored3D& v) {
    float o[6] = {fx, fy, fz, tx, ty, tz};
    for (int i = 0; i < 6; ++i) v.orientation[i] = o[i];
  });
}

// The mirror of GetListener: a primary buffer gets null here, as a secondary one does there.
Sound3DBuffer* Get3DBuffer(SoundBuffer* b) {
  if (b == nullptr || b->primary) return nullptr;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->buffer3d == nullptr) {
    b->buffer3d = new Sound3DBuffer;
    b->buffer3d->buffer = b;
    b->buffer3d->values.minDistance = 1.0f;
    b->buffer3d->values.maxDistance = 1.0e9f;
  }
  return b->buffer3d;
}

void Release3DBuffer(Sound3DBuffer* b) {
  if (b == nullptr) return;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->buffer != nullptr) b->buffer->buffer3d = nullptr;
  delete b;
}

int32_t Set3DPosition(Sound3DBuffer* b, float x, float y, float z) {
  return Store(b, [&](Stored3D& v) { v.position[0] = x, v.position[1] = y, v.position[2] = z; });
}
int32_t Set3DVelocity(Sound3DBuffer* b, float x, float y, float z) {
  return Store(b, [&](Stored3D& v) { v.velocity[0] = x, v.velocity[1] = y, v.velocity[2] = z; });
}
int32_t Set3DMinDistance(Sound3DBuffer* b, float d) {
  return Store(b, [&](Stored3D& v) { v.minDistance = d; });
}
int32_t Set3DMaxDistance(Sound3DBuffer* b, float d) {
  return Store(b, [&](Stored3D& v) { v.maxDistance = d; });
}
int32_t Set3DMode(Sound3DBuffer* b, uint32_t mode) {
  return Store(b, [&](Stored3D& v) { v.mode = mode; });
}

// The result code is dropped, so a null listener gives an all-zero record, not an error.
Stored3D GetListenerValues(SoundListener* l) {
  Stored3D out{};
  Store(l, [&](Stored3D& v) { out = v; });
  return out;
}
Stored3D Get3DBufferValues(Sound3DBuffer* b) {
  Stored3D out{};
  Store(b, [&](Stored3D& v) { out = v; });
  return out;
}

}  // namespace plat
