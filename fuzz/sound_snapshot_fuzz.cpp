// Fuzz target: the sound blocks' restore from arbitrary scene-snapshot bytes, with a manager that
// found no device. Whatever the bytes, nothing loads, no record holds a sound and every volume
// stays a byte.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "scene/system_save.h"
#include "sound/sound.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  static char folder[] = "/tmp/kv-fuzz-snapshot-XXXXXX";
  if (mkdtemp(folder) != nullptr) SetSysSavePath(folder);  // the BGM's heard marks land here
  gSoundManager = NewSoundManager();  // never created: not ready
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  // The input lands on the sound blocks (3836 up to the voice words), the rest stays zero.
  std::vector<uint8_t> snapshot(kSceneSnapshotSize, 0);
  const size_t room = kSceneSnapshotSize - kSnapshotBgmOffset;
  std::memcpy(snapshot.data() + kSnapshotBgmOffset, data, size < room ? size : room);
  RestoreSoundSnapshot(snapshot.data());
  RestoreVoiceSnapshotWords(snapshot.data());
  for (int frame = 0; frame < 3; ++frame) UpdateSound();
  for (const BgmChannel& c : gBgmChannels) {
    if (c.id != -1 || c.volume < 0 || c.volume > 255) __builtin_trap();
  }
  for (const SeSlot& s : gSeSlots) {
    if (s.id != -1 || s.volume < 0 || s.volume > 255) __builtin_trap();
  }
  for (const VoiceChannel& v : gVoiceChannels) {
    if (v.id != -1 || v.volume < 0 || v.volume > 255) __builtin_trap();
  }
  std::vector<uint8_t> again(kSceneSnapshotSize, 0);
  SaveSoundSnapshot(again.data());
  return 0;
}
