// BGM and voice files by name and number: lookups, first edition's copies, cross-fade restarts.
#include <cstdio>
#include "core/globals.h"
#include "core/report.h"
#include "platform/text.h"
#include "resource/archive.h"
#include "sound/drama_marker.h"
#include "sound/sound_object.h"

namespace {

// Finds the .ogg entry for a BGM number or a voice name and plays it as a stream under the
// caller's id. An id without a sound gets one from LoadSound; an existing sound is reopened under
// the same id, then given its volume and started. A cross-fade opens nothing here: PlayBgmFile
// leaves the new track in the old sound's restart fields and fades that sound to silence. When a
// reopening fails, the sound is freed and the caller's id becomes -1.
int32_t Find(SoundManager* m, int32_t slot, const char* name) {
  return m->archives != nullptr ? m->archives->FindArchiveEntry(slot, name, 0) : -1;
}

// Reopens the sound under id on the entry and plays it; 768 when it cannot be opened.
int32_t ReopenAndPlay(SoundManager* m, int32_t* id, int32_t slot, int32_t entry, int32_t volume,
                      int32_t master, int32_t loops) {
  if (OpenStreamSound(m, *id, slot, entry, 1) != 1) {
    FreeSound(m, *id);
    *id = -1;
    return kSoundFailed;
  }
  SetSoundVolume(m, *id, volume, master);
  PlaySound(m, *id, loops);
  return kSoundOk;
}

}  // namespace

int32_t PlayBgmFile(SoundManager* m, int32_t* id, int32_t number, int32_t crossFade, int32_t loops,
                    int32_t fadeMs, int32_t secondPart, int32_t volume) {
  char name[64];
  int32_t slot = m->slotBgm;
  std::snprintf(name, sizeof name, "BGM_%03d.ogg", number);
  int32_t entry = Find(m, slot, name);
  if (entry < 0) {
    if (number < 80) {
      std::snprintf(name, sizeof name, secondPart ? "BGM_%03d_b.ogg" : "BGM_%03d_a.ogg", number);
    } else {
      // From 80 up the parts go by letter, and name[8] is that letter: BGM_085_a.ogg with
      // gDramaStartPart 2 becomes BGM_085_c.ogg.
      std::snprintf(name, sizeof name, "BGM_%03d_a.ogg", number);
      if (name[8] != 0) name[8] = static_cast<char>(name[8] + gDramaStartPart);
    }
    entry = Find(m, slot, name);
  }
  if (entry < 0 && gEditionFlag) {
    slot = m->slotBgm2;
    std::snprintf(name, sizeof name, "BGM_%03d.ogg", number);
    entry = Find(m, slot, name);
    if (entry < 0) {
      std::snprintf(name, sizeof name, secondPart ? "BGM_%03d_b.ogg" : "BGM_%03d_a.ogg", number);
      entry = Find(m, slot, name);
    }
  }
  if (entry < 0) return kSoundFailed;
  if (fadeMs == 0) crossFade = 0;
  // Stored before anything is opened, because FindNextPart reads currentBgm to choose its naming
  // rule.
  m->currentBgm = number;
  m->bgmVolume = volume;
  m->bgmChanging = 1;
  int32_t result = kSoundOk;
  SoundObject* s = FindSound(m, *id);
  if (s == nullptr) {
    // LoadSound also returns kSoundOk while the manager is not ready, without giving out an id,
    // hence the second test.
    if (LoadSound(m, id, slot, entry, 1, 0, 1) != kSoundOk || *id < 0) {
      result = kSoundFailed;
    } else {
      s = FindSound(m, *id);
      // A last part has nothing to go on to, so it plays once whatever loops asked for.
      if (number >= 80 && s != nullptr && s->nextPart < 0) loops = 1;
      SetSoundVolume(m, *id, volume, m->masterBgm);
      PlaySound(m, *id, loops);
    }
  } else if (s->state.load() == kSoundStopped) {
    result = ReopenAndPlay(m, id, slot, entry, volume, m->masterBgm, loops);
  } else if (s->entry == entry && s->slot == slot && !s->fading.load()) {
    if (GetSoundVolume(m, *id) != volume) SetSoundVolume(m, *id, volume, m->masterBgm);
  } else if (!crossFade) {
    StopSound(m, *id);
    result = ReopenAndPlay(m, id, slot, entry, volume, m->masterBgm, loops);
  } else {
    s->restartSlot = slot;
    s->restartVolume = volume;
    s->restartLoops = loops;
    // restartEntry is the atomic one and goes last, so a thread that sees it set also finds the
    // other three.
    s->restartEntry = entry;
    // A fade already running is re-aimed at silence from its current volume.
    FadeSound(m, *id, 0, fadeMs);
  }
  m->bgmChanging = 0;
  return result;
}

int32_t PlayVoiceFile(SoundManager* m, int32_t* id, int32_t slot, const char* name, int32_t loop, int32_t volume) {
  char file[300];
  std::snprintf(file, sizeof file, "%s.ogg", name);
  int32_t entry = Find(m, slot, file);
  if (entry < 0) {
    gDebugHook(SJIS("Voice %s が見つかりませんでした"), name);
    return kSoundFailed;
  }
  gDebugHook("Voice:%s", name);
  // Tested after the lookup, so a missing voice is still reported and fails while the voices are
  // muted; the id is left as it was.
  if (m->masterVoice == 0) return kSoundOk;
  SoundObject* s = FindSound(m, *id);
  if (s == nullptr) {
    if (LoadSound(m, id, slot, entry, 1, 0, 1) != kSoundOk || *id < 0) return kSoundFailed;
  } else {
    if (s->state.load() != kSoundStopped) StopSound(m, *id);
    if (OpenStreamSound(m, *id, slot, entry, 1) != 1) {
      FreeSound(m, *id);
      *id = -1;
      return kSoundFailed;
    }
  }
  SetSoundVolume(m, *id, volume, m->masterVoice);
  PlaySound(m, *id, loop ? 0 : 1);
  return kSoundOk;
}

int32_t PlayVoiceFileByNumber(SoundManager* m, int32_t* id, int32_t slot, int32_t character, int32_t loop,
                              int32_t volume, int32_t number) {
  char name[64];
  // With voiceNumberB 12, voiceNumberA 3, number -1 and character 7 the name is 00012_003_007.
  std::snprintf(name, sizeof name, "%05d_%03d_%03d", m->voiceNumberB, number == -1 ? m->voiceNumberA : number,
                character);
  return PlayVoiceFile(m, id, slot, name, loop, volume);
}
