// Operators and stores: the operator table with its type rules and warnings, assignments through
// references, narrowing into the global types and the range checks of every index.
#include <climits>

#include "script_fixture.h"

namespace scripttest {
namespace {

// Runs single operator instructions on a hand-filled stack, without assembling a program. A case
// pushes its operands as Val, Op executes one sub-code, and Result pops what is left and turns it
// back into a Val for Same to compare. One machine serves all rows of a table, so a row has to
// leave the stack as it found it or reset it. Tests of stores first load a small table of globals
// and refer to them by index, in the order of their declaration.
struct Val {
  enum Kind { kNone, kInt, kFloat, kStr } kind = kNone;
  int32_t i = 0;
  float f = 0.0f;
  const char* s = nullptr;
};
Val I(int32_t v) { return {Val::kInt, v, 0.0f, nullptr}; }
Val F(float v) { return {Val::kFloat, 0, v, nullptr}; }
Val S(const char* v) { return {Val::kStr, 0, 0.0f, v}; }
const Val kNothing{};

std::string Show(const Val& v) {
  switch (v.kind) {
    case Val::kInt: return "int " + std::to_string(v.i);
    case Val::kFloat: return "float " + std::to_string(v.f);
    case Val::kStr: return std::string("str ") + v.s;
    default: return "nothing";
  }
}

class OperatorTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    vm_ = NewVm();
  }
  void Push(const Val& v) {
    switch (v.kind) {
      // For a plain value the last argument is its type. PushRef passes a subscript in the same
      // place, so the meaning of that field depends on the kind.
      case Val::kInt: PushInt(vm_.get(), kValPlain, v.i, kTypeInt); break;
      case Val::kFloat: PushFloat(vm_.get(), kValPlain, v.f, kTypeFloat); break;
      // The machine frees strings it holds, so it gets a heap copy and never the literal.
      case Val::kStr: PushString(vm_.get(), DupTestString(v.s)); break;
      default: break;
    }
  }
  // Runs operator instruction 6 with the sub-code in a one-word code buffer.
  void Op(uint32_t code) {
    // The previous one-word buffer is released first; on a new machine the pointer is null, which
    // free accepts.
    std::free(vm_->code);
    vm_->code = static_cast<uint8_t*>(std::malloc(4));
    std::memcpy(vm_->code, &code, 4);
    vm_->codeSize = 4;
    // Position and state are set back on each call, so operators can be run one after another
    // while the stack carries over between them.
    vm_->ip = 0;
    vm_->state = kVmRunning;
    EXPECT_EQ(ExecOperator(vm_.get()), 0);
  }
  // What the operator left on the stack (at most one value), popped.
  Val Result() {
    // This has to come before the pop: popping an empty stack reads as integer 0, which would hide
    // the difference between no result and a result of 0.
    if (vm_->top == 0) return kNothing;
    EXPECT_EQ(vm_->top, 1);
    ScriptValue v = PopValue(vm_.get());
    Val out;
    if (v.type == kTypeString) {
      out = S("");
      // The text is copied because the popped string is freed below. The returned pointer refers
      // to text_, so it holds only until the next string result.
      text_ = v.str ? v.str : "";
      out.s = text_.c_str();
    } else if (v.type == kTypeFloat) {
      out = F(v.f);
    } else {
      out = I(v.i);
    }
    std::free(v.str);
    return out;
  }
  void LoadGlobals(const std::string& table) {
    WriteVrb("script_cn", table);
    // The assertion leaves this helper but not the calling test, so after a failed load the caller
    // still runs on and fails at its own checks.
    ASSERT_GT(VKS_LoadGlobal(nullptr, "script_cn", 9, 0, 1), 0);
  }
  // A subscript of -1 means none was applied. That suits globals and strings, while a local needs
  // one to be read or stored.
  void PushRef(uint32_t kind, int32_t index, int32_t subscript = -1) {
    PushInt(vm_.get(), kind, index, subscript);
  }

  VmPtr vm_;
  std::string text_;
};

bool Same(const Val& a, const Val& b) {
  if (a.kind != b.kind) return false;
  // Strings are compared by content, since the result points into text_ and the expected value at
  // a literal.
  if (a.kind == Val::kStr) return std::string(a.s) == b.s;
  // Both number fields are compared, which works because the makers above leave the unused one 0.
  // The kind was checked first, so int 1 and float 1.0 differ.
  return a.i == b.i && a.f == b.f;
}

