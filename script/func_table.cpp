// Function-definition files (".fnc"): the shared definition table and the binding of the game's
// handler table to function ids.
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "script/byte_io.h"
#include "script/vm_private.h"

ScriptFuncDef gScriptFuncDefs[kScriptFuncMax];
ScriptFunc gScriptHandlers[kScriptFuncMax - kScriptFirstHandlerId];
uint32_t gScriptFuncDefsVersion = 0;

namespace {

// On-disk record: a 120-byte fixed part, then argc default texts each ended by a comma.
constexpr size_t kFncNameOffset = 0;
constexpr size_t kFncArgcOffset = 32;
constexpr size_t kFncRetTypeOffset = 36;
constexpr size_t kFncArgTypeOffset = 40;
constexpr size_t kFncUnreadOffset = 56;
constexpr size_t kFncFixedSize = 120;
static_assert(kFncArgTypeOffset + kScriptArgMax == kFncUnreadOffset);
static_assert(kFncUnreadOffset + sizeof(ScriptFuncDef::unread) == kFncFixedSize);
constexpr size_t kFncHeaderSize = 4;

void ReadFixedPart(ScriptFuncDef* def, const uint8_t* rec) {
  std::memcpy(def->name, rec + kFncNameOffset, sizeof(def->name));
  def->name[sizeof(def->name) - 1] = '\0';
  def->argc = rec[kFncArgcOffset];
  std::memcpy(def->pad, rec + kFncArgcOffset + 1, sizeof(def->pad));
  def->retType = scriptio::GetU32(rec + kFncRetTypeOffset);
  std::memcpy(def->argType, rec + kFncArgTypeOffset, sizeof(def->argType));
  std::memcpy(def->unread, rec + kFncUnreadOffset, sizeof(def->unread));
}

// Reads one comma-ended default text at *pos (bounded by the file: the end of the data also ends
// the text). Returns its length; *start is where it begins.
size_t ReadDefaultText(const uint8_t* data, size_t size, size_t* pos, size_t* start) {
  *start = *pos;
  while (*pos < size && data[*pos] != ',') ++*pos;
  size_t n = *pos - *start;
  if (*pos < size) ++*pos;  // the comma
  return n;
}

void BindHandlers(uint32_t firstId, const ScriptFunc* handlers, const char* fileName) {
  if (!handlers || firstId < kScriptFirstHandlerId) return;
  for (uint32_t k = 0; handlers[k]; ++k) {
    uint64_t id = static_cast<uint64_t>(firstId) + k;
    if (id >= kScriptFuncMax) {
      WarningBox(nullptr, SJIS("[%s] 関数IDが上限を超えています[%d]"), fileName, static_cast<int>(id));
      return;
    }
    gScriptHandlers[id - kScriptFirstHandlerId] = handlers[k];
  }
}

}  // namespace

int32_t ReadFuncTableData(const uint8_t* data, size_t size, const char* fileName, const ScriptFunc* handlers) {
  ++gScriptFuncDefsVersion;
  if (size < kFncHeaderSize) {
    WarnDamagedFile(fileName);
    return 0;
  }
  const uint32_t firstId = scriptio::GetU32(data);
  size_t pos = kFncHeaderSize;
  uint64_t id = firstId;
  while (pos < size) {
    if (id >= kScriptFuncMax) {
      WarningBox(nullptr, SJIS("[%s] 関数IDが上限を超えています[%d]"), fileName, static_cast<int>(id));
      break;
    }
    if (size - pos < kFncFixedSize) {
      WarnDamagedFile(fileName);
      break;
    }
    ScriptFuncDef* def = &gScriptFuncDefs[id];
    ReadFixedPart(def, data + pos);
    pos += kFncFixedSize;
    const unsigned argc = def->argc;
    if (argc > kScriptArgMax) {
      WarningBox(nullptr, SJIS("[%s] 引数の数が多過ぎます[%s:%d]"), fileName, def->name, static_cast<int>(argc));
      def->argc = kScriptArgMax;
    }
    // Every stored default text is consumed, so a clamped record still ends where it should.
    for (unsigned j = 0; j < argc && pos < size; ++j) {
      size_t start = 0;
      size_t n = ReadDefaultText(data, size, &pos, &start);
      if (n == 0 || j >= kScriptArgMax) continue;
      std::free(def->argDefault[j]);
      def->argDefault[j] = DupBytes(reinterpret_cast<const char*>(data + start), n);
    }
    ++id;
  }
  BindHandlers(firstId, handlers, fileName);
  return 1;
}

int32_t LoadScriptFuncTable(ScriptVM* vm, const char* file, const ScriptFunc* handlers) {
  const char* fileName = file ? file : "VKScriptFunc.fnc";
  uint8_t* data = nullptr;
  uint32_t size = LoadFile(vm->dir, fileName, &data);
  if (size == 0 || !data) {
    WarningBox(nullptr, SJIS("[%s] ファイルが開けません"), fileName);
    return 0;
  }
  int32_t result = ReadFuncTableData(data, size, fileName, handlers);
  FreeFileBuffer(data);
  return result;
}

void FreeScriptFuncDefs() {
  ++gScriptFuncDefsVersion;
  for (ScriptFuncDef& def : gScriptFuncDefs) {
    for (char*& s : def.argDefault) std::free(s);
  }
  std::memset(gScriptFuncDefs, 0, sizeof(gScriptFuncDefs));
}
