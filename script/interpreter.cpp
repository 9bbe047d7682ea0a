// The frame loop of the script machine: fetching code words, starting an entry, running a chain
// once per frame (children first) and dispatching the word-code instructions.
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "platform/text.h"
#include "script/byte_io.h"
#include "script/vm_private.h"

namespace {

// Drives a chain of script machines and carries out single code words. RunScript goes down to the
// innermost child first, and a machine that has a child at the start of the frame does not run its
// own code in that frame. InterpretOne dispatches one instruction and then closes the blocks that
// end at the new ip. Code words are read through FetchWord, which stops the machine when ip leaves
// the code, so vm->state has to be checked as well as the results.
enum Opcode : uint32_t {
  kOpControl = 0, kOpPushGlobal = 1, kOpPushLocal = 2, kOpPushString = 3, kOpCall = 4,
  kOpPushImmediate = 5, kOpOperator = 6,
};

// A machine that has ended its child in this frame, or carries out a pending file switch.
void FinishChild(ScriptVM* vm) {
  // A stopped child is released before the file switch; a child in another state stays linked.
  if (vm->child && vm->child->state == kVmStopped) DestroyChildChain(vm);
  if (vm->sloadPending) ExecuteSload(vm, vm->sloadName, vm->sloadEntry);
}

int32_t Dispatch(ScriptVM* vm) {
  // With again set, the opcode kept from the last dispatch is carried out once more and ip does
  // not move for it. A result of 1 ends the run, 0 goes on.
  if (!vm->again && !FetchWord(vm, &vm->opcode)) return 1;
  uint32_t operand = 0;
  switch (vm->opcode) {
    case kOpControl:
      return ExecControl(vm);
    case kOpPushGlobal:
    case kOpPushLocal:
    case kOpPushString:
      if (!FetchWord(vm, &operand)) return 1;
      // The opcode itself is passed as the value's kind, so opcodes 1 to 3 must match the kind
      // numbers. The -1 fills the type field, which Subscript later replaces with an array index.
      PushInt(vm, vm->opcode, static_cast<int32_t>(operand), -1);
      return 0;
    case kOpCall:
      return CallFunction(vm);
    case kOpPushImmediate: {
      uint32_t type = 0, value = 0;
      if (!FetchWord(vm, &type) || !FetchWord(vm, &value)) return 1;
      if (static_cast<int32_t>(type) == kTypeFloat) {
        float f;
        std::memcpy(&f, &value, sizeof(f));
        PushFloat(vm, kValPlain, f, kTypeFloat);
      } else {
        PushInt(vm, kValPlain, static_cast<int32_t>(value), static_cast<int32_t>(type));
      }
      return 0;
    }
    case kOpOperator:
      return ExecOperator(vm);
    default:
      WarningBox(nullptr, SJIS("そんな識別コードはopr[%d]"), static_cast<int>(vm->opcode));
      return 0;
  }
}

}  // namespace

void PopFinishedBlocks(ScriptVM* vm) {
  while (vm->depth > 0 && vm->depth < kScriptBlockMax) {
    const ScriptBlock& b = vm->blocks[vm->depth];
    // Nested blocks may share an end: with depth 2 and both ends at 120, reaching ip 120 pops
    // both. Slot 0 is unused, as depth 0 means no open block.
    if (b.kind < kBlockIf || b.kind > kBlockSwitch || b.end != vm->ip) break;
    --vm->depth;
  }
}

bool InterpretOne(ScriptVM* vm) {
  int32_t result = Dispatch(vm);
  PopFinishedBlocks(vm);
  // A fetch outside the code ends the machine even where the instruction would go on.
  return result != 0 || vm->state != kVmRunning;
}

bool FetchWord(ScriptVM* vm, uint32_t* word) {
  // ip is compared first because the subtraction is unsigned: size 10 with ip 12 would wrap to a
  // huge remainder. With ip 8 only 2 bytes are left, and the fetch is refused.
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
  uint8_t bytes[4];
  scriptio::PutU32(bytes, word);
  return scriptio::GetF32(bytes);
}

int32_t PopInt(ScriptVM* vm) {
  ScriptValue v = PopValue(vm);
  std::free(v.str);
  if (v.type == kTypeString) return 0;
  if (v.type == kTypeFloat) return TruncToInt(v.f);
  return v.i;
}

int32_t StartScriptEntry(ScriptVM* vm, uint32_t entry, uint32_t userParam) {
  if (!vm) return 0;
  vm->userParam = userParam;
  // A machine whose file could not be loaded has nothing to start.
  if (!vm->code) return 0;
  const int32_t count = vm->entryCount < kScriptEntryMax ? vm->entryCount : kScriptEntryMax;
  int32_t k = 0;
  while (k < count && vm->entryId[k] != entry) ++k;
  // An unknown entry leaves the machine's state, ip and stack as they were; only userParam has
  // changed.
  if (k >= count) return 0;
  vm->ip = vm->entryOffset[k];
  vm->state = kVmRunning;
  vm->again = 0;
  vm->entry = entry;
  ClearValueStack(vm);
  std::memset(vm->localInt, 0, sizeof(vm->localInt));
  std::memset(vm->localFloat, 0, sizeof(vm->localFloat));
  std::memset(vm->blocks, 0, sizeof(vm->blocks));
  vm->depth = 0;
  return 1;
}

int32_t RunScript(ScriptVM* vm) {
  if (!vm) return 0;
  if (vm->child) {
    RunScript(vm->child);
    FinishChild(vm);
    return vm->state;
  }
  if (vm->state == kVmRunning) {
    RunTranslated(vm);
  }
  if (vm->sloadPending) ExecuteSload(vm, vm->sloadName, vm->sloadEntry);
  // A child created by the code just run gets its first turn in this same frame.
  if (vm->child) {
    RunScript(vm->child);
    FinishChild(vm);
  }
  return vm->state;
}
