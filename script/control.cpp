// Control instruction 0: end, the block constructs (if, else-if, else, for, while, switch) with
// their tests, break, continue and goto.
#include "core/report.h"
#include "platform/text.h"
#include "script/vm_private.h"

namespace {

// Runs one control instruction: a sub-code word is fetched, then its operands, and the script's
// position or its block stack changes. The opening codes push a block that records jump addresses;
// a later test code pops the computed value and uses those addresses to choose where to go on. The
// block's cond carries the last test's result to the else-if and else codes. Break and continue
// search the same stack outwards. A result of 1 means that the script ended or a word could not be
// fetched.
enum ControlCode : uint32_t {
  kNop = 0, kEnd = 1, kIf = 2, kElseIf = 3, kElse = 4, kFor = 5, kWhile = 6, kSwitch = 7,
  kCasePassed = 8, kDefaultPassed = 9, kBreak = 10, kContinue = 11, kGoto = 12, kIfTest = 13,
  kForTest = 14, kWhileTest = 15, kSwitchTest = 16,
};

// A depth outside the array is set back to 0 in the machine itself, so later users of depth see
// the repaired value too.
ScriptBlock* Current(ScriptVM* vm) {
  if (vm->depth < 0 || vm->depth >= kScriptBlockMax) vm->depth = 0;
  return &vm->blocks[vm->depth];
}

// A new block; at the nesting limit block 15 is written over. Fields not set by the construct
// keep what the slot held before.
ScriptBlock* PushBlock(ScriptVM* vm, uint32_t kind) {
  // The depth is raised before use, so a push at depth 0 fills block 1. From 14 it fills block 15,
  // and a further push warns and takes 15 again.
  if (vm->depth < kScriptBlockMax - 1) {
    ++vm->depth;
  } else {
    WarningBox(nullptr, "%s", SJIS("予約語のネスト限界は１６階層までです。"));
    vm->depth = kScriptBlockMax - 1;
  }
  ScriptBlock* b = &vm->blocks[vm->depth];
  b->kind = kind;
  return b;
}

// The operands are the number of cases, then an address and a value for each, then the end
// address.
int32_t Switch(ScriptVM* vm) {
  uint32_t n = 0;
  if (!FetchWord(vm, &n)) return 1;
  // Read into locals first: the block is pushed only when the whole instruction is there.
  uint32_t target[kScriptCaseMax], value[kScriptCaseMax];
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t address = 0, caseValue = 0;
    if (!FetchWord(vm, &address) || !FetchWord(vm, &caseValue)) return 1;
    // Cases beyond the limit are fetched but not kept, so that the next word read is still the end
    // address.
    if (k < kScriptCaseMax) {
      target[k] = address;
      value[k] = caseValue;
    }
  }
  uint32_t end = 0;
  if (!FetchWord(vm, &end)) return 1;
  if (n > kScriptCaseMax) {
    WarningBox(nullptr, SJIS("[%s] switchのcaseが多過ぎます[%u]"), vm->name, n);
    n = kScriptCaseMax;
  }
  ScriptBlock* b = PushBlock(vm, kBlockSwitch);
  b->caseCount = static_cast<int32_t>(n);
  for (uint32_t k = 0; k < n; ++k) {
    b->target[k] = target[k];
    b->caseValue[k] = static_cast<int32_t>(value[k]);
  }
  b->end = end;
  return 0;
}

void SwitchTest(ScriptVM* vm) {
  ScriptBlock* b = Current(vm);
  // The value is popped before the kind is checked, so the stack loses it even when the block is
  // not a switch.
  const int32_t v = PopInt(vm);
  b->cond = v;
  if (b->kind != kBlockSwitch) return;
  const int32_t count = b->caseCount < 0 ? 0 : (b->caseCount > kScriptCaseMax ? kScriptCaseMax : b->caseCount);
  // Zero means no default was found, so a default cannot have address 0.
  uint32_t fallback = 0;
  for (int32_t k = 0; k < count; ++k) {
    // A default is only remembered while the search goes on, so its place does not matter: with
    // cases 1, default, 3 and the value 3, the jump goes to case 3. Of equal case values the first
    // wins.
    if (b->caseValue[k] == v) {
      vm->ip = b->target[k];
      return;
    }
    if (b->caseValue[k] == kDefaultCase) fallback = b->target[k];
  }
  vm->ip = fallback != 0 ? fallback : b->end;
}

// Passes over if blocks to the nearest loop or switch. With a while at depth 2 and an if at 3,
// depth becomes 2 and the script goes on at the while's end; the while's block itself stays
// current.
void Break(ScriptVM* vm) {
  for (int32_t d = Current(vm) - vm->blocks; d >= 0; --d) {
    const uint32_t kind = vm->blocks[d].kind;
    if (kind == kBlockFor || kind == kBlockWhile || kind == kBlockSwitch) {
      vm->depth = d;
      vm->ip = vm->blocks[d].end;
      return;
    }
  }
  WarningBox(nullptr, "%s", SJIS("無効なbreak文があります。 スクリプトコンパイルの失敗に失敗しています"));
}

