// The system save "Sys.sav" and the read-flag bookkeeping of the current script.
#include "scene/system_save.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "platform/text.h"
#include "resource/files.h"
#include "script/globals.h"

// Keeps the player's lasting state in memory as three fixed blocks and copies each to and from its
// own place in one file. Loads fill one block from disk; saves go through WriteBlock, which
// rebuilds the whole file image around that block. SetSysSavePath comes before the loads, and the
// loads before a save, since a save writes whatever memory holds. SetCurrentScript turns a script
// name into a position that picks 512 bytes of gReadFlags, and MarkMessageRead and IsMessageRead
// work through that position and gLastMarked.
uint8_t gReadFlags[kReadFlagsSize];
uint8_t gSeenTables[2][kSeenTableSize];
uint32_t gSystemVariables[kSysVarCount];
int32_t gFirstEditionScript = 0;
int32_t gScriptNumber = 0;

namespace {

// Comparison copies of the three blocks; nothing in the game reads them.
uint8_t gReadFlagsCopy[kReadFlagsSize];
uint8_t gSeenTablesCopy[2][kSeenTableSize];
uint32_t gSystemVariablesCopy[kSysVarCount];

// Relative until SetSysSavePath runs; an empty string means memory only, and WriteBlock then does
// nothing.
char gSysSavePath[kPathSize] = "Sys.sav";
int32_t gScriptPosition = 0;
int32_t gLastMarked = 0;
int32_t gLineCounter = 0;
bool gReadFlagsLoaded = false;
bool gVariablesLoaded = false;

constexpr int32_t kReservedVariable = 99;

// The names in their fixed order: a script's position is part of the file format.
struct NameRun {
  const char* name;  // a single name, or null for a numeric run
  // Both ends are included; ignored when name is set.
  int first, last;
};
// Positions count on across the entries: 1001 to 1008 take 0 to 7, "1008_020" takes 8 and "catch"
// 29. A name inserted in the middle would shift the later ones onto other scripts' read bits, so
// new names belong at the end.
constexpr NameRun kScriptNameRuns[] = {
    {nullptr, 1001, 1008}, {"1008_020", 0, 0}, {"1008_030", 0, 0}, {"1008_040", 0, 0},
    {"1008_050", 0, 0},    {"1009", 0, 0},     {"1009_020", 0, 0}, {"1009_030", 0, 0},
    {"1010", 0, 0},        {"1010_020", 0, 0}, {"1010_030", 0, 0}, {"1010_040", 0, 0},
    {"1010_050", 0, 0},    {"1010_060", 0, 0}, {"1010_070", 0, 0}, {"1011", 0, 0},
    {"1011_020", 0, 0},    {"1011_030", 0, 0}, {"1012", 0, 0},     {"1012_020", 0, 0},
    {"1012_030", 0, 0},    {"1013", 0, 0},     {"catch", 0, 0},    {"catch2", 0, 0},
    {"catch3", 0, 0},      {"1012_030_2", 0, 0}, {nullptr, 2001, 2033}, {nullptr, 2301, 2322},
    {nullptr, 2401, 2413}, {nullptr, 2501, 2517}, {nullptr, 3001, 3014}, {"3014_2", 0, 0},
    {"3014_3", 0, 0},      {nullptr, 3015, 3024}, {nullptr, 3101, 3111}, {nullptr, 3201, 3211},
    {nullptr, 3901, 3909}, {nullptr, 4000, 4009}, {nullptr, 5000, 5004}, {nullptr, 5100, 5104},
    {nullptr, 5200, 5209}, {nullptr, 5300, 5303}, {"5400", 0, 0},    {"5401", 0, 0},
    {nullptr, 6001, 6005}, {nullptr, 6101, 6104}, {"7000", 0, 0},    {"7100", 0, 0},
    {"7200", 0, 0},        {"7300", 0, 0},
};

struct ScriptNameTable {
  std::array<char[12], kScriptNameTableMax> text{};
  // One entry more than the maximum, so the list ends in null even when full. The entries point
  // into text of the same object, so a copied table would still point at the original.
  std::array<const char*, kScriptNameTableMax + 1> names{};
  ScriptNameTable() {
    int k = 0;
    for (const NameRun& run : kScriptNameRuns) {
      if (run.name) {
        std::snprintf(text[k], sizeof(text[k]), "%s", run.name);
        names[k] = text[k];
        ++k;
        continue;
      }
      for (int n = run.first; n <= run.last; ++n, ++k) {
        std::snprintf(text[k], sizeof(text[k]), "%d", n);
        names[k] = text[k];
      }
    }
  }
};
const ScriptNameTable kNameTable;

// Folds ASCII letters only and ends at the shared terminator, so a name that is merely the start
// of another does not match.
bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
    if (ca >= 'A' && ca <= 'Z') ca += 0x20;
    if (cb >= 'A' && cb <= 'Z') cb += 0x20;
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

void ReadBlock(void* block, uint32_t offset, uint32_t size) {
  // A short read clears the whole block, including the part that did arrive, so a block is either
  // complete or all zeros.
  if (ReadFileAt(gSysSavePath, block, offset, size) != size) std::memset(block, 0, size);
}

// A block is written by replacing the whole file: the other blocks as they are on disk (zeros
// where the file is missing or short), this block from memory, through the atomic whole-file
// write. A kill or a full disk during the write leaves the old file byte for byte, and the file
// never has holes that a later block write would have left.
void WriteBlock(const void* block, uint32_t offset, uint32_t size) {
  if (!gSysSavePath[0]) return;
  std::vector<uint8_t> image(kSysSaveSize, 0);
  const uint32_t got = ReadFileAt(gSysSavePath, image.data(), 0, kSysSaveSize);
  if (got < kSysSaveSize) std::memset(image.data() + got, 0, kSysSaveSize - got);
  std::memcpy(image.data() + offset, block, size);
  if (WriteWholeFile(gSysSavePath, image.data(), kSysSaveSize) != kSysSaveSize) {
    DebugLog(SJIS("システムセーブの書き込みに失敗しました[%s:%u]\n"), gSysSavePath, offset);
  }
}

bool VariableInRange(int32_t n) {
  if (n >= 0 && n < kSysVarCount) return true;
  DebugLog(SJIS("システム変数の番号が範囲外です[%d]\n"), n);
  return false;
}

bool SeenInRange(int32_t table, int32_t index) {
  if ((table == 0 || table == 1) && index >= 0 && index < static_cast<int32_t>(kSeenTableSize)) return true;
  DebugLog(SJIS("既読CGの番号が範囲外です[%d:%d]\n"), table, index);
  return false;
}

}  // namespace

