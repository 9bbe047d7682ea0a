// The script machine's dispatch loop over translated code. A code file is translated once into
// one internal instruction per word offset, operands read and counted against the code's end; the
// loop then runs with the stack top and the program counter in locals. Every internal instruction
// does exactly what the word-code instruction (or the short run of them it stands for) does to the
// machine, stale stack slots included, so the state image cannot tell the two apart. Whatever an
// instruction meets that its direct form does not cover (a warning to give, a global variable, a
// float, a string, a full stack) goes through the word-by-word interpreter for that one
// instruction, which gives the warnings at the same moment as ever.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "script/byte_io.h"
#include "script/vm_private.h"

namespace {

enum class Op : uint8_t {
  kInterpret,    // through the word-by-word interpreter
  kPushRef,      // a: kind (1 global, 2 local, 3 string), b: index
  kPushInt,      // a: type, b: value
  kPushFloat,    // b: the float's bits
  kLocalElem,    // lref a; int b; op []: a local reference with its subscript
  kAssign,       // op =
  kCompound,     // op += .. |=  (a: operator code)
  kBinary,       // op == .. |   (a: operator code)
  kImmBinary,    // int b; op a  (an immediate integer, then a binary operator)
  kNegNot,       // op neg / op !  (a: operator code)
  kIncDec,       // op ++ / op --  (a: operator code)
  kDiscard,      // op discard
  kCall,         // call a
  kNop,
  kEnd,
  kGoto,         // a: target
  kIf,           // a: false target, b: end
  kElse,
  kFor,          // a: end, b, c, d: targets 0 to 2
  kWhile,        // a: end
  kIfTest,
  kForTest,
  kWhileTest,
  // Statement forms: an instruction and the ones that always follow it in compiled code.
  kAssignDrop,    // op = / op += .. |= / op ++ / op --, then op discard (a: operator code)
  kLocalIncDrop,  // lref a; int b; op []; op ++ or op -- (c: code); op discard
  kImmTest,       // int b; op a (a comparison or other binary); if test / for test / while test (c)
  kCallDrop,      // call a; op discard
  kLocalImm,      // lref a; int b; op []; int d; op c (a binary operator)
  kLocalImmTest,  // the same, then the test `test`
  kLocalCallDrop, // lref a; int b; op []; call c; op discard
  kExpr,          // a straight run of integer statements, perhaps with a goto or a test (a: its index)
  kOpCount,
};

struct Insn {
  Op op = Op::kInterpret;
  uint8_t opcode = 0;  // the last opcode word the instruction covers (the machine's `opcode`)
  uint16_t bytes = 4;  // code bytes covered
  Op test = Op::kInterpret;  // the test that ends a kLocalImmTest
  bool thenGoto = false;     // a statement form followed by goto: jumps on to gotoTarget itself
  bool localOk = false;      // a local element form whose number and subscript name an integer
  int32_t a = 0, b = 0, c = 0, d = 0;
  uint32_t gotoTarget = 0;
};

enum : uint32_t {
  kOpAssign = 0, kOpAddAssign = 1, kOpOrAssign = 7, kOpEq = 8, kOpBitOr = 22, kOpNeg = 23, kOpNot = 24,
  kOpInc = 25, kOpDec = 26, kOpSubscript = 27, kOpDiscard = 30, kOpDiv = 19, kOpMod = 20,
};

}  // namespace

namespace {

// One step of a translated run: d = a `code` b over registers, integer local elements and
// constants (selectors 0, 1, 2); code 0 copies a.
struct MicroOp {
  uint8_t code;
  uint8_t aSel, bSel, dSel;
  uint16_t a, b, d;
};

// A stack slot as the run leaves it, at offset `off` above the top the run starts from; with reg
// set, its integer comes from that register.
struct SlotImage {
  uint8_t off;
  int8_t reg;
  ScriptValue v;
  const int32_t* value;  // the register, once the translation is complete
};

// A micro operation ready to run: its operands and destination as addresses (the program's
// registers and constants, the machine's local elements); `code` 23 ends a run.
// `label` is the operation's code in RunMicro (threaded), its second form taking a from the
// operation before.
struct MicroRun {
  const void* label;
  const int32_t* a;
  const int32_t* b;
  int32_t* d;
};
inline constexpr uint8_t kMicroEnd = 23;
// The micro operations of one run from mo up to its end mark; with mo null, the table of the
// operations' labels (two per code: a read from memory, a the result before).
const void* const* RunMicro(const MicroRun* mo);

// A straight run of word-code instructions done in registers: the locals changed by its micro
// operations, the stack slots it touched set to what the instructions would leave in them.
struct Expr {
  uint32_t microFirst = 0, microCount = 0;
  uint32_t slotFirst = 0, slotCount = 0;
  uint32_t maxOff = 0;     // highest slot offset touched
  int32_t depth = 0;       // the top's change
  // Offsets where no block may end for the run to go at once: lo .. lo + len (at most three).
  uint32_t guardLo[3] = {0, 0, 0}, guardLen[3] = {0, 0, 0};
  uint32_t guards = 0;
  uint32_t next = 0;       // where execution goes on (without a test; with one, when it holds)
  uint8_t opcode = 0;      // the last opcode word run
  Op test = Op::kInterpret;  // a test that ends the run, taking its value from testSel/testIdx
  bool call = false;         // the run ends at the call instruction at `next`
  int32_t callId = 0;
  // A built-in called in the middle of the run, its integer result dropped at once (as the
  // definitions stood when the code was translated; checked again before each call).
  bool mid = false;
  int32_t midId = 0;
  uint32_t midAt = 0;        // the call instruction's offset
  uint8_t midOpcode = 0;     // the last opcode word before it
  uint8_t midArgc = 0;
  uint8_t midArgType[kScriptArgMax] = {};
  uint32_t midRet = 0;
  uint32_t midSplit = 0;     // where the micro operations after the call begin
  int32_t depthPre = 0, depthPop = 0;  // the top's change before the call, and with its arguments popped
  uint32_t preFirst = 0, preCount = 0, popFirst = 0, popCount = 0;  // the slot images at those points
  uint8_t midArgSel[kScriptArgMax] = {};
  uint16_t midArgIdx[kScriptArgMax] = {};
  const int32_t* midArg[kScriptArgMax] = {};
  uint8_t testSel = 0;
  uint16_t testIdx = 0;
  const int32_t* testValue = nullptr;  // once the translation is complete
};

}  // namespace

struct ScriptProgram {
  const uint8_t* code = nullptr;
  uint32_t codeSize = 0;
  std::vector<Insn> insns;  // one per whole word of the code, and the end
  std::vector<Expr> exprs;
  std::vector<MicroOp> micro;
  std::vector<SlotImage> slots;
  std::vector<int32_t> consts;
  std::vector<MicroRun> run;  // the micro operations as addresses, each run ended by kMicroEnd
  int32_t regs[32] = {};      // a run's registers (a run never calls out, so one set serves)
  const ScriptVM* owner = nullptr;
  uint32_t defsVersion = 0;  // of the function definitions the translation was made for
};

