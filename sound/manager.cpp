// The sound manager: device set-up with the keep-alive buffer, ids, volumes, lookups, release.
#include "sound/manager.h"
#include <cmath>
#include <cstdio>
#include <thread>
#include "platform/clock.h"
#include "resource/archive.h"
#include "sound/sound_object.h"

// Owns the output device, its primary buffer and the list of sound objects, and addresses each
// sound by an integer id. NewSoundManager allocates a blank record, CreateSoundManager fills it
// and opens the device, and DeleteSoundManager releases and frees it; ready becomes 1 only once
// the device and primary buffer exist. Calls that take a sound id find the object through
// FindSound, and an unknown id does nothing or yields a default. A sound keeps its volume as a
// byte, which is turned into hundredths of a decibel on the way to its buffer.
SoundManager* gSoundManager = nullptr;
// Created with the first manager and deleted in DestroySoundManager, so it lives outside the
// record but not beyond it.
plat::CriticalSection* gSoundLock = nullptr;

namespace {

constexpr uint32_t kKeepAliveBytes = 48000;  // half a second of 48 kHz mono 16-bit silence

// Only overwrites the fields and releases nothing, so it must not be run on a manager that still
// holds a device or sounds.
void ResetRecord(SoundManager* m) {
  m->ready = 0;
  m->device = nullptr;
  m->primary = nullptr;
  m->keepAlive = nullptr;
  m->head = m->tail = nullptr;
  m->archives = nullptr;
  m->idBitmap.fill(0);
  m->currentBgm.store(0);
  m->bgmVolume = 0;
  m->slotBgm = m->slotSe = m->slotVoice = m->slotBgm2 = m->slotSe2 = m->slotVoice2 = 0;
  m->masterBgm = m->masterVoice = m->masterSe = 0;
  m->bgmChanging = 0;
  m->voiceNumberA = m->voiceNumberB = 0;
  m->pendingRestarts = nullptr;
  m->listener = nullptr;
}

}  // namespace

SoundManager* NewSoundManager() {
  auto* m = new SoundManager;
  ResetRecord(m);
  return m;
}

void CreateSoundManager(SoundManager* m, void* window, ArchiveManager* archives, uint8_t slotBgm,
                        uint8_t slotSe, uint8_t slotVoice, uint8_t slotBgm2, uint8_t slotSe2,
                        uint8_t slotVoice2, uint8_t masterBgm, uint8_t masterSe, uint8_t masterVoice,
                        int32_t use3d) {
  ResetRecord(m);
  if (gSoundLock == nullptr) gSoundLock = plat::CreateCriticalSection();
  // The archives, slots and master levels are stored before the device is tried, so they are valid
  // even when set-up stops early.
  m->archives = archives;
  m->slotBgm = slotBgm;
  m->slotSe = slotSe;
  m->slotVoice = slotVoice;
  m->slotBgm2 = slotBgm2;
  m->slotSe2 = slotSe2;
  m->slotVoice2 = slotVoice2;
  m->masterBgm = masterBgm;
  m->masterSe = masterSe;
  m->masterVoice = masterVoice;
  // Each early return leaves ready at 0; whatever was opened by then stays in the record for
  // DestroySoundManager to release.
  if (plat::DirectSoundCreate(&m->device) != plat::DS_OK) return;
  // DirectSound lets the primary buffer's format be set only above the normal level, so a higher
  // one is held until that is done.
  if (plat::SetCooperativeLevel(m->device, window, plat::DSSCL_EXCLUSIVE) != plat::DS_OK) return;
  plat::BufferDesc primary;
  primary.flags = plat::DSBCAPS_PRIMARYBUFFER | plat::DSBCAPS_CTRLVOLUME | (use3d ? plat::DSBCAPS_CTRL3D : 0);
  if (plat::CreateSoundBuffer(m->device, primary, &m->primary) != plat::DS_OK) return;
  plat::SetBufferFormat(m->primary, plat::MakePcmFormat(2, 48000, 16));
  plat::SetCooperativeLevel(m->device, window, plat::DSSCL_NORMAL);
  // A silent buffer looping for the manager's whole life keeps the output running.
  plat::BufferDesc keep;
  keep.flags = plat::DSBCAPS_STATIC | plat::DSBCAPS_LOCSOFTWARE | plat::DSBCAPS_GLOBALFOCUS |
               plat::DSBCAPS_CTRLVOLUME;
  keep.bytes = kKeepAliveBytes;
  keep.format = plat::MakePcmFormat(1, 48000, 16);
  // A failure here is not fatal: the manager becomes ready without the keep-alive buffer.
  if (plat::CreateSoundBuffer(m->device, keep, &m->keepAlive) == plat::DS_OK) {
    void *p1, *p2;
    uint32_t n1, n2;
    if (plat::LockBuffer(m->keepAlive, 0, kKeepAliveBytes, &p1, &n1, &p2, &n2, 0) == plat::DS_OK) {
      // The lock starts at 0 and spans the whole buffer, so the first part covers it all. Zero
      // bytes are silence in 16-bit PCM.
      std::fill_n(static_cast<uint8_t*>(p1), n1, 0);
      plat::UnlockBuffer(m->keepAlive, p1, n1, p2, n2);
    }
    plat::SetVolume(m->keepAlive, plat::kVolumeMin);
    plat::PlayBuffer(m->keepAlive, plat::DSBPLAY_LOOPING);
  }
  m->ready = 1;
}

