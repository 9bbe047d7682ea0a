// The translated dispatch loop against the word-by-word interpreter: the same scripts run side by
// side frame by frame give the same probe calls, warnings and state images, also when one side
// is saved in the middle of a loop and goes on from its restored image.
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
  Totals Compare(const std::string& source, int frames, int saveAt) {
    Program("t", source);
    VmPtr fast = Start("t");
    VmPtr slow = Start("t");
    TakeWarnings();
    size_t calls = 0, warnings = 0;
    for (int f = 1; f <= frames; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      ++gProbeFrame;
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

}  // namespace
}  // namespace scripttest
