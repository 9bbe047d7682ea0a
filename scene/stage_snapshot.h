// The stage's blocks of the scene snapshot: their offsets in the 9,268-byte snapshot, little-endian
// field access, and the saves and restores of the background view, characters, quake, colour
// tone and calendar. The slot file (its writer and loader) calls these.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/globals.h"  // kSceneSnapshotSize
// Offsets in the snapshot.
constexpr uint32_t kSnapQuake = 0;          // 24: active, direction, amplitude, shape, duration, speed
constexpr uint32_t kSnapView = 24;          // 48, 32 used: shown, pan x, pan y, zoom x, zoom y, rotation, kind, number
constexpr uint32_t kSnapTimeOfDay = 76;     // 4
constexpr uint32_t kSnapFilterLevels = 84;  // 8: background, characters
constexpr uint32_t kSnapNames = 92;         // 96: tone map, background tone curve, character tone curve
constexpr uint32_t kSnapCharas = 192;       // 272, 240 used: nine columns of 8
constexpr uint32_t kSnapTone = 4352;        // 12: red, green, blue
constexpr uint32_t kSnapCalendar = 9252;    // 16: year, month, day, weekday
// Columns of the character block, relative to kSnapCharas.
constexpr uint32_t kCharaColInUse = 0, kCharaColNumber = 16, kCharaColPose = 32, kCharaColXIsFloat = 64,
                   kCharaColPreset = 80, kCharaColXOffset = 112, kCharaColPriority = 144, kCharaColGrey = 176,
                   kCharaColAlpha = 208, kCharaColEnd = 240;

static_assert(kSnapView == kSnapQuake + 24 && kSnapTimeOfDay == kSnapView + 52);
static_assert(kSnapNames + 96 <= kSnapCharas && kSnapCharas + 272 == 464);
static_assert(kCharaColEnd <= 272 && kSnapCalendar + 16 == kSceneSnapshotSize);
static_assert(kSnapTone + 12 <= 4364);

// Little-endian field access of the snapshot's blocks.
namespace snap {
inline void PutLe16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }
inline void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLeF32(uint8_t* p, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutLe32(p, v);
}
inline uint16_t GetLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GetLeI32(const uint8_t* p) { return static_cast<int32_t>(GetLe32(p)); }
inline float GetLeF32(const uint8_t* p) {
  uint32_t v = GetLe32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
}  // namespace snap

// Writes every stage block into the snapshot (kSceneSnapshotSize bytes; other bytes untouched).
void SaveStageSnapshot(uint8_t* snapshot);
void SaveBgViewState(uint8_t* snapshot);
void SaveQuakeState(uint8_t* snapshot);
void SaveColorToneState(uint8_t* snapshot);
void SaveCalendarState(uint8_t* snapshot);

// The restore steps of the stage, each reading only its own block of a whole snapshot.
void RestoreStageFields(const uint8_t* snapshot);     // filter levels, time of day, names
void RestoreCharaState(const uint8_t* snapshot);      // all slots released, the saved ones shown again
void RestoreColorToneState(const uint8_t* snapshot);  // from = current = target, no fade
void RestoreBgViewState(const uint8_t* snapshot);     // shown again or cleared, characters kept
void RestoreQuakeState(const uint8_t* snapshot);      // stopped, the saved endless quake started again
void RestoreCalendarState(const uint8_t* snapshot);   // the date stored without a display
// All of the above in the slot load's order; size below kSceneSnapshotSize restores nothing.
void RestoreStageSnapshot(const uint8_t* snapshot, uint32_t size);
