// The developer files of the globals: the overrides of "GlobalDebug.dat" and the flag names of
// "script\GFLAG.dat", both read strictly within their data.
#include <cstdlib>
#include <cstring>

#include "script/byte_io.h"
#include "script/globals.h"
#include "script/vm_private.h"

// Parses two separate files through a bounded reader. The override data changes existing globals
// in place, and because a record's length depends on the type of the globals it names, those must
// be defined beforehand. The flag data instead replaces a heap table of fixed-size names.
int32_t gGlobalFlagCount = 0;
// Null exactly when gGlobalFlagCount is 0; the two change together, and FreeGlobalFlagTable
// releases the rows.
char (*gGlobalFlagTable)[kGlobalFlagNameSize] = nullptr;

namespace {

// "GlobalDebug.dat": i16 count, i16 flag, then records.
constexpr size_t kDebugHeaderSize = 4;
// Record: 5 unread bytes, u8, 16-bit, i32, f32, 4 unread bytes, u32 name length (NUL included).
constexpr size_t kRecValue8 = 5;
constexpr size_t kRecValue16 = 6;
constexpr size_t kRecValue32 = 8;
constexpr size_t kRecValueFloat = 12;
constexpr size_t kRecNameLength = 20;
// The sum of the fields: 5 + 1 + 2 + 4 + 4 + 4 + 4 = 24. Each record carries all four numeric
// values, and the variable's type picks one.
constexpr size_t kRecFixedSize = 24;
constexpr uint32_t kMaxNameLength = 256;

bool NamesEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Applies one record at r; false when it does not fit in the data.
bool ApplyRecord(scriptio::Reader* r) {
  const uint8_t* fixed = r->Take(kRecFixedSize);
  if (!fixed) return false;
  uint32_t nameLength = scriptio::GetU32(fixed + kRecNameLength);
  // The length counts the NUL, so "abc" is stored as 4 and 0 is invalid.
  if (nameLength == 0 || nameLength > kMaxNameLength) return false;
  const uint8_t* nameBytes = r->Take(nameLength);
  if (!nameBytes) return false;
  char name[kMaxNameLength + 1];
  std::memcpy(name, nameBytes, nameLength);
  // The buffer has one spare byte, so even a 256-byte name without a NUL is ended.
  name[nameLength] = '\0';

  bool hasString = false;
  // A text follows the name only if a string global bears it. This must be settled before reading
  // on, or every later record would be read from the wrong place.
  for (int32_t i = 0; i < gGlobalVarCount && i < kGlobalVarMax; ++i) {
    if (gGlobalVars[i].type == kGlobalString && NamesEqual(gGlobalVars[i].name, name)) hasString = true;
  }
  char* text = nullptr;
  if (hasString) {
    uint32_t textLength = 0;
    if (!r->U32(&textLength)) return false;
    const uint8_t* textBytes = r->Take(textLength);
    if (!textBytes) return false;
    // The text stops at its first NUL or at the stored length, whichever comes first.
    text = DupBytes(reinterpret_cast<const char*>(textBytes), strnlen(reinterpret_cast<const char*>(textBytes), textLength));
  }
  for (int32_t i = 0; i < gGlobalVarCount && i < kGlobalVarMax; ++i) {
    GlobalVar* var = &gGlobalVars[i];
    // No early exit: each global of this name is updated, not just the first.
    if (!NamesEqual(var->name, name)) continue;
    switch (var->type) {
      case kGlobalU8: var->value8 = fixed[kRecValue8]; break;
      case kGlobalI16: var->value16 = static_cast<int16_t>(scriptio::GetU16(fixed + kRecValue16)); break;
      case kGlobalI32: var->value32 = static_cast<int32_t>(scriptio::GetU32(fixed + kRecValue32)); break;
      case kGlobalFloat: var->valueFloat = scriptio::GetF32(fixed + kRecValueFloat); break;
      case kGlobalString:
        std::free(var->valueStr);
        // Each variable needs its own copy, as text is freed after the loop.
        var->valueStr = DupString(text);
        break;
      default: break;
    }
  }
  std::free(text);
  return true;
}

}  // namespace

int32_t ApplyGlobalDebugData(const uint8_t* data, size_t size, const char* fileName) {
  scriptio::Reader r(data, size);
  uint16_t count = 0, flag = 0;
  if (!r.U16(&count) || !r.U16(&flag)) {
    WarnDamagedFile(fileName);
    return 0;
  }
  static_assert(kDebugHeaderSize == 4);
  // The count is signed: 0xFFFF becomes -1 and no record is read.
  const int32_t records = static_cast<int16_t>(count);
  const int32_t flagValue = static_cast<int16_t>(flag);
  // A zero flag switches the overrides off before any record is applied.
  if (flagValue == 0) return 0;
  for (int32_t k = 0; k < records; ++k) {
    // After a bad record the start of the next is unknown, so reading stops; records already
    // applied stay, and the flag is still returned.
    if (!ApplyRecord(&r)) {
      WarnDamagedFile(fileName);
      break;
    }
  }
  return flagValue;
}

void FreeGlobalFlagTable() {
  std::free(gGlobalFlagTable);
  gGlobalFlagTable = nullptr;
  gGlobalFlagCount = 0;
}

int32_t ReadGlobalFlagData(const uint8_t* data, size_t size) {
  // The old table goes first, so a failed read leaves an empty one.
  FreeGlobalFlagTable();
  scriptio::Reader r(data, size);
  uint32_t count = 0;
  if (!r.U32(&count)) return 0;
  // Only the records that are wholly present are kept.
  uint32_t present = static_cast<uint32_t>(r.left() / kGlobalFlagNameSize);
  int32_t result = 1;
  // If 10 names are announced but only 7 are there, 7 are kept and the result is 0.
  if (count > present) {
    count = present;
    result = 0;
  }
  if (count == 0) return result;
  gGlobalFlagTable = static_cast<char (*)[kGlobalFlagNameSize]>(std::calloc(count, kGlobalFlagNameSize));
  if (!gGlobalFlagTable) return 0;
  for (uint32_t k = 0; k < count; ++k) {
    // Take cannot fail here, since count was limited to the records present.
    std::memcpy(gGlobalFlagTable[k], r.Take(kGlobalFlagNameSize), kGlobalFlagNameSize);
    // A name that fills its whole row loses its last byte to the terminator.
    gGlobalFlagTable[k][kGlobalFlagNameSize - 1] = '\0';
  }
  gGlobalFlagCount = static_cast<int32_t>(count);
  return result;
}