namespace {

// The instruction that starts at word w, or kInterpret when its words are not all there or it is
// one the loop leaves to the interpreter.
Insn Decode(const uint8_t* code, uint32_t words, uint32_t w) {
  Insn in;
  auto word = [&](uint32_t k) { return scriptio::GetU32(code + 4 * (w + k)); };
  auto have = [&](uint32_t n) { return words - w >= n; };
  const uint32_t opcode = word(0);
  in.opcode = static_cast<uint8_t>(opcode);
  switch (opcode) {
    case 0: {
      if (!have(2)) return Insn{};
      const uint32_t sub = word(1);
      auto control = [&](Op op, uint32_t operands) {
        if (!have(2 + operands)) return Insn{};
        in.op = op;
        in.bytes = static_cast<uint16_t>(4 * (2 + operands));
        if (operands > 0) in.a = static_cast<int32_t>(word(2));
        if (operands > 1) in.b = static_cast<int32_t>(word(3));
        if (operands > 2) in.c = static_cast<int32_t>(word(4));
        if (operands > 3) in.d = static_cast<int32_t>(word(5));
        return in;
      };
      switch (sub) {
        case 0: return control(Op::kNop, 0);
        case 1: return control(Op::kEnd, 0);
        case 2: return control(Op::kIf, 2);
        case 4: return control(Op::kElse, 0);
        case 5: return control(Op::kFor, 4);
        case 6: return control(Op::kWhile, 1);
        case 12: return control(Op::kGoto, 1);
        case 13: return control(Op::kIfTest, 0);
        case 14: return control(Op::kForTest, 0);
        case 15: return control(Op::kWhileTest, 0);
        default: return Insn{};
      }
    }
    case 1:
    case 2:
    case 3:
      if (!have(2)) return Insn{};
      in.op = Op::kPushRef;
      in.bytes = 8;
      in.a = static_cast<int32_t>(opcode);
      in.b = static_cast<int32_t>(word(1));
      // lref n; int s; op []: the local element itself.
      if (opcode == 2 && have(7) && word(2) == 5 && word(3) == static_cast<uint32_t>(kTypeInt) && word(5) == 6 &&
          word(6) == kOpSubscript) {
        in.op = Op::kLocalElem;
        in.opcode = 6;
        in.bytes = 28;
        in.a = static_cast<int32_t>(word(1));
        in.b = static_cast<int32_t>(word(4));
      }
      return in;
    case 4:
      if (!have(2)) return Insn{};
      in.op = Op::kCall;
      in.bytes = 8;
      in.a = static_cast<int32_t>(word(1));
      return in;
    case 5:
      if (!have(3)) return Insn{};
      in.bytes = 12;
      in.a = static_cast<int32_t>(word(1));
      in.b = static_cast<int32_t>(word(2));
      in.op = in.a == kTypeFloat ? Op::kPushFloat : Op::kPushInt;
      // int k; op binary: the operator with its right operand at hand.
      if (in.a == kTypeInt && have(5) && word(3) == 6 && word(4) >= kOpEq && word(4) <= kOpBitOr) {
        in.op = Op::kImmBinary;
        in.opcode = 6;
        in.bytes = 20;
        in.a = static_cast<int32_t>(word(4));
      }
      return in;
    case 6: {
      if (!have(2)) return Insn{};
      const uint32_t code6 = word(1);
      in.bytes = 8;
      in.a = static_cast<int32_t>(code6);
      if (code6 == kOpAssign) {
        in.op = Op::kAssign;
      } else if (code6 <= kOpOrAssign) {
        in.op = Op::kCompound;
      } else if (code6 <= kOpBitOr) {
        in.op = Op::kBinary;
      } else if (code6 == kOpNeg || code6 == kOpNot) {
        in.op = Op::kNegNot;
      } else if (code6 == kOpInc || code6 == kOpDec) {
        in.op = Op::kIncDec;
      } else if (code6 == kOpDiscard) {
        in.op = Op::kDiscard;
      } else {
        return Insn{};
      }
      return in;
    }
    default:
      return Insn{};
  }
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// The integer forms of the arithmetic and comparison codes; false where the operator would warn
// (a division by zero), which the interpreter then does.
[[gnu::always_inline]] inline bool IntOperator(uint32_t code, int32_t a, int32_t b, int32_t* r) {
  switch (code) {
    case 8: *r = a == b; return true;
    case 9: *r = a < b; return true;
    case 10: *r = a > b; return true;
    case 11: *r = a <= b; return true;
    case 12: *r = a >= b; return true;
    case 13: *r = a != 0 && b != 0; return true;
    case 14: *r = a != 0 || b != 0; return true;
    case 15: *r = a != b; return true;
    case 16: *r = Wrap(static_cast<int64_t>(a) + b); return true;
    case 17: *r = Wrap(static_cast<int64_t>(a) - b); return true;
    case 18: *r = Wrap(static_cast<int64_t>(a) * b); return true;
    case 19:
      if (b == 0) return false;
      *r = (a == INT_MIN && b == -1) ? INT_MIN : a / b;
      return true;
    case 20:
      if (b == 0) return false;
      *r = b == -1 ? 0 : a % b;
      return true;
    case 21: *r = a & b; return true;
    case 22: *r = a | b; return true;
    default: return false;
  }
}

// The integer local element a reference names, or null when reading it would do more than read
// (a warning, a float array, no subscript).
inline int32_t* LocalInt(ScriptVM* vm, const ScriptValue& v) {
  const uint32_t n = static_cast<uint32_t>(v.i);
  const uint32_t s = static_cast<uint32_t>(v.type);
  if (n >= static_cast<uint32_t>(kScriptLocalArrays) || s >= static_cast<uint32_t>(kScriptLocalElems)) return nullptr;
  return &vm->localInt[n][s];
}

// The integer a slot gives when popped, where popping it only reads: a plain integer (no text)
// or an integer local element.
inline bool IntOf(ScriptVM* vm, const ScriptValue& v, int32_t* out) {
  if (v.kind == kValPlain) {
    if (v.type == kTypeFloat || v.type == kTypeString || v.str) return false;
    *out = v.i;
    return true;
  }
  if (v.kind == kValLocalRef) {
    const int32_t* p = LocalInt(vm, v);
    if (!p) return false;
    *out = *p;
    return true;
  }
  return false;
}

// What popping does to a slot that IntOf accepted: a plain value's slot is cleared.
inline void Popped(ScriptValue& v) {
  if (v.kind == kValPlain) v = ScriptValue{0, 0, nullptr, 0.0f, 0};
}

// A push into slot s (a slot's old text is freed first).
inline void Put(ScriptValue& s, uint32_t kind, int32_t type, float f, int32_t i) {
  if (s.str) std::free(s.str);
  s = ScriptValue{kind, type, nullptr, f, i};
}

// The offset at which the innermost block ends and is popped, or none.
inline uint32_t PopOffset(const ScriptVM* vm) {
  if (vm->depth <= 0 || vm->depth >= kScriptBlockMax) return UINT32_MAX;
  const ScriptBlock& b = vm->blocks[vm->depth];
  if (b.kind < kBlockIf || b.kind > kBlockSwitch) return UINT32_MAX;
  return b.end;
}

}  // namespace

// Joins an instruction with the ones after it into a statement form where the code has one.
Insn Fuse(const std::vector<Insn>& base, uint32_t w) {
  const Insn& in = base[w];
  auto after = [&](const Insn& i, uint32_t at) -> const Insn* {
    const uint32_t k = at + i.bytes / 4;
    return k < base.size() ? &base[k] : nullptr;
  };
  const Insn* next = after(in, w);
  if (!next) return in;
  Insn f = in;
  switch (in.op) {
    case Op::kAssign:
    case Op::kCompound:
    case Op::kIncDec:
      if (next->op != Op::kDiscard) return in;
      f.op = Op::kAssignDrop;
      f.bytes = static_cast<uint16_t>(in.bytes + next->bytes);
      return f;
    case Op::kCall:
      if (next->op != Op::kDiscard) return in;
      f.op = Op::kCallDrop;
      f.bytes = static_cast<uint16_t>(in.bytes + next->bytes);
      return f;
    case Op::kImmBinary:
      if (next->op != Op::kIfTest && next->op != Op::kForTest && next->op != Op::kWhileTest) return in;
      f.op = Op::kImmTest;
      f.c = static_cast<int32_t>(next->op);
      f.bytes = static_cast<uint16_t>(in.bytes + next->bytes);
      f.opcode = 0;
      return f;
    case Op::kLocalElem: {
      if (next->op == Op::kImmBinary) {
        f.op = Op::kLocalImm;
        f.c = next->a;
        f.d = next->b;
        f.bytes = static_cast<uint16_t>(in.bytes + next->bytes);
        const Insn* third = after(*next, w + in.bytes / 4);
        if (third && (third->op == Op::kIfTest || third->op == Op::kForTest || third->op == Op::kWhileTest)) {
          f.op = Op::kLocalImmTest;
          f.test = third->op;
          f.bytes = static_cast<uint16_t>(f.bytes + third->bytes);
          f.opcode = 0;
        }
        return f;
      }
      if (next->op == Op::kCall) {
        const Insn* third = after(*next, w + in.bytes / 4);
        if (!third || third->op != Op::kDiscard) return in;
        f.op = Op::kLocalCallDrop;
        f.c = next->a;
        f.bytes = static_cast<uint16_t>(in.bytes + next->bytes + third->bytes);
        return f;
      }
      if (next->op != Op::kIncDec) return in;
      const Insn* third = after(*next, w + in.bytes / 4);
      if (!third || third->op != Op::kDiscard) return in;
      f.op = Op::kLocalIncDrop;
      f.c = next->a;
      f.bytes = static_cast<uint16_t>(in.bytes + next->bytes + third->bytes);
      return f;
    }
    default:
      return in;
  }
}

namespace {

// Builds the register form of the straight run that starts at word w; the code bytes it covers
// (gotos taken included), or 0 when there is no run of at least two instructions.
uint32_t BuildExpr(const std::vector<Insn>& base, uint32_t w, ScriptProgram* p, Expr* out) {
  struct Sym {
    uint8_t sel;  // 0 register, 1 local element, 2 constant
    uint16_t idx;
    bool plain() const { return sel != 1; }
  };
  constexpr int kMaxSlots = 24, kMaxMicro = 24, kMaxRegs = 32;
  Sym stack[kMaxSlots + 2];
  int d = 0;  // entries above the starting top
  SlotImage slot[kMaxSlots + 3];
  bool touched[kMaxSlots + 3] = {};
  std::vector<MicroOp> micro;
  std::vector<int32_t> consts;
  int regs = 0;
  uint32_t covered = 0, steps = 0;
  uint32_t at = w;           // the word being looked at
  uint32_t segStart = w * 4;  // where the current straight stretch began
  bool firstSeg = true;
  Expr e;
  auto set = [&](int off, ScriptValue v, int reg) {
    slot[off] = SlotImage{static_cast<uint8_t>(off), static_cast<int8_t>(reg), v, nullptr};
    touched[off] = true;
    if (static_cast<uint32_t>(off) > e.maxOff) e.maxOff = static_cast<uint32_t>(off);
  };
  const ScriptValue zero{0, 0, nullptr, 0.0f, 0};
  auto constant = [&](int32_t k) {
    consts.push_back(k);
    return Sym{2, static_cast<uint16_t>(p->consts.size() + consts.size() - 1)};
  };
  // The slot a popped entry leaves: a plain value's slot is cleared, a reference stays.
  auto pop = [&]() {
    if (stack[d].plain()) set(d, zero, -1);
    --d;
  };
  auto guard = [&](uint32_t lo, uint32_t hi) {  // no block may end in lo .. hi - 1
    if (hi <= lo) return true;
    if (e.guards == 3) return false;
    e.guardLo[e.guards] = lo;
    e.guardLen[e.guards] = hi - lo - 1;
    ++e.guards;
    return true;
  };
  uint32_t gotos = 0;
  uint8_t lastOpcode = 0;
  SlotImage preSlot[kMaxSlots + 3], popSlot[kMaxSlots + 3];
  bool preTouched[kMaxSlots + 3] = {}, popTouched[kMaxSlots + 3] = {};
  Expr best;
  uint32_t bestCovered = 0;
  size_t bestMicro = 0, bestConsts = 0;
  SlotImage bestSlot[kMaxSlots + 3];
  bool bestTouched[kMaxSlots + 3] = {};
  auto keep = [&](uint32_t next, uint8_t opcode) {
    // The run so far is a complete form: remember it.
    if (steps < 2) return;
    Expr c = e;
    if (!guard(segStart + (firstSeg ? 1 : 0), next)) {
      e = c;
      return;
    }
    best = e;
    e = c;
    best.next = next;
    best.opcode = opcode;
    best.depth = d;
    bestCovered = covered;
    bestMicro = micro.size();
    bestConsts = consts.size();
    std::memcpy(bestSlot, slot, sizeof(slot));
    std::memcpy(bestTouched, touched, sizeof(touched));
  };
  while (at < base.size() && steps < 40) {
    const Insn& in = base[at];
    const uint32_t nextAt = at + in.bytes / 4;
    if (micro.size() >= kMaxMicro || regs >= kMaxRegs - 2) break;
    switch (in.op) {
      case Op::kLocalElem:
        if (static_cast<uint32_t>(in.a) >= static_cast<uint32_t>(kScriptLocalArrays) ||
            static_cast<uint32_t>(in.b) >= static_cast<uint32_t>(kScriptLocalElems) || d + 2 > kMaxSlots)
          goto done;
        set(d + 1, ScriptValue{kValLocalRef, in.b, nullptr, 0.0f, in.a}, -1);
        set(d + 2, zero, -1);
        stack[++d] = Sym{1, static_cast<uint16_t>(in.a * kScriptLocalElems + in.b)};
        break;
      case Op::kPushInt:
        if (in.a != kTypeInt || d + 1 > kMaxSlots) goto done;
        set(d + 1, ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, in.b}, -1);
        stack[++d] = constant(in.b);
        break;
      case Op::kImmBinary: {
        const uint32_t c = static_cast<uint32_t>(in.a);
        if (d < 1 || d + 1 > kMaxSlots || ((c == kOpDiv || c == kOpMod) && in.b == 0)) goto done;
        set(d + 1, zero, -1);
        const Sym k = constant(in.b);
        const int r = regs++;
        micro.push_back(MicroOp{static_cast<uint8_t>(c), stack[d].sel, k.sel, 0, stack[d].idx, k.idx,
                                static_cast<uint16_t>(r)});
        set(d, ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, 0}, r);
        stack[d] = Sym{0, static_cast<uint16_t>(r)};
        break;
      }
      case Op::kBinary: {
        const uint32_t c = static_cast<uint32_t>(in.a);
        if (d < 2 || ((c == kOpDiv || c == kOpMod) && (stack[d].sel != 2 || consts[stack[d].idx - p->consts.size()] == 0)))
          goto done;
        const Sym b = stack[d];
        pop();
        const int r = regs++;
        micro.push_back(MicroOp{static_cast<uint8_t>(c), stack[d].sel, b.sel, 0, stack[d].idx, b.idx,
                                static_cast<uint16_t>(r)});
        set(d, ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, 0}, r);
        stack[d] = Sym{0, static_cast<uint16_t>(r)};
        break;
      }
      case Op::kAssign:
      case Op::kCompound: {
        const uint32_t c = static_cast<uint32_t>(in.a);
        if (d < 2 || stack[d - 1].plain()) goto done;
        const Sym b = stack[d];
        const Sym t = stack[d - 1];
        if (c == kOpAssign) {
          micro.push_back(MicroOp{0, b.sel, b.sel, 1, b.idx, b.idx, t.idx});
        } else {
          const uint32_t c2 = c - kOpAddAssign + 16;
          if ((c2 == kOpDiv || c2 == kOpMod) && (b.sel != 2 || consts[b.idx - p->consts.size()] == 0)) goto done;
          micro.push_back(MicroOp{static_cast<uint8_t>(c2), 1, b.sel, 1, t.idx, b.idx, t.idx});
        }
        pop();
        break;
      }
      case Op::kIncDec: {
        if (d < 1 || stack[d].plain()) goto done;
        const Sym one = constant(1);
        micro.push_back(MicroOp{static_cast<uint8_t>(static_cast<uint32_t>(in.a) == kOpInc ? 16 : 17), 1, one.sel, 1,
                                stack[d].idx, one.idx, stack[d].idx});
        break;
      }
      case Op::kDiscard:
        if (d < 1) goto done;
        pop();
        break;
      case Op::kIfTest:
      case Op::kForTest:
      case Op::kWhileTest: {
        if (d < 1) goto done;
        ++steps;
        covered += in.bytes;
        const Sym v = stack[d];
        pop();
        e.test = in.op;
        e.testSel = v.sel;
        e.testIdx = v.idx;
        keep(nextAt * 4, 0);
        e.test = Op::kInterpret;
        goto done;
      }
      case Op::kCall: {
        // A built-in whose integer or float result the next instruction drops is called in the
        // middle of the run, and the run goes on behind the drop.
        const uint32_t id = static_cast<uint32_t>(in.a);
        if (!e.mid && id >= 3 && id < static_cast<uint32_t>(kScriptBuiltinCount) && nextAt < base.size() &&
            base[nextAt].op == Op::kDiscard) {
          const ScriptFuncDef& def = gScriptFuncDefs[id];
          bool direct = def.argc <= kScriptArgMax && def.argc <= d &&
                        (def.retType == static_cast<uint32_t>(kTypeInt) || def.retType == static_cast<uint32_t>(kTypeFloat));
          for (int j = 0; direct && j < def.argc; ++j) direct = def.argType[j] != 5;
          if (direct && d + 1 <= kMaxSlots) {
            e.mid = true;
            e.midId = static_cast<int32_t>(id);
            e.midAt = at * 4;
            e.midOpcode = lastOpcode;
            e.midArgc = def.argc;
            std::memcpy(e.midArgType, def.argType, sizeof(e.midArgType));
            e.midRet = def.retType;
            e.depthPre = d;
            std::memcpy(preSlot, slot, sizeof(slot));
            std::memcpy(preTouched, touched, sizeof(touched));
            for (int j = 0; j < def.argc; ++j) {
              e.midArgSel[j] = stack[d - def.argc + 1 + j].sel;
              e.midArgIdx[j] = stack[d - def.argc + 1 + j].idx;
            }
            for (int j = 0; j < def.argc; ++j) pop();
            e.depthPop = d;
            std::memcpy(popSlot, slot, sizeof(slot));
            std::memcpy(popTouched, touched, sizeof(touched));
            set(d + 1, zero, -1);  // the result pushed and dropped
            micro.push_back(MicroOp{kMicroEnd, 0, 0, 0, 0, 0, 0});
            e.midSplit = static_cast<uint32_t>(micro.size());
            steps += 2;
            covered += in.bytes + base[nextAt].bytes;
            at = nextAt + base[nextAt].bytes / 4;
            lastOpcode = 6;
            keep(at * 4, 6);
            continue;
          }
        }
        if (e.mid) goto done;
        // The call itself is made as a call instruction is, right where the run ends; no block
        // may end at the call either.
        e.call = true;
        e.callId = in.a;
        covered += in.bytes + (nextAt < base.size() && base[nextAt].op == Op::kDiscard ? 8 : 0);
        ++steps;
        keep(at * 4 + 1, lastOpcode);
        if (bestCovered == covered) best.next = at * 4;
        goto done;
      }
      case Op::kGoto: {
        const uint32_t to = static_cast<uint32_t>(in.a);
        if (gotos == 1 || (to & 3) != 0 || to / 4 >= base.size() || e.guards == 3) goto done;
        // No block may end up to and at the goto itself, nor where it lands.
        if (!guard(segStart + (firstSeg ? 1 : 0), at * 4 + 1)) goto done;
        ++gotos;
        ++steps;
        covered += in.bytes;
        firstSeg = false;
        lastOpcode = 0;
        segStart = to;
        at = to / 4;
        continue;
      }
      default:
        goto done;
    }
    ++steps;
    covered += in.bytes;
    at = nextAt;
    lastOpcode = in.opcode;
    keep(at * 4, in.opcode);
  }