// Division truncates toward zero: -7 / 2 is -3 and -7 % 3 is -1. INT_MIN / -1 overflows in plain
// C++, so the expected INT_MIN and remainder 0 need a case of their own. Code 15 on strings gives
// the sign of the comparison and not 0 or 1: "x" against a number, which counts as "", is -1
// because the right side is the smaller.
TEST_F(OperatorTest, TwoOperandTable) {
  const char* kFloatCompare = "浮動小数点で論理演算、剰余算、「＝」の比較はできません。";
  const char* kStringOnly = "文字列演算は「＋」「＝＝」「！＝」以外には使用できません";
  const char* kMixed = "文字列と文字列以外の値の演算です。";
  const char* kZero = "０で割り算はできません。";
  struct Case {
    uint32_t code;
    Val left, right, expected;
    const char* warning;
  } cases[] = {
      {16, I(2), I(3), I(5), nullptr},
      {17, I(2), I(3), I(-1), nullptr},
      {18, I(65536), I(65536), I(0), nullptr},  // wraps
      {16, I(INT_MAX), I(1), I(INT_MIN), nullptr},
      {19, I(-7), I(2), I(-3), nullptr},
      {20, I(7), I(-3), I(1), nullptr},
      {20, I(-7), I(3), I(-1), nullptr},
      {19, I(1), I(0), I(0), kZero},
      {20, I(1), I(0), I(0), kZero},
      {19, I(INT_MIN), I(-1), I(INT_MIN), nullptr},
      {20, I(INT_MIN), I(-1), I(0), nullptr},
      {21, I(6), I(3), I(2), nullptr},
      {22, I(6), I(3), I(7), nullptr},
      {8, I(3), I(3), I(1), nullptr},
      {15, I(3), I(3), I(0), nullptr},
      {15, I(3), I(4), I(1), nullptr},
      {9, I(2), I(3), I(1), nullptr},
      {10, I(2), I(3), I(0), nullptr},
      {11, I(3), I(3), I(1), nullptr},
      {12, I(2), I(3), I(0), nullptr},
      {13, I(2), I(0), I(0), nullptr},
      {14, I(0), I(5), I(1), nullptr},
      {16, F(2.5f), I(1), F(3.5f), nullptr},
      {17, I(1), F(0.25f), F(0.75f), nullptr},
      {18, F(1.5f), F(2.0f), F(3.0f), nullptr},
      {19, I(7), F(2.0f), F(3.5f), nullptr},
      {9, F(1.5f), F(2.5f), I(1), nullptr},
      {10, F(1.5f), I(1), I(1), nullptr},
      {13, F(0.5f), I(1), I(1), nullptr},
      {14, F(0.0f), I(0), I(0), nullptr},
      {8, F(2.5f), F(2.5f), kNothing, kFloatCompare},
      {11, F(1.0f), I(1), kNothing, kFloatCompare},
      {12, F(1.0f), I(1), kNothing, kFloatCompare},
      {15, F(1.0f), I(1), kNothing, kFloatCompare},
      {20, F(1.0f), I(1), kNothing, kFloatCompare},
      {21, F(1.0f), I(1), kNothing, kFloatCompare},
      {22, I(1), F(1.0f), kNothing, kFloatCompare},
      {16, S("ab"), S("cd"), S("abcd"), nullptr},
      {8, S("ab"), S("ab"), I(1), nullptr},
      {8, S("ab"), S("cd"), I(0), nullptr},
      {15, S("ab"), S("ab"), I(0), nullptr},
      {15, S("ab"), S("cd"), I(1), nullptr},  // right compared with left
      {17, S("a"), S("b"), kNothing, kStringOnly},
      {9, S("a"), F(1.0f), kNothing, kStringOnly},
      {16, S("ab"), I(5), S("ab"), kMixed},  // the number counts as ""
      {16, F(1.0f), S("cd"), S("cd"), kMixed},
      {8, I(0), S(""), I(1), kMixed},
      {15, S("x"), I(0), I(-1), kMixed},
  };
  for (const Case& c : cases) {
    // Left goes first, so the right operand is on top of the stack.
    Push(c.left);
    Push(c.right);
    Op(c.code);
    Val got = Result();
    std::string where = "code " + std::to_string(c.code) + " " + Show(c.left) + ", " + Show(c.right);
    EXPECT_TRUE(Same(got, c.expected)) << where << " gave " << Show(got);
    std::vector<std::string> w = TakeWarnings();
    if (c.warning) {
      // Exactly one warning is allowed, so an operator that reports the same fault twice fails
      // here.
      ASSERT_EQ(w.size(), 1u) << where;
      EXPECT_NE(w[0].find(c.warning), std::string::npos) << where << ": " << w[0];
    } else {
      EXPECT_TRUE(w.empty()) << where << ": " << (w.empty() ? "" : w[0]);
    }
    // Refused combinations must consume both operands too, or they would be left for the next row.
    EXPECT_EQ(vm_->top, 0) << where;
  }
}

