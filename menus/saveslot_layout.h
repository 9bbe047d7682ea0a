// Where each field of a slot file and each block of its scene snapshot lies. The save and load
// code and every block's owner read and write through these offsets, field by field,
// little-endian.
#pragma once
#include <cstdint>

#include "menus/saveslot.h"

namespace slot_layout {

// The file (kind 2).
inline constexpr uint32_t kKind = 0;
inline constexpr uint32_t kProgress = 4;
// Eight 16-bit fields, so 8 + 16 = 24, where the line starts.
inline constexpr uint32_t kTime = 8;
inline constexpr uint32_t kLine = 24;
inline constexpr uint32_t kThumbnail = 88;
// 4,168 bytes between header and snapshot; WriteSaveSlot leaves them zero.
inline constexpr uint32_t kReserved = 65624;
inline constexpr uint32_t kSnapshot = 69792;
// The kind-1 snapshot starts later than the current one: 73,092 + 9,040 = 82,132.
inline constexpr uint32_t kSnapshotV1 = 73092;
// These checks tie the offsets to the sizes in saveslot.h. Moving an offset would make slots
// already saved read from the wrong places, as nothing converts them.
static_assert(kThumbnail + kThumbnailBytes == kSlotHeaderSize);
static_assert(kReserved + 4168 == kSnapshot);
static_assert(kSnapshot + kSceneSnapshotSize == kSlotFixedSize);
static_assert(kSnapshotV1 + kSceneSnapshotV1Size == kSlotFixedSizeV1);

// The scene snapshot's blocks, from its start.
inline constexpr uint32_t kQuake = 0;              // 24
inline constexpr uint32_t kView = 24;              // 48
inline constexpr uint32_t kTimeOfDay = 76;         // 4
// Bytes 80 to 83, before this block, belong to no block named here.
inline constexpr uint32_t kFilterLevels = 84;      // 8
// Each name must end with a zero inside its 32 bytes, so it has at most 31 characters;
// IsSceneSnapshotSound refuses the slot otherwise.
inline constexpr uint32_t kStageNames = 92;        // 3 x 32
inline constexpr uint32_t kCharacters = 192;       // 272
inline constexpr uint32_t kMessageWindow = 528;    // 1,112
// The first field of the window block, hence the same offset as kMessageWindow.
inline constexpr uint32_t kMessageOpen = 528;
inline constexpr uint32_t kMessageColorKey = 530;
inline constexpr uint32_t kMessageTextMode = 536;
inline constexpr uint32_t kMessageMarkCount = 538;
inline constexpr uint32_t kMessageBudget = 540;
// 16 bits wide; LoadSaveSlot reads it again after the restore to mark that message as read.
inline constexpr uint32_t kMessageLastMarked = 544;
inline constexpr uint32_t kMessagePageText = 546;  // 1,024
inline constexpr uint32_t kMessageNameShown = 1570;
inline constexpr uint32_t kMessageSpeakerName = 1572;  // 64
inline constexpr uint32_t kMessagePanelMode = 1636;
inline constexpr uint32_t kChoices = 1640;         // 2,156
inline constexpr uint32_t kWeather = 3796;         // 28
inline constexpr uint32_t kAutoHide = 3824;        // 4
// Holds elapsed time; the restore starts the timer with its negative.
inline constexpr uint32_t kScriptTimer = 3828;     // 4
inline constexpr uint32_t kBgm = 3836;             // 64
inline constexpr uint32_t kSe = 3900;              // 256
inline constexpr uint32_t kVoices = 4220;          // 96
inline constexpr uint32_t kColorTone = 4352;       // 12
inline constexpr uint32_t kDefaultSpeaker = 4364;  // 4
inline constexpr uint32_t kVoiceOffset = 4372;     // 4
inline constexpr uint32_t kVoiceKey = 4376;        // 4
// Record i starts at 4380 + 152 * i, so the last one, 31, runs from 9,092 to 9,244.
inline constexpr uint32_t kOverlayLayers = 4380;   // 32 x 152
inline constexpr uint32_t kOverlayRecordSize = 152;
inline constexpr uint32_t kCalendar = 9252;        // 16

// Where blocks touch, the checks ask for equality; where a gap lies between them, only that they
// do not overlap.
static_assert(kView == kQuake + 24 && kTimeOfDay >= kView + 48 && kCharacters >= kStageNames + 96);
static_assert(kCharacters + 272 <= kMessageWindow && kMessageWindow + 1112 == kChoices);
static_assert(kMessagePageText + 1024 == kMessageNameShown - 0 && kMessageSpeakerName + 64 == kMessagePanelMode);
static_assert(kChoices + 2156 == kWeather && kWeather + 28 == kAutoHide);
static_assert(kBgm + 64 == kSe && kSe + 256 <= kVoices && kVoices + 96 <= kColorTone);
static_assert(kOverlayLayers + 32 * kOverlayRecordSize == 9244 && kCalendar + 16 == kSceneSnapshotSize);

}  // namespace slot_layout
