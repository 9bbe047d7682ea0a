// Releasing sounds: unlinking, ending their threads, and freeing buffers, streams and decoders.
#include "resource/archive.h"
#include "sound/sound_object.h"

namespace {

// Ends the sound's threads and frees what it holds; the record stays.
void ReleaseOne(SoundObject* s) {
  if (s->fadeThread != nullptr) {
    int32_t fading = kSoundFading;
    s->state.compare_exchange_strong(fading, kSoundStopRequested);
    WaitFadeThread(s);
  }
  if (s->streamThread != nullptr) {
    s->state = kSoundStopped;
    plat::StopBuffer(s->buffer);
    WaitStreamThread(s);
  }
  ReapSoundThreads(s);
  if (s->acm != nullptr) {
    plat::AcmStreamUnprepareHeader(s->acm, &s->acmHeader);
    plat::AcmStreamClose(s->acm);
    s->acm = nullptr;
  }
  s->acmSrc.clear();
  s->acmDst.clear();
  if (s->stream >= 0 && s->archives != nullptr) s->archives->CloseArchiveStream(s->slot, s->stream);
  s->stream = -1;
  if (s->buffer3d != nullptr) plat::Release3DBuffer(s->buffer3d);
  s->buffer3d = nullptr;
  if (s->buffer != nullptr) plat::ReleaseSoundBuffer(s->buffer);
  s->buffer = nullptr;
  s->leftover.clear();
  DeleteOggDecoder(s->decoder);
  s->decoder = nullptr;
}

}  // namespace

void ReleaseSoundResources(SoundManager*, SoundObject* s) {
  // The rest of the list goes with it, one after the other.
  while (s != nullptr) {
    SoundObject* next = s->next;
    ReleaseOne(s);
    delete s;
    s = next;
  }
}

void DeleteSoundObject(SoundManager* m, SoundObject* s) {
  ReleaseSoundResources(m, s);
}

void DestroySound(SoundManager* m, int32_t id) {
  SoundObject* s = FindSound(m, id);
  if (s == nullptr) return;
  if (s->prev != nullptr) s->prev->next = s->next;
  else m->head = s->next;
  if (s->next != nullptr) s->next->prev = s->prev;
  else m->tail = s->prev;
  s->prev = s->next = nullptr;
  ReleaseOne(s);
  delete s;
}

void FreeSound(SoundManager* m, int32_t id) {
  DestroySound(m, id);
  MarkSoundId(m, id, 0);
}