// Sounds and buffers go before the device that made them, and the lock goes last. Pointers are
// cleared along the way, so a second call finds nothing left to release.
void DestroySoundManager(SoundManager* m) {
  if (m == nullptr) return;
  ClearPendingRestarts(m);
  if (m->head != nullptr) {
    ReleaseSoundResources(m, m->head);
    m->head = m->tail = nullptr;
  }
  if (m->keepAlive != nullptr) {
    plat::SleepMs(500);
    plat::ReleaseSoundBuffer(m->keepAlive);
    m->keepAlive = nullptr;
  }
  if (m->listener != nullptr) plat::ReleaseListener(m->listener);
  m->listener = nullptr;
  if (m->primary != nullptr) plat::ReleaseSoundBuffer(m->primary);
  m->primary = nullptr;
  if (m->device != nullptr) plat::ReleaseSoundDevice(m->device);
  m->device = nullptr;
  m->ready = 0;
  if (gSoundLock != nullptr) plat::DeleteCriticalSection(gSoundLock);
  gSoundLock = nullptr;
}

// Does not touch gSoundManager; a caller that passes it must clear it, as ShutdownSound does.
void DeleteSoundManager(SoundManager* m) {
  if (m == nullptr) return;
  DestroySoundManager(m);
  delete m;
}

// Returns the lowest free id, or -1 when all are taken. It does not reserve the id: until
// MarkSoundId is called, the next search returns the same one.
int32_t FindFreeSoundId(SoundManager* m) {
  for (int32_t id = 0; id < kSoundIdCount; ++id)
    if ((m->idBitmap[id / 32] & (1u << (id % 32))) == 0) return id;
  return -1;
}

// One bit per id, 32 to a word: id 37 is bit 5 of word 1. Ids out of range, such as -1, are
// ignored.
void MarkSoundId(SoundManager* m, int32_t id, int32_t used) {
  if (id < 0 || id >= kSoundIdCount) return;
  if (used) m->idBitmap[id / 32] |= 1u << (id % 32);
  else m->idBitmap[id / 32] &= ~(1u << (id % 32));
}

SoundObject* FindSound(SoundManager* m, int32_t id) {
  if (m == nullptr || id < 0) return nullptr;
  for (SoundObject* s = m->head; s != nullptr; s = s->next)
    if (s->id == id) return s;
  return nullptr;
}

