// Fuzz target: the stage's restore (view, characters, tone, quake, calendar) on arbitrary snapshot
// bytes, then a few frames of the stage updaters. No device: loads fail and are reported as warnings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/testhooks.h"
#include "scene/calendar.h"
#include "scene/characters.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/stage_snapshot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KV_HEADLESS", "1", 1);
  plat::SetScriptedMessageBoxAnswers({});
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kv-stage-fuzz";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  FILE* f = std::fopen("game_content.ini", "wb");
  if (f) {
    std::fputs("[characters]\n0=aa\n1=bb\n", f);
    std::fclose(f);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> snapshot(kSceneSnapshotSize, 0);
  std::memcpy(snapshot.data(), data, size < snapshot.size() ? size : snapshot.size());
  RestoreStageSnapshot(snapshot.data(), kSceneSnapshotSize);
  for (int i = 0; i < 4; ++i) {
    UpdateCalendar();
    UpdateQuake();
    UpdateBgView();
    UpdateColorTone();
    UpdateCharas();
  }
  std::vector<uint8_t> again(kSceneSnapshotSize, 0);
  SaveStageSnapshot(again.data());
  plat::ClearShownMessageBoxes();
  return 0;
}
