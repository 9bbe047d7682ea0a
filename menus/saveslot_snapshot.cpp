// The scene snapshot of a slot: each owner writes and restores its own block, in the restore
// order the game relies on (stage, characters, tone, background, quake, window and choices,
// weather, sound, timers, overlay layers, calendar).
#include <cstring>

#include "core/report.h"
#include "menus/saveslot.h"
#include "menus/saveslot_layout.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "core/settings.h"
#include "scene/choices.h"
#include "scene/message_window.h"
#include "scene/stage_snapshot.h"
#include "scene/wait_auto.h"
#include "sound/frontend.h"

// The owners keep their own offsets; they must agree with the slot's table.
static_assert(slot_layout::kBgm == kSnapshotBgmOffset && slot_layout::kSe == kSnapshotSeOffset);
static_assert(slot_layout::kVoices == kSnapshotVoiceOffset);
static_assert(slot_layout::kDefaultSpeaker == kSnapshotVoiceSpeakerOffset);
static_assert(slot_layout::kVoiceOffset == kSnapshotVoiceOffsetOffset);
static_assert(slot_layout::kQuake == kSnapQuake && slot_layout::kView == kSnapView &&
              slot_layout::kTimeOfDay == kSnapTimeOfDay && slot_layout::kFilterLevels == kSnapFilterLevels);
static_assert(slot_layout::kStageNames == kSnapNames && slot_layout::kCharacters == kSnapCharas &&
              slot_layout::kColorTone == kSnapTone && slot_layout::kCalendar == kSnapCalendar);

namespace {
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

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
  SaveStageSnapshot(snapshot);
  SaveMessageState(snapshot);
  SaveChoiceState(snapshot);
  PutU32(snapshot + slot_layout::kAutoHide, static_cast<uint32_t>(GetWindowAutoHide()));
  PutU32(snapshot + slot_layout::kScriptTimer, static_cast<uint32_t>(GetScriptTimer()));
  SaveSoundSnapshot(snapshot);
}

void RestoreSceneSnapshot(const uint8_t* snapshot) {
  // 1: the stage's filter levels, time of day and names.
  RestoreStageFields(snapshot);
  // 2: the player's auto and skip end with the game that was left.
  gUserAuto = 0;
  gSettings.autoCounter = 0;
  gUserSkip = 0;
  // 3-6: the characters, the colour tone, the background (characters kept), the endless quake.
  RestoreCharaState(snapshot);
  RestoreColorToneState(snapshot);
  RestoreBgViewState(snapshot);
  RestoreQuakeState(snapshot);
  // 7: the message window and the choices.
  RestoreMessageWindowV2(snapshot);
  RestoreChoicesV2(snapshot);
  // 9: BGM, sound effects, voices.
  RestoreSoundSnapshot(snapshot);
  // 10: the auto-hide word, the script timer reading the saved elapsed time, the voice words.
  SetWindowAutoHide(static_cast<int32_t>(GetU32(snapshot + slot_layout::kAutoHide)));
  StartScriptTimer(-static_cast<int32_t>(GetU32(snapshot + slot_layout::kScriptTimer)));
  RestoreVoiceSnapshotWords(snapshot);
  // 11: the calendar's date, without a display.
  RestoreCalendarState(snapshot);
}

void RestoreSceneSnapshotV1(const uint8_t*) {
  WarningBox(nullptr, "%s", SJIS("古い形式のセーブデータは読み込めません。"));
}
