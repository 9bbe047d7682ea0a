// Fuzz target: the weather's restore on arbitrary snapshot bytes, then frames of the weather step
// and a save. No device: the sheets fail to load and are reported as warnings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/util.h"
#include "platform/testhooks.h"
#include "scene/stage_snapshot.h"
#include "scene/weather.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KV_HEADLESS", "1", 1);
  plat::SetScriptedMessageBoxAnswers({});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> snapshot(kSceneSnapshotSize, 0);
  std::memcpy(snapshot.data() + kSnapWeather, data, size < kSnapWeatherSize ? size : kSnapWeatherSize);
  SeedRandom(size > kSnapWeatherSize ? data[kSnapWeatherSize] : 1);
  RestoreWeatherState(snapshot.data());
  for (int32_t frame = 0; frame < 24; ++frame) {
    UpdateWeather();
    if (frame == 12) StopWeather(0);
  }
  IsWeatherFinished();
  SaveWeatherState(snapshot.data());
  ClearWeather();
  plat::ClearShownMessageBoxes();
  return 0;
}
