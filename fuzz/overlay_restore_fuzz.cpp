// Fuzz target: the overlay layers' restore on arbitrary records (the input repeated over the 32
// records), then frames of the layer step, a save and the release. No device: the files fail to
// load and are reported as warnings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/testhooks.h"
#include "scene/overlay_layers.h"
#include "scene/stage_snapshot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KV_HEADLESS", "1", 1);
  plat::SetScriptedMessageBoxAnswers({});
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-overlay-fuzz";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> snapshot(kSceneSnapshotSize, 0);
  const size_t block = kOverlayLayerCount * kSnapOverlayRecordSize;
  for (size_t k = 0; size > 0 && k < block; ++k) snapshot[kSnapOverlayLayers + k] = data[k % size];
  RestoreOverlayLayers(snapshot.data());
  for (int32_t frame = 0; frame < 8; ++frame) UpdateOverlayLayers();
  SaveOverlayLayers(snapshot.data());
  ReleaseAllOverlayLayers();
  plat::ClearShownMessageBoxes();
  return 0;
}
