// Helpers shared by the front end's files: the manager when it is usable, the volume formulas
// and the copies of loose files into "buf".
#pragma once
#include <algorithm>
#include <cstdint>
#include "core/settings.h"
#include "sound/manager.h"

namespace sndfe {

// The manager when it exists and found a device, else null.
inline SoundManager* ReadyManager() {
  return gSoundManager != nullptr && gSoundManager->ready ? gSoundManager : nullptr;
}

// A volume setting (0..256 from the INI; anything else is taken to its nearer end).
inline int64_t Setting(int32_t value) { return std::clamp<int64_t>(value, 0, 256); }

// volume x "all_vol" x kind / 65536, clamped to a byte.
inline int32_t SentVolume(int32_t volume, int32_t kindVolume) {
  const int64_t v = static_cast<int64_t>(volume) * Setting(gSettings.allVolume) * Setting(kindVolume) / 65536;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255));
}

// A channel's loudness for lip movement and meters: ((level x volume) >> 8) x master x kind >> 16.
inline int32_t ScaleLevel(int32_t level, int32_t volume, int32_t kindVolume) {
  const int64_t v = ((static_cast<int64_t>(level) * volume) >> 8) * Setting(gSettings.allVolume) *
                        Setting(kindVolume) >> 16;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

inline int32_t ClampByte(int32_t v) { return std::clamp(v, 0, 255); }

// The master level every front-end volume is sent with.
constexpr int32_t kFrontEndMaster = 10;

// Copies "<folder>\<name>" to "<folder>\buf\<name>" unless the copy is there already.
void CopyLooseToBuf(const char* folder, const char* name);

// Interpolation of a frame-counted fade: ((T - k) x start + target x k) / T.
inline int32_t FadeStep(int32_t start, int32_t target, int32_t k, int32_t T) {
  return static_cast<int32_t>((static_cast<int64_t>(T - k) * start + static_cast<int64_t>(target) * k) / T);
}

}  // namespace sndfe