done:
  if (bestCovered == 0) return 0;
  // Registers and the words the micro operations name stay within 16 bits.
  if (p->consts.size() + bestConsts > 60000) return 0;
  best.microFirst = static_cast<uint32_t>(p->micro.size());
  best.microCount = static_cast<uint32_t>(bestMicro);
  p->micro.insert(p->micro.end(), micro.begin(), micro.begin() + static_cast<std::ptrdiff_t>(bestMicro));
  p->micro.push_back(MicroOp{kMicroEnd, 0, 0, 0, 0, 0, 0});
  p->consts.insert(p->consts.end(), consts.begin(), consts.begin() + static_cast<std::ptrdiff_t>(bestConsts));
  best.slotFirst = static_cast<uint32_t>(p->slots.size());
  for (int k = 1; k <= kMaxSlots + 2; ++k)
    if (bestTouched[k]) p->slots.push_back(bestSlot[k]);
  best.slotCount = static_cast<uint32_t>(p->slots.size()) - best.slotFirst;
  if (best.mid) {
    best.preFirst = static_cast<uint32_t>(p->slots.size());
    for (int k = 1; k <= kMaxSlots + 2; ++k)
      if (preTouched[k]) p->slots.push_back(preSlot[k]);
    best.preCount = static_cast<uint32_t>(p->slots.size()) - best.preFirst;
    best.popFirst = static_cast<uint32_t>(p->slots.size());
    for (int k = 1; k <= kMaxSlots + 2; ++k)
      if (popTouched[k]) p->slots.push_back(popSlot[k]);
    best.popCount = static_cast<uint32_t>(p->slots.size()) - best.popFirst;
  }
  *out = best;
  return bestCovered;
}

}  // namespace