const char* const* gScriptNames = kNameTable.names.data();

void SetSysSavePath(const char* folder) {
  char path[sizeof(gSysSavePath)];
  int n = std::snprintf(path, sizeof(path), "%s\\Sys.sav", folder ? folder : "");
  // A result equal to the buffer size is already too long, as the terminator needs a byte. The
  // path is built in a local buffer, so a cut one does not reach gSysSavePath.
  if (!folder || !folder[0] || n < 0 || n >= static_cast<int>(sizeof(path))) {
    // No save folder: the system save is kept in memory only, never in the game's folder.
    DebugLog(SJIS("システムセーブのパスが長過ぎます[%s]\n"), folder ? folder : "");
    gSysSavePath[0] = 0;
    return;
  }
  std::memcpy(gSysSavePath, path, sizeof(path));
}

const char* GetSysSavePath() { return gSysSavePath; }

void LoadReadFlags(int32_t copy) {
  ReadBlock(copy ? gReadFlagsCopy : gReadFlags, kReadFlagsOffset, kReadFlagsSize);
  // Set even when the file was missing and the block came out as zeros: it records that the load
  // ran, not that data was found.
  if (!copy) gReadFlagsLoaded = true;
}

// The seen tables do not count here. The save functions do not ask this themselves, so it is up to
// the caller.
int32_t SystemSaveLoaded() { return gReadFlagsLoaded && gVariablesLoaded ? 1 : 0; }

void LoadSeenFlags(int32_t copy) { ReadBlock(copy ? gSeenTablesCopy : gSeenTables, kSeenOffset, kSeenSize); }