// Gives 2000 x log10(volume x master / 2550), cut to the range from kVolumeMin to 0. Volume 255 at
// master 10 gives 0, volume 128 gives -598, and a master above 10 cannot lift a sound past full
// level. Zero is handled first because it has no logarithm.
int32_t VolumeToAttenuation(float volume, int32_t master) {
  if (volume <= 0.0f || master <= 0) return plat::kVolumeMin;
  float x = static_cast<float>(static_cast<double>(volume) * master / 255.0 / 10.0);
  float y = static_cast<float>(std::log10(static_cast<double>(x)));
  double hundredths = static_cast<double>(y) * 20.0 * 100.0;
  if (hundredths >= 0.0) return 0;
  if (hundredths <= plat::kVolumeMin) return plat::kVolumeMin;
  return static_cast<int32_t>(hundredths);
}

void SetSoundVolume(SoundManager* m, int32_t id, int32_t volume, int32_t master) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return;
  // Only the low byte is kept, so 256 would become 0; callers clamp to 0..255 beforehand.
  s->volume = static_cast<uint8_t>(volume);
  plat::SetVolume(s->buffer, VolumeToAttenuation(static_cast<float>(static_cast<uint8_t>(volume)), master));
}

// Recomputes the attenuation from the stored byte and leaves that byte alone, so repeated master
// changes do not add up.
void ApplySoundMaster(SoundManager* m, int32_t id, int32_t master) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return;
  plat::SetVolume(s->buffer, VolumeToAttenuation(static_cast<float>(s->volume.load()), master));
}

int32_t GetSoundVolume(SoundManager* m, int32_t id) {
  SoundObject* s = FindSound(m, id);
  return s != nullptr ? s->volume.load() : 0;
}

int32_t GetSoundLoopCount(SoundManager* m, int32_t id) {
  SoundObject* s = FindSound(m, id);
  // An unknown id counts as one loop, not zero.
  return s != nullptr ? s->loops.load() : 1;
}

int32_t GetSoundEntry(SoundManager* m, int32_t id) {
  SoundObject* s = FindSound(m, id);
  return s != nullptr ? s->entry : -1;
}

int32_t GetCurrentBgmNumber(SoundManager* m) {
  return m->currentBgm.load();
}

int32_t OggEntryExists(SoundManager* m, int32_t slot, const char* name) {
  char file[300];
  std::snprintf(file, sizeof file, "%s.ogg", name);
  // Zero means the entry was found; a missing entry or absent archives give kSoundFailed.
  return m->archives != nullptr && m->archives->FindArchiveEntry(slot, file, 0) >= 0 ? 0 : kSoundFailed;
}

// For a, -1 means one more than the last value; for b, a negative value keeps the old one. With A
// at 7, the call (-1, -1) makes it 8 and leaves B as it was.
void SetVoiceNumbering(SoundManager* m, int32_t a, int32_t b) {
  m->voiceNumberA = a == -1 ? m->voiceNumberA + 1 : a;
  if (b >= 0) m->voiceNumberB = b;
}

void SoundWaitStep() {
  plat::SleepMs(1);
  // The driven clock's sleep returns at once on the driving thread (game time moves 1 ms a
  // step): give the worker real time to reach its end, so that the clock does not race ahead.
  if (plat::IsClockDriven()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

bool WaitForSoundThreads(SoundManager* m) {
  auto settled = [m] {
    for (SoundObject* s = m->head; s != nullptr; s = s->next) {
      // A stream worker has caught up when it has handled every buffer notification since
      // notifyBase, or has finished.
      if (s->streamThread != nullptr && s->streamDone.load(std::memory_order_acquire) == 0 &&
          s->wakeupsHandled.load(std::memory_order_acquire) < plat::GetNotifyCount(s->buffer) - s->notifyBase)
        return false;
      // A fade worker has caught up once it has seen the current clock value, so the clock should
      // stand still during the wait.
      if (s->fadeThread != nullptr && s->fadeDone.load(std::memory_order_acquire) == 0 &&
          s->fadeSeenMs.load(std::memory_order_acquire) != plat::TimeGetTime())
        return false;
    }
    return true;
  };
  // Polls in real time, 20000 waits of 250 microseconds or about five seconds at the least, then
  // gives up with false.
  for (int i = 0; i < 20000; ++i) {
    if (settled()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  return false;
}
