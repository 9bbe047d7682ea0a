// Calls: argument order and conversion, the again protocol, typed results, calls of ids without a
// function, and the built-in functions.
#include <cmath>

#include "core/util.h"
#include "platform/clock.h"
#include "script_probe.h"

namespace scripttest {
namespace {

// Runs short scripts whose calls go to probe functions, then compares what the probes recorded.
// Each Trace entry holds the frame number and the received arguments, and TakeWarnings returns the
// messages the machine gave. A result pushed by one call is mostly checked by letting probe 128
// receive it. The built-in table is also called directly, without a machine.
class CallsTest : public RunTest {};

TEST_F(CallsTest, FirstPushedValueArrivesInTheFirstArgument) {
  Run(" int 1\n float 2.5\n str \"x\"\n call 129\n end\n");
  EXPECT_EQ(Trace(), Strings{"1:i:1 f:2.500000 s:x"});
}

TEST_F(CallsTest, ArgumentsAreConvertedByTheDefinitionsKinds) {
  struct Case {
    std::string pushes;
    std::string args;
    std::vector<std::string> warnings;
  } cases[] = {
      {" float 2.7\n int 3\n str \"s\"\n", "i:2 f:3.000000 s:s", {}},
      {" float -2.7\n float 1.5\n defarg\n", "i:-2 f:1.500000 s:dflt", {}},
      {" int 0\n int 0\n imm 5 0\n", "i:0 f:0.000000 s:", {}},  // a string without text arrives as ""
      {" str \"a\"\n str \"b\"\n int 5\n", "s:a s:b i:5",
       // the last argument is converted first
       {"STR引数に文字列以外が入ってます[t,ProbeConv]", "FLOAT引数に文字列が入ってます[t,ProbeConv]",
        "INT引数に文字列が入ってます[t,ProbeConv]"}},
  };
  for (const Case& c : cases) {
    // The trace would otherwise carry over from the case before and break the exact comparison.
    ResetProbes();
    Run(c.pushes + " call 132\n end\n");
    EXPECT_EQ(Trace(), Strings{"1:" + c.args}) << c.pushes;
    EXPECT_EQ(TakeWarnings(), c.warnings) << c.pushes;
  }
}

TEST_F(CallsTest, AWaitingHandlerIsCalledOnceAFrameWithTheSameArguments) {
  // Two frames are run and probe 131 is still waiting in both, so call 128 has not been reached.
  VmPtr vm = Run(" int 3\n int 42\n call 131\n call 128\n end\n", 0, 2);
  EXPECT_EQ(Trace(), (Strings{"1:i:3 i:42", "2:i:3 i:42"}));
  // The flag keeps the machine on the same call: opcode 4 and id 131 stay loaded, so the next
  // frame repeats it with the kept arguments.
  EXPECT_EQ(vm->again, 1u);
  EXPECT_EQ(vm->opcode, 4u);
  EXPECT_EQ(vm->functionId, 131u);
  EXPECT_EQ(vm->top, 0);  // nothing pushed while it waits
  Frames(vm.get(), 2);
  // The third call finishes (and ends its frame); its result 77 reaches the next call.
  EXPECT_EQ(Trace(), (Strings{"1:i:3 i:42", "2:i:3 i:42", "3:i:3 i:42", "4:i:77"}));
  EXPECT_EQ(vm->call.firstDone, 0u);
}

TEST_F(CallsTest, ResultsArePushedByTheDefinitionsKind) {
  // Probe 128 also returns a value: given 4 it pushes 40, which the last call receives.
  Run(" call 133\n call 128\n call 134\n call 128\n int 4\n call 128\n call 128\n end\n");
  EXPECT_EQ(Trace(), (Strings{"1:", "1:s:answer", "1:", "1:f:0.500000", "1:i:4", "1:i:40"}));
}

TEST_F(CallsTest, IdsWithoutAFunctionWarnAndPushTheZeroResult) {
  struct Case {
    std::string call;
    std::string warning;
    std::string probe;  // what the next call receives
  } cases[] = {
      {" call 135\n", "[t] 呼び出せない関数です[135]", "i:0"},  // defined, no handler bound
      {" call 20\n", "[t] 呼び出せない関数です[20]", "i:0"},    // an id between the built-ins and 128
      {" call 50\n", "[t] 呼び出せない関数です[50]", "i:9"},    // no definition: nothing pushed
      {" call 5000\n", "[t] 呼び出せない関数です[5000]", "i:9"},
  };
  for (const Case& c : cases) {
    ResetProbes();
    // The 9 is a marker below the call. A defined id pushes 0 over it, so probe 128 gets 0; an
    // undefined id pushes nothing, and the 9 comes through.
    Run(" int 9\n" + c.call + " call 128\n end\n");
    EXPECT_EQ(Trace(), Strings{"1:" + c.probe}) << c.call;
    EXPECT_EQ(TakeWarnings(), Strings{c.warning}) << c.call;
  }
}

TEST_F(CallsTest, RandomFollowsTheFifteenBitGenerator) {
  SeedRandom(12345);
  Run(" int 100\n call 8\n call 128\n int 100\n call 8\n call 128\n int 0\n call 8\n call 128\n end\n");
  uint32_t state = 12345;
  std::vector<std::string> expected;
  for (int k = 0; k < 2; ++k) {
    // From seed 12345 the first state is 2644521496; its upper half is 40352, masked to 7584, and
    // 7584 % 100 gives 84.
    state = state * 214013u + 2531011u;
    expected.push_back("1:i:" + std::to_string(((state >> 16) & 0x7FFF) % 100));
  }
  // A limit of 0 yields 0 instead of dividing by it.
  expected.push_back("1:i:0");
  EXPECT_EQ(Trace(), expected);
}

TEST_F(CallsTest, BuiltinFunctionTable) {
  auto call = [](int id, ScriptValue a, ScriptValue b = {}) {
    ScriptCallBlock block{};
    block.arg[0] = a;
    block.arg[1] = b;
    int32_t r = gBuiltinFuncs[id](&block);
    // Only id 3 returns 1; the other ids called here return 0.
    EXPECT_EQ(r, id == 3 ? 1 : 0) << id;
    return block;
  };
  auto f = [](float v) { return ScriptValue{kValPlain, kTypeFloat, nullptr, v, 0}; };
  auto i = [](int32_t v) { return ScriptValue{kValPlain, kTypeInt, nullptr, 0.0f, v}; };
  char text[] = "12";
  ScriptValue s{kValPlain, kTypeString, text, 0.0f, 0};
  struct Case {
    int id;
    ScriptValue a, b;
    float expected;
  } floats[] = {
      {7, i(3), {}, 3.0f},       {7, f(1.25f), {}, 1.25f},  {7, s, {}, 0.0f},        {9, f(90), {}, 1.0f},
      {10, f(0), {}, 1.0f},      {11, f(45), {}, 1.0f},     {12, f(1), {}, 90.0f},   {13, f(1), {}, 0.0f},
      {14, f(1), {}, 45.0f},     {15, f(1), f(0), 90.0f},   {16, f(2), f(10), 1024}, {17, f(16), {}, 4.0f},
  };
  // Angles are in degrees: 9 turns 90 into 1, and 15 turns the pair 1, 0 into 90. A string given
  // to 7 counts as 0.
  for (const Case& c : floats) EXPECT_NEAR(call(c.id, c.a, c.b).retFloat, c.expected, 1e-4) << c.id;
  // The fraction is cut toward zero, so -2.9 becomes -2 and not -3.
  EXPECT_EQ(call(6, f(-2.9f)).retInt, -2);
  EXPECT_EQ(call(6, i(7)).retInt, 7);
  EXPECT_EQ(call(6, s).retInt, 0);
  EXPECT_EQ(call(8, i(0)).retInt, 0);
  EXPECT_EQ(call(8, i(-4)).retInt, 0);
  call(3, {});
  call(5, {});
  for (int id = 0; id < 3; ++id) call(id, {});
  // The driven clock holds the time still, so the built-in and the direct reading agree; it is
  // switched off again for the tests that follow.
  plat::EnableDrivenClock(123456);
  EXPECT_EQ(call(18, {}).retInt, static_cast<int32_t>(plat::TimeGetTime()));
  plat::DisableDrivenClock();
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(CallsTest, PrintShowsEachType) {
  // The text "a%d" must come out unchanged, which shows that it is not used as a format string.
  Run(" int 5\n call 4\n str \"a%d\"\n call 4\n float 2.5\n call 4\n end\n");
  EXPECT_EQ(TakeWarnings(), (Strings{"print[5]", "print[a%d]", "print[2.500000]"}));
}

TEST_F(CallsTest, OldResultStringsAreFreedBeforeTheBlockIsCleared) {
  // Each call leaves a result string in the block; the sanitizer build finds a leak if the next
  // call cleared the block over it.
  VmPtr vm = Run(" call 133\n op discard\n call 133\n op discard\n call 133\n op discard\n end\n");
  EXPECT_EQ(gProbeCalls.size(), 3u);
  // The discard drops the value from the stack, but the call block still holds its own result
  // string afterwards.
  EXPECT_STREQ(vm->call.retStr, "answer");
}

}  // namespace
}  // namespace scripttest