void TranslateScriptCode(ScriptVM* vm) {
  ScriptProgram* p = vm->program;
  if (p && p->code == vm->code && p->codeSize == vm->codeSize && p->owner == vm &&
      p->defsVersion == gScriptFuncDefsVersion)
    return;
  if (!vm->code) {
    FreeScriptProgram(vm);
    return;
  }
  if (!p) p = vm->program = new ScriptProgram;
  p->code = vm->code;
  p->codeSize = vm->codeSize;
  p->owner = vm;
  p->defsVersion = gScriptFuncDefsVersion;
  p->exprs.clear();
  p->micro.clear();
  p->slots.clear();
  p->consts.clear();
  const uint32_t words = vm->codeSize / 4;
  std::vector<Insn> base(words);
  for (uint32_t w = 0; w < words; ++w) base[w] = Decode(vm->code, words, w);
  // One more behind the last word: the code's end, left to the interpreter (which warns there),
  // so that going on to the next instruction needs no range check.
  p->insns.resize(words + 1);
  for (uint32_t w = 0; w < words; ++w) {
    Insn f = Fuse(base, w);
    const uint32_t k = w + f.bytes / 4;
    if ((f.op == Op::kAssignDrop || f.op == Op::kLocalIncDrop) && k < words && base[k].op == Op::kGoto) {
      f.thenGoto = true;
      f.gotoTarget = static_cast<uint32_t>(base[k].a);
    }
    f.localOk = (f.op == Op::kLocalImm || f.op == Op::kLocalImmTest || f.op == Op::kLocalIncDrop) &&
                static_cast<uint32_t>(f.a) < static_cast<uint32_t>(kScriptLocalArrays) &&
                static_cast<uint32_t>(f.b) < static_cast<uint32_t>(kScriptLocalElems);
    // A longer straight run in registers where the code has one.
    if (base[w].op == Op::kLocalElem || base[w].op == Op::kPushInt) {
      const size_t micro = p->micro.size(), consts = p->consts.size(), slots = p->slots.size();
      Expr x;
      const uint32_t covered = BuildExpr(base, w, p, &x);
      const uint32_t fused = f.bytes + (f.thenGoto ? 8u : 0u);
      if (covered > fused && p->exprs.size() < INT32_MAX) {
        f = Insn{};
        f.op = Op::kExpr;
        f.bytes = 4;
        f.a = static_cast<int32_t>(p->exprs.size());
        p->exprs.push_back(x);
      } else {
        p->micro.resize(micro);
        p->consts.resize(consts);
        p->slots.resize(slots);
      }
    }
    p->insns[w] = f;
  }
  p->insns[words] = Insn{};
  // The runs' operands as addresses, now that the tables no longer grow.
  int32_t* const locals = &vm->localInt[0][0];
  auto address = [&](uint8_t sel, uint16_t idx) -> int32_t* {
    if (sel == 0) return &p->regs[idx];
    if (sel == 1) return locals + idx;
    return &p->consts[idx];
  };
  p->run.resize(p->micro.size());
  const void* const* labels = RunMicro(nullptr);
  const int32_t* before = nullptr;  // where the operation before put its result
  for (size_t k = 0; k < p->micro.size(); ++k) {
    const MicroOp& mo = p->micro[k];
    MicroRun r{nullptr, address(mo.aSel, mo.a), address(mo.bSel, mo.b), address(mo.dSel, mo.d)};
    const uint32_t code = mo.code;
    const bool commutes = code == 8 || code == 13 || code == 14 || code == 15 || code == 16 || code == 18 ||
                          code == 21 || code == 22;
    if (code != kMicroEnd && before && r.a != before && r.b == before && commutes) std::swap(r.a, r.b);
    const bool chained = code != kMicroEnd && before && r.a == before;
    r.label = labels[code * 2 + (chained ? 1 : 0)];
    before = code == kMicroEnd ? nullptr : r.d;
    p->run[k] = r;
  }
  for (SlotImage& si : p->slots) si.value = si.reg >= 0 ? &p->regs[si.reg] : nullptr;
  for (Expr& x : p->exprs) {
    x.testValue = address(x.testSel, x.testIdx);
    for (int j = 0; j < x.midArgc; ++j) x.midArg[j] = address(x.midArgSel[j], x.midArgIdx[j]);
  }
}

