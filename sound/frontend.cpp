// The sound front end's start-up, shutdown and per-frame update.
//
// Start-up opens the archives in their fixed order and hands the manager the slot each one got;
// a missing archive gets a slot number no archive has, so lookups through it find nothing while
// the others keep their places.
#include <cstdio>
#include <cstring>
#include "core/globals.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "resource/archive.h"
#include "sound/drama_marker.h"
#include "sound/frontend.h"
#include "sound/manager.h"
#include "sound/sound_object.h"

namespace {

constexpr uint8_t kNoArchive = 255;
constexpr int32_t kUiSoundNumbers[5] = {9211, 9212, 9213, 9214, 9015};

uint8_t OpenSlot(const char* prefix, const char* name) {
  char path[300];
  int n = std::snprintf(path, sizeof path, "%s%s", prefix, name);
  if (n <= 0 || n >= static_cast<int>(sizeof path)) return kNoArchive;
  const int32_t slot = gArchiveManager->OpenArchive(path);
  return slot >= 0 && slot < kNoArchive ? static_cast<uint8_t>(slot) : kNoArchive;
}

// The records forget every id: after shutdown they would name sounds of a manager that is gone.
void ForgetSoundIds() {
  for (SeSlot& s : gSeSlots) s = SeSlot{};
  for (int32_t& h : gSeHandles) h = -1;
  for (int32_t& u : gUiSoundIds) u = -1;
  for (VoiceChannel& v : gVoiceChannels) v = VoiceChannel{};
  for (BgmChannel& b : gBgmChannels) b = BgmChannel{};
}

}  // namespace

void InitSound() {
  for (BgmChannel& c : gBgmChannels) c.id = -1;
  gArchiveManager = CreateArchiveManager();
  const uint8_t bgm = OpenSlot("", "BGM"), se = OpenSlot("", "Se"), voice = OpenSlot("", "Voice");
  uint8_t bgm2 = kNoArchive, se2 = kNoArchive, voice2 = kNoArchive;
  if (gEditionFlag == 1) {
    bgm2 = OpenSlot("AM\\", "BGM");
    se2 = OpenSlot("AM\\", "Se");
    voice2 = OpenSlot("AM\\", "Voice");
  } else {
    char folder[kPathSize] = {};
    SetRegistryKeyPath("SoftWare\\Vesk\\Kovarine -Ambrel-");
    if (ReadRegistryValue("InstallDir", folder, sizeof folder - 1) == 0 && folder[0] != 0) {
      const size_t n = std::strlen(folder);
      if (folder[n - 1] != '\\' && folder[n - 1] != '/' && n + 1 < sizeof folder) std::strcat(folder, "\\");
      bgm2 = OpenSlot(folder, "BGM");
      se2 = OpenSlot(folder, "Se");
      voice2 = OpenSlot(folder, "Voice");
    }
  }
  gSoundManager = NewSoundManager();
  CreateSoundManager(gSoundManager, gMainWindow, gArchiveManager, bgm, se, voice, bgm2, se2, voice2, 10, 10, 10, 0);
  for (VoiceChannel& c : gVoiceChannels) c.id = -1;
  for (int32_t i = 0; i < 5; ++i) LoadSe(&gUiSoundIds[i], kUiSoundNumbers[i]);
}

void ShutdownSound() {
  for (int32_t& id : gUiSoundIds) {
    if (id == -1 || gSoundManager == nullptr) continue;
    StopSound(gSoundManager, id);
    plat::SleepMs(10);
    FreeSound(gSoundManager, id);
    id = -1;
  }
  plat::SleepMs(50);
  DeleteSoundManager(gSoundManager);
  gSoundManager = nullptr;
  ForgetSoundIds();
  plat::SleepMs(50);
  DestroyArchiveManager(gArchiveManager);
  gArchiveManager = nullptr;
  plat::SleepMs(50);
}

void UpdateSound() {
  if (gSoundManager == nullptr) return;
  if (HasPendingRestarts(gSoundManager)) RestartPendingSounds(gSoundManager);
  UpdateVoiceChannels();
  UpdateSeSlots();
  UpdateBgmChannels();
  ApplyPostedDramaPart();
}
