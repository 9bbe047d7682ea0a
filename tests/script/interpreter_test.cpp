// The interpreter: every control form over assembled programs, the frame loop with child machines,
// file switches and the faults of damaged code.
#include <fstream>
#include <sstream>

#include "platform/debug.h"
#include "script_probe.h"

namespace scripttest {
namespace {

// Local 0 element 0 as a reference on the stack.
const std::string L0 = " lref 0\n int 0\n op []\n";
// An assignment leaves its reference on the stack, so the discard is needed to keep the stack
// level across repeated use.
std::string SetL0(int v) { return L0 + " int " + std::to_string(v) + "\n op =\n op discard\n"; }
// Hands one value to the probe command and discards what the call leaves, so that probes can be
// put anywhere without shifting the stack.
std::string ProbeOf(const std::string& value) { return value + " call 128\n op discard\n"; }
std::string ProbeInt(int v) { return ProbeOf(" int " + std::to_string(v) + "\n"); }

// Programs are assembled from text, run for a number of frames and judged by what the probe
// command recorded. Trace() gives one entry per probe, as frame, type letter and value: "2:i:11"
// is the integer 11 in frame 2. The depth of a probe call is the number of control blocks open at
// that moment, so a final depth of 0 shows that the blocks were popped.
class InterpreterTest : public RunTest {};

TEST_F(InterpreterTest, IfWithoutFalseTargetContinuesAtItsEndAndIsPopped) {
  // The first operand 0 means there is no false target, so the failed test goes to E, where the
  // block is popped before the second probe.
  Run("if 0 E\n int 0\n iftest\n" + ProbeInt(1) + "E:" + ProbeInt(2) + " end\n");
  EXPECT_EQ(Trace(), Strings{"1:i:2"});
  EXPECT_EQ(gProbeCalls[0].depth, 0);
}

TEST_F(InterpreterTest, IfElseIfElseChain) {
  // One program serves the three values: entry v stores v in the local and jumps to the shared
  // chain.
  std::string src = ".entry 1 e1\n.entry 2 e2\n.entry 3 e3\n";
  for (int v : {1, 2, 3}) src += "e" + std::to_string(v) + ":\n" + SetL0(v) + " goto common\n";
  src += "common:\n if F1 END\n" + L0 + " int 1\n op ==\n iftest\n" + ProbeInt(10) +
         "F1: elseif F2\n" + L0 + " int 2\n op ==\n iftest\n" + ProbeInt(20) +
         "F2: else\n" + ProbeInt(30) + "END:" + ProbeInt(0) + " end\n";
  Assemble(folder_, "t", src);
  for (int v : {1, 2, 3}) {
    ResetProbes();
    VmPtr vm = Start("t", v);
    Frames(vm.get(), 1);
    EXPECT_EQ(Trace(), (Strings{"1:i:" + std::to_string(10 * v), "1:i:0"})) << v;
    ASSERT_EQ(gProbeCalls.size(), 2u);
    // Depth stays 1 in each branch, also in the third, so elseif and else work on the block opened
    // by the if instead of opening another.
    EXPECT_EQ(gProbeCalls[0].depth, 1);
    EXPECT_EQ(gProbeCalls[1].depth, 0);
    // Popping lowers the depth but leaves the record in the array, which is why its kind can still
    // be read after the run. For 3 the else leaves the kind set by elseif.
    EXPECT_EQ(vm->blocks[1].kind, v == 1 ? kBlockIf : kBlockElseIf) << v;  // a true branch reads no operand
  }
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(InterpreterTest, ForLoopRunsItsBodyThroughTheThirdTarget) {
  // The code after the for is the initialisation and falls into the test at T0. A true test jumps
  // to BODY, over the step at T1 that lies directly behind it; the body ends by going to T1, and
  // the step goes back to T0. At 3 the test fails and control passes to END.
  Run(" for END T0 T1 BODY\n" + SetL0(0) + "T0:" + L0 + " int 3\n op <\n fortest\n" +
      "T1:" + L0 + " op ++\n op discard\n goto T0\n" + "BODY:" + ProbeOf(L0) + " goto T1\n" +
      "END:" + ProbeInt(99) + " end\n");
  EXPECT_EQ(Trace(), (Strings{"1:i:0", "1:i:1", "1:i:2", "1:i:99"}));
  EXPECT_EQ(gProbeCalls.back().depth, 0);
}

TEST_F(InterpreterTest, WhileContinueGoesBackToTheTest) {
  // At 3 the continue leaves from inside the if, so the probe is skipped and 3 is absent from the
  // trace. The if block must be dropped on the way back to COND, or the blocks would pile up.
  Run(SetL0(0) + " while END\nCOND:" + L0 + " int 5\n op <\n whiletest\n" + L0 + " int 1\n op +=\n op discard\n" +
      " if F F\n" + L0 + " int 3\n op ==\n iftest\n continue\nF:" + ProbeOf(L0) + " goto COND\n" + "END:" +
      ProbeInt(99) + " end\n");
  EXPECT_EQ(Trace(), (Strings{"1:i:1", "1:i:2", "1:i:4", "1:i:5", "1:i:99"}));
  EXPECT_EQ(gProbeCalls.back().depth, 0);
  EXPECT_TRUE(TakeWarnings().empty());
}

TEST_F(InterpreterTest, SwitchCasesDefaultAndEnd) {
  auto program = [&](bool withDefault) {
    std::string src;
    for (int v : {1, 2, 5}) src += ".entry " + std::to_string(v) + " e" + std::to_string(v) + "\n";
    for (int v : {1, 2, 5}) src += "e" + std::to_string(v) + ":\n" + SetL0(v) + " goto sw\n";
    // The code at CD is assembled in both forms; without the default operand nothing leads to it,
    // and the unmatched 5 goes straight to SEND.
    src += std::string("sw: switch SEND 1:C1 2:C2") + (withDefault ? " default:CD" : "") + "\n" + L0 +
           " switchtest\nC1:" + ProbeInt(1) + " break\nC2:" + ProbeInt(2) + " break\nCD:" + ProbeInt(99) +
           " break\nSEND:" + ProbeInt(0) + " end\n";
    return src;
  };
  struct Case {
    bool withDefault;
    int value;
    Strings trace;
  } cases[] = {
      {true, 1, {"1:i:1", "1:i:0"}},
      {true, 2, {"1:i:2", "1:i:0"}},
      {true, 5, {"1:i:99", "1:i:0"}},
      {false, 5, {"1:i:0"}},
  };
  for (const Case& c : cases) {
    ResetProbes();
    Assemble(folder_, "t", program(c.withDefault));
    VmPtr vm = Start("t", c.value);
    Frames(vm.get(), 1);
    EXPECT_EQ(Trace(), c.trace) << c.value;
    EXPECT_EQ(gProbeCalls.back().depth, 0);
  }
}

TEST_F(InterpreterTest, BreakInASwitchInAForEndsTheSwitchOnly) {
  Run(" for END T0 T1 BODY\n" + SetL0(0) + "T0:" + L0 + " int 3\n op <\n fortest\n" + "T1:" + L0 +
      " op ++\n op discard\n goto T0\n" + "BODY: switch SEND 1:C1\n" + L0 + " switchtest\n" + "C1:" +
      ProbeOf(L0 + " int 100\n op +\n") + " break\n" + "SEND:" + ProbeOf(L0) + " goto T1\n" + "END: end\n");
  // For 1 the case prints 101 and its break lands on SEND, which prints 1. Had the break ended the
  // for as well, neither 1 nor 2 would follow.
  EXPECT_EQ(Trace(), (Strings{"1:i:0", "1:i:101", "1:i:1", "1:i:2"}));
}

TEST_F(InterpreterTest, SixteenNestedIfsWarnOnceAndReplaceTheLastBlock) {
  std::string src;
  for (int k = 1; k <= 16; ++k) src += " if 0 E" + std::to_string(k) + "\n int 1\n iftest\n";
  src += ProbeInt(7);
  // The ends come innermost first, as in properly nested source, so blocks close from the top
  // down.
  for (int k = 16; k >= 1; --k) src += "E" + std::to_string(k) + ": nop\n";
  src += ProbeInt(8) + " end\n";
  AssembledScript s;
  std::string error;
  // The source is assembled a second time here only to learn the offset of label E16.
  ASSERT_TRUE(AssembleScript(WithEntry(src), &s, &error));
  VmPtr vm = Run(src);
  EXPECT_EQ(Trace(), (Strings{"1:i:7", "1:i:8"}));
  EXPECT_EQ(gProbeCalls[0].depth, 15);
  EXPECT_EQ(gProbeCalls[1].depth, 0);
  uint32_t e16 = 0;
  for (auto& [name, offset] : s.labels) {
    if (name == "E16") e16 = offset;
  }
  // The sixteenth if took over slot 15, so that slot carries the end of E16 and not of E15. The
  // outer fourteen are untouched and still close in turn, which brings the depth back to 0.
  EXPECT_EQ(vm->blocks[15].end, e16);
  std::vector<std::string> w = TakeWarnings();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0], "予約語のネスト限界は１６階層までです。");
}

TEST_F(InterpreterTest, TwoBlocksEndingAtTheSameOffsetAreBothPopped) {
  Run(" if 0 E\n int 1\n iftest\n if 0 E\n int 1\n iftest\n" + ProbeInt(5) + "E:" + ProbeInt(6) + " end\n");
  EXPECT_EQ(Trace(), (Strings{"1:i:5", "1:i:6"}));
  EXPECT_EQ(gProbeCalls[0].depth, 2);
  // Reaching one offset has to pop as many blocks as end there; popping one would leave depth 1.
  EXPECT_EQ(gProbeCalls[1].depth, 0);
}

TEST_F(InterpreterTest, UnknownCodesAndStrayJumpsWarnAndGoOn) {
  std::vector<std::string> log;
  // The capture holds a reference to the local log, so it must be removed before this test
  // returns. Stray case and default report there, while the other faults raise warnings.
  plat::SetDebugOutputCapture([&](const std::string& line) { log.push_back(line); });
  Run(" opcode 9\n ctl 40\n break\n continue\n case\n default\n goto G\n int 1\nG:" + ProbeInt(1) + " end\n");
  plat::SetDebugOutputCapture(nullptr);
  EXPECT_EQ(Trace(), Strings{"1:i:1"});
  EXPECT_EQ(TakeWarnings(), (Strings{"そんな識別コードはopr[9]", "そんな予約語は[40]",
                                     "無効なbreak文があります。 スクリプトコンパイルの失敗に失敗しています",
                                     "無効なcontinue文があります。 スクリプトコンパイルに失敗しています"}));
  EXPECT_EQ(log, (Strings{plat::Utf8ToCp932("実行時にcaseの処理スルー"), plat::Utf8ToCp932("実行時にdefaultの処理スルー")}));
}

TEST_F(InterpreterTest, CodeThatRunsOffItsEndStopsTheMachine) {
  VmPtr vm = Run(ProbeInt(1) + " int 2\n");
  EXPECT_EQ(vm->state, kVmStopped);
  EXPECT_TRUE(Warned("コードの範囲外を実行しようとしました"));
  // A jump outside the code does the same.
  vm = Run(" goto 100000\n" + ProbeInt(1) + " end\n");
  EXPECT_EQ(vm->state, kVmStopped);
  EXPECT_TRUE(Trace().size() == 1u);
  EXPECT_TRUE(Warned("[t] コードの範囲外を実行しようとしました[100000]"));
}

TEST_F(InterpreterTest, SwitchWithMoreThanSixtyFourCasesKeepsSixtyFour) {
  std::string cases;
  // Cases 0 to 69 share one target, and the first 64 are kept. 3 is found, while 66 is past the
  // kept ones and goes to SEND as unmatched.
  for (int k = 0; k < 70; ++k) cases += " " + std::to_string(k) + ":C";
  std::string src;
  for (int v : {3, 66}) src += ".entry " + std::to_string(v) + " e" + std::to_string(v) + "\n";
  for (int v : {3, 66}) src += "e" + std::to_string(v) + ":\n" + SetL0(v) + " goto sw\n";
  src += "sw: switch SEND" + cases + "\n" + L0 + " switchtest\nC:" + ProbeInt(1) + " break\nSEND:" + ProbeInt(0) +
         " end\n";
  Assemble(folder_, "t", src);
  for (int v : {3, 66}) {
    ResetProbes();
    VmPtr vm = Start("t", v);
    Frames(vm.get(), 1);
    EXPECT_EQ(vm->blocks[1].caseCount, 64);
    EXPECT_EQ(Trace(), v == 3 ? (Strings{"1:i:1", "1:i:0"}) : Strings{"1:i:0"}) << v;
    EXPECT_TRUE(Warned("switchのcaseが多過ぎます[70]")) << v;
  }
}

TEST_F(InterpreterTest, StartingNeedsCodeAndTheEntry) {
  VmPtr vm = NewVm();
  // The start fails without code but still stores the user parameter.
  EXPECT_EQ(StartScriptEntry(vm.get(), 0, 9), 0);  // constructed, never loaded
  EXPECT_EQ(vm->userParam, 9u);
  EXPECT_EQ(RunScript(vm.get()), kVmConstructed);
  EXPECT_EQ(RunScript(nullptr), 0);
  Assemble(folder_, "t", ".entry 4 a\na:" + ProbeInt(1) + " end\n");
  vm = Start("t", 5);
  EXPECT_EQ(vm->state, kVmStopped);
  Frames(vm.get(), 1);
  EXPECT_TRUE(gProbeCalls.empty());
  // Leftovers are planted in a local and a stack slot to show that a successful start clears both.
  vm->localInt[1][1] = 5;
  vm->stack[3].str = DupTestString("old");
  EXPECT_EQ(StartScriptEntry(vm.get(), 4, 7), 1);
  EXPECT_EQ(vm->state, kVmRunning);
  EXPECT_EQ(vm->entry, 4u);
  EXPECT_EQ(vm->localInt[1][1], 0);
  EXPECT_EQ(vm->stack[3].str, nullptr);
  EXPECT_EQ(RunScript(vm.get()), kVmStopped);
  EXPECT_EQ(vm->call.userParam, 7u);
}

TEST_F(InterpreterTest, CalledFileRunsAtOnceAndItsParentResumesAfterIt) {
  Program("child", ProbeInt(10) + " call 3\n" + ProbeInt(11) + " end\n");
  // Call 3 in the child ends its frame after 10, so 11 comes in frame 2. The parent stays
  // suspended while the child lives and goes on in frame 3, not in the frame in which the child
  // ended.
  VmPtr vm = Run(ProbeInt(1) + " str \"child\"\n int 0\n call 1\n" + ProbeInt(2) + " end\n", 0, 4);
  EXPECT_EQ(Trace(), (Strings{"1:i:1", "1:i:10", "2:i:11", "3:i:2"}));
  EXPECT_EQ(gProbeCalls[1].script, "child");
  EXPECT_EQ(vm->child, nullptr);
  EXPECT_EQ(vm->state, kVmStopped);
}

TEST_F(InterpreterTest, ChildEndingInTheFrameOfItsCallLetsTheParentGoOnNextFrame) {
  // Call 2 starts entry 5 of the same file as a child. It finishes within frame 1 and is gone, yet
  // the parent waits for the next frame.
  VmPtr vm = Run(".entry 0 a\n.entry 5 b\na:" + ProbeInt(1) + " int 5\n call 2\n" + ProbeInt(2) + " end\nb:" +
                     ProbeInt(50) + " end\n",
                 0, 1);
  EXPECT_EQ(Trace(), (Strings{"1:i:1", "1:i:50"}));
  EXPECT_EQ(vm->child, nullptr);
  Frames(vm.get(), 1);
  EXPECT_EQ(Trace().back(), "2:i:2");
}

TEST_F(InterpreterTest, CalledFileThatCannotBeLoadedEndsAtOnce) {
  VmPtr vm = Run(" str \"nothere\"\n int 0\n call 1\n" + ProbeInt(2) + " end\n");
  // Unlike a child that ran, one that failed to load costs no frame: the parent goes on in frame
  // 1.
  EXPECT_EQ(Trace(), Strings{"1:i:2"});
  EXPECT_EQ(vm->child, nullptr);
  EXPECT_TRUE(Warned("[nothere.bnr] ファイルが開けません"));
}

TEST_F(InterpreterTest, FileSwitchFromRootAndFromAChild) {
  Assemble(folder_, "other", ".entry 3 o\no:" + ProbeInt(30) + " end\n");
  const std::string sload = " str \"other\"\n int 3\n call 0\n";
  VmPtr vm = Run(ProbeInt(1) + sload + ProbeInt(2) + " end\n", 0, 2);
  // The new file starts in the frame after the request, and the code behind the request is never
  // reached.
  EXPECT_EQ(Trace(), (Strings{"1:i:1", "2:i:30"}));
  EXPECT_STREQ(vm->name, "other");
  EXPECT_EQ(vm->sloadPending, 0u);

  ResetProbes();
  Program("child", ProbeInt(10) + sload + ProbeInt(11) + " end\n");
  vm = Run(" str \"child\"\n int 0\n call 1\n" + ProbeInt(2) + " end\n", 0, 2);
  // The switch requested by the child replaces the root's file and removes the child, so neither
  // 11 nor 2 is printed.
  EXPECT_EQ(Trace(), (Strings{"1:i:10", "2:i:30"}));
  EXPECT_EQ(vm->child, nullptr);
  EXPECT_TRUE(TakeWarnings().empty());

  // A child is linked by hand to call ExecuteSload on it directly, which is refused with 0; the
  // request made by script above was carried out by the root.
  ScriptVM* child = new ScriptVM;
  InitScriptVm(child);
  child->parent = vm.get();
  vm->child = child;
  EXPECT_EQ(ExecuteSload(child, "other", 3), 0);
  EXPECT_TRUE(Warned("子クラスからSLOADは行えません"));
}

TEST_F(InterpreterTest, FailedFileSwitchEndsTheRoot) {
  VmPtr vm = Run(" str \"nothere\"\n int 3\n call 0\n" + ProbeInt(2) + " end\n", 0, 3);
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(vm->state, kVmStopped);
  EXPECT_EQ(vm->sloadPending, 0u);
  // The old code is already released when the load fails, so there is nothing to go back to and
  // the machine has to stop.
  EXPECT_EQ(vm->code, nullptr);
  EXPECT_TRUE(Warned("[nothere.bnr] ファイルが開けません"));
}

}  // namespace
}  // namespace scripttest

