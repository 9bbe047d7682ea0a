// The sixteen script SE slots: start in three modes, frame-counted fades, stops after a fade, the
// "se" switch, and the frame pass over the slots and the fire-and-forget handles.
//
// A slot can be in use without a sound ("se" off when it started, or a looping slot kept for a
// later restart while "se" is off). Such a slot takes its fade target at once, so a script that
// waits for its fade is never held up by a sound that is not there.
#include "core/report.h"
#include "platform/text.h"
#include "sound/frontend.h"
#include "sound/frontend_internal.h"
#include "sound/scene_calls.h"
#include "sound/sound_object.h"

SeSlot gSeSlots[kSeSlotCount];

namespace {

bool SeOn() { return gSettings.se != 0 && gSettings.allSound != 0; }

SeSlot* SlotAt(int32_t slot) {
  if (slot >= 0 && slot < kSeSlotCount) return &gSeSlots[slot];
  DebugLog(SJIS("SEスロットの番号が範囲外です[%d]\n"), slot);
  return nullptr;
}

void ClearSlot(SeSlot& s) { s = SeSlot{}; }

// Stops and frees the slot's sound and zeroes the slot.
void ReleaseSlot(SeSlot& s) {
  StopAndFreeSound(s.id);
  ClearSlot(s);
}

// Looping slots in use that hold no sound get it again.
void RestartLoopingSlots() {
  for (SeSlot& s : gSeSlots) {
    if (!s.inUse || !s.loop || s.id != -1) continue;  // a slot still sounding keeps its sound
    s.id = StartSe(s.number, s.loop, s.volume, 0, 0);
  }
}

// "se" going off: a slot that does not loop ends; a looping one only loses its sound.
void SilenceSlots() {
  for (int32_t i = 0; i < kSeSlotCount; ++i) {
    SeSlot& s = gSeSlots[i];
    if (!s.inUse) continue;
    if (!s.loop) {
      StopSeSlot(i, 0);
      continue;
    }
    StopAndFreeSound(s.id);
    s.id = -1;
    s.volume = s.fadeTarget;
  }
}

}  // namespace

void StartSeSlot(int32_t slot, int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume, int32_t mode) {
  SeSlot* p = SlotAt(slot);
  if (p == nullptr || gSettings.allSound == 0) return;
  SeSlot& s = *p;
  if (mode == 2) {
    if (!s.inUse) {
      WarningBox(nullptr, SJIS("サウンド構造体を初期化せずにSEP拡張命令を使いました。[%d]\n"), slot);
      ClearSlot(s);
      return;
    }
  } else {
    if (s.inUse) {
      DebugLog(SJIS("サウンド構造体が使用中です。AVG_PlaySE2[%d]\n"), slot);
      StopAndFreeSound(s.id);
    }
    ClearSlot(s);
    s.inUse = 1;
    s.number = number;
  }
  if (gSettings.se != 0) {
    if (mode == 2) {
      PlayLoadedSe(s.id, fadeFrames ? 0 : volume, loop);
    } else {
      s.id = StartSe(number, loop, fadeFrames ? 0 : volume, 0, mode);
    }
    if (s.id != -1) {
      s.loop = loop;
      s.counter = 0;
      s.fadeFrames = fadeFrames;
      s.fadeStart = 0;
      s.loadedOnly = mode == 1;
      s.fadeTarget = sndfe::ClampByte(volume);
    } else {
      ClearSlot(s);
    }
    return;
  }
  // "se" off: the slot stays in use without a sound, already at its level.
  StopAndFreeSound(s.id);  // what mode 1 loaded
  s.loop = loop;
  s.counter = 0;
  s.fadeFrames = 0;
  s.fadeStart = s.fadeTarget = s.volume = sndfe::ClampByte(volume);
  s.loadedOnly = 0;
  s.id = -1;
}

void StopSeSlot(int32_t slot, int32_t fadeFrames) {
  SeSlot* s = SlotAt(slot);
  if (s == nullptr || !s->inUse) return;
  if (fadeFrames > 0) {
    s->stopAfterFade = 1;
    FadeSeSlot(slot, 0, fadeFrames);
  } else {
    ReleaseSlot(*s);
  }
}

void FadeSeSlot(int32_t slot, int32_t target, int32_t frames) {
  SeSlot* s = SlotAt(slot);
  if (s == nullptr || !s->inUse) return;
  s->fadeTarget = sndfe::ClampByte(target);
  s->fadeFrames = frames;
  s->counter = 0;
  s->fadeStart = s->volume;
  if (s->id == -1) s->volume = s->fadeTarget;  // nothing to fade
}

int32_t IsSeSlotFadeDone(int32_t slot) {
  SeSlot* s = SlotAt(slot);
  return s != nullptr && s->volume == s->fadeTarget ? 1 : 0;
}

int32_t IsSeSlotPlaying(int32_t slot, int32_t keepWhenSkipping) {
  SeSlot* s = SlotAt(slot);
  if (s == nullptr || gSettings.se == 0) return 0;
  if (keepWhenSkipping == 0 && IsSkipping()) {
    StopSeSlot(slot, 0);
    return 0;
  }
  return s->inUse && s->id != -1 ? 1 : 0;
}

void FadeOutAllSeSlots(int32_t frames) {
  for (int32_t s = 0; s < kSeSlotCount; ++s) StopSeSlot(s, frames);
}

void ApplySeVolume(int32_t seVolume) {
  SoundManager* m = gSoundManager;
  if (m == nullptr) return;
  for (const SeSlot& s : gSeSlots) {
    if (s.inUse && s.id != -1) SetSoundVolume(m, s.id, sndfe::SentVolume(s.volume, seVolume), sndfe::kFrontEndMaster);
  }
}

void SetSeEnabled(int32_t on, int32_t temporary) {
  if (!temporary) {
    if ((gSettings.se != 0) == (on != 0)) return;
    gSettings.se = on;
    if (on) RestartLoopingSlots();
    else SilenceSlots();
    return;
  }
  if (on && gSettings.se != 0) RestartLoopingSlots();
  else SilenceSlots();
}

void UpdateSeSlots() {
  SoundManager* m = gSoundManager;
  if (m == nullptr) return;
  for (int32_t& h : gSeHandles) {
    if (h != -1 && !IsSoundPlaying(m, h)) {
      StopAndFreeSound(h);
      h = -1;
    }
  }
  for (SeSlot& s : gSeSlots) {
    if (!s.inUse || s.loadedOnly) continue;
    if (!SeOn()) {
      // Skipped by the pass: no fade runs, so the slot is at its target now.
      s.volume = s.fadeTarget;
      if (s.stopAfterFade) ReleaseSlot(s);
      continue;
    }
    if (!IsSoundPlaying(m, s.id)) {
      ReleaseSlot(s);
      continue;
    }
    int32_t left = 0, right = 0;
    GetSoundLevel(m, s.id, &left, &right);
    const int32_t frames = WaitFramesScaled(s.fadeFrames), k = s.counter;
    if (frames <= 0 || k >= frames) {
      s.volume = s.fadeTarget;
      if (s.stopAfterFade) {
        ReleaseSlot(s);
        return;  // the later slots are updated next frame
      }
    } else {
      s.volume = sndfe::FadeStep(s.fadeStart, s.fadeTarget, k, frames);
      s.counter = k + 1;
    }
    s.levelLeft = sndfe::ScaleLevel(left, s.volume, gSettings.seVolume);
    s.levelRight = sndfe::ScaleLevel(right, s.volume, gSettings.seVolume);
    SetSoundVolume(m, s.id, SeSentVolume(s.volume), sndfe::kFrontEndMaster);
  }
}
