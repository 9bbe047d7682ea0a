// Fuzz target: the translated dispatch loop against the word-by-word interpreter. The input picks
// a program of pushes, operators, built-in calls and blocks whose tests follow them at once (every
// jump leads forward, so that each frame ends); both ways run it frame by frame and must give the
// same warnings and state images.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/script_asm.h"
#include "lib/script_tables.h"
#include "platform/testhooks.h"
#include "script/vm_private.h"
#include "script_fuzz_common.h"

namespace {

const char kFuncs[] =
    "3 Yield none -\n4 print none any\n5 Nop none -\n6 ToInt int any\n7 ToFloat float any\n"
    "16 Pow float float,float\n20 NoBuiltin int -\n";  // no Random, no GetTime: both ways must agree

const char* const kOperators[] = {"=",  "+=", "-=", "*=", "/=", "%=", "&=", "|=", "==", "<",   ">",
                                  "<=", ">=", "&&", "||", "!=", "+",  "-",  "*",  "/",  "%",   "&",
                                  "|",  "neg", "not", "++", "--", "[]", "discard"};

// The program of the input: statement k is chosen by two bytes; targets name later statements.
std::string Program(const uint8_t* data, size_t size) {
  const size_t n = size / 2 < 160 ? size / 2 : 160;
  std::string src = ".entry 0 s0\n";
  auto later = [&](size_t k, uint8_t b) { return "s" + std::to_string(k + 1 + b % (n - k)); };
  for (size_t k = 0; k < n; ++k) {
    const uint8_t op = data[2 * k], p = data[2 * k + 1];
    src += "s" + std::to_string(k) + ":\n";
    switch (op % 26) {
      case 0: case 1: case 2: src += " lref " + std::to_string(p % 56) + "\n int " + std::to_string(p % 18) + "\n op []\n"; break;
      case 3: src += " lref " + std::to_string(p % 56) + "\n"; break;
      case 4: case 5: src += " int " + std::to_string(static_cast<int>(p) - 100) + "\n"; break;
      case 6: src += " float " + std::to_string(static_cast<int>(p) / 7.0 - 9.0) + "\n"; break;
      case 7: src += " str \"t" + std::to_string(p % 4) + "\"\n"; break;
      case 8: src += " gref " + std::to_string(p % 3) + "\n"; break;
      case 9: case 10: case 11: case 12: case 13:
        src += std::string(" op ") + kOperators[p % (sizeof(kOperators) / sizeof(kOperators[0]))] + "\n";
        break;
      case 14: src += " call " + std::to_string(3 + p % 5) + "\n"; break;
      case 15: src += " call " + std::to_string(p % 2 ? 16 : 20) + "\n"; break;
      // A block's test right behind it, so that it reads that block's (later) targets.
      case 16: case 17: src += " if " + later(k, p) + " " + later(k, p >> 3) + "\n iftest\n"; break;
      case 18: src += " nop\n"; break;
      case 19: case 20: src += " while " + later(k, p) + "\n whiletest\n"; break;
      case 21: src += " switch " + later(k, p) + " 1:" + later(k, p >> 2) + " 2:" + later(k, p >> 4) + " default:" + later(k, p >> 5) + "\n switchtest\n"; break;
      case 22: src += " goto " + later(k, p) + "\n"; break;
      case 23: src += p % 5 ? " nop\n" : " end\n"; break;
      case 24: src += " imm " + std::to_string(p % 8) + " " + std::to_string(p % 3) + "\n"; break;
      default: src += " op discard\n"; break;
    }
  }
  src += "s" + std::to_string(n) + ":\n end\n";
  return src;
}

ScriptVM* Machine(const std::vector<uint8_t>& bnr) {
  auto* vm = new ScriptVM;
  InitScriptVm(vm);
  std::strcpy(vm->name, "fuzz");
  auto* code = static_cast<uint8_t*>(std::malloc(bnr.size() + 1));
  std::memcpy(code, bnr.data(), bnr.size());
  if (!ReadCodeHeader(vm, code, static_cast<uint32_t>(bnr.size()), "fuzz.bnr")) {
    std::free(code);
    return vm;
  }
  vm->code = code;
  vm->codeSize = static_cast<uint32_t>(bnr.size());
  vm->state = kVmStopped;
  StartScriptEntry(vm, 0, 0);
  return vm;
}

std::vector<uint8_t> Image(ScriptVM* vm) {
  uint8_t* p = nullptr;
  const uint32_t size = SaveVmChain(vm, &p, 0);
  std::vector<uint8_t> out(p, p + size);
  std::free(p);
  return out;
}

std::vector<std::string> Warnings() {
  std::vector<std::string> out;
  for (const plat::ShownMessageBox& b : plat::ShownMessageBoxes()) out.push_back(b.text);
  plat::ClearShownMessageBoxes();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  static bool defined = [] {
    std::vector<uint8_t> fnc;
    std::string error;
    BuildFncFromTable(kFuncs, &fnc, &error);
    ReadFuncTableData(fnc.data(), fnc.size(), "fuzz.fnc", nullptr);
    return true;
  }();
  (void)defined;
  if (size < 2) return 0;
  AssembledScript s;
  std::string error;
  const std::string source = Program(data, size);
  // KV_FUZZ_SHOW: a failing input tells what it ran and where the two ways parted.
  const bool show = std::getenv("KV_FUZZ_SHOW") != nullptr;
  if (show) std::fprintf(stderr, "%s", source.c_str());
  if (!AssembleScript(source, &s, &error)) {
    if (show) std::fprintf(stderr, "assembler: %s\n", error.c_str());
    std::abort();
  }
  ScriptVM* fast = Machine(s.bnr);
  ScriptVM* slow = Machine(s.bnr);
  for (int frame = 0; frame < 64 && (fast->state == kVmRunning || slow->state == kVmRunning); ++frame) {
    SetScriptTranslation(true);
    RunScript(fast);
    const std::vector<std::string> a = Warnings();
    SetScriptTranslation(false);
    RunScript(slow);
    SetScriptTranslation(true);
    const std::vector<std::string> b = Warnings();
    const std::vector<uint8_t> ia = Image(fast), ib = Image(slow);
    if (a != b || ia != ib) {
      if (show) {
        std::fprintf(stderr, "frame %d: warnings %zu / %zu\n", frame, a.size(), b.size());
        for (size_t i = 0; i < ia.size() && i < ib.size(); ++i)
          if (ia[i] != ib[i]) {
            std::fprintf(stderr, "image byte %zu: %u / %u\n", i, ia[i], ib[i]);
            break;
          }
      }
      std::abort();
    }
  }
  DeleteScriptVm(fast, 1);
  DeleteScriptVm(slow, 1);
  return 0;
}