namespace scripttest {
namespace {

std::string ReadExample(const char* name) {
  // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string,
  // which shows up only in the later steps.
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/tools/examples/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(InterpreterTest, TheToolsExampleRuns) {
  Assemble(folder_, "hello", ReadExample("hello.vks"));
  WriteFnc(folder_, "ex.fnc", ReadExample("hello_fnc.txt"));
  WriteVrb(folder_, ReadExample("hello_vrb.txt"));
  ASSERT_EQ(VKS_LoadGlobal(nullptr, folder_.c_str(), 3, 0, 1), 4);
  const ScriptFunc handlers[] = {Probe, Probe, Probe3, nullptr};  // the game's commands, called by none
  VmPtr vm = NewVm(folder_.c_str());
  LoadScriptFile(vm.get(), "hello");
  LoadScriptFuncTable(vm.get(), "ex.fnc", handlers);
  // The script and its function table are loaded before the start; the second start below reuses
  // both on the same machine.
  ASSERT_EQ(StartScriptEntry(vm.get(), 0, 0), 1);
  Frames(vm.get(), 1);
  EXPECT_EQ(TakeWarnings(), (Strings{"print[0]", "print[1]", "print[2]", "print[こんにちは、世界]", "print[例]"}));
  EXPECT_EQ(GetGlobalInt("counter"), 3);
  EXPECT_TRUE(Trace().empty());
  EXPECT_EQ(vm->state, kVmStopped);
  ASSERT_EQ(StartScriptEntry(vm.get(), 1, 0), 1);
  Frames(vm.get(), 1);
  // This is element 3 of local 27: 27 / 26 selects the float kind, and the remainder 1 selects the
  // array.
  EXPECT_EQ(vm->localFloat[1][3], 2.5f);
  EXPECT_EQ(TakeWarnings(), Strings{"print[2]"});
}

}  // namespace
}  // namespace scripttest
