// Slot files: paths, the whole-slot write, the checked load, the header and time reads.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/globals.h"
#include "core/report.h"
#include "menus/saveslot.h"
#include "menus/saveslot_layout.h"
#include "platform/text.h"
#include "resource/files.h"
#include "resource/loader.h"
#include "scene/script_host.h"
#include "scene/system_save.h"

// Builds slot paths, assembles a slot in memory for one whole-file write, and reads slots back,
// whole for a load or only their first bytes for a menu. A write gathers the script images, the
// header and the scene snapshot in that order of work. A load runs every check on the file's bytes
// first, then restores the scene and adopts the script. ReadSaveHeader leaves its result in
// gSlotHeader, which FormatSlotDate prints, so the header must be read before its date is
// formatted.
SaveSlotHeader gSlotHeader;

namespace {

// Puts the value together byte by byte, so neither alignment nor the machine's byte order matters:
// 78 56 34 12 gives 0x12345678.
uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void WarnCannotOpen(const char* path) { WarningBox(nullptr, SJIS("ファイルが開けないにょ[%s]"), path); }
void WarnDamaged(const char* path) { WarningBox(nullptr, SJIS("[%s] ファイルが壊れています"), path); }

// Eight 16-bit fields, 16 bytes in all, with the day of the week between month and day. GetTime
// must list them in the same order.
void PutTime(uint8_t* p, const plat::SystemTime& t) {
  const uint16_t fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (int i = 0; i < 8; ++i) PutU16(p + 2 * i, fields[i]);
}
plat::SystemTime GetTime(const uint8_t* p) {
  plat::SystemTime t{};
  uint16_t* fields[8] = {&t.year, &t.month, &t.dayOfWeek, &t.day, &t.hour, &t.minute, &t.second, &t.milliseconds};
  for (int i = 0; i < 8; ++i) *fields[i] = GetU16(p + 2 * i);
  return t;
}

// Goes field by field, so the struct's padding and byte order never reach the file.
void PutHeader(uint8_t* file, const SaveSlotHeader& h) {
  PutU32(file + slot_layout::kKind, h.kind);
  PutU32(file + slot_layout::kProgress, h.progress);
  PutTime(file + slot_layout::kTime, h.time);
  std::memcpy(file + slot_layout::kLine, h.line, kSaveLineSize);
  std::memcpy(file + slot_layout::kThumbnail, h.thumbnail, kThumbnailBytes);
}

// The header fields of a file of at least kSlotHeaderSize bytes; the line is terminated in its
// field whatever the file holds.
void GetHeader(const uint8_t* file, SaveSlotHeader* h) {
  h->kind = GetU32(file + slot_layout::kKind);
  h->progress = GetU32(file + slot_layout::kProgress);
  h->time = GetTime(file + slot_layout::kTime);
  std::memcpy(h->line, file + slot_layout::kLine, kSaveLineSize);
  h->line[kSaveLineSize - 1] = 0;
  std::memcpy(h->thumbnail, file + slot_layout::kThumbnail, kThumbnailBytes);
}

// One shared buffer for the fixed part of a slot being written.
std::vector<uint8_t>& SlotBuffer() {
  // Kept from one save to the next, so each write has to clear it first.
  static std::vector<uint8_t> buffer(kSlotFixedSize);
  return buffer;
}

}  // namespace

// Slot 7 gives save_07.sav. Any tab other than 1 means the own save folder.
bool BuildSlotPath(int32_t slot, int32_t tab, char* out, uint32_t outSize) {
  const char* folder = tab == 1 ? gFirstEditionFolder : gSaveFolder;
  const int n = slot < 0 ? std::snprintf(out, outSize, "%s\\save_Q.sav", folder)
                         : std::snprintf(out, outSize, "%s\\save_%02d.sav", folder, slot);
  // snprintf returns the length the full path would have had, so n at or above outSize means it
  // was cut. The emptied path can still be put into a warning.
  if (n < 0 || static_cast<uint32_t>(n) >= outSize) {
    if (outSize) out[0] = 0;
    return false;
  }
  return true;
}

int32_t WriteSaveSlot(int32_t slot) {
  char path[kPathSize * 2];
  if (!BuildSlotPath(slot, 0, path, sizeof(path))) {
    WarnCannotOpen(path);
    return 0;
  }
  // Nothing is written without a running game: a slot without its script could never be loaded.
  std::vector<uint8_t> images;
  if (!BuildGameScriptImages(&images)) return 0;

  std::vector<uint8_t>& fixed = SlotBuffer();
  // Clears what the last save left, so the reserved bytes and unused gaps are written as zeros.
  std::fill(fixed.begin(), fixed.end(), 0);
  static SaveSlotHeader header;
  FillSaveHeader(&header);
  PutHeader(fixed.data(), header);
  BuildSceneSnapshot(fixed.data() + slot_layout::kSnapshot);

  std::vector<uint8_t> file;
  file.reserve(fixed.size() + images.size());
  file.insert(file.end(), fixed.begin(), fixed.end());
  file.insert(file.end(), images.begin(), images.end());
  // A short count is a failure too, not only zero.
  if (WriteWholeFile(path, file.data(), static_cast<uint32_t>(file.size())) != file.size()) {
    WarnCannotOpen(path);
    return 0;
  }
  return 1;
}

