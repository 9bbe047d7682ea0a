// The globals image of a save slot: every variable by name, type and value, and its restore into
// the table loaded for the game.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/report.h"
#include "platform/text.h"
#include "script/byte_io.h"
#include "script/globals.h"
#include "script/vm_private.h"

namespace {

// Packs the global table into one flat byte image and puts such an image back. SaveGlobals walks
// the table twice, first to add up the size with ValueSize and then to write, so the two passes
// must agree byte for byte. LoadGlobals takes entries one at a time through ReadEntry, finds the
// variable with FindByName and hands both to Apply. LoadGlobalEntry does this for a single bare
// entry, with looser name matching. Both loaders change gGlobalVars in place and expect the
// declarations to be loaded already.
constexpr uint32_t kGlobalsHeaderSize = 8;  // u32 total size, u32 count

// Bytes the value takes after the type byte; each case must equal what SaveGlobals advances by. A
// string "abc" takes 4 + 3 + 1 = 8, and a null text counts as "", 5 bytes.
uint32_t ValueSize(const GlobalVar& var) {
  switch (var.type) {
    case kGlobalU8: return 1;
    case kGlobalI16: return 2;
    case kGlobalI32:
    case kGlobalFloat: return 4;
    case kGlobalString: return 4 + static_cast<uint32_t>(std::strlen(var.valueStr ? var.valueStr : "")) + 1;
    default: return 0;
  }
}

// One stored entry, read within its data.
struct StoredEntry {
  const char* name = nullptr;  // points into the copy below
  uint8_t type = 0;
  uint8_t value8 = 0;
  uint16_t value16 = 0;
  uint32_t value32 = 0;
  std::vector<char> nameCopy, text;
};

bool ReadEntry(scriptio::Reader* r, StoredEntry* e) {
  uint32_t nameLength = 0;
  // The stored length counts the terminator, so even an empty name has length 1; zero would leave
  // nameCopy empty and make back() below undefined.
  if (!r->U32(&nameLength) || nameLength == 0) return false;
  const uint8_t* name = r->Take(nameLength);
  if (!name || !r->U8(&e->type)) return false;
  e->nameCopy.assign(name, name + nameLength);
  e->nameCopy.back() = '\0';
  e->name = e->nameCopy.data();
  switch (e->type) {
    case kGlobalU8: return r->U8(&e->value8);
    case kGlobalI16: return r->U16(&e->value16);
    case kGlobalI32:
    case kGlobalFloat: return r->U32(&e->value32);
    case kGlobalString: {
      uint32_t textLength = 0;
      if (!r->U32(&textLength)) return false;
      const uint8_t* text = r->Take(textLength);
      if (!text) return false;
      e->text.assign(text, text + textLength);
      e->text.push_back('\0');  // terminated whatever the image holds
      return true;
    }
    default: return true;  // no value bytes
  }
}

void Apply(GlobalVar* var, const StoredEntry& e) {
  std::free(var->name);
  var->name = DupString(e.name);
  // The old text goes if either side is a string: a variable turning from string to integer must
  // not keep it, and one staying a string would leak it.
  if (var->type == kGlobalString || e.type == kGlobalString) {
    std::free(var->valueStr);
    var->valueStr = nullptr;
  }
  var->type = e.type;
  switch (e.type) {
    case kGlobalU8: var->value8 = e.value8; break;
    case kGlobalI16: var->value16 = static_cast<int16_t>(e.value16); break;
    case kGlobalI32: var->value32 = static_cast<int32_t>(e.value32); break;
    case kGlobalFloat: {
      uint8_t bytes[4];
      // The word holds the float's bit pattern, 0x3F800000 for 1.0f, so it is reinterpreted
      // through bytes and not converted as a number.
      scriptio::PutU32(bytes, e.value32);
      var->valueFloat = scriptio::GetF32(bytes);
      break;
    }
    case kGlobalString: var->valueStr = DupString(e.text.data()); break;
    default: break;
  }
}

int32_t FindByName(const char* name) {
  for (int32_t i = 0; i < gGlobalVarCount && i < kGlobalVarMax; ++i) {
    if (gGlobalVars[i].name && std::strcmp(gGlobalVars[i].name, name) == 0) return i;
  }
  return -1;
}

void WarnDamagedGlobals() { WarningBox(nullptr, "%s", SJIS("グローバル変数のセーブデータが壊れています。")); }

}  // namespace

