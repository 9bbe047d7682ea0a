// The sound front end: start-up, shutdown and the per-frame update.
//
// The channels of BGM, voices and effects come with the front end proper; until then the frame
// update carries what the sound core needs from the main thread each frame: the restart of a
// track queued by a finished cross-fade, and the voice-drama marker posted by a refill thread.
#include "sound/frontend.h"
#include "sound/drama_marker.h"
#include "sound/manager.h"

void InitSound() {}

void ShutdownSound() {}

void UpdateSound() {
  if (gSoundManager == nullptr) return;
  if (HasPendingRestarts(gSoundManager)) RestartPendingSounds(gSoundManager);
  ApplyPostedDramaPart();
}

// Placeholders until the voice channels and the sound-effect slots are built: nothing plays there.
void StopVoice(int32_t, int32_t) {}
void StopAllSounds() {}
void PlaySystemSe0() {}
void PlaySystemSe1() {}
void PlaySystemSe2() {}
void PlaySystemSe3() {}
void PlaySystemSe4() {}
void PlaySystemSe8905() {}
void PlayVoice(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void RestoreSecondVoiceVolume() {}
int32_t IsVoiceDone(int32_t, int32_t, int32_t) { return 1; }
int32_t IsCharacterVoiceMuted(int32_t) { return 0; }
int32_t GetBgmLevel(int32_t) { return 0; }
int32_t GetCurrentBgm() { return -1; }
