// The translated dispatch loop against the word-by-word interpreter: the same scripts run side by
// side frame by frame give the same probe calls, warnings and state images, also when one side
// is saved in the middle of a loop and goes on from its restored image.
#include <functional>

#include "script/vm_private.h"
#include "script_probe.h"

namespace scripttest {
namespace {

using Image = std::vector<uint8_t>;

Image Save(ScriptVM* vm) {
  uint8_t* p = nullptr;
  const uint32_t size = SaveVmChain(vm, &p, 4);
  Image out(p, p + size);
  std::free(p);
  return out;
}

struct Side {
  std::vector<std::string> calls, warnings;
};

class TranslatedTest : public RunTest {
 protected:
  void TearDown() override {
    SetScriptTranslation(true);
    RunTest::TearDown();
  }
  // One frame of vm with the translation on or off; what it called and warned.
  Side Frame(ScriptVM* vm, bool translated) {
    SetScriptTranslation(translated);
    gProbeCalls.clear();
    RunScript(vm);
    SetScriptTranslation(true);
    Side s;
    for (const ProbeCall& c : gProbeCalls) s.calls.push_back(std::to_string(c.id) + ":" + c.args + "@" + std::to_string(c.depth));
    s.warnings = TakeWarnings();
    return s;
  }

  // Runs the script both ways for `frames` frames; at frame `saveAt` the translated side is saved
  // and replaced by its restored image.
  struct Totals {
    size_t calls, warnings;
  };
  Totals Compare(const std::string& source, int frames, int saveAt, const std::function<void(int)>& before = {}) {
    Program("t", source);
    VmPtr fast = Start("t");
    VmPtr slow = Start("t");
    TakeWarnings();
    size_t calls = 0, warnings = 0;
    for (int f = 1; f <= frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      ++gProbeFrame;
      if (before) before(f);
      const Side a = Frame(fast.get(), true);
      const Side b = Frame(slow.get(), false);
      EXPECT_EQ(a.calls, b.calls);
      EXPECT_EQ(a.warnings, b.warnings);
      calls += a.calls.size();
      warnings += a.warnings.size();
      const Image ia = Save(fast.get()), ib = Save(slow.get());
      EXPECT_EQ(ia.size(), ib.size());
      EXPECT_TRUE(ia == ib) << "state images differ";
      EXPECT_EQ(std::memcmp(fast->localInt, slow->localInt, sizeof(fast->localInt)), 0);
      if (f == saveAt) {
        VmPtr restored = NewVm(folder_.c_str());
        EXPECT_EQ(RestoreVmChain(restored.get(), ia.data(), static_cast<uint32_t>(ia.size())), ia.size());
        LoadScriptFuncTable(restored.get(), "probe.fnc", kProbeHandlers);
        EXPECT_TRUE(Save(restored.get()) == ia) << "the restored image is the saved one";
        fast = std::move(restored);
      }
      if (slow->state != kVmRunning && fast->state != kVmRunning) break;
    }
    EXPECT_EQ(fast->state, kVmStopped) << "the script ran to its end";
    EXPECT_EQ(slow->state, kVmStopped);
    return {calls, warnings};
  }
};

// The loop of the benchmark, yielding every 7th pass so that frames (and a save) fall inside it.
TEST_F(TranslatedTest, ArithmeticAndCallLoopWithYields) {
  const Totals t = Compare(R"(
 lref 0
 int 0
 op []
 int 0
 op =
 op discard
 lref 1
 int 0
 op []
 int 0
 op =
 op discard
 while END
COND:
 lref 0
 int 0
 op []
 int 60
 op <
 whiletest
 lref 1
 int 0
 op []
 lref 0
 int 0
 op []
 int 3
 op *
 int 7
 op %
 op +=
 op discard
 lref 0
 int 0
 op []
 call 6
 op discard
 lref 2
 int 0
 op []
 lref 0
 int 0
 op []
 call 6
 op =
 op discard
 lref 3
 int 0
 op []
 lref 2
 int 0
 op []
 call 7
 op +=
 op discard
 lref 0
 int 0
 op []
 int 7
 op %
 op not
 if NOYIELD NOYIELD
 iftest
 lref 1
 int 0
 op []
 int 5
 int 6
 int 7
 op *
 op +
 op -
 call 130
NOYIELD:
 lref 0
 int 0
 op []
 op ++
 op discard
 goto COND
END:
 lref 1
 int 0
 op []
 call 128
 op discard
 end
)",
          40, 4);
  EXPECT_EQ(t.calls, 10u) << "nine yields inside the loop and the result";
}

// Every kind of block, floats, strings, globals-free slow forms, a waiting call and warnings.
TEST_F(TranslatedTest, BlocksFloatsStringsWaitsAndWarnings) {
  const Totals t = Compare(R"(
 for FEND F0 F1 FSTEP
F0:
 lref 2
 int 1
 op []
 int 0
 op =
 op discard
F1:
 lref 2
 int 1
 op []
 int 12
 op <
 fortest
FSTEP:
 lref 2
 int 1
 op []
 op ++
 op discard
 lref 2
 int 1
 op []
 int 3
 op %
 switch SEND 0:C0 1:C1 default:CD
 switchtest
C0:
 lref 27
 int 0
 op []
 float 0.5
 op +=
 op discard
 break
C1:
 lref 2
 int 1
 op []
 int 5
 op >
 if ELSE IEND
 iftest
 lref 3
 int 2
 op []
 int 1
 op +=
 op discard
 continue
ELSE:
 else
 lref 3
 int 3
 op []
 int 2
 op -=
 op discard
IEND:
 break
CD:
 str "x"
 str "y"
 op +
 call 128
 op discard
 lref 2
 int 1
 op []
 int 0
 op /
 op discard
 lref 2
 int 20
 op []
 op discard
 lref 2
 int 1
 op []
 call 131
 op discard
SEND:
 goto F1
FEND:
 lref 27
 int 0
 op []
 call 128
 op discard
 lref 3
 int 2
 op []
 op neg
 call 128
 op discard
 end
)",
          80, 9);
  EXPECT_GE(t.calls, 10u);
  EXPECT_GT(t.warnings, 4u);
}