void FreeScriptProgram(ScriptVM* vm) {
  delete vm->program;
  vm->program = nullptr;
}


namespace {

// The direct forms of the instructions, on the machine with its stack top in a local. Each
// returns false, having changed nothing, where the interpreter must do the instruction.
struct Direct {
  ScriptVM* vm;
  ScriptValue* st;
  int32_t top;
  // Set while every argument of the call block is known to be clear: after a built-in's call
  // finished here (built-ins write no arguments), until anything else runs.
  bool argsClear = false;

  [[gnu::always_inline]] bool Push(uint32_t kind, int32_t type, float f, int32_t i) {
    if (top < 0 || top >= kScriptStackSize - 1) return false;
    ++top;
    Put(st[top], kind, type, f, i);
    return true;
  }
  // lref n; int s; op []: the reference lands in the slot above, the index's slot above that is
  // cleared by its pop.
  [[gnu::always_inline]] bool LocalElem(int32_t n, int32_t s) {
    if (top < 0 || top >= kScriptStackSize - 2) return false;
    Put(st[top + 1], kValLocalRef, s, 0.0f, n);
    if (st[top + 2].str) std::free(st[top + 2].str);
    st[top + 2] = ScriptValue{0, 0, nullptr, 0.0f, 0};
    ++top;
    return true;
  }
  // op = and op += .. |= into an integer local element; the reference stays on the stack.
  [[gnu::always_inline]] bool Assign(uint32_t code) {
    int32_t b, r;
    int32_t* target;
    if (top < 2 || !IntOf(vm, st[top], &b) || st[top - 1].kind != kValLocalRef ||
        !(target = LocalInt(vm, st[top - 1])))
      return false;
    if (code == kOpAssign) {
      r = b;
    } else if (!IntOperator(code - kOpAddAssign + 16, *target, b, &r)) {  // += .. |= as + .. |
      return false;
    }
    Popped(st[top]);
    --top;
    *target = r;
    return true;
  }
  [[gnu::always_inline]] bool IncDec(uint32_t code) {
    int32_t* target;
    if (top < 1 || st[top].kind != kValLocalRef || !(target = LocalInt(vm, st[top]))) return false;
    *target = Wrap(static_cast<int64_t>(*target) + (code == kOpInc ? 1 : -1));
    return true;
  }
  [[gnu::always_inline]] bool Modify(uint32_t code) {
    return code == kOpInc || code == kOpDec ? IncDec(code) : Assign(code);
  }
  [[gnu::always_inline]] bool Binary(uint32_t code) {
    int32_t a, b, r;
    if (top < 2 || !IntOf(vm, st[top], &b) || !IntOf(vm, st[top - 1], &a) || !IntOperator(code, a, b, &r))
      return false;
    Popped(st[top]);
    --top;
    Put(st[top], kValPlain, kTypeInt, 0.0f, r);
    return true;
  }
  // int k; op code: the immediate is pushed into the slot above and popped again (cleared).
  [[gnu::always_inline]] bool ImmBinary(uint32_t code, int32_t k) {
    int32_t a, r;
    if (top < 1 || top >= kScriptStackSize - 1 || !IntOf(vm, st[top], &a) || !IntOperator(code, a, k, &r))
      return false;
    if (st[top + 1].str) std::free(st[top + 1].str);
    st[top + 1] = ScriptValue{0, 0, nullptr, 0.0f, 0};
    Put(st[top], kValPlain, kTypeInt, 0.0f, r);
    return true;
  }
  [[gnu::always_inline]] bool NegNot(uint32_t code) {
    int32_t v;
    if (top < 1 || !IntOf(vm, st[top], &v)) return false;
    Put(st[top], kValPlain, kTypeInt, 0.0f, code == kOpNeg ? Wrap(-static_cast<int64_t>(v)) : (v == 0));
    return true;
  }
  [[gnu::always_inline]] bool Discard() {
    if (top <= 0) {
      top = 0;
      return true;
    }
    ScriptValue& v = st[top];
    if (v.kind == kValPlain) {
      if (v.str) std::free(v.str);
      v = ScriptValue{0, 0, nullptr, 0.0f, 0};
    } else if (!(v.kind == kValLocalRef && LocalInt(vm, v))) {
      return false;
    }
    --top;
    return true;
  }
  // Call instruction 4 of a built-in or a game handler whose arguments are integers at hand, as
  // the interpreter does it: the call block cleared, the arguments popped and converted by the
  // definition, the function called with the machine up to date, the result pushed. False, with
  // nothing done, for any other call. *result is the function's result; the machine's again flag
  // tells whether the call is to be made again. With mayDrop, a built-in's number result that the
  // next instruction (op discard) would drop at once is not pushed: its slot is left as that drop
  // leaves it.
  enum CallDone { kNotDirect, kHandler, kBuiltin, kBuiltinDropped };
  [[gnu::always_inline]] CallDone Call(uint32_t id, uint32_t ipAfter, bool mayDrop, int32_t* result) {
    const bool clear = argsClear;
    argsClear = false;
    if (id < 3 || id >= static_cast<uint32_t>(kScriptFuncMax)) return kNotDirect;
    ScriptFunc fn = nullptr;
    if (id < static_cast<uint32_t>(kScriptBuiltinCount)) {
      fn = gBuiltinFuncs[id];
    } else if (id >= static_cast<uint32_t>(kScriptFirstHandlerId)) {
      fn = gScriptHandlers[id - kScriptFirstHandlerId];
    }
    const ScriptFuncDef& def = gScriptFuncDefs[id];
    const int argc = def.argc;
    if (!fn || argc > kScriptArgMax || top < argc || top - argc >= kScriptStackSize - 1) return kNotDirect;
    for (int j = 0; j < argc; ++j) {
      int32_t v;
      if (def.argType[j] == 5 || !IntOf(vm, st[top - argc + 1 + j], &v)) return kNotDirect;
    }
    vm->functionId = id;
    ScriptCallBlock* call = &vm->call;
    PrepareCallBlock(call, vm, clear);
    for (int j = argc - 1; j >= 0; --j) {
      ScriptValue& slot = st[top--];
      ScriptValue& a = call->arg[j];
      if (slot.kind == kValPlain) {
        a = slot;
        slot = ScriptValue{0, 0, nullptr, 0.0f, 0};
      } else {
        a = ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, *LocalInt(vm, slot)};
      }
      if (def.argType[j] == 4) {
        a.f = static_cast<float>(a.i);
        a.type = kTypeFloat;
      }
    }
    vm->ip = ipAfter;
    vm->top = top;
    vm->opcode = 4;
    *result = fn(call);
    vm->again = call->again;
    const bool builtin = id < static_cast<uint32_t>(kScriptBuiltinCount);
    if (vm->again) return builtin ? kBuiltin : kHandler;
    call->retType = def.retType;
    const int32_t t = vm->top;
    const bool room = t >= 0 && t < kScriptStackSize - 1;
    bool dropped = false;
    if (builtin && mayDrop && room && *result == 0 && (call->retType == kTypeInt || call->retType == kTypeFloat)) {
      // Pushed and popped again: the slot ends cleared, the top where it was. (A built-in that
    // stops the frame leaves its result pushed: the drop comes next frame.)
      if (st[t + 1].str) std::free(st[t + 1].str);
      st[t + 1] = ScriptValue{0, 0, nullptr, 0.0f, 0};
      dropped = true;
    } else switch (call->retType) {
      case kTypeInt:
        if (room) {
          Put(st[t + 1], kValPlain, kTypeInt, 0.0f, call->retInt);
          vm->top = t + 1;
        } else {
          PushInt(vm, kValPlain, call->retInt, kTypeInt);
        }
        break;
      case kTypeFloat: PushFloat(vm, kValPlain, call->retFloat, kTypeFloat); break;
      case kTypeString: PushString(vm, DupString(call->retStr)); break;
      default: break;
    }
    for (int j = 0; j < argc; ++j) {
      if (call->arg[j].str) std::free(call->arg[j].str);
      ZeroValue(call->arg[j]);
    }
    call->firstDone = 0;
    argsClear = builtin;
    top = vm->top;
    return builtin ? (dropped ? kBuiltinDropped : kBuiltin) : kHandler;
  }
  bool PushBlock(const Insn& in, uint32_t next) {
    if (vm->depth < 0 || vm->depth >= kScriptBlockMax - 1) return false;
    ScriptBlock& b = vm->blocks[++vm->depth];
    if (in.op == Op::kIf) {
      b.kind = kBlockIf;
      b.target[0] = static_cast<uint32_t>(in.a);
      b.end = static_cast<uint32_t>(in.b);
    } else if (in.op == Op::kFor) {
      b.kind = kBlockFor;
      b.end = static_cast<uint32_t>(in.a);
      b.target[0] = static_cast<uint32_t>(in.b);
      b.target[1] = static_cast<uint32_t>(in.c);
      b.target[2] = static_cast<uint32_t>(in.d);
    } else {
      b.kind = kBlockWhile;
      b.end = static_cast<uint32_t>(in.a);
      b.target[0] = next;  // where the loop's test begins
    }
    return true;
  }
  // if test, for test, while test: the popped integer into the block's cond, then where to go.
  [[gnu::always_inline]] bool Test(Op op, uint32_t next, uint32_t* ip) {
    int32_t v = 0;
    if (vm->depth < 0 || vm->depth >= kScriptBlockMax || (top > 0 && !IntOf(vm, st[top], &v))) return false;
    if (top > 0) {
      Popped(st[top]);
      --top;
    } else {
      top = 0;
    }
    ScriptBlock& b = vm->blocks[vm->depth];
    b.cond = v;
    if (op == Op::kIfTest) {
      *ip = v != 0 ? next : (b.target[0] != 0 ? b.target[0] : b.end);
    } else if (op == Op::kForTest) {
      *ip = v != 0 ? b.target[2] : b.end;
    } else {
      *ip = v != 0 ? next : b.end;
    }
    return true;
  }
};

