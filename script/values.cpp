// The value stack: pushes, resolving the top value to a plain value, and stores through references
// with the narrowing of the global types.
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "script/globals.h"
#include "script/vm_private.h"

namespace {

ScriptValue IntValue(int32_t v) { return ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, v}; }

// Moves the top up by one slot; false (with the warning) when the stack is full.
bool GrowStack(ScriptVM* vm) {
  if (vm->top >= kScriptStackSize - 1) {
    WarningBox(nullptr, "%s", SJIS("スタックオーバーフロー"));
    return false;
  }
  if (vm->top < 0) vm->top = 0;
  ++vm->top;
  return true;
}

// The slot for a push; null (with the warning) when the stack is full.
ScriptValue* PushSlot(ScriptVM* vm) {
  if (!GrowStack(vm)) return nullptr;
  ScriptValue* slot = &vm->stack[vm->top];
  std::free(slot->str);
  slot->str = nullptr;
  return slot;
}

// The global a reference names, or null with the warning when the index is outside the table.
GlobalVar* GlobalOf(int32_t index) {
  if (index < 0 || index >= gGlobalVarCount || index >= kGlobalVarMax) {
    WarningBox(nullptr, SJIS("グローバル変数の番号が範囲外です[%d]"), index);
    return nullptr;
  }
  return &gGlobalVars[index];
}

// The local element of number n, subscript s. Without a subscript (s < 0) there is none and
// nothing is said; numbers and subscripts outside the arrays warn.
struct LocalRef {
  int32_t* i = nullptr;
  float* f = nullptr;
};
LocalRef LocalOf(ScriptVM* vm, int32_t n, int32_t s) {
  LocalRef ref;
  if (n < 0) {
    WarningBox(nullptr, SJIS("ローカル変数の番号が範囲外です[%d]"), n);
    return ref;
  }
  if (s < 0) return ref;
  if (s >= kScriptLocalElems) {
    WarningBox(nullptr, SJIS("配列の添え字が範囲外です[%d]"), s);
    return ref;
  }
  if (n / kScriptLocalArrays == 0) {
    ref.i = &vm->localInt[n % kScriptLocalArrays][s];
  } else {
    ref.f = &vm->localFloat[n % kScriptLocalArrays][s];
  }
  return ref;
}

// The reference slot at the top for a store, after the optional re-push; null when none.
ScriptValue* StoreSlot(ScriptVM* vm, int32_t repush) {
  if (repush && !GrowStack(vm)) return nullptr;
  if (vm->top < 0) vm->top = 0;
  return &vm->stack[vm->top];
}

void WarnNotVariable(const ScriptValue* slot) {
  WarningBox(nullptr, SJIS("変数以外に＝式は使えません[%d]"), static_cast<int>(slot->kind));
}

void WarnBadType(int type) { WarningBox(nullptr, SJIS("そんな変数型は[%d]"), type); }

// A number into the variable the top slot names: an integer variable (of any width) takes asInt,
// a float variable asFloat.
void AssignNumber(ScriptVM* vm, int32_t asInt, float asFloat, int32_t repush) {
  ScriptValue* slot = StoreSlot(vm, repush);
  if (!slot) return;
  if (slot->kind == kValGlobalRef) {
    GlobalVar* var = GlobalOf(slot->i);
    if (!var) return;
    if (var->type >= kGlobalU8 && var->type <= kGlobalI32) {
      StoreGlobalInt(var, asInt);
    } else if (var->type == kGlobalFloat) {
      var->valueFloat = asFloat;
    } else if (var->type == kGlobalString) {
      WarningBox(nullptr, SJIS("文字列変数[%d]"), slot->i);
    } else {
      WarnBadType(var->type);
    }
    NotifyGlobalUpdate(slot->i, 0);
  } else if (slot->kind == kValLocalRef) {
    LocalRef ref = LocalOf(vm, slot->i, slot->type);
    if (ref.i) *ref.i = asInt;
    if (ref.f) *ref.f = asFloat;
  } else {
    WarnNotVariable(slot);
  }
}

}  // namespace

