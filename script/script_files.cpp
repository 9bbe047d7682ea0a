// Loading a compiled script: the "%s.bnr" code file with its entry table and the "%s.txt" string
// tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "script/byte_io.h"
#include "script/vm_private.h"

namespace {

constexpr uint32_t kBnrHeaderSize = 12;
constexpr uint32_t kBnrEntrySize = 8;

void WarnCannotOpen(const char* fileName) {
  WarningBox(nullptr, SJIS("[%s] ファイルが開けません"), fileName);
}

// A file name of the machine's folder: a script name and its extension.
using ScriptFileName = char[kScriptNameSize + 8];

// The data of the file NAME.EXT (its name left in fileName), or null with the cannot-open warning
// when it is found nowhere or is empty.
uint8_t* LoadNamedFile(ScriptVM* vm, const char* name, const char* extension, ScriptFileName& fileName,
                       uint32_t* size) {
  std::snprintf(fileName, sizeof(fileName), "%s.%s", name, extension);
  uint8_t* data = nullptr;
  *size = LoadFile(vm->dir, fileName, &data);
  if (*size == 0 || !data) {
    WarnCannotOpen(fileName);
    return nullptr;
  }
  return data;
}

// A failed load leaves nothing to run: no code, no entries, and the machine ended.
void FailLoad(ScriptVM* vm) {
  ResetScript(vm);
  vm->state = kVmStopped;
}

}  // namespace

void CutStringTable(char** table, const char* data, size_t size, const char* fileName, bool main) {
  const size_t len = SjisTextLength(data, size);
  // The main table keeps its last slot for the added empty entry.
  const int limit = main ? kScriptStringMax - 1 : kScriptStringMax;
  int k = 0;
  size_t pos = 0;
  while (pos < len) {
    if (k >= limit) {
      WarningBox(nullptr, SJIS("[%s] 文字列の数が多過ぎます[%d]"), fileName, limit);
      break;
    }
    if (data[pos] == ',') {
      if (main) table[k] = DupString("");
      ++pos;
    } else {
      size_t end = SjisRunEnd(data, len, pos, ",");
      table[k] = DupBytes(data + pos, end - pos);
      pos = end;
      if (pos < len && data[pos] == ',') ++pos;
    }
    ++k;
  }
  if (main) table[k] = DupString("");
}

namespace {

void LoadTable(ScriptVM* vm, const char* name, char** table, bool main) {
  ScriptFileName fileName;
  uint32_t size = 0;
  uint8_t* data = LoadNamedFile(vm, name, "txt", fileName, &size);
  if (!data) return;
  CutStringTable(table, reinterpret_cast<const char*>(data), size, fileName, main);
  FreeFileBuffer(data);
}

}  // namespace

int ReadCodeHeader(ScriptVM* vm, const uint8_t* code, uint32_t size, const char* fileName) {
  if (size < kBnrHeaderSize || std::memcmp(code, "VSCR", 4) != 0) {
    WarnCannotOpen(fileName);
    return 0;
  }
  scriptio::Reader r(code, size);
  r.Take(4);
  int32_t count = 0;
  r.U32(&vm->headerWord);
  r.I32(&count);
  if (count < 0 || static_cast<uint64_t>(count) * kBnrEntrySize > size - kBnrHeaderSize) {
    WarnDamagedFile(fileName);
    return 0;
  }
  if (count > kScriptEntryMax) {
    WarningBox(nullptr, SJIS("[%s] エントリーの数が多過ぎます[%d]"), fileName, count);
  }
  vm->entryCount = count < kScriptEntryMax ? count : kScriptEntryMax;
  for (int32_t k = 0; k < vm->entryCount; ++k) {
    r.U32(&vm->entryId[k]);
    r.U32(&vm->entryOffset[k]);
  }
  return 1;
}

void LoadStringTable(ScriptVM* vm, const char* name) {
  FreeStringTable(vm);
  LoadTable(vm, name, vm->strings, true);
}

void LoadAuxStringTable(ScriptVM* vm, const char* name) {
  FreeAuxStringTable(vm);
  LoadTable(vm, name, vm->auxStrings, false);
}

const char* GetAuxString(ScriptVM* vm, int32_t index) {
  if (index < 0 || index >= kScriptStringMax) return nullptr;
  return vm->auxStrings[index];
}

void LoadScriptFile(ScriptVM* vm, const char* requested) {
  ResetScript(vm);
  if (!requested) requested = "";
  if (std::strlen(requested) >= kScriptNameSize) {
    // The name field holds 63 bytes; a longer name would load one file under another's name.
    WarningBox(nullptr, SJIS("[%s] ファイルが開けません"), requested);
    FailLoad(vm);
    return;
  }
  // The name may be one of the machine's own fields, which the load rewrites.
  char name[kScriptNameSize];
  CopyField(name, sizeof(name), requested);
  ScriptFileName fileName;
  uint32_t size = 0;
  uint8_t* code = LoadNamedFile(vm, name, "bnr", fileName, &size);
  if (!code) {
    FailLoad(vm);
    return;
  }
  vm->code = code;
  vm->codeSize = size;
  CopyField(vm->name, sizeof(vm->name), name);
  ClearValueStack(vm);
  vm->ip = 0;
  vm->depth = 0;
  vm->sloadPending = 0;
  std::memset(vm->blocks, 0, sizeof(vm->blocks));
  if (!ReadCodeHeader(vm, code, size, fileName)) {
    FailLoad(vm);
    return;
  }
  vm->state = kVmStopped;
  TranslateScriptCode(vm);
  LoadStringTable(vm, name);
  LoadScriptFuncTable(vm, nullptr, nullptr);
}