// Clears the first n arguments of a call block that hold no text.
[[gnu::always_inline]] inline void ClearArgs(ScriptCallBlock* call, int n) {
  if (n > 0) ZeroValue(call->arg[0]);
  if (n > 1) ZeroValue(call->arg[1]);
  for (int j = 2; j < n; ++j) ZeroValue(call->arg[j]);
}

// Stack slots from a run's images; base is the slot of the top the run started from.
[[gnu::always_inline]] inline void CommitSlots(ScriptValue* base, const SlotImage* si, uint32_t n) {
  const SlotImage* const end = si + n;
  uintptr_t texts = 0;
  for (const SlotImage* k = si; k != end; ++k) texts |= reinterpret_cast<uintptr_t>(base[k->off].str);
  if (texts == 0) {
    // Mostly: no slot holds a text to free.
    for (; si != end; ++si) {
      ScriptValue& s = base[si->off];
      s = si->v;
      if (si->value) s.i = *si->value;
    }
    return;
  }
  for (; si != end; ++si) {
    ScriptValue& s = base[si->off];
    if (s.str) std::free(s.str);
    s = si->v;
    if (si->value) s.i = *si->value;
  }
}

// The micro operations of one run, up to its end mark.
[[gnu::noinline]] const void* const* RunMicro(const MicroRun* mo) {
#define KV_LABELS(kvName) &&kvName##_m, &&kvName##_acc
  static const void* const kMicro[] = {
      KV_LABELS(m_copy), KV_LABELS(m_copy), KV_LABELS(m_copy), KV_LABELS(m_copy), KV_LABELS(m_copy),
      KV_LABELS(m_copy), KV_LABELS(m_copy), KV_LABELS(m_copy), KV_LABELS(m_eq),   KV_LABELS(m_lt),
      KV_LABELS(m_gt),   KV_LABELS(m_le),   KV_LABELS(m_ge),   KV_LABELS(m_and),  KV_LABELS(m_or),
      KV_LABELS(m_ne),   KV_LABELS(m_add),  KV_LABELS(m_sub),  KV_LABELS(m_mul),  KV_LABELS(m_div),
      KV_LABELS(m_mod),  KV_LABELS(m_band), KV_LABELS(m_bor),  &&m_end,           &&m_end,
  };
#undef KV_LABELS
  static_assert(sizeof(kMicro) / sizeof(kMicro[0]) == 2 * (kMicroEnd + 1));
  if (!mo) return kMicro;
  int32_t acc = 0;
#define KV_MICRO(kvName, kvExpr)    \
  kvName##_m : {                    \
    const int32_t a = *mo->a;       \
    const int32_t b = *mo->b;       \
    acc = (kvExpr);                 \
    *mo->d = acc;                   \
    ++mo;                           \
    goto* mo->label;                \
  }                                 \
  kvName##_acc : {                  \
    const int32_t a = acc;          \
    const int32_t b = *mo->b;       \
    acc = (kvExpr);                 \
    *mo->d = acc;                   \
    ++mo;                           \
    goto* mo->label;                \
  }
  goto* mo->label;
  KV_MICRO(m_copy, ((void)b, a))
  KV_MICRO(m_eq, a == b)
  KV_MICRO(m_lt, a < b)
  KV_MICRO(m_gt, a > b)
  KV_MICRO(m_le, a <= b)
  KV_MICRO(m_ge, a >= b)
  KV_MICRO(m_and, a != 0 && b != 0)
  KV_MICRO(m_or, a != 0 || b != 0)
  KV_MICRO(m_ne, a != b)
  KV_MICRO(m_add, Wrap(static_cast<int64_t>(a) + b))
  KV_MICRO(m_sub, Wrap(static_cast<int64_t>(a) - b))
  KV_MICRO(m_mul, Wrap(static_cast<int64_t>(a) * b))
  KV_MICRO(m_div, (a == INT_MIN && b == -1) ? INT_MIN : a / b)
  KV_MICRO(m_mod, b == -1 ? 0 : a % b)
  KV_MICRO(m_band, a & b)
  KV_MICRO(m_bor, a | b)
#undef KV_MICRO
m_end:
  return nullptr;
}

}  // namespace

namespace {
bool gTranslationOn = true;
}  // namespace

void SetScriptTranslation(bool on) { gTranslationOn = on; }

