// Save-slot files: the save folder, the slot file's header, the scene snapshot and the script
// images behind them, their write and their load. Main thread only.
//
// A slot is written whole in memory and replaces the old file in one step, so a failed write
// leaves the old slot as it was. A load reads and checks the whole file (size, kind, the scene's
// names, both script images) before anything of the running game is replaced; a damaged slot is
// refused with a warning and the game goes on as it was.
#pragma once
#include <cstdint>

#include "core/globals.h"
#include "platform/local_time.h"

// Builds the save folder into out (260 bytes): documents\Vesk\<edition> (created), or with
// firstEdition the first edition's folder beside it (only read, never created). Shell folder 5 is
// the documents folder. A path that does not fit leaves out empty.
void GetSaveFolder(int32_t shellFolder, char* out, int32_t firstEdition);

inline constexpr int32_t kThumbnailSide = 128;
inline constexpr uint32_t kThumbnailBytes = kThumbnailSide * kThumbnailSide * 4;
inline constexpr uint32_t kSlotHeaderSize = 65624;
inline constexpr uint32_t kSlotFixedSize = 79060;
inline constexpr uint32_t kSceneSnapshotV1Size = 9040;
inline constexpr uint32_t kSlotFixedSizeV1 = 82132;
inline constexpr int32_t kSaveLineSize = 64;

// The header the save and load menus show (the first 65,624 bytes of a slot file).
struct SaveSlotHeader {
  uint32_t kind;
  uint32_t progress;
  plat::SystemTime time;
  char line[kSaveLineSize];
  uint8_t thumbnail[kThumbnailBytes];
};

// Filled by the menu's capture before a save; copied into the header by FillSaveHeader.
extern uint8_t gThumbnailBuffer[kThumbnailBytes];
// The header read last by ReadSaveHeader (FormatSlotDate formats its time).
extern SaveSlotHeader gSlotHeader;

// The slot's path in the save folder (tab 0) or the first edition's folder (tab 1): save_%02d.sav,
// or save_Q.sav for any negative slot; false when the path does not fit.
bool BuildSlotPath(int32_t slot, int32_t tab, char* out, uint32_t outSize);

// Writes the slot: header, scene snapshot, then the script chain and globals images; 1, or 0 when
// nothing was written (no script running, a failed image or a failed write, each warned).
int32_t WriteSaveSlot(int32_t slot);
// Loads the slot of the tab (0 own folder, 1 first edition's); 1 when the game continues from it,
// 0 when the file is missing, unreadable or damaged (warned; the running game is untouched).
int32_t LoadSaveSlot(int32_t slot, int32_t tab);
// Reads the header; fills each output that is not null (the line, the save time, a pointer to the
// thumbnail inside gSlotHeader, the progress value); 1, or 0 when the file cannot be read (the
// outputs are then left alone).
int32_t ReadSaveHeader(int32_t slot, char* line, plat::SystemTime* time, const uint8_t** thumbnail,
                       uint32_t* progress, int32_t tab);
// The save time of the slot into time; nothing when the file is missing.
void ReadSaveTime(int32_t slot, plat::SystemTime* time, int32_t tab);
// "%02d%12s%04d %02d/%02d%1s%02d:%02d" with the slot number and the time of the header read last,
// in one static buffer.
const char* FormatSlotDate(int32_t slot);
// 1 when the quick slot exists in the save folder.
int32_t QuickSaveExists();

// The header of a slot being written: kind 2, the progress value, the local time, the thumbnail
// buffer and the line cut from the page text.
void FillSaveHeader(SaveSlotHeader* header);
// The 64-byte save line from a page text (at most 24 bytes shown, no split character, tags closed,
// the ellipsis when cut). Also used by FillSaveHeader.
void MakeSaveLine(const char* pageText, char line[kSaveLineSize]);

// The scene snapshot (9,268 bytes, kind 2): each owner writes and restores its block.
void BuildSceneSnapshot(uint8_t* snapshot);
void RestoreSceneSnapshot(const uint8_t* snapshot);
// Checks what a restore would take from the snapshot (names plain and terminated); false refuses
// the slot before anything changes.
bool IsSceneSnapshotSound(const uint8_t* snapshot);
// Kind-1 slots (an older snapshot layout of 9,040 bytes) are refused: that layout is not known.
void RestoreSceneSnapshotV1(const uint8_t* snapshot);
