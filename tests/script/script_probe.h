// Probe handlers for running assembled scripts: each call is recorded with its frame and its
// arguments, and the definition files that give the built-ins and the probes their ids.
#pragma once
#include <string>
#include <vector>

#include "script_fixture.h"

namespace scripttest {

// The definitions of the machine's own ids and the built-ins ("VKScriptFunc.fnc").
inline const char kBuiltinTable[] =
    "0 SLOAD none str,int\n"
    "1 CallFile none str,int\n"
    "2 CallEntry none int\n"
    "3 Yield none -\n"
    "4 print none any\n"
    "5 Nop none -\n"
    "6 ToInt int any\n"
    "7 ToFloat float any\n"
    "8 Random int int\n"
    "9 Sin float float\n"
    "10 Cos float float\n"
    "11 Tan float float\n"
    "12 Asin float float\n"
    "13 Acos float float\n"
    "14 Atan float float\n"
    "15 Atan2 float float,float\n"
    "16 Pow float float,float\n"
    "17 Sqrt float float\n"
    "18 GetTime int -\n"
    "20 NoBuiltin int -\n";

// The probes' definitions ("probe.fnc"), bound from id 128 in this order.
inline const char kProbeTable[] =
    "128 Probe int any\n"
    "129 Probe3 none any,any,any\n"
    "130 ProbeYield none any\n"
    "131 ProbeWait int int,any\n"
    "132 ProbeConv none int,float,str \"-\" \"-\" \"dflt\"\n"
    "133 ProbeStr str -\n"
    "134 ProbeFloat float -\n"
    "135 Unbound int any\n";

enum ProbeId { kProbe = 128, kProbe3, kProbeYield, kProbeWait, kProbeConv, kProbeStr, kProbeFloat, kUnbound };

struct ProbeCall {
  int frame;
  int id;
  std::string args;  // "i:1 f:2.500000 s:text"
  int depth;         // the calling machine's open blocks
  std::string script;
};

inline int gProbeFrame = 0;
inline std::vector<ProbeCall> gProbeCalls;

inline std::string ShowArgs(const ScriptCallBlock* b, int n) {
  std::string out;
  for (int j = 0; j < n; ++j) {
    const ScriptValue& v = b->arg[j];
    if (!out.empty()) out += ' ';
    if (v.type == kTypeString) {
      out += std::string("s:") + (v.str ? v.str : "(none)");
    } else if (v.type == kTypeFloat) {
      out += "f:" + std::to_string(v.f);
    } else {
      out += "i:" + std::to_string(v.i);
    }
  }
  return out;
}

inline void Record(const ScriptCallBlock* b, int id, int n) {
  gProbeCalls.push_back({gProbeFrame, id, ShowArgs(b, n), b->vm ? b->vm->depth : -1, b->vm ? b->vm->name : ""});
}

inline int32_t Probe(ScriptCallBlock* b) {
  Record(b, kProbe, 1);
  b->retInt = static_cast<int32_t>(static_cast<uint32_t>(b->arg[0].i) * 10u);  // wraps, as large arguments need
  return 0;
}
inline int32_t Probe3(ScriptCallBlock* b) {
  Record(b, kProbe3, 3);
  return 0;
}
inline int32_t ProbeYield(ScriptCallBlock* b) {
  Record(b, kProbeYield, 1);
  return 1;
}
// Waits arg 0 frames (again set), then answers 77.
inline int32_t ProbeWait(ScriptCallBlock* b) {
  Record(b, kProbeWait, 2);
  if (!b->firstDone) {
    b->firstDone = 1;
    b->retInt = 0;
  }
  b->retInt += 1;  // the number of calls so far
  b->again = b->retInt < b->arg[0].i;
  if (!b->again) b->retInt = 77;
  return 1;
}
inline int32_t ProbeConv(ScriptCallBlock* b) {
  Record(b, kProbeConv, 3);
  return 0;
}
inline int32_t ProbeStr(ScriptCallBlock* b) {
  Record(b, kProbeStr, 0);
  std::free(b->retStr);
  b->retStr = DupTestString("answer");
  return 0;
}
inline int32_t ProbeFloat(ScriptCallBlock* b) {
  Record(b, kProbeFloat, 0);
  b->retFloat = 0.5f;
  return 0;
}

inline const ScriptFunc kProbeHandlers[] = {Probe, Probe3, ProbeYield, ProbeWait, ProbeConv, ProbeStr, ProbeFloat,
                                            nullptr};

// A fixture whose folder holds the definition files; scripts are assembled into it and run
// frame by frame.
class RunTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    gProbeFrame = 0;
    gProbeCalls.clear();
    WriteFnc(folder_, "VKScriptFunc.fnc", kBuiltinTable);
    WriteFnc(folder_, "probe.fnc", kProbeTable);
  }
  // Loads name into a new machine with the probes bound and starts the entry.
  VmPtr Start(const std::string& name, uint32_t entry = 0) {
    VmPtr vm = NewVm(folder_.c_str());
    LoadScriptFile(vm.get(), name.c_str());
    LoadScriptFuncTable(vm.get(), "probe.fnc", kProbeHandlers);
    StartScriptEntry(vm.get(), entry, 0);
    return vm;
  }
  // A source without entries starts at its first line as entry 0.
  static std::string WithEntry(const std::string& source) {
    return source.find(".entry") == std::string::npos ? ".entry 0 start_\nstart_:\n" + source : source;
  }
  void Program(const std::string& name, const std::string& source) { Assemble(folder_, name, WithEntry(source)); }
  VmPtr Run(const std::string& source, uint32_t entry = 0, int frames = 1) {
    Program("t", source);
    VmPtr vm = Start("t", entry);
    Frames(vm.get(), frames);
    return vm;
  }
  static void ResetProbes() {
    gProbeFrame = 0;
    gProbeCalls.clear();
  }
  void Frames(ScriptVM* vm, int n) {
    for (int k = 0; k < n; ++k) {
      ++gProbeFrame;
      RunScript(vm);
    }
  }
  // The probes' arguments in call order, as "frame:args".
  static std::vector<std::string> Trace() {
    std::vector<std::string> out;
    for (const ProbeCall& c : gProbeCalls) out.push_back(std::to_string(c.frame) + ":" + c.args);
    return out;
  }
  std::string folder_ = "bnr";
};

using Strings = std::vector<std::string>;

}  // namespace scripttest