void RunTranslated(ScriptVM* vm) {
  if (!gTranslationOn) {
    while (!InterpretOne(vm)) {
    }
    return;
  }
  const ScriptProgram* program = nullptr;
  const Insn* insns = nullptr;
  uint32_t words = 0;
  // The translation of the code the machine holds now (a call may have loaded other code).
#define KV_REFRESH()                                                         \
  do {                                                                       \
    TranslateScriptCode(vm);                                                 \
    program = vm->program;                                                   \
    insns = program ? program->insns.data() : nullptr;                       \
    words = program ? static_cast<uint32_t>(program->insns.size()) - 1 : 0;  \
  } while (0)
  KV_REFRESH();
  Direct m{vm, vm->stack, vm->top};
  uint32_t ip = vm->ip;
  uint32_t opcode = vm->opcode;
  uint32_t popAt = PopOffset(vm);
  const Insn* in = nullptr;

// The machine's own fields from the locals and back (macros, so that the locals stay in registers).
#define KV_SAVE()         \
  do {                    \
    vm->ip = ip;          \
    vm->top = m.top;      \
    vm->opcode = opcode;  \
  } while (0)
#define KV_LOAD()                                                                                       \
  do {                                                                                                  \
    if (vm->program != program || !program || program->code != vm->code ||                            \
        program->codeSize != vm->codeSize) {                                                            \
      KV_REFRESH();                                                                                     \
    }                                                                                                   \
    ip = vm->ip;                                                                                        \
    m.top = vm->top;                                                                                    \
    opcode = vm->opcode;                                                                                \
    popAt = PopOffset(vm);                                                                              \
  } while (0)
// Call instruction 4 at ip with function `id`, then, with `drop`, the op discard right behind it.
// Where the direct form does not apply the interpreter's call takes over from the function id on.
#define KV_CALL(id, drop)                                                                           \
  do {                                                                                              \
    int32_t result = 0;                                                                             \
    const Direct::CallDone done =                                                                   \
        m.Call(static_cast<uint32_t>(id), ip + 8, (drop) && popAt != ip + 8 &&                      \
               (ip >> 2) + 2 < words && insns[(ip >> 2) + 2].op == Op::kDiscard, &result);          \
    if (done == Direct::kBuiltinDropped && result == 0 && !vm->again) {                            \
      /* a built-in leaves the machine alone: nothing to read back */                               \
      ip += 8;                                                                                      \
      KV_ADVANCE(ip + 8, 6);                                                                        \
    }                                                                                               \
    if (done == Direct::kBuiltin && result == 0 && !vm->again) KV_ADVANCE(ip + 8, 4);               \
    if (done == Direct::kNotDirect) {                                                               \
      ip += 4;                                                                                      \
      opcode = 4;                                                                                   \
      KV_SAVE();                                                                                    \
      result = CallFunction(vm);                                                                    \
    }                                                                                               \
    if (PopOffset(vm) == vm->ip) PopFinishedBlocks(vm);                                             \
    if (result != 0 || vm->state != kVmRunning) return;                                             \
    KV_LOAD();                                                                                      \
    if (vm->again) goto interpret;                                                                  \
    /* the discard right behind the call, where the call left the machine */                       \
    if (!(drop) || (ip & 3) != 0 || (ip >> 2) >= words || insns[ip >> 2].op != Op::kDiscard ||      \
        !m.Discard())                                                                               \
      KV_ADVANCE(ip, opcode);                                                                       \
    KV_ADVANCE(ip + 8, 6);                                                                          \
  } while (0)

  static const void* const kLabels[] = {
      &&interpret, &&push_ref, &&push_int, &&push_float, &&local_elem, &&assign, &&compound, &&binary,
      &&imm_binary, &&neg_not, &&inc_dec, &&discard, &&call, &&nop, &&end, &&jump, &&block, &&else_,
      &&block, &&block, &&test, &&test, &&test, &&assign_drop, &&local_inc_drop, &&imm_test, &&call_drop,
      &&local_imm, &&local_imm_test, &&local_call_drop, &&expr,
  };
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == static_cast<size_t>(Op::kOpCount));

// Moves to byte offset `to` after an instruction whose last opcode word was `op`: pops the blocks
// that end there, then dispatches the instruction found there.
#define KV_ADVANCE(kvTo, kvOp)                                                     \
  do {                                                                           \
    ip = (kvTo);                                                                 \
    opcode = (kvOp);                                                             \
    if (ip == popAt) {                                                           \
      KV_SAVE();                                                                    \
      PopFinishedBlocks(vm);                                                     \
      popAt = PopOffset(vm);                                                     \
    }                                                                            \
    if ((ip & 3) != 0 || (ip >> 2) >= words) goto interpret;                     \
    in = &insns[ip >> 2];                                                        \
    goto* kLabels[static_cast<size_t>(in->op)];                                  \
  } while (0)
// The end of a statement form at kvTo: a goto standing there is taken at once (unless blocks end
// at the goto itself).
#define KV_FINISH(kvTo, kvOp)                                                    \
  do {                                                                           \
    if (in->thenGoto && (kvTo) != popAt) KV_ADVANCE(in->gotoTarget, 0);          \
    KV_ADVANCE(kvTo, kvOp);                                                      \
  } while (0)
// The instruction right behind: aligned and at most the end entry, as the translation made it.
#define KV_NEXT()                                                                \
  do {                                                                           \
    opcode = in->opcode;                                                         \
    ip += in->bytes;                                                             \
    if (ip == popAt) {                                                           \
      KV_SAVE();                                                                 \
      PopFinishedBlocks(vm);                                                     \
      popAt = PopOffset(vm);                                                     \
    }                                                                            \
    in = &insns[ip >> 2];                                                        \
    goto* kLabels[static_cast<size_t>(in->op)];                                  \
  } while (0)

  if (vm->again || (ip & 3) != 0 || (ip >> 2) >= words) goto interpret;
  in = &insns[ip >> 2];
  goto* kLabels[static_cast<size_t>(in->op)];

interpret:
  m.argsClear = false;
  KV_SAVE();
  if (InterpretOne(vm)) return;
  KV_LOAD();
  if (vm->again) goto interpret;
  KV_ADVANCE(ip, opcode);

push_ref:
  if (!m.Push(static_cast<uint32_t>(in->a), -1, 0.0f, in->b)) goto interpret;
  KV_NEXT();
push_int:
  if (!m.Push(kValPlain, in->a, 0.0f, in->b)) goto interpret;
  KV_NEXT();
push_float: {
  float f;
  std::memcpy(&f, &in->b, sizeof(f));
  if (!m.Push(kValPlain, kTypeFloat, f, 0)) goto interpret;
  KV_NEXT();
}
local_elem:
  // Three instructions: the blocks must not end between them.
  if (popAt == ip + 8 || popAt == ip + 20 || !m.LocalElem(in->a, in->b)) goto interpret;
  KV_NEXT();
assign:
compound:
  if (!m.Assign(static_cast<uint32_t>(in->a))) goto interpret;
  KV_NEXT();
binary:
  if (!m.Binary(static_cast<uint32_t>(in->a))) goto interpret;
  KV_NEXT();
imm_binary:
  if (popAt == ip + 12 || !m.ImmBinary(static_cast<uint32_t>(in->a), in->b)) goto interpret;
  KV_NEXT();
neg_not:
  if (!m.NegNot(static_cast<uint32_t>(in->a))) goto interpret;
  KV_NEXT();
inc_dec:
  if (!m.IncDec(static_cast<uint32_t>(in->a))) goto interpret;
  KV_NEXT();
discard:
  if (!m.Discard()) goto interpret;
  KV_NEXT();
call:
  KV_CALL(in->a, false);
nop:
  KV_NEXT();
end:
  ip += in->bytes;
  opcode = 0;
  KV_SAVE();
  vm->state = kVmStopped;
  PopFinishedBlocks(vm);
  return;
jump:
  KV_ADVANCE(static_cast<uint32_t>(in->a), 0);
block:
  if (!m.PushBlock(*in, ip + in->bytes)) goto interpret;
  popAt = PopOffset(vm);
  KV_NEXT();
else_: {
  if (vm->depth < 0 || vm->depth >= kScriptBlockMax) goto interpret;
  const ScriptBlock& b = vm->blocks[vm->depth];
  KV_ADVANCE(b.cond != 0 ? b.end : ip + in->bytes, 0);
}
test: {
  uint32_t to;
  if (!m.Test(in->op, ip + in->bytes, &to)) goto interpret;
  KV_ADVANCE(to, 0);
}
assign_drop: {
  // The operator, then its reference dropped; where either cannot go directly, the rest runs as
  // single instructions from where the statement stands.
  const uint32_t code = static_cast<uint32_t>(in->a);
  if (!m.Modify(code)) goto interpret;
  const uint32_t mid = ip + 8;
  if (popAt == mid || !m.Discard()) KV_ADVANCE(mid, 6);
  KV_FINISH(ip + 16, 6);
}
local_inc_drop: {
  // The whole statement at once where nothing in it can differ from the plain case: the element
  // changed, the reference left in the slot above the top, the index's slot above it cleared.
  if (in->localOk && m.top >= 0 && m.top < kScriptStackSize - 2 && static_cast<uint32_t>(popAt - ip - 1) >= 43u) {
    Put(m.st[m.top + 1], kValLocalRef, in->b, 0.0f, in->a);
    if (m.st[m.top + 2].str) std::free(m.st[m.top + 2].str);
    m.st[m.top + 2] = ScriptValue{0, 0, nullptr, 0.0f, 0};
    int32_t& e = vm->localInt[in->a][in->b];
    e = Wrap(static_cast<int64_t>(e) + (static_cast<uint32_t>(in->c) == kOpInc ? 1 : -1));
    KV_FINISH(ip + 44, 6);
  }
  if (popAt == ip + 8 || popAt == ip + 20 || !m.LocalElem(in->a, in->b)) goto interpret;
  if (popAt == ip + 28 || !m.IncDec(static_cast<uint32_t>(in->c))) KV_ADVANCE(ip + 28, 6);
  if (popAt == ip + 36 || !m.Discard()) KV_ADVANCE(ip + 36, 6);
  KV_FINISH(ip + 44, 6);
}
imm_test: {
  if (popAt == ip + 12 || !m.ImmBinary(static_cast<uint32_t>(in->a), in->b)) goto interpret;
  uint32_t to;
  if (popAt == ip + 20 || !m.Test(static_cast<Op>(in->c), ip + 28, &to)) KV_ADVANCE(ip + 20, 6);
  KV_ADVANCE(to, 0);
}
call_drop:
  KV_CALL(in->a, true);
