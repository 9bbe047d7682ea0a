// The pending-restart queue: sounds whose fade-out ended and whose next track starts next frame.
#include "sound/sound_object.h"

void FreePendingList(PendingRestartNode* node) {
  while (node != nullptr) {
    PendingRestartNode* next = node->next;
    delete node;
    node = next;
  }
}

bool HasPendingRestarts(SoundManager* m) {
  std::lock_guard<std::mutex> lock(m->pendingLock);
  return m->pendingRestarts != nullptr;
}

// A fade thread's entry: the list keeps one node, whose id the latest fade-out sets.
void QueuePendingRestart(SoundManager* m, int32_t id) {
  std::lock_guard<std::mutex> lock(m->pendingLock);
  if (m->pendingRestarts == nullptr) m->pendingRestarts = new PendingRestartNode{id, nullptr};
  else m->pendingRestarts->id = id;
}

void ClearPendingRestarts(SoundManager* m) {
  PendingRestartNode* list;
  {
    std::lock_guard<std::mutex> lock(m->pendingLock);
    list = m->pendingRestarts;
    m->pendingRestarts = nullptr;
  }
  FreePendingList(list);
}

void RestartPendingSounds(SoundManager* m) {
  if (m->bgmChanging != 0) return;
  PendingRestartNode* list;
  {
    std::lock_guard<std::mutex> lock(m->pendingLock);
    list = m->pendingRestarts;
    m->pendingRestarts = nullptr;
  }
  for (PendingRestartNode* n = list; n != nullptr; n = n->next) {
    SoundObject* s = FindSound(m, n->id);
    if (s == nullptr || s->restartEntry.load() < 0) continue;
    const int32_t slot = s->restartSlot, entry = s->restartEntry.load();
    const int32_t volume = s->restartVolume, loops = s->restartLoops;
    int32_t opened = OpenStreamSound(m, n->id, slot, entry, 1);  // s is gone after this
    SetSoundVolume(m, n->id, volume, m->masterBgm);
    if (opened == 1) PlaySound(m, n->id, loops);
  }
  FreePendingList(list);
}