int32_t PushInt(ScriptVM* vm, uint32_t kind, int32_t value, int32_t type) {
  ScriptValue* slot = PushSlot(vm);
  if (!slot) return 0;
  *slot = ScriptValue{kind, type, nullptr, 0.0f, value};
  return 1;
}

int32_t PushFloat(ScriptVM* vm, uint32_t kind, float value, int32_t type) {
  ScriptValue* slot = PushSlot(vm);
  if (!slot) return 0;
  *slot = ScriptValue{kind, type, nullptr, value, 0};
  return 1;
}

int32_t PushString(ScriptVM* vm, char* str) {
  ScriptValue* slot = PushSlot(vm);
  if (!slot) {
    std::free(str);
    return 0;
  }
  *slot = ScriptValue{kValPlain, kTypeString, str ? str : DupString(""), 0.0f, 0};
  return 1;
}

ScriptValue PopValue(ScriptVM* vm) {
  if (vm->top <= 0) {
    vm->top = 0;
    return IntValue(0);
  }
  ScriptValue* slot = &vm->stack[vm->top];
  --vm->top;
  switch (slot->kind) {
    case kValGlobalRef: {
      GlobalVar* var = GlobalOf(slot->i);
      if (!var) return IntValue(0);
      switch (var->type) {
        case kGlobalU8: return IntValue(var->value8);
        case kGlobalI16: return IntValue(var->value16);
        case kGlobalI32: return IntValue(var->value32);
        case kGlobalFloat: return ScriptValue{kValPlain, kTypeFloat, nullptr, var->valueFloat, 0};
        case kGlobalString: return ScriptValue{kValPlain, kTypeString, DupString(var->valueStr), 0.0f, 0};
        default:
          WarnBadType(var->type);
          return IntValue(0);
      }
    }
    case kValLocalRef: {
      LocalRef ref = LocalOf(vm, slot->i, slot->type);
      if (ref.i) return IntValue(*ref.i);
      if (ref.f) return ScriptValue{kValPlain, kTypeFloat, nullptr, *ref.f, 0};
      return IntValue(0);
    }
    case kValStringRef:
      if (slot->i < 0 || slot->i >= kScriptStringMax) {
        WarningBox(nullptr, SJIS("文字列の番号が範囲外です[%d]"), slot->i);
        return IntValue(0);
      }
      return ScriptValue{kValPlain, kTypeString, DupString(vm->strings[slot->i]), 0.0f, 0};
    case kValPlain: {
      ScriptValue v = *slot;
      std::memset(slot, 0, sizeof(*slot));
      return v;
    }
    default:
      WarningBox(nullptr, SJIS("そんなインデックスは[%d]"), static_cast<int>(slot->kind));
      return IntValue(0);
  }
}

void AssignInt(ScriptVM* vm, int32_t value, int32_t repush) {
  AssignNumber(vm, value, static_cast<float>(value), repush);
}

void AssignFloat(ScriptVM* vm, float value, int32_t repush) { AssignNumber(vm, TruncToInt(value), value, repush); }

void AssignString(ScriptVM* vm, const char* str, int32_t repush) {
  ScriptValue* slot = StoreSlot(vm, repush);
  if (!slot) return;
  if (slot->kind == kValGlobalRef) {
    GlobalVar* var = GlobalOf(slot->i);
    if (!var) return;
    if (var->type == kGlobalString) {
      std::free(var->valueStr);
      var->valueStr = DupString(str);
    } else {
      WarnBadType(var->type);
    }
    NotifyGlobalUpdate(slot->i, 0);
  } else if (slot->kind == kValLocalRef) {
    WarningBox(nullptr, SJIS("文字列はローカル変数に代入できません[%d]"), 2);
  } else {
    WarnNotVariable(slot);
  }
}
