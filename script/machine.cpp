// Script machine records: construction, reset, release and the chain of parent and child machines.
#include <cstdlib>
#include <cstring>

#include "resource/loader.h"
#include "script/vm_private.h"

void InitScriptVm(ScriptVM* vm) {
  // The whole record is zeroed, not only the fields the machine reads first: a machine that is
  // saved or reused must never carry bytes of an earlier one.
  std::memset(vm, 0, sizeof(ScriptVM));
  vm->state = kVmConstructed;
  SetScriptDir(vm, "bnr", 0);
}

void SetScriptDir(ScriptVM* vm, const char* dir, uint32_t dirLen) {
  vm->dirLen = dirLen;
  std::strncpy(vm->dir, dir ? dir : "", sizeof(vm->dir) - 1);
  vm->dir[sizeof(vm->dir) - 1] = '\0';
}

void FreeStringTable(ScriptVM* vm) {
  for (char*& s : vm->strings) {
    std::free(s);
    s = nullptr;
  }
}

void FreeAuxStringTable(ScriptVM* vm) {
  for (char*& s : vm->auxStrings) {
    std::free(s);
    s = nullptr;
  }
}

void ClearValueStack(ScriptVM* vm) {
  for (ScriptValue& v : vm->stack) std::free(v.str);
  std::memset(vm->stack, 0, sizeof(vm->stack));
  vm->top = 0;
}

void ResetScript(ScriptVM* vm) {
  std::free(vm->call.retStr);
  vm->call.retStr = nullptr;
  for (ScriptValue& a : vm->call.arg) {
    std::free(a.str);
    std::memset(&a, 0, sizeof(a));
  }
  FreeScriptProgram(vm);
  FreeFileBuffer(vm->code);
  vm->code = nullptr;
  vm->codeSize = 0;
  // A machine without code has no entries either: a start after a failed load must find none.
  vm->entryCount = 0;
  std::memset(vm->entryId, 0, sizeof(vm->entryId));
  std::memset(vm->entryOffset, 0, sizeof(vm->entryOffset));
  FreeStringTable(vm);
  vm->ip = 0;
}

// Releases what vm owns without freeing vm itself; the chain below goes with it.
static void ReleaseMachine(ScriptVM* vm) {
  ResetScript(vm);
  FreeAuxStringTable(vm);
  FreeStringTable(vm);
  // The stack's strings belong to the machine as much as its tables do.
  ClearValueStack(vm);
  DestroyChildChain(vm);
}

void DestroyChildChain(ScriptVM* vm) {
  ScriptVM* child = vm->child;
  vm->child = nullptr;
  if (child) {
    ReleaseMachine(child);
    delete child;
  }
}

void DestroyScriptVm(ScriptVM* vm) {
  if (vm) ReleaseMachine(vm);
}

void DeleteScriptVm(ScriptVM* vm, uint32_t flags) {
  if (!vm) return;
  ReleaseMachine(vm);
  if (flags & 1) delete vm;
}

const char* GetInnermostScriptName(ScriptVM* vm) {
  if (!vm) return "";
  while (vm->child) vm = vm->child;
  return vm->name;
}

ScriptVM* GetRootVm(ScriptVM* vm) {
  if (!vm) return nullptr;
  while (vm->parent) vm = vm->parent;
  return vm;
}

int32_t GetChildDepth(ScriptVM* vm) {
  int32_t n = 0;
  for (ScriptVM* c = vm ? vm->child : nullptr; c; c = c->child) ++n;
  return n;
}

uint32_t ClearCallAgain(ScriptVM* vm) {
  if (!vm) return 0;
  while (vm->child) vm = vm->child;
  vm->again = 0;
  return vm->functionId;
}