uint32_t SaveGlobals(uint8_t** out) {
  *out = nullptr;
  const int32_t count = gGlobalVarCount < kGlobalVarMax ? gGlobalVarCount : kGlobalVarMax;
  uint64_t size = kGlobalsHeaderSize;
  for (int32_t i = 0; i < count; ++i) {
    const GlobalVar& var = gGlobalVars[i];
    // Length word, name, terminator, type byte, value: an int16 named "HP" adds 4 + 2 + 1 + 1 + 2
    // = 10.
    size += 4 + std::strlen(var.name ? var.name : "") + 1 + 1 + ValueSize(var);
  }
  // The header has 32 bits for the size, so the sum runs in 64; a larger table returns 0 with *out
  // still null.
  if (size > UINT32_MAX) return 0;
  uint8_t* image = static_cast<uint8_t*>(std::calloc(size, 1));
  if (!image) return 0;
  uint8_t* p = image;
  scriptio::PutU32(p, static_cast<uint32_t>(size));
  scriptio::PutU32(p + 4, static_cast<uint32_t>(count));
  p += kGlobalsHeaderSize;
  for (int32_t i = 0; i < count; ++i) {
    const GlobalVar& var = gGlobalVars[i];
    const char* name = var.name ? var.name : "";
    const uint32_t nameLength = static_cast<uint32_t>(std::strlen(name)) + 1;
    scriptio::PutU32(p, nameLength);
    std::memcpy(p + 4, name, nameLength);
    p += 4 + nameLength;
    *p++ = var.type;
    switch (var.type) {
      case kGlobalU8: *p++ = var.value8; break;
      case kGlobalI16:
        scriptio::PutU16(p, static_cast<uint16_t>(var.value16));
        p += 2;
        break;
      case kGlobalI32:
        scriptio::PutU32(p, static_cast<uint32_t>(var.value32));
        p += 4;
        break;
      case kGlobalFloat:
        scriptio::PutF32(p, var.valueFloat);
        p += 4;
        break;
      case kGlobalString: {
        // A string variable without text is saved as "".
        const char* text = var.valueStr ? var.valueStr : "";
        const uint32_t textLength = static_cast<uint32_t>(std::strlen(text)) + 1;
        scriptio::PutU32(p, textLength);
        std::memcpy(p + 4, text, textLength);
        p += 4 + textLength;
        break;
      }
      default: break;
    }
  }
  *out = image;
  return static_cast<uint32_t>(size);
}

uint32_t LoadGlobals(const uint8_t* image, uint32_t length) {
  if (!image || length < kGlobalsHeaderSize) {
    WarnDamagedGlobals();
    return 0;
  }
  const uint32_t stored = scriptio::GetU32(image);
  const uint32_t count = scriptio::GetU32(image + 4);
  if (stored < kGlobalsHeaderSize) {
    WarnDamagedGlobals();
    return 0;
  }
  // A different count is only logged, since entries are matched by name. The widening keeps a
  // count of 0xFFFFFFFF from comparing equal to -1.
  if (static_cast<int64_t>(count) != gGlobalVarCount) {
    DebugLog(SJIS("前回セーブ時と、グローバル変数の個数が変化しています[%d→%d]\nバグが潜在する可能性があります。"),
             gGlobalVarCount, static_cast<int>(count));
  }
  // The smaller bound wins: a stored size of 100 in a 60-byte buffer reads 60 bytes.
  scriptio::Reader r(image, stored < length ? stored : length);
  r.Take(kGlobalsHeaderSize);
  for (uint32_t k = 0; k < count; ++k) {
    StoredEntry e;
    if (!ReadEntry(&r, &e)) {
      WarnDamagedGlobals();
      break;
    }
    int32_t i = FindByName(e.name);
    if (i < 0) {
      if (gGlobalVarCount >= kGlobalVarMax) {
        WarningBox(nullptr, SJIS("グローバル変数が多過ぎます[%d]"), kGlobalVarMax);
        break;
      }
      // Apply frees the pointers it finds in the slot, so an unused record must hold nulls, as
      // ClearRecord leaves it.
      i = gGlobalVarCount++;
      DebugLog(SJIS("セーブデータ内に、前回存在しなかったグローバル変数があります[%s]\nバグが潜在する可能性があります。"),
               e.name);
    }
    Apply(&gGlobalVars[i], e);
  }
  return stored;
}

uint32_t LoadGlobalEntry(const uint8_t* entry, uint32_t length) {
  if (gGlobalVarCount == 0) {
    DebugLog("%s", SJIS("既にVKS_LoadGlobalしてあることが前提です。　直前にVKS_ReleaseGlobalしてはいけない。"));
  }
  if (!entry) return 0;
  scriptio::Reader r(entry, length);
  StoredEntry e;
  if (!ReadEntry(&r, &e)) return 0;
  const size_t n = std::strlen(e.name);
  for (int32_t i = 0; i < gGlobalVarCount && i < kGlobalVarMax; ++i) {
    // Compares only as many bytes as the stored name has, so an entry "HP" takes the first
    // variable that begins with it, such as "HPMAX".
    if (gGlobalVars[i].name && std::strncmp(gGlobalVars[i].name, e.name, n) == 0) {
      // The variable keeps its own (longer) name.
      char* name = gGlobalVars[i].name;
      // Detached so that Apply cannot free it; Apply's copy of the stored name is then dropped and
      // this one put back.
      gGlobalVars[i].name = nullptr;
      Apply(&gGlobalVars[i], e);
      std::free(gGlobalVars[i].name);
      gGlobalVars[i].name = name;
      break;
    }
  }
  return static_cast<uint32_t>(r.pos());
}