void Continue(ScriptVM* vm) {
  for (int32_t d = Current(vm) - vm->blocks; d >= 0; --d) {
    const uint32_t kind = vm->blocks[d].kind;
    // A switch is passed over here, unlike in Break, so continue inside a switch acts on the loop
    // around it.
    if (kind == kBlockFor || kind == kBlockWhile) {
      vm->depth = d;
      vm->ip = kind == kBlockFor ? vm->blocks[d].target[2] : vm->blocks[d].target[0];
      return;
    }
  }
  WarningBox(nullptr, "%s", SJIS("無効なcontinue文があります。 スクリプトコンパイルに失敗しています"));
}

}  // namespace

int32_t ExecControl(ScriptVM* vm) {
  uint32_t sub = 0;
  if (!FetchWord(vm, &sub)) return 1;
  uint32_t a = 0, b = 0, c = 0, d = 0;
  switch (sub) {
    case kNop:
      return 0;
    case kEnd:
      vm->state = kVmStopped;
      return 1;
    case kIf: {
      // Both operands are fetched before the push, so a cut-off instruction leaves the nesting
      // unchanged.
      if (!FetchWord(vm, &a) || !FetchWord(vm, &b)) return 1;
      ScriptBlock* blk = PushBlock(vm, kBlockIf);
      blk->target[0] = a;
      blk->end = b;
      return 0;
    }
    case kElseIf: {
      ScriptBlock* blk = Current(vm);
      // A zero cond means no branch has been taken so far. The if's own block is then reused, and
      // target[0] becomes the place to go should this new test fail as well.
      if (blk->cond == 0) {
        if (!FetchWord(vm, &a)) return 1;
        blk->kind = kBlockElseIf;
        blk->target[0] = a;
      } else {
        vm->ip = blk->end;  // the operand is not read
      }
      return 0;
    }
    case kElse:
      // After a taken branch the else body is skipped; otherwise execution simply runs on into it.
      if (Current(vm)->cond != 0) vm->ip = Current(vm)->end;
      return 0;
    case kFor: {
      if (!FetchWord(vm, &a) || !FetchWord(vm, &b) || !FetchWord(vm, &c) || !FetchWord(vm, &d)) return 1;
      ScriptBlock* blk = PushBlock(vm, kBlockFor);
      blk->end = a;
      blk->target[0] = b;
      blk->target[1] = c;
      blk->target[2] = d;
      return 0;
    }
    case kWhile: {
      if (!FetchWord(vm, &a)) return 1;
      ScriptBlock* blk = PushBlock(vm, kBlockWhile);
      blk->end = a;
      // Where the loop's test begins, so that continue has a place to go.
      blk->target[0] = vm->ip;
      return 0;
    }
    case kSwitch:
      return Switch(vm);
    case kCasePassed:
      // Reaching a case marker in normal flow only logs; execution falls through into the next
      // case.
      DebugLog("%s", SJIS("実行時にcaseの処理スルー"));
      return 0;
    case kDefaultPassed:
      DebugLog("%s", SJIS("実行時にdefaultの処理スルー"));
      return 0;
    case kBreak:
      Break(vm);
      return 0;
    case kContinue:
      Continue(vm);
      return 0;
    case kGoto:
      if (!FetchWord(vm, &a)) return 1;
      // Only the position changes: the block depth stays as it was, even when the jump leaves a
      // block.
      vm->ip = a;
      return 0;
    case kIfTest: {
      ScriptBlock* blk = Current(vm);
      blk->cond = PopInt(vm);
      // A target of 0 means that no further branch follows: with target 0 and end 200, a failed
      // test goes to 200.
      if (blk->cond == 0) vm->ip = blk->target[0] != 0 ? blk->target[0] : blk->end;
      return 0;
    }
    case kForTest: {
      ScriptBlock* blk = Current(vm);
      blk->cond = PopInt(vm);
      vm->ip = blk->cond != 0 ? blk->target[2] : blk->end;
      return 0;
    }
    case kWhileTest: {
      ScriptBlock* blk = Current(vm);
      blk->cond = PopInt(vm);
      // A passed test leaves the position alone, so the body must follow the test directly.
      if (blk->cond == 0) vm->ip = blk->end;
      return 0;
    }
    case kSwitchTest:
      SwitchTest(vm);
      return 0;
    default:
      WarningBox(nullptr, SJIS("そんな予約語は[%d]"), static_cast<int>(sub));
      return 0;
  }
}
