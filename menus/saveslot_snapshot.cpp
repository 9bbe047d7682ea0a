// The scene snapshot of a slot: each owner writes and restores its own block, in the restore
// order the game relies on (stage, characters, tone, background, quake, window and choices,
// weather, sound, timers, overlay layers, calendar).
#include <cstring>

#include "core/report.h"
#include "menus/saveslot.h"
#include "menus/saveslot_layout.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "scene/choices.h"
#include "scene/message_window.h"

namespace {
// A name field restored into the game: terminated inside its field, and empty or a plain
// relative name.
bool IsNameFieldSound(const uint8_t* field, uint32_t size) {
  const void* end = std::memchr(field, 0, size);
  if (!end) return false;
  const char* name = reinterpret_cast<const char*>(field);
  return name[0] == 0 || IsSafeRelativeName(name);
}
}  // namespace

bool IsSceneSnapshotSound(const uint8_t* snapshot) {
  for (uint32_t i = 0; i < 3; ++i) {
    if (!IsNameFieldSound(snapshot + slot_layout::kStageNames + 32 * i, 32)) return false;
  }
  return true;
}

void BuildSceneSnapshot(uint8_t* snapshot) {
  std::memset(snapshot, 0, kSceneSnapshotSize);
  SaveMessageState(snapshot);
  SaveChoiceState(snapshot);
}

void RestoreSceneSnapshot(const uint8_t* snapshot) {
  RestoreMessageWindowV2(snapshot);
  RestoreChoicesV2(snapshot);
}

void RestoreSceneSnapshotV1(const uint8_t*) {
  WarningBox(nullptr, "%s", SJIS("古い形式のセーブデータは読み込めません。"));
}
