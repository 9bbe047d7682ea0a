// Operator instruction 6: assignments, arithmetic, comparisons and the unary operators, with the
// type rules of strings, floats and wrapping 32-bit integers.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/report.h"
#include "platform/text.h"
#include "script/vm_private.h"

namespace {

// Carries out one operator on the machine's value stack. ExecOperator fetches the operator code
// and picks a handler by numeric range, so the order of these codes is part of the logic. Handlers
// take operands off the stack as Popped objects, which free their strings on leaving scope, and
// then either push a plain result or assign to a variable. Operand types are tested in a fixed
// order: a string on either side decides first, then a float, and integers are what remains.
enum OperatorCode : uint32_t {
  kOpAssign = 0, kOpAddAssign = 1, kOpOrAssign = 7, kOpEq = 8, kOpLt = 9, kOpGt = 10, kOpLe = 11,
  kOpGe = 12, kOpAnd = 13, kOpOr = 14, kOpNe = 15, kOpAdd = 16, kOpSub = 17, kOpMul = 18,
  kOpDiv = 19, kOpMod = 20, kOpBitAnd = 21, kOpBitOr = 22, kOpNeg = 23, kOpNot = 24, kOpInc = 25,
  kOpDec = 26, kOpSubscript = 27, kOpDiscard = 30,
};

// A popped value whose string is freed when the operator is done with it.
struct Popped {
  explicit Popped(ScriptVM* vm) : v(PopValue(vm)) {}
  ~Popped() { std::free(v.str); }
  // A copy would hold the same str pointer, and both destructors would free it.
  Popped(const Popped&) = delete;
  Popped& operator=(const Popped&) = delete;
  bool IsString() const { return v.type == kTypeString; }
  bool IsFloat() const { return v.type == kTypeFloat; }
  // Integers beyond 24 bits lose precision here: 16777217 becomes 16777216.0f.
  float AsFloat() const { return IsFloat() ? v.f : static_cast<float>(v.i); }
  const char* Text() const { return v.str ? v.str : ""; }
  ScriptValue v;
};

// Keeps the low 32 bits: 2147483647 + 1 is computed as 2147483648 in 64 bits and comes back as
// -2147483648.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

void WarnDivideByZero() { WarningBox(nullptr, "%s", SJIS("０で割り算はできません。結果は０になります。")); }

// Integer forms of the arithmetic codes (the compound codes map onto 16-22 by their order).
int32_t IntArith(uint32_t code, int32_t a, int32_t b) {
  switch (code) {
    case kOpAdd: return Wrap(static_cast<int64_t>(a) + b);
    case kOpSub: return Wrap(static_cast<int64_t>(a) - b);
    case kOpMul: return Wrap(static_cast<int64_t>(a) * b);
    case kOpDiv:
      if (b == 0) {
        WarnDivideByZero();
        return 0;
      }
      // INT_MIN / -1 does not fit in 32 bits and is undefined in C++, so the wrapped result is
      // given directly. Other quotients round toward zero: -7 / 2 is -3.
      return (a == INT_MIN && b == -1) ? INT_MIN : a / b;
    case kOpMod:
      if (b == 0) {
        WarnDivideByZero();
        return 0;
      }
      // A remainder by -1 is 0 for any a, and the shortcut avoids the undefined INT_MIN % -1.
      return b == -1 ? 0 : a % b;
    case kOpBitAnd: return a & b;
    case kOpBitOr: return a | b;
    default: return 0;
  }
}

int32_t CompareText(const char* a, const char* b) {
  // strcmp promises only a sign, and the "!=" of strings pushes this result to the script, so it
  // is brought to -1, 0 or 1.
  int c = std::strcmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void PushPlainInt(ScriptVM* vm, int32_t v) { PushInt(vm, kValPlain, v, kTypeInt); }
void PushPlainFloat(ScriptVM* vm, float v) { PushFloat(vm, kValPlain, v, kTypeFloat); }

void CompoundAssign(ScriptVM* vm, uint32_t code) {
  Popped right(vm);
  Popped left(vm);
  // Code 1 becomes 16, 2 becomes 17 and 7 becomes 22; the two runs of codes must keep the same
  // order.
  const uint32_t arith = code - kOpAddAssign + kOpAdd;  // += .. |= as + .. |
  if (left.IsString() || right.IsString()) {
    WarningBox(nullptr, "%s", SJIS("文字列演算は単純「＝」以外には使用できません"));
  } else if (left.IsFloat() || right.IsFloat()) {
    const float a = left.AsFloat(), b = right.AsFloat();
    switch (arith) {
      case kOpAdd: AssignFloat(vm, a + b, 1); break;
      case kOpSub: AssignFloat(vm, a - b, 1); break;
      case kOpMul: AssignFloat(vm, a * b, 1); break;
      case kOpDiv: AssignFloat(vm, a / b, 1); break;
      default: WarningBox(nullptr, "%s", SJIS("浮動小数点で論理演算、剰余算はできません。")); break;
    }
  } else {
    AssignInt(vm, IntArith(arith, left.v.i, right.v.i), 1);
  }
}

void StringBinary(ScriptVM* vm, uint32_t code, const Popped& left, const Popped& right) {
  // Both operands are already off the stack, and a refused operator pushes no result.
  if (code != kOpEq && code != kOpNe && code != kOpAdd) {
    WarningBox(nullptr, "%s", SJIS("文字列演算は「＋」「＝＝」「！＝」以外には使用できません"));
    return;
  }
  if (!left.IsString() || !right.IsString()) {
    // A number beside a string has no text: it is taken as the empty string, and said so.
    WarningBox(nullptr, "%s", SJIS("文字列と文字列以外の値の演算です。文字列以外は空の文字列として扱います。"));
  }
  const char* l = left.IsString() ? left.Text() : "";
  const char* r = right.IsString() ? right.Text() : "";
  if (code == kOpEq) {
    PushPlainInt(vm, CompareText(l, r) == 0 ? 1 : 0);
  } else if (code == kOpNe) {
    // Pushes an order, not a plain 1: "a" != "b" gives 1 and "b" != "a" gives -1. Both count as
    // true, and equal texts give 0.
    PushPlainInt(vm, CompareText(r, l));
  } else {
    std::string joined = std::string(l) + r;
    // joined dies with this block, so the stack is given a separate heap copy.
    PushString(vm, DupBytes(joined.data(), joined.size()));
  }
}

void FloatBinary(ScriptVM* vm, uint32_t code, float a, float b) {
  switch (code) {
    case kOpLt: PushPlainInt(vm, a < b); break;
    case kOpGt: PushPlainInt(vm, a > b); break;
    case kOpAnd: PushPlainInt(vm, a != 0.0f && b != 0.0f); break;
    case kOpOr: PushPlainInt(vm, a != 0.0f || b != 0.0f); break;
    case kOpAdd: PushPlainFloat(vm, a + b); break;
    case kOpSub: PushPlainFloat(vm, a - b); break;
    case kOpMul: PushPlainFloat(vm, a * b); break;
    case kOpDiv: PushPlainFloat(vm, a / b); break;
    // Codes 8, 11, 12 and 15, the comparisons that involve equality, arrive here along with %, &
    // and |. They warn and push nothing.
    default:
      WarningBox(nullptr, "%s", SJIS("浮動小数点で論理演算、剰余算、「＝」の比較はできません。"));
      break;
  }
}

void IntBinary(ScriptVM* vm, uint32_t code, int32_t a, int32_t b) {
  switch (code) {
    case kOpEq: PushPlainInt(vm, a == b); break;
    case kOpLt: PushPlainInt(vm, a < b); break;
    case kOpGt: PushPlainInt(vm, a > b); break;
    case kOpLe: PushPlainInt(vm, a <= b); break;
    case kOpGe: PushPlainInt(vm, a >= b); break;
    // Both operands were evaluated and popped before this point, so there is no short circuit.
    case kOpAnd: PushPlainInt(vm, a != 0 && b != 0); break;
    case kOpOr: PushPlainInt(vm, a != 0 || b != 0); break;
    case kOpNe: PushPlainInt(vm, a != b); break;
    default: PushPlainInt(vm, IntArith(code, a, b)); break;
  }
}

void Binary(ScriptVM* vm, uint32_t code) {
  // The right operand was pushed last and so comes off first: for 7 - 2 the top of the stack is 2.
  // Swapping these two lines would reverse every subtraction, division and ordering.
  Popped right(vm);
  Popped left(vm);
  if (left.IsString() || right.IsString()) {
    StringBinary(vm, code, left, right);
  } else if (left.IsFloat() || right.IsFloat()) {
    FloatBinary(vm, code, left.AsFloat(), right.AsFloat());
  } else {
    IntBinary(vm, code, left.v.i, right.v.i);
  }
}

void Unary(ScriptVM* vm, uint32_t code) {
  Popped v(vm);
  if (v.IsString()) {
    WarningBox(nullptr, "%s", SJIS("文字列に単項演算子は使用できません。"));
  } else if (v.IsFloat()) {
    switch (code) {
      case kOpNeg: PushPlainFloat(vm, -v.v.f); break;
      case kOpNot: PushPlainInt(vm, v.v.f == 0.0f); break;
      case kOpInc: AssignFloat(vm, v.v.f + 1.0f, 1); break;
      default: AssignFloat(vm, v.v.f - 1.0f, 1); break;
    }
  } else {
    switch (code) {
      // Negating INT_MIN in 64 bits gives 2147483648, which wraps back to INT_MIN.
      case kOpNeg: PushPlainInt(vm, Wrap(-static_cast<int64_t>(v.v.i))); break;
      case kOpNot: PushPlainInt(vm, v.v.i == 0); break;
      case kOpInc: AssignInt(vm, Wrap(static_cast<int64_t>(v.v.i) + 1), 1); break;
      default: AssignInt(vm, Wrap(static_cast<int64_t>(v.v.i) - 1), 1); break;
    }
  }
}

void Subscript(ScriptVM* vm) {
  Popped index(vm);
  if (index.IsString()) {
    WarningBox(nullptr, "%s", SJIS("配列の添え字に文字列は使用できません。"));
    return;
  }
  if (index.IsFloat()) {
    WarningBox(nullptr, "%s", SJIS("配列の添え字に浮動小数点は使用できません。"));
    return;
  }
  // With the index popped, the reference it applies to is on top and is edited in place. Values
  // start at slot 1, so a top of 0 means an empty stack; slot 0 then only supplies the kind shown
  // in the warning.
  ScriptValue* target = &vm->stack[vm->top > 0 ? vm->top : 0];
  if (vm->top <= 0 || (target->kind != kValGlobalRef && target->kind != kValLocalRef &&
                       target->kind != kValStringRef)) {
    // The type field of a plain value is its type: a subscript there would change the value.
    WarningBox(nullptr, SJIS("変数以外に添え字は使えません[%d]"), static_cast<int>(target->kind));
    return;
  }
  // A reference pushed with type -1 and subscripted by 5 now carries 5 as its element index.
  target->type = index.v.i;
}

}  // namespace

int32_t ExecOperator(ScriptVM* vm) {
  uint32_t code = 0;
  // Returning 0 does not keep the machine going: the failed fetch has set its state to stopped,
  // which InterpretOne checks.
  if (!FetchWord(vm, &code)) return 0;
  if (code == kOpAssign) {
    // Only the right value is popped here, and the target stays on the stack, hence the last
    // argument 0. Compound assignment and the increment and decrement operators have popped their
    // target already and pass 1.
    Popped right(vm);
    if (right.IsString()) {
      AssignString(vm, right.Text(), 0);
    } else if (right.IsFloat()) {
      AssignFloat(vm, right.v.f, 0);
    } else {
      AssignInt(vm, right.v.i, 0);
    }
  } else if (code <= kOpOrAssign) {
    // Code 0 was handled above, so this range is 1 to 7; the next two are 8 to 22 and 23 to 26.
    CompoundAssign(vm, code);
  } else if (code <= kOpBitOr) {
    Binary(vm, code);
  } else if (code <= kOpDec) {
    Unary(vm, code);
  } else if (code == kOpSubscript) {
    Subscript(vm);
  } else if (code == kOpDiscard) {
    // The destructor frees the string of the discarded value. Codes 28, 29 and those above 30
    // match no branch and leave the stack alone.
    Popped dropped(vm);
  }
  return 0;
}
