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