int32_t LoadSaveSlot(int32_t slot, int32_t tab) {
  char path[kPathSize * 2];
  if (!BuildSlotPath(slot, tab, path, sizeof(path))) {
    WarnCannotOpen(path);
    return 0;
  }
  uint8_t* data = nullptr;
  const uint32_t size = LoadFileToHeap(path, &data);
  if (size == 0) {
    WarnCannotOpen(path);
    return 0;
  }
  // Frees the file's bytes on every return below. They have to live until AdoptGameScript has
  // returned.
  struct Free {
    uint8_t* p;
    ~Free() { FreeFileBuffer(p); }
  } release{data};

  // Has to come before the kind is read, which needs the first four bytes.
  if (size < kSlotHeaderSize) {
    WarnDamaged(path);
    return 0;
  }
  // Kind 1 only brings up a warning and ends the load; any other kind is read with the current
  // layout.
  if (GetU32(data + slot_layout::kKind) == 1) {
    RestoreSceneSnapshotV1(data + slot_layout::kSnapshotV1);
    return 0;
  }
  // A file of exactly the fixed size is refused as well, since no script images follow it.
  if (size <= kSlotFixedSize) {
    WarnDamaged(path);
    return 0;
  }
  const uint8_t* snapshot = data + slot_layout::kSnapshot;
  if (!IsSceneSnapshotSound(snapshot)) {
    WarnDamaged(path);
    return 0;
  }
  uint32_t chainLength = 0;
  // The chain length found here goes to AdoptGameScript with the same bytes, so both calls must
  // get the same range.
  ScriptVM* vm = PrepareGameScript(data + kSlotFixedSize, size - kSlotFixedSize, &chainLength);
  if (!vm) {
    WarnDamaged(path);
    return 0;
  }
  // Everything has been checked: from here the slot replaces the running game.
  RestoreSceneSnapshot(snapshot);
  AdoptGameScript(vm, data + kSlotFixedSize, size - kSlotFixedSize, chainLength);
  MarkMessageRead(GetU16(snapshot + slot_layout::kMessageLastMarked));
  return 1;
}

int32_t ReadSaveHeader(int32_t slot, char* line, plat::SystemTime* time, const uint8_t** thumbnail,
                       uint32_t* progress, int32_t tab) {
  char path[kPathSize * 2];
  if (!BuildSlotPath(slot, tab, path, sizeof(path))) return 0;
  static std::vector<uint8_t> raw(kSlotHeaderSize);
  // A short read returns before gSlotHeader is touched, so that still holds the header read
  // before.
  if (ReadWholeFile(path, raw.data(), kSlotHeaderSize) != kSlotHeaderSize) return 0;
  GetHeader(raw.data(), &gSlotHeader);
  if (line) std::snprintf(line, kSaveLineSize, "%s", gSlotHeader.line);
  if (time) *time = gSlotHeader.time;
  if (thumbnail) *thumbnail = gSlotHeader.thumbnail;
  if (progress) *progress = gSlotHeader.progress;
  return 1;
}

void ReadSaveTime(int32_t slot, plat::SystemTime* time, int32_t tab) {
  char path[kPathSize * 2];
  if (!time || !BuildSlotPath(slot, tab, path, sizeof(path))) return;
  // 24 bytes reach just to the end of the time (8 + 16). gSlotHeader is not changed.
  uint8_t head[24];
  if (ReadWholeFile(path, head, sizeof(head)) != sizeof(head)) return;
  *time = GetTime(head + slot_layout::kTime);
}

const char* FormatSlotDate(int32_t slot) {
  static char text[64];
  const plat::SystemTime& t = gSlotHeader.time;
  // Slot 3 saved on 6 May 2024 at 07:08 gives "03", twelve spaces, "2024 05/06 07:08"; the empty
  // string padded to width 1 makes the last space. The next call overwrites the text.
  std::snprintf(text, sizeof(text), "%02d%12s%04d %02d/%02d%1s%02d:%02d", slot, " ", t.year, t.month, t.day, "",
                t.hour, t.minute);
  return text;
}

int32_t QuickSaveExists() {
  char path[kPathSize * 2];
  if (!BuildSlotPath(-1, 0, path, sizeof(path))) return 0;
  return FileExists(path);
}
