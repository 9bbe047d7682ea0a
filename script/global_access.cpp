// Reading and writing script globals by name, for the parts of the game outside the scripts.
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "script/globals.h"
#include "script/vm_private.h"

namespace {

// Looks globals up by name with a linear search on each call and acts on the first match. The
// getters warn and return zero or null when the name is missing or the type does not fit. The
// setters return 1 after storing the value and notifying, or warn and return 0 with nothing
// changed. A write never changes a variable's type.
int32_t FindGlobalIndex(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < gGlobalVarCount && i < kGlobalVarMax; ++i) {
    if (gGlobalVars[i].name && std::strcmp(gGlobalVars[i].name, name) == 0) return i;
  }
  return -1;
}

void WarnMissingRead(const char* name) {
  WarningBox(nullptr, SJIS("存在しないグローバル変数を取得しようとしました\n[%s]"), name ? name : "");
}

void WarnMissingWrite(const char* name) {
  WarningBox(nullptr, SJIS("存在しないグローバル変数を書き換えようとしました\n[%s]"), name ? name : "");
}

void WarnIncompatible() { WarningBox(nullptr, "%s", SJIS("互換性の無い型のグローバル変数に、代入されました。")); }

}  // namespace

// Gives null for an unknown name without a warning; the pointer leads into the shared array and
// must not be freed.
GlobalVar* FindGlobal(const char* name) {
  int32_t i = FindGlobalIndex(name);
  return i < 0 ? nullptr : &gGlobalVars[i];
}

int32_t GetGlobalType(const char* name) {
  GlobalVar* var = FindGlobal(name);
  return var ? var->type : 0;
}

int32_t GetGlobalInt(const char* name) {
  GlobalVar* var = FindGlobal(name);
  if (var) {
    // Only the integer types are read; a float is not truncated but ends in the warning and 0.
    switch (var->type) {
      case kGlobalU8: return var->value8;
      case kGlobalI16: return var->value16;
      case kGlobalI32: return var->value32;
      default: break;
    }
  }
  WarnMissingRead(name);
  return 0;
}

float GetGlobalFloat(const char* name) {
  GlobalVar* var = FindGlobal(name);
  if (var && var->type == kGlobalFloat) return var->valueFloat;
  WarnMissingRead(name);
  return 0.0f;
}

const char* GetGlobalStr(const char* name) {
  GlobalVar* var = FindGlobal(name);
  // The caller gets the variable's own text, not a copy: it must not free it, and a later
  // SetGlobalStr on that name ends its life.
  if (var && var->type == kGlobalString) return var->valueStr;
  WarnMissingRead(name);
  return nullptr;
}

int32_t SetGlobalInt(const char* name, int32_t value) {
  int32_t i = FindGlobalIndex(name);
  if (i < 0 || gGlobalVars[i].type == kGlobalString) {
    WarnMissingWrite(name);
    return 0;
  }
  GlobalVar* var = &gGlobalVars[i];
  // Relies on the type codes from kGlobalU8 to kGlobalFloat being consecutive; a float variable
  // passes and takes the integer.
  if (var->type < kGlobalU8 || var->type > kGlobalFloat) {
    WarnIncompatible();
    return 0;
  }
  StoreGlobalInt(var, value);
  NotifyGlobalUpdate(i, 0);
  return 1;
}

int32_t SetGlobalFloat(const char* name, float value) {
  int32_t i = FindGlobalIndex(name);
  if (i < 0) {
    WarnMissingWrite(name);
    return 0;
  }
  // Unlike SetGlobalInt, this converts nothing: an integer variable refuses the float.
  if (gGlobalVars[i].type != kGlobalFloat) {
    WarnIncompatible();
    return 0;
  }
  gGlobalVars[i].valueFloat = value;
  NotifyGlobalUpdate(i, 0);
  return 1;
}

int32_t SetGlobalStr(const char* name, const char* text) {
  int32_t i = FindGlobalIndex(name);
  if (i < 0) {
    WarnMissingWrite(name);
    return 0;
  }
  if (gGlobalVars[i].type != kGlobalString) {
    WarnIncompatible();
    return 0;
  }
  std::free(gGlobalVars[i].valueStr);
  // The variable owns its text, so it gets a copy and the caller keeps its own buffer.
  gGlobalVars[i].valueStr = DupString(text);
  NotifyGlobalUpdate(i, 0);
  return 1;
}