local_call_drop:
  // lref n; int s; op [] as the argument, then the call and the drop of its result.
  if (popAt == ip + 8 || popAt == ip + 20 || !m.LocalElem(in->a, in->b)) goto interpret;
  ip += 28;
  opcode = 6;
  if (ip == popAt) KV_ADVANCE(ip, 6);
  KV_CALL(in->c, true);
local_imm: {
  int32_t r;
  if (in->localOk && m.top >= 0 && m.top < kScriptStackSize - 2 && static_cast<uint32_t>(popAt - ip - 1) >= 47u &&
      IntOperator(static_cast<uint32_t>(in->c), vm->localInt[in->a][in->b], in->d, &r)) {
    // The element's value and the immediate combined in the slot above the top.
    Put(m.st[m.top + 1], kValPlain, kTypeInt, 0.0f, r);
    if (m.st[m.top + 2].str) std::free(m.st[m.top + 2].str);
    m.st[m.top + 2] = ScriptValue{0, 0, nullptr, 0.0f, 0};
    ++m.top;
    KV_NEXT();
  }
}
  if (popAt == ip + 8 || popAt == ip + 20 || !m.LocalElem(in->a, in->b)) goto interpret;
  if (popAt == ip + 28 || popAt == ip + 40 || !m.ImmBinary(static_cast<uint32_t>(in->c), in->d))
    KV_ADVANCE(ip + 28, 6);
  KV_NEXT();
local_imm_test: {
  int32_t r;
  if (in->localOk && m.top >= 0 && m.top < kScriptStackSize - 2 && static_cast<uint32_t>(popAt - ip - 1) >= 55u &&
      vm->depth >= 0 && vm->depth < kScriptBlockMax &&
      IntOperator(static_cast<uint32_t>(in->c), vm->localInt[in->a][in->b], in->d, &r)) {
    // Both slots above the top end cleared; the result goes to the block as its condition.
    for (int k = 1; k <= 2; ++k) {
      if (m.st[m.top + k].str) std::free(m.st[m.top + k].str);
      m.st[m.top + k] = ScriptValue{0, 0, nullptr, 0.0f, 0};
    }
    ScriptBlock& b = vm->blocks[vm->depth];
    b.cond = r;
    const uint32_t next = ip + 56;
    uint32_t to;
    if (in->test == Op::kIfTest) {
      to = r != 0 ? next : (b.target[0] != 0 ? b.target[0] : b.end);
    } else if (in->test == Op::kForTest) {
      to = r != 0 ? b.target[2] : b.end;
    } else {
      to = r != 0 ? next : b.end;
    }
    KV_ADVANCE(to, 0);
  }
  if (popAt == ip + 8 || popAt == ip + 20 || !m.LocalElem(in->a, in->b)) goto interpret;
  if (popAt == ip + 28 || popAt == ip + 40 || !m.ImmBinary(static_cast<uint32_t>(in->c), in->d))
    KV_ADVANCE(ip + 28, 6);
  uint32_t to;
  if (popAt == ip + 48 || !m.Test(in->test, ip + 56, &to)) KV_ADVANCE(ip + 48, 6);
  KV_ADVANCE(to, 0);
}
expr: {
  const Expr& x = program->exprs[static_cast<uint32_t>(in->a)];
  const int32_t t0 = m.top;
  if (t0 < 0 || t0 + static_cast<int32_t>(x.maxOff) > kScriptStackSize - 1) goto interpret;
  for (uint32_t g = 0; g < x.guards; ++g)
    if (popAt - x.guardLo[g] <= x.guardLen[g]) goto interpret;
  if (x.test != Op::kInterpret && (vm->depth < 0 || vm->depth >= kScriptBlockMax)) goto interpret;
  RunMicro(program->run.data() + x.microFirst);
  if (x.mid) {
    const uint32_t id = static_cast<uint32_t>(x.midId);
    const ScriptFuncDef& def = gScriptFuncDefs[id];
    const int argc = x.midArgc;
    bool same = def.argc == argc && def.retType == x.midRet;
    for (int j = 0; same && j < argc; ++j) same = def.argType[j] == x.midArgType[j];
    if (!same) {
      // The definitions changed since the translation: the call goes the ordinary way, and the
      // code is translated again for the definitions as they are now.
      vm->program->code = nullptr;
      CommitSlots(m.st + t0, program->slots.data() + x.preFirst, x.preCount);
      m.top = t0 + x.depthPre;
      ip = x.midAt;
      opcode = x.midOpcode;
      KV_CALL(id, true);
    }
    // The call block as the call instruction prepares it, the arguments converted by the
    // definition.
    ScriptCallBlock* call = &vm->call;
    PrepareCallBlock(call, vm, m.argsClear);
    m.argsClear = false;
    vm->functionId = id;
    for (int j = 0; j < argc; ++j) {
      ScriptValue& a = call->arg[j];
      a = ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, *x.midArg[j]};
      if (x.midArgType[j] == 4) {
        a.f = static_cast<float>(a.i);
        a.type = kTypeFloat;
      }
    }
    vm->ip = x.midAt + 8;
    vm->top = t0 + x.depthPop;
    vm->opcode = 4;
    const int32_t result = gBuiltinFuncs[id](call);
    vm->again = call->again;
    if (vm->again || result != 0) {
      // The frame stops at the call (or it is to be made again): the machine as the call
      // instruction leaves it, the result pushed.
      CommitSlots(m.st + t0, program->slots.data() + x.popFirst, x.popCount);
      if (!vm->again) {
        call->retType = def.retType;
        if (call->retType == static_cast<uint32_t>(kTypeInt)) {
          PushInt(vm, kValPlain, call->retInt, kTypeInt);
        } else {
          PushFloat(vm, kValPlain, call->retFloat, kTypeFloat);
        }
        ClearArgs(call, argc);
        call->firstDone = 0;
        m.argsClear = true;
      }
      if (PopOffset(vm) == vm->ip) PopFinishedBlocks(vm);
      if (result != 0 || vm->state != kVmRunning) return;
      KV_LOAD();
      goto interpret;
    }
    call->retType = def.retType;
    ClearArgs(call, argc);
    call->firstDone = 0;
    m.argsClear = true;
    RunMicro(program->run.data() + x.microFirst + x.midSplit);
  }
  CommitSlots(m.st + t0, program->slots.data() + x.slotFirst, x.slotCount);
  m.top = t0 + x.depth;
  if (x.call) {
    ip = x.next;
    opcode = x.opcode;
    KV_CALL(x.callId, true);
  }
  if (x.test == Op::kInterpret) KV_ADVANCE(x.next, x.opcode);
  const int32_t v = *x.testValue;
  ScriptBlock& b = vm->blocks[vm->depth];
  b.cond = v;
  uint32_t to;
  if (x.test == Op::kIfTest) {
    to = v != 0 ? x.next : (b.target[0] != 0 ? b.target[0] : b.end);
  } else if (x.test == Op::kForTest) {
    to = v != 0 ? b.target[2] : b.end;
  } else {
    to = v != 0 ? x.next : b.end;
  }
  KV_ADVANCE(to, 0);
}
#undef KV_NEXT
#undef KV_FINISH
#undef KV_ADVANCE
#undef KV_CALL
#undef KV_LOAD
#undef KV_SAVE
#undef KV_REFRESH
}
