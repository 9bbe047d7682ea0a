// Sound effects by number: loading and playing from the SE archives, fire-and-forget handles and
// the interface sounds.
#include <cstdio>
#include "core/globals.h"
#include "core/report.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resource/archive.h"
#include "sound/frontend.h"
#include "sound/frontend_internal.h"
#include "sound/sound_object.h"

// Turns a sound effect number into an archive entry, loads it under a sound id and plays it.
// PlaySe keeps the id in the first empty handle here, while StartSe returns it and leaves stopping
// and freeing to the caller. Interface sounds are played from ids already in gUiSoundIds. In both
// tables -1 means no sound, and StopAllSounds empties the handles and the SE slots, but not the
// interface ids.
int32_t gSeHandles[kSeHandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
int32_t gUiSoundIds[kUiSoundCount] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {

int32_t Find(SoundManager* m, int32_t slot, const char* name) {
  return m->archives != nullptr ? m->archives->FindArchiveEntry(slot, name, 0) : -1;
}

// The edition's second SE archive, for a sound the first one lacks: the slot, the entry of the
// Ogg file or else of the WAV file (-1 for neither) and which of the two it is.
void FindInSecondSeArchive(SoundManager* m, const char* ogg, const char* wav, int32_t* slot, int32_t* entry,
                           int32_t* isOgg) {
  *slot = m->slotSe2;
  *entry = Find(m, *slot, ogg);
  *isOgg = 1;
  // With neither file found, the entry stays negative although the slot has already changed, so
  // callers test the entry before they use the slot.
  if (*entry < 0) {
    *entry = Find(m, *slot, wav);
    *isOgg = 0;
  }
}

bool SeOn() { return gSettings.se != 0 && gSettings.allSound != 0; }

void PlayUiSound(int32_t index) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr || !SeOn() || gUiSoundIds[index] == -1) return;
  // The volume is worked out again at each play, so a changed setting also reaches a sound that
  // was loaded earlier.
  SetSoundVolume(m, gUiSoundIds[index], UiSoundVolume(), m->masterSe);
  PlaySound(m, gUiSoundIds[index], 1);
}

void CopySeWav(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "se_%04d.wav", number);
  sndfe::CopyLooseToBuf("se", name);
}

}  // namespace

void sndfe::CopyLooseToBuf(const char* folder, const char* name) {
  char from[300], to[300];
  int a = std::snprintf(from, sizeof from, "%s\\%s", folder, name);
  int b = std::snprintf(to, sizeof to, "%s\\buf\\%s", folder, name);
  // snprintf returns the length it needed, so a result of 300 or more means a cut path, and
  // nothing is copied.
  if (a <= 0 || b <= 0 || a >= static_cast<int>(sizeof from) || b >= static_cast<int>(sizeof to)) return;
  if (plat::PathExists(from)) plat::CopyFile(from, to, true);  // an existing copy is kept
}

int32_t SeSentVolume(int32_t volume) { return sndfe::SentVolume(volume, gSettings.seVolume); }

int32_t UiSoundVolume() {
  // The divisions truncate in turn: two settings of 255 give 16581375, then 64770, then 254, so
  // full settings end just below 255.
  const int64_t v = sndfe::Setting(gSettings.allVolume) * sndfe::Setting(gSettings.seVolume) * 255 / 256 / 255;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
}

int32_t LoadSe(int32_t* id, int32_t number) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr) return -1;
  char ogg[32], wav[32];
  std::snprintf(ogg, sizeof ogg, "SE_%04d.ogg", number);
  std::snprintf(wav, sizeof wav, "SE_%04d.wav", number);
  int32_t slot = m->slotSe, entry = Find(m, slot, ogg), isOgg = 1;
  if (entry < 0) {
    sndfe::CopyLooseToBuf("se", wav);
    entry = Find(m, slot, wav);
    isOgg = 0;
  }
  if (entry < 0 && gEditionFlag) FindInSecondSeArchive(m, ogg, wav, &slot, &entry, &isOgg);
  if (entry < 0) return -1;
  return LoadSound(m, id, slot, entry, isOgg, 0, isOgg);
}