void LoadSystemVariables(int32_t copy) {
  uint8_t bytes[kSysVarSize];
  ReadBlock(bytes, kSysVarOffset, kSysVarSize);
  uint32_t* vars = copy ? gSystemVariablesCopy : gSystemVariables;
  for (int32_t i = 0; i < kSysVarCount; ++i) {
    const uint8_t* p = bytes + 4 * i;
    // Lowest byte first, whatever the machine's order: bytes 1, 2, 0, 0 give 513. The casts come
    // before the shifts because a byte promoted to int could overflow when shifted by 24.
    vars[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
  // Clears the reserved variable even if the file holds another value there.
  vars[kReservedVariable] = 0;
  if (!copy) gVariablesLoaded = true;
}

void SaveReadFlags() { WriteBlock(gReadFlags, kReadFlagsOffset, kReadFlagsSize); }

void SaveSeenFlags() { WriteBlock(gSeenTables, kSeenOffset, kSeenSize); }

void SaveSystemVariables() {
  uint8_t bytes[kSysVarSize];
  for (int32_t i = 0; i < kSysVarCount; ++i) {
    uint32_t v = gSystemVariables[i];
    uint8_t* p = bytes + 4 * i;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
  WriteBlock(bytes, kSysVarOffset, kSysVarSize);
}

// An out-of-range number leaves both the bits and gLastMarked unchanged.
void MarkMessageRead(int32_t n) {
  if (n < 0 || n >= kMessagesPerScript) {
    WarningBox(nullptr, SJIS("ちょぉいと文章が多過ぎやしませんか？[%d]"), n);
    return;
  }
  uint8_t* block = gReadFlags + static_cast<uint32_t>(gScriptPosition) * kReadBlockSize;
  // The highest bit of a byte is its first message: message 10 is byte 1, mask 0x20.
  block[n / 8] = static_cast<uint8_t>(block[n / 8] | (0x80u >> (n % 8)));
  // Each save rewrites the whole file, so marks reach the disk only at 0, 100, 200 and so on, or
  // with the next SaveReadFlags from elsewhere.
  if (n % 100 == 0) SaveReadFlags();
  gLastMarked = n;
}

int32_t IsMessageRead() {
  const int32_t next = gLastMarked + 1;
  // After message 4095 there is no next bit; the answer then rests on replay mode and the line
  // counter.
  if (next >= 0 && next < kMessagesPerScript) {
    const uint8_t* block = gReadFlags + static_cast<uint32_t>(gScriptPosition) * kReadBlockSize;
    if (block[next / 8] & (0x80u >> (next % 8))) return 1;
  }
  if (gReplayMode) return 1;
  return gLineCounter != 0 ? 2 : 0;
}

// Negative counts become 0 because IsMessageRead takes any nonzero counter as read.
void SetLineCounter(int32_t n) { gLineCounter = n < 0 ? 0 : n; }

int32_t GetLineCounter() { return gLineCounter; }

// Writes the file on every call, even when the value is unchanged.
void SetSeenFlag(int32_t table, int32_t index, uint8_t value) {
  if (!SeenInRange(table, index)) return;
  gSeenTables[table][index] = value;
  SaveSeenFlags();
}

uint8_t GetSeenFlag(int32_t table, int32_t index) {
  return SeenInRange(table, index) ? gSeenTables[table][index] : 0;
}

uint32_t GetSystemVariable(int32_t n) { return VariableInRange(n) ? gSystemVariables[n] : 0; }

void SetSystemVariable(int32_t n, uint32_t value) {
  if (!VariableInRange(n)) return;
  // Variable 99 is reserved by the system and stays 0 whoever writes it.
  gSystemVariables[n] = n == kReservedVariable ? 0 : value;
  // Comes after the store, so the new value is already in place when the notice goes out.
  NotifyGlobalUpdate(n, 1);
}

void SetSystemVariableSaved(int32_t n, uint32_t value) {
  // Checked before the warning and the save, so a bad number does not cause a file write.
  if (!VariableInRange(n)) return;
  if (n == kReservedVariable) {
    WarningBox(nullptr, "%s",
               SJIS("９９番はシステムで０が予約されています。書き換えてはいけません。\n強制的に０にします。"));
    value = 0;
  }
  SetSystemVariable(n, value);
  SaveSystemVariables();
}

// Writes through this pointer bypass the range check, the rule for variable 99 and
// NotifyGlobalUpdate.
uint32_t* GetSystemVariablesBase() { return gSystemVariables; }

void SetCurrentScript(const char* name) {
  // The caller may hand in gCurrentScriptName itself: copy through a buffer of our own.
  char copy[sizeof(gCurrentScriptName)];
  std::snprintf(copy, sizeof(copy), "%s", name ? name : "");
  std::memcpy(gCurrentScriptName, copy, sizeof(copy));
  name = gCurrentScriptName;
  gScriptNumber = ParseInt(name);
  // "2001" gives 2; names without a leading digit give values outside 0 to 9, such as 51 for
  // "catch".
  gFirstEditionScript = static_cast<unsigned char>(name[0]) - '0';
  int32_t found = -1;
  for (int32_t k = 0; k < kScriptNameTableMax && gScriptNames[k]; ++k) {
    if (EqualNoCase(gScriptNames[k], name)) {
      found = k;
      break;
    }
  }
  if (found < 0) {
    // An unlisted name shares the read bits of position 0, which belongs to 1001.
    gScriptPosition = 0;
    return;
  }
  // Setting the same script again keeps gLastMarked, so its message count carries on.
  if (found == gScriptPosition) return;
  // The last page of the script being left was shown but never followed by another message.
  if (gLastMarked != 0 || gScriptPosition == 29 || gScriptPosition == 30 || gScriptPosition == 31) {
    // Must run before the position changes, or the bit would land in the new script's block. It
    // also sets gLastMarked, so the reset has to follow it.
    MarkMessageRead(gLastMarked + 1);
  }
  gLastMarked = 0;
  gScriptPosition = found;
}

const char* GetCurrentScriptName() { return gCurrentScriptName; }
int32_t GetCurrentScriptPosition() { return gScriptPosition; }
int32_t GetLastMarkedMessage() { return gLastMarked; }

// Tests only that the file is there, without reading it or touching gSysSavePath.
int32_t SysSaveExists(const char* firstEditionFolder) {
  char path[300];
  std::snprintf(path, sizeof(path), "%s\\sys.sav", firstEditionFolder ? firstEditionFolder : "");
  return FileExists(path);
}