// Runs of integer statements done in registers: divisions by constants at their edges, chained
// and compound stores, values left for a call, a block that ends inside a run, a goto into a
// test, the stack filling up inside runs; each with yields so that frames and a save fall inside.
TEST_F(TranslatedTest, IntegerRunsMatchTheInterpreter) {
  const std::string i = " lref 0\n int 0\n op []\n";
  const std::string j = " lref 1\n int 0\n op []\n";
  const std::string k = " lref 2\n int 3\n op []\n";
  const std::string yield = " int 0\n call 130\n";
  struct Case {
    const char* name;
    std::string source;
  };
  const Case cases[] = {
      {"divisions by constants",
       j + " int -2147483648\n op =\n op discard\n" + k + j + " int -1\n op /\n op =\n op discard\n" + yield + k +
           j + " int -1\n op %\n op +=\n op discard\n" + k + " int 3\n op /=\n op discard\n" + k +
           " int -7\n op %=\n op discard\n" + yield + k + " int 0\n op /=\n op discard\n" + k + " int 0\n op %\n" +
           " call 128\n op discard\n" + k + j + " op -\n int 5\n op *\n int 9\n op &\n int 64\n op |\n call 128\n" +
           " op discard\n end\n"},
      {"chained stores and comparisons",
       i + j + " int 5\n op =\n op =\n op discard\n" + yield + k + i + j + " op ==\n" + i + " int 4\n op >\n op ||\n" +
           j + " op !=\n op &&\n op =\n op discard\n" + k + " op neg\n call 128\n op discard\n" + i + " int 3\n" +
           " op <=\n" + j + " int 5\n op >=\n op -\n call 128\n op discard\n end\n"},
      {"values left for a call",
       i + " int 9\n op =\n op discard\n" + i + " int 2\n op *\n" + j + i + " int 1\n op +\n call 129\n" +
           " op discard\n" + yield + i + " int 3\n op -\n" + j + " int 4\n op +\n" + i + " call 129\n end\n"},
      {"a block that ends inside a run",
       " for FEND F0 F1 FSTEP\nF0:\n" + i + " int 0\n op =\n op discard\nF1:\n" + i + " int 6\n op <\n fortest\n" +
           "FSTEP:\n" + i + " op ++\n op discard\n" + i + " int 2\n op %\n if E E\n iftest\n" + j + " int 7\n" +
           " op +=\n op discard\nE:\n" + j + " int 3\n op *=\n op discard\n" + yield + j + " call 128\n op discard\n" +
           " goto F1\nFEND:\n" + j + " int 1\n op -\n call 128\n op discard\n end\n"},
      {"a goto into a test, else branches",
       " while END\nC:\n" + i + " int 9\n op <\n whiletest\n" + i + " int 3\n op %\n if ELSE IEND\n iftest\n" + k +
           i + " op +=\n op discard\nELSE:\n else\n" + k + " int 2\n op -=\n op discard\nIEND:\n" + yield + i +
           " op ++\n op discard\n goto C\nEND:\n" + k + " call 128\n op discard\n end\n"},
      {"blocks that end at a goto and at a call",
       " while END\nC:\n" + i + " int 8\n op <\n whiletest\n" + i + " op ++\n op discard\n" + i + " int 2\n op %\n" +
           " if X X\n iftest\n" + k + " op ++\n op discard\nX:\n goto Y\nY:\n" + i + " int 3\n op %\n if Z Z\n" +
           " iftest\n" + j + " int 5\n op +=\nZ:\n call 130\n" + yield + " goto C\nEND:\n" + k + j +
           " op +\n call 128\n op discard\n end\n"},
      {"the stack filling up inside runs",
       " while END\nC:\n" + i + " int 300\n op <\n whiletest\n int 1\n" + j + " op ++\n op discard\n" + i +
           " int 50\n op %\n op not\n if N N\n iftest\n" + yield + "N:\n" + i + " op ++\n op discard\n goto C\nEND:\n" +
           j + " call 128\n op discard\n end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Totals t = Compare(c.source, 40, 2);
    EXPECT_GT(t.calls, 1u);
  }
}

// Remainders by constants inside runs, for dividends and divisors at the edges of the integer
// range and of either sign.
TEST_F(TranslatedTest, RemaindersByConstantsMatchTheInterpreter) {
  const std::string j = " lref 1\n int 0\n op []\n";
  const std::string k = " lref 2\n int 3\n op []\n";
  const char* const dividends[] = {"-2147483648", "2147483647", "-2147483647", "-1", "0", "1", "13", "-13",
                                   "1000000007", "-999999999"};
  const char* const divisors[] = {"7", "-7", "1", "-1", "2", "-2", "3", "1000003", "65536", "2147483647",
                                  "-2147483647", "-2147483648"};
  std::string source;
  for (const char* a : dividends) {
    source += j + " int " + a + "\n op =\n op discard\n";
    for (const char* d : divisors) source += k + j + " int " + d + "\n op %\n op =\n call 128\n op discard\n";
    source += k + " int -5\n op %=\n op discard\n int 0\n call 130\n";
  }
  source += " end\n";
  const Totals t = Compare(source, 20, 3);
  EXPECT_EQ(t.calls, std::size(dividends) * (std::size(divisors) + 1));  // with the yields
}

// A built-in defined with an integer result that stops the frame in the middle of an expression:
// its result stays pushed, and the drop behind it comes next frame.
TEST_F(TranslatedTest, BuiltinThatStopsTheFrameKeepsItsResult) {
  std::string table = kBuiltinTable;
  table.replace(table.find("3 Yield none -"), 14, "3 Yield int -");
  WriteFnc(folder_, "VKScriptFunc.fnc", table.c_str());
  const Totals t = Compare(" int 40\n int 2\n call 3\n op discard\n op +\n call 128\n op discard\n"
                           " lref 0\n int 0\n op []\n int 3\n call 3\n op discard\n op =\n call 128\n op discard\n end\n",
                           10, 1);
  EXPECT_EQ(t.calls, 2u);
}

// The definitions of a built-in called inside a run change while the script runs: written over
// directly, and read again from a table; both ways the calls follow the definitions as they are.
TEST_F(TranslatedTest, BuiltinDefinitionsChangingUnderARun) {
  std::string table = kBuiltinTable;
  table.replace(table.find("6 ToInt int any"), 15, "6 ToInt none any");
  WriteFnc(folder_, "other.fnc", table.c_str());
  const std::string i = " lref 0\n int 0\n op []\n";
  const std::string source = " while END\nC:\n" + i + " int 12\n op <\n whiletest\n" + i + " int 5\n op *\n call 6\n" +
                             " op discard\n" + i + " int 3\n op -\n call 130\n" + i + " op ++\n op discard\n goto C\n" +
                             "END:\n end\n";
  const Totals t = Compare(source, 20, 7, [&](int frame) {
    if (frame == 3) gScriptFuncDefs[6].argc = 0;
    if (frame == 6) {
      ScriptVM reader;
      InitScriptVm(&reader);
      SetScriptDir(&reader, folder_.c_str(), static_cast<uint32_t>(folder_.size()));
      EXPECT_EQ(LoadScriptFuncTable(&reader, "other.fnc", nullptr), 1);
      DestroyScriptVm(&reader);
    }
    if (frame == 9) gScriptFuncDefs[6].retType = static_cast<uint32_t>(kTypeInt);
  });
  EXPECT_EQ(t.calls, 12u);
}

}  // namespace
}  // namespace scripttest