// When no entry is found, the id is left untouched. Callers therefore set it to -1 first and test
// it afterwards, as PlaySe and StartSe do. Those two also copy the loose WAV beforehand, since
// this function, unlike LoadSe, does not.
int32_t LoadAndPlaySe(int32_t* id, int32_t number, int32_t volume, int32_t loop, int32_t fadeMs) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr) return -1;
  char ogg[32], wav[32];
  std::snprintf(ogg, sizeof ogg, "SE_%04d.ogg", number);
  std::snprintf(wav, sizeof wav, "SE_%04d.WAV", number);
  int32_t slot = m->slotSe, isOgg = 1, entry = Find(m, slot, ogg);
  if (entry < 0) {
    entry = Find(m, slot, wav);
    isOgg = 0;
  }
  if (entry < 0 && gEditionFlag) FindInSecondSeArchive(m, ogg, wav, &slot, &entry, &isOgg);
  if (entry < 0) return -1;
  int32_t r = LoadSound(m, id, slot, entry, isOgg, 0, isOgg);
  if (r != kSoundOk || *id < 0) return r != kSoundOk ? r : kSoundFailed;
  if (fadeMs == 0) {
    PlayLoadedSe(*id, volume, loop);
    return kSoundOk;
  }
  return PlayLoadedSeWithFade(*id, volume, loop, fadeMs);
}

void PlayLoadedSe(int32_t id, int32_t volume, int32_t loop) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr || id < 0) return;
  SetSoundVolume(m, id, sndfe::ClampByte(volume), m->masterSe);
  PlaySound(m, id, loop ? 0 : 1);
}

int32_t PlayLoadedSeWithFade(int32_t id, int32_t volume, int32_t loop, int32_t fadeMs) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr || id < 0) return kSoundFailed;
  // The sound starts silent because the fade begins from the current volume. For a target of 200
  // over 1000 ms, the fade thread sets 100 when 500 ms are left. The result is FadeSound's, so a
  // started fade gives kSoundFadeStarted and not kSoundOk.
  SetSoundVolume(m, id, 0, m->masterSe);
  PlaySound(m, id, loop ? 0 : 1);
  return FadeSound(m, id, sndfe::ClampByte(volume), fadeMs);
}

void PlaySe(int32_t number, int32_t volume) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr || !SeOn()) return;
  int32_t h = 0;
  while (h < kSeHandleCount && gSeHandles[h] != -1) ++h;
  if (h == kSeHandleCount) return;  // every handle busy: dropped
  CopySeWav(number);
  const int32_t v = SeSentVolume(volume);
  LoadAndPlaySe(&gSeHandles[h], number, v, 0, 0);
  if (gSeHandles[h] != -1) {
    // PlayLoadedSe has set this same volume with the SE master; setting it again with the front
    // end's master replaces that level.
    SetSoundVolume(m, gSeHandles[h], v, sndfe::kFrontEndMaster);
  } else {
    WarningBox(nullptr, SJIS("SEファイルが見つかりません[%04d].wav"), number);
  }
}

// Mode 0 plays at once; any other mode only loads the sound, and loop and both volume arguments
// then have no effect.
int32_t StartSe(int32_t number, int32_t loop, int32_t volume, int32_t rawVolume, int32_t mode) {
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr || !SeOn()) return -1;
  CopySeWav(number);
  const int32_t v = SeSentVolume(volume);
  int32_t id = -1;
  if (mode == 0) {
    LoadAndPlaySe(&id, number, rawVolume ? volume : v, loop, 0);
    if (id != -1) SetSoundVolume(m, id, v, sndfe::kFrontEndMaster);
  } else {
    LoadSe(&id, number);
  }
  if (id == -1) WarningBox(nullptr, SJIS("SEファイルが見つかりません[%04d].wav or .ogg"), number);
  return id;
}

// Blocks the calling thread for 50 ms between the stop and the free, so eight busy handles cost
// StopAllSounds about 400 ms. The id comes by value, so the caller has to clear its own copy.
void StopAndFreeSound(int32_t id) {
  if (id == -1 || gSoundManager == nullptr) return;
  StopSound(gSoundManager, id);
  plat::SleepMs(50);
  FreeSound(gSoundManager, id);
}

void PlaySystemSe0() { PlayUiSound(0); }
void PlaySystemSe1() { PlayUiSound(1); }
void PlaySystemSe2() { PlayUiSound(2); }
void PlaySystemSe3() { PlayUiSound(3); }
void PlaySystemSe4() { PlayUiSound(4); }
void PlaySystemSe8905() { PlaySe(8905, 255); }
void PlayTitleSe8905() { PlaySe(8905, 255); }
void PlaySystemSe8903() { PlaySe(8903, 255); }

void StopAllSounds() {
  for (int32_t& h : gSeHandles) {
    StopAndFreeSound(h);
    h = -1;
  }
  // The slots are stopped before the loop below overwrites their ids, which would otherwise be
  // lost.
  for (int32_t s = 0; s < kSeSlotCount; ++s) StopSeSlot(s, 0);
  for (SeSlot& s : gSeSlots) {
    s = SeSlot{};
    // 0 is a valid sound id, so an empty slot needs an explicit -1.
    s.id = -1;
  }
}
