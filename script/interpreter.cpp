// The frame loop of the script machine: fetching code words, starting an entry and running a chain
// once per frame.
#include "app/report.h"
#include "platform/text.h"
#include "script/byte_io.h"
#include "script/vm_private.h"

bool FetchWord(ScriptVM* vm, uint32_t* word) {
  if (!vm->code || vm->ip > vm->codeSize || vm->codeSize - vm->ip < 4) {
    WarningBox(nullptr, SJIS("[%s] コードの範囲外を実行しようとしました[%u]"), vm->name, vm->ip);
    vm->state = kVmStopped;
    *word = 0;
    return false;
  }
  *word = scriptio::GetU32(vm->code + vm->ip);
  vm->ip += 4;
  return true;
}

uint32_t FetchCodeInt(ScriptVM* vm) {
  uint32_t word = 0;
  FetchWord(vm, &word);
  return word;
}

float FetchCodeFloat(ScriptVM* vm) {
  uint32_t word = 0;
  FetchWord(vm, &word);
  float f;
  static_assert(sizeof(f) == sizeof(word));
  __builtin_memcpy(&f, &word, sizeof(f));
  return f;
}

int32_t StartScriptEntry(ScriptVM* vm, uint32_t entry, uint32_t userParam) {
  if (!vm) return 0;
  vm->userParam = userParam;
  (void)entry;
  return 0;
}

int32_t RunScript(ScriptVM* vm) { return vm ? vm->state : 0; }