TEST_F(OperatorTest, OneOperandTable) {
  const char* kString = "文字列に単項演算子は使用できません。";
  struct Case {
    uint32_t code;
    Val value, expected;
    const char* warning;
  } cases[] = {
      {23, I(5), I(-5), nullptr},        {23, I(INT_MIN), I(INT_MIN), nullptr},
      {23, F(2.5f), F(-2.5f), nullptr},  {24, I(0), I(1), nullptr},
      {24, I(3), I(0), nullptr},         {24, F(0.0f), I(1), nullptr},
      {24, F(0.5f), I(0), nullptr},      {23, S("a"), kNothing, kString},
      {24, S(""), kNothing, kString},    {30, I(9), kNothing, nullptr},
      {30, S("dropped"), kNothing, nullptr},
  };
  for (const Case& c : cases) {
    Push(c.value);
    Op(c.code);
    Val got = Result();
    EXPECT_TRUE(Same(got, c.expected)) << c.code << " " << Show(c.value) << " gave " << Show(got);
    // A row without a warning asks for the text "\x01", which stands in for a message that does
    // not occur and avoids passing a null pointer.
    EXPECT_EQ(Warned(c.warning ? c.warning : "\x01"), c.warning != nullptr) << c.code;
  }
}

TEST_F(OperatorTest, UnusedCodesPopNothing) {
  for (uint32_t code : {28u, 29u, 31u, 1000u}) {
    Push(I(1));
    Op(code);
    EXPECT_EQ(vm_->top, 1) << code;
    // Removes the operand that the unused code left, so that the next pass starts from an empty
    // stack and again expects 1.
    Result();
  }
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(OperatorTest, AssignmentLeavesItsReferenceForTheNextOperator) {
  LoadGlobals("i32 a 0\ni32 b 0\n");
  // a = b = 5; then the reference to a is discarded.
  PushRef(kValGlobalRef, 0);
  PushRef(kValGlobalRef, 1);
  Push(I(5));
  // The stack holds reference a, reference b and 5. The store pops two and puts reference b back,
  // and the second assignment then reads 5 through it and stores that in a.
  Op(0);
  EXPECT_EQ(vm_->top, 2);
  EXPECT_EQ(vm_->stack[2].kind, kValGlobalRef);
  Op(0);
  EXPECT_EQ(vm_->top, 1);
  // The remaining reference has index 0, which is a, the target of the outer assignment.
  EXPECT_EQ(vm_->stack[1].i, 0);
  EXPECT_EQ(GetGlobalInt("a"), 5);
  EXPECT_EQ(GetGlobalInt("b"), 5);
  Op(30);
  EXPECT_EQ(vm_->top, 0);
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(OperatorTest, CompoundAssignmentsAndStepsStoreThroughTheirReference) {
  LoadGlobals("i32 a 3\nfloat f 1.5\nstr s \"x\"\n");
  // This one reference is used by all steps on a, since each of them puts it back; it is discarded
  // before f is tested.
  PushRef(kValGlobalRef, 0);
  Push(I(2));
  Op(1);  // a += 2
  EXPECT_EQ(GetGlobalInt("a"), 5);
  EXPECT_EQ(vm_->top, 1);  // the reference is back on the stack
  Push(F(0.5f));
  Op(3);  // a *= 0.5: the float result is stored truncated
  // 5 * 0.5 is 2.5, and the integer variable keeps 2.
  EXPECT_EQ(GetGlobalInt("a"), 2);
  Op(25);  // ++
  EXPECT_EQ(GetGlobalInt("a"), 3);
  Op(26);
  Op(26);
  EXPECT_EQ(GetGlobalInt("a"), 1);
  Push(I(0));
  Op(4);  // a /= 0
  // The division by zero gives 0, and that 0 is stored over the 1.
  EXPECT_EQ(GetGlobalInt("a"), 0);
  EXPECT_TRUE(Warned("０で割り算はできません。"));
  Op(30);
  PushRef(kValGlobalRef, 1);
  Push(I(2));
  Op(5);  // f %= 2
  EXPECT_TRUE(Warned("浮動小数点で論理演算、剰余算はできません。"));
  EXPECT_EQ(GetGlobalFloat("f"), 1.5f);
  // The refused operation took its reference along, so a new one is needed.
  PushRef(kValGlobalRef, 1);
  Op(25);
  EXPECT_EQ(GetGlobalFloat("f"), 2.5f);
  Op(30);
  PushRef(kValGlobalRef, 2);
  Push(S("y"));
  Op(1);  // s += "y"
  EXPECT_TRUE(Warned("文字列演算は単純「＝」以外には使用できません"));
  EXPECT_STREQ(GetGlobalStr("s"), "x");
  EXPECT_EQ(vm_->top, 0);
}

TEST_F(OperatorTest, NarrowingStoresIntoGlobalsAndLocals) {
  LoadGlobals("u8 b8 0\ni16 b16 0\ni32 b32 0\nfloat bf 0\nstr bs \"\"\n");
  struct Case {
    uint32_t kind;
    int32_t index, subscript;
    Val value;
    Val readBack;
  } cases[] = {
      {kValGlobalRef, 0, -1, F(3.9f), I(3)},       {kValGlobalRef, 0, -1, I(300), I(44)},
      {kValGlobalRef, 0, -1, I(-1), I(255)},       {kValGlobalRef, 1, -1, I(65535), I(-1)},
      {kValGlobalRef, 1, -1, F(-2.7f), I(-2)},     {kValGlobalRef, 2, -1, F(-1.5f), I(-1)},
      {kValGlobalRef, 2, -1, F(1e20f), I(INT_MIN)}, {kValGlobalRef, 3, -1, I(7), F(7.0f)},
      {kValGlobalRef, 4, -1, S("t"), S("t")},      {kValLocalRef, 4, 2, F(2.5f), I(2)},
      {kValLocalRef, 30, 2, I(3), F(3.0f)},        {kValLocalRef, 30, 15, F(0.25f), F(0.25f)},
  };
  for (const Case& c : cases) {
    PushRef(c.kind, c.index, c.subscript);
    Push(c.value);
    Op(0);
    // Drops the reference that the assignment put back; otherwise the read below would find two
    // entries on the stack.
    Op(30);
    PushRef(c.kind, c.index, c.subscript);
    // Popping a reference yields the value it refers to. Here -1 in a u8 reads as 255, 1e20 does
    // not fit an i32 and reads as INT_MIN, and local 30 is a float because 30 / 26 is 1.
    Val got = Result();
    EXPECT_TRUE(Same(got, c.readBack)) << c.index << " " << Show(c.value) << " read " << Show(got);
  }
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(OperatorTest, StoresThatCannotHappenWarnWithTheirNumbers) {
  LoadGlobals("i32 n 1\nstr s \"keep\"\n");
  struct Case {
    uint32_t kind;
    int32_t index, subscript;
    Val value;
    const char* warning;
  } cases[] = {
      {kValGlobalRef, 0, -1, S("x"), "そんな変数型は[3]"},
      {kValGlobalRef, 1, -1, I(1), "文字列変数[1]"},
      {kValGlobalRef, 1, -1, F(1.0f), "文字列変数[1]"},
      {kValLocalRef, 0, 0, S("x"), "文字列はローカル変数に代入できません[2]"},
      {kValStringRef, 0, -1, I(1), "変数以外に＝式は使えません[3]"},
      {kValPlain, 0, kTypeInt, I(1), "変数以外に＝式は使えません[5]"},
      {kValGlobalRef, 2, -1, I(1), "グローバル変数の番号が範囲外です[2]"},
      {kValGlobalRef, -1, -1, I(1), "グローバル変数の番号が範囲外です[-1]"},
      {kValLocalRef, 0, 16, I(1), "配列の添え字が範囲外です[16]"},
      {kValLocalRef, -1, 0, I(1), "ローカル変数の番号が範囲外です[-1]"},
  };
  for (const Case& c : cases) {
    PushRef(c.kind, c.index, c.subscript);
    Push(c.value);
    Op(0);
    EXPECT_TRUE(Warned(c.warning)) << c.warning;
    // The stack is emptied by hand, so a row does not depend on what a refused store leaves
    // behind.
    vm_->top = 0;
  }
  // A refused store must leave the old value, also where the reference was valid and only the type
  // was wrong.
  EXPECT_EQ(GetGlobalInt("n"), 1);
  EXPECT_STREQ(GetGlobalStr("s"), "keep");
  // A local without a subscript stores nothing and says nothing.
  PushRef(kValLocalRef, 0);
  Push(I(5));
  Op(0);
  EXPECT_TRUE(TakeWarnings().empty());
  // Local 0 belongs to the integer arrays, so a stray store of the 5 would show up here.
  for (const auto& row : vm_->localInt) {
    for (int32_t v : row) EXPECT_EQ(v, 0);
  }
}

TEST_F(OperatorTest, ReadsOutsideTheTablesGiveZero) {
  LoadGlobals("i32 n 1\n");
  vm_->strings[4] = nullptr;
  // The machine owns this entry, so reading it through a reference must not take it away; Result
  // frees what was popped.
  vm_->strings[5] = DupTestString("five");
  struct Case {
    uint32_t kind;
    int32_t index, subscript;
    Val expected;
    const char* warning;
  } cases[] = {
      {kValGlobalRef, 1, -1, I(0), "グローバル変数の番号が範囲外です[1]"},
      {kValLocalRef, 3, 16, I(0), "配列の添え字が範囲外です[16]"},
      {kValLocalRef, -5, 0, I(0), "ローカル変数の番号が範囲外です[-5]"},
      {kValStringRef, 4196, -1, I(0), "文字列の番号が範囲外です[4196]"},
      {kValStringRef, 4, -1, S(""), nullptr},  // an entry without text reads as ""
      {kValStringRef, 5, -1, S("five"), nullptr},
      {0, 0, 0, I(0), "そんなインデックスは[0]"},
  };
  for (const Case& c : cases) {
    PushRef(c.kind, c.index, c.subscript);
    Val got = Result();
    EXPECT_TRUE(Same(got, c.expected)) << c.index << " gave " << Show(got);
    EXPECT_EQ(Warned(c.warning ? c.warning : "\x01"), c.warning != nullptr) << c.index;
  }
  // Called directly, because Result returns early on an empty stack and would never reach the pop.
  ScriptValue v = PopValue(vm_.get());  // an empty stack reads 0 silently
  EXPECT_EQ(v.i, 0);
  EXPECT_EQ(vm_->top, 0);
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(OperatorTest, SubscriptAppliesOnlyToReferences) {
  PushRef(kValLocalRef, 2);
  Push(I(7));
  Op(27);
  ASSERT_EQ(vm_->top, 1);
  // Code 27 pops the 7 and writes it into the type field of the reference, which serves as the
  // subscript there.
  EXPECT_EQ(vm_->stack[1].type, 7);
  Push(S("i"));
  Op(27);
  EXPECT_TRUE(Warned("配列の添え字に文字列は使用できません。"));
  Push(F(1.0f));
  Op(27);
  EXPECT_TRUE(Warned("配列の添え字に浮動小数点は使用できません。"));
  // The refused subscripts were popped, but the 7 applied earlier is still in place.
  EXPECT_EQ(vm_->stack[1].type, 7);
  vm_->top = 0;
  Push(I(40));
  Push(I(4));
  Op(27);  // a plain integer keeps its type
  EXPECT_TRUE(Warned("変数以外に添え字は使えません[5]"));
  // For a plain integer that field holds the type, so writing the 4 into it would change how 40 is
  // read.
  Val v = Result();
  EXPECT_TRUE(Same(v, I(40)));
}

TEST_F(OperatorTest, StackLimits) {
  // Slot 0 is not used, so the first value lies in slot 1 and 255 pushes fill the stack.
  for (int k = 1; k <= 255; ++k) ASSERT_EQ(PushInt(vm_.get(), kValPlain, k, kTypeInt), 1);
  EXPECT_TRUE(TakeWarnings().empty());
  EXPECT_EQ(PushInt(vm_.get(), kValPlain, 256, kTypeInt), 0);
  EXPECT_EQ(PushString(vm_.get(), DupTestString("lost")), 0);  // freed, not leaked
  // A refused push must not move the top, or later pops would read past the last stored value.
  EXPECT_EQ(vm_->top, 255);
  EXPECT_EQ(TakeWarnings().size(), 2u);
  AssignInt(vm_.get(), 1, 1);  // a re-push at the top of the stack
  EXPECT_TRUE(Warned("スタックオーバーフロー"));
  EXPECT_EQ(vm_->top, 255);
}

TEST_F(OperatorTest, FetchOutsideTheCodeEndsTheMachine) {
  // Two bytes cannot hold the four-byte sub-code, so the fetch fails. It comes before the operands
  // are popped, which is why the pushed 1 is still there afterwards.
  vm_->code = static_cast<uint8_t*>(std::malloc(2));
  vm_->codeSize = 2;
  vm_->state = kVmRunning;
  Push(I(1));
  EXPECT_EQ(ExecOperator(vm_.get()), 0);
  EXPECT_EQ(vm_->state, kVmStopped);
  EXPECT_EQ(vm_->top, 1);  // nothing was popped
  EXPECT_TRUE(Warned("コードの範囲外を実行しようとしました"));
}

}  // namespace
}  // namespace scripttest
