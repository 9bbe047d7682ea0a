// Call instruction 4: arguments popped and converted by the definition, dispatch to the machine's
// own calls, the built-ins and the game's handlers, the again protocol and the typed result; the
// file switch (SLOAD) and calls of other scripts as child machines.
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "script/vm_private.h"

namespace {

enum : uint32_t { kIdSload = 0, kIdCallFile = 1, kIdCallEntry = 2, kIdFirstBuiltin = 3 };

void ClearCallBlock(ScriptVM* vm) { PrepareCallBlock(&vm->call, vm, false); }

void ConvertArgument(ScriptVM* vm, const ScriptFuncDef& def, int j) {
  ScriptValue* a = &vm->call.arg[j];
  switch (def.argType[j]) {
    case 1:
    case 2:
    case 3:
    case 7:
      if (a->type == kTypeFloat) {
        a->i = TruncToInt(a->f);
        a->type = kTypeInt;
      } else if (a->type == kTypeString) {
        WarningBox(nullptr, SJIS("INT引数に文字列が入ってます[%s,%s]"), vm->name, def.name);
      }
      break;
    case 4:
      if (a->type == kTypeString) {
        WarningBox(nullptr, SJIS("FLOAT引数に文字列が入ってます[%s,%s]"), vm->name, def.name);
      } else if (a->type != kTypeFloat) {
        a->f = static_cast<float>(a->i);
        a->type = kTypeFloat;
      }
      break;
    case 5:
      if (a->type != kTypeString) {
        WarningBox(nullptr, SJIS("STR引数に文字列以外が入ってます[%s,%s]"), vm->name, def.name);
      } else if (a->i == -1) {
        std::free(a->str);
        a->str = DupString(def.argDefault[j]);
      }
      break;
    default:
      break;
  }
  // A string without text reaches the handler as "".
  if (a->type == kTypeString && !a->str) a->str = DupString("");
}

// Pushes the definition's result kind from the call block, frees the arguments.
void FinishCall(ScriptVM* vm, const ScriptFuncDef* def, int argc) {
  ScriptCallBlock* call = &vm->call;
  call->retType = def ? def->retType : 0;
  switch (call->retType) {
    case kTypeInt: PushInt(vm, kValPlain, call->retInt, kTypeInt); break;
    case kTypeFloat: PushFloat(vm, kValPlain, call->retFloat, kTypeFloat); break;
    case kTypeString: PushString(vm, DupString(call->retStr)); break;
    default: break;
  }
  for (int j = 0; j < argc && j < kScriptArgMax; ++j) {
    if (call->arg[j].str) std::free(call->arg[j].str);
    call->arg[j] = ScriptValue{};
  }
  call->firstDone = 0;
}

void WarnUncallable(ScriptVM* vm, uint32_t id) {
  WarningBox(nullptr, SJIS("[%s] 呼び出せない関数です[%u]"), vm->name, id);
}

// A child machine for id 1 or 2, linked only when its file has loaded.
int32_t CallScript(ScriptVM* vm, const char* name, uint32_t entry) {
  ScriptVM* child = new ScriptVM;
  InitScriptVm(child);
  SetScriptDir(child, vm->dir, vm->dirLen);
  LoadScriptFile(child, name);
  if (!child->code) {
    // Nothing to run: the call ends at once and the caller goes on.
    DeleteScriptVm(child, 1);
    return 0;
  }
  child->parent = vm;
  vm->child = child;
  StartScriptEntry(child, entry, 0);
  return 1;
}

}  // namespace

int32_t CallFunction(ScriptVM* vm) {
  ScriptCallBlock* call = &vm->call;
  if (!vm->again) {
    uint32_t id = 0;
    if (!FetchWord(vm, &id)) return 1;
    vm->functionId = id;
    ClearCallBlock(vm);
    if (id >= kScriptFuncMax) {
      WarnUncallable(vm, id);
      return 0;
    }
    const ScriptFuncDef& def = gScriptFuncDefs[id];
    if (def.argc > kScriptArgMax) {
      // Not from a definition file (its reader clamps): the values are dropped, nothing is called.
      for (int j = 0; j < def.argc; ++j) std::free(PopValue(vm).str);
      WarnUncallable(vm, id);
      FinishCall(vm, &def, 0);
      return 0;
    }
    for (int j = def.argc - 1; j >= 0; --j) {
      call->arg[j] = PopValue(vm);
      ConvertArgument(vm, def, j);
    }
  }
  const uint32_t id = vm->functionId;
  if (id >= kScriptFuncMax) {
    // Only a damaged saved state gets here: the call cannot go on.
    vm->again = 0;
    WarnUncallable(vm, id);
    return 0;
  }
  const ScriptFuncDef& def = gScriptFuncDefs[id];
  int32_t result = 0;
  if (id == kIdSload) {
    result = RequestSload(vm, call);
  } else if (id == kIdCallFile) {
    result = InvokeScriptFile(vm, call);
  } else if (id == kIdCallEntry) {
    result = InvokeScriptEntry(vm, call);
  } else if (id < static_cast<uint32_t>(kScriptBuiltinCount)) {
    result = gBuiltinFuncs[id](call);
  } else if (id >= static_cast<uint32_t>(kScriptFirstHandlerId) && gScriptHandlers[id - kScriptFirstHandlerId]) {
    result = gScriptHandlers[id - kScriptFirstHandlerId](call);
  } else {
    call->again = 0;
    WarnUncallable(vm, id);
  }
  vm->again = call->again;
  if (vm->again) return result;
  FinishCall(vm, &def, def.argc);
  return result;
}

int32_t RequestSload(ScriptVM* vm, ScriptCallBlock* block) {
  ScriptVM* root = GetRootVm(vm);
  const char* name = block->arg[0].str ? block->arg[0].str : "";
  if (std::strlen(name) >= sizeof(root->sloadName)) {
    WarningBox(nullptr, SJIS("[%s] ファイルが開けません"), name);
    return 0;
  }
  root->sloadPending = 1;
  CopyField(root->sloadName, sizeof(root->sloadName), name);
  root->sloadEntry = static_cast<uint32_t>(block->arg[1].i);
  return 1;
}

int32_t ExecuteSload(ScriptVM* vm, const char* name, uint32_t entry) {
  // The pending switch is over whatever happens now: a failed one must not be retried each frame.
  vm->sloadPending = 0;
  if (vm->parent) {
    WarningBox(nullptr, "%s", SJIS("子クラスからSLOADは行えません"));
    return 0;
  }
  DestroyChildChain(vm);
  // name may be the machine's own field, which the load rewrites.
  char copy[kScriptSloadNameSize];
  CopyField(copy, sizeof(copy), name);
  LoadScriptFile(vm, copy);
  StartScriptEntry(vm, entry, 0);
  return 1;
}

int32_t InvokeScriptFile(ScriptVM* vm, ScriptCallBlock* block) {
  return CallScript(vm, block->arg[0].str ? block->arg[0].str : "", static_cast<uint32_t>(block->arg[1].i));
}

int32_t InvokeScriptEntry(ScriptVM* vm, ScriptCallBlock* block) {
  char name[kScriptNameSize];
  CopyField(name, sizeof(name), vm->name);
  return CallScript(vm, name, static_cast<uint32_t>(block->arg[0].i));
}
