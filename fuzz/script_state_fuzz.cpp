// Fuzz target: a saved machine chain and globals image (RestoreVmChain + LoadGlobals), restored
// over small fixture scripts and run for one frame. Inputs whose first byte is odd patch a valid
// image (at the offset in bytes 1 to 4) so that the restore gets past its header checks.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/script_asm.h"
#include "lib/script_tables.h"
#include "platform/files.h"
#include "script/globals.h"
#include "script/vm.h"
#include "script_fuzz_common.h"

namespace {

// The fixture code holds no word 0 that a jump sub-code could follow, so that no image can make
// it loop: a restored frame always ends.
const char kRoot[] =
    ".header 99\n.entry 5 r\n.string \"pad\"\n.string \"child\"\n"
    "r: sref 1\n int 7\n call 1\n int 9\n call 4\n end\n";
const char kChild[] = ".header 99\n.entry 7 c\nc: int 7\n call 3\n end\n";
const char kFuncs[] = "1 CallFile none str,int\n3 Yield none -\n4 print none any\n";
const char kGlobals[] = "u8 a 1\ni16 b 2\ni32 c 3\nfloat d 4\nstr e \"five\"\n";

std::string gWork;
std::string gHome;
std::vector<uint8_t> gValid;

void WriteFile(const std::string& path, const void* data, size_t size) {
  std::ofstream f(path, std::ios::binary);
  f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteScript(const char* source, const char* name) {
  AssembledScript s;
  std::string error;
  if (!AssembleScript(source, &s, &error)) __builtin_trap();
  WriteFile(gWork + "/bnr/" + name + ".bnr", s.bnr.data(), s.bnr.size());
  WriteFile(gWork + "/bnr/" + name + ".txt", s.txt.data(), s.txt.size());
}

void Prepare() {
  static char made[] = "/tmp/kv-script-state-fuzz-XXXXXX";
  if (!mkdtemp(made)) __builtin_trap();
  gWork = made;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
  });
  std::filesystem::create_directories(gWork + "/bnr");
  WriteScript(kRoot, "t");
  WriteScript(kChild, "child");
  std::vector<uint8_t> fnc;
  std::string vrb, error;
  BuildFncFromTable(kFuncs, &fnc, &error);
  BuildVrbFromTable(kGlobals, &vrb, &error);
  WriteFile(gWork + "/bnr/VKScriptFunc.fnc", fnc.data(), fnc.size());
  WriteFile(gWork + "/bnr/Global.vrb", vrb.data(), vrb.size());

  gHome = plat::GetCurrentDirectory();
  plat::SetCurrentDirectory(gWork.c_str());
  ScriptVM* vm = new ScriptVM;
  InitScriptVm(vm);
  LoadScriptFile(vm, "t");
  StartScriptEntry(vm, 5, 0);
  RunScript(vm);  // the child waits behind its yield
  VKS_LoadGlobal(nullptr, "bnr", 3, 0, 1);
  uint8_t* chain = nullptr;
  uint8_t* globals = nullptr;
  uint32_t chainSize = SaveVmChain(vm, &chain, 4);
  uint32_t globalsSize = SaveGlobals(&globals);
  gValid.assign(chain, chain + chainSize);
  gValid.insert(gValid.end(), globals, globals + globalsSize);
  std::free(chain);
  std::free(globals);
  DeleteScriptVm(vm, 1);
  plat::SetCurrentDirectory(gHome.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scriptfuzz::Quiet();
  if (gWork.empty()) Prepare();
  std::vector<uint8_t> image;
  if (size >= 5 && (data[0] & 1)) {
    image = gValid;
    uint32_t at = (data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24) % image.size();
    size_t n = size - 5 < image.size() - at ? size - 5 : image.size() - at;
    std::memcpy(image.data() + at, data + 5, n);
    if (data[0] & 2) image.resize(at + n);  // cut behind the patch
  } else {
    image.assign(data, data + size);
  }
  plat::SetCurrentDirectory(gWork.c_str());
  static ScriptVM* root = [] {
    ScriptVM* vm = new ScriptVM;
    InitScriptVm(vm);
    return vm;
  }();
  const uint32_t length = static_cast<uint32_t>(image.size());
  const uint32_t used = RestoreVmChain(root, image.data(), length);
  if (used) {
    if (used > length) __builtin_trap();
    VKS_LoadGlobal(nullptr, "bnr", 3, 0, 1);
    LoadGlobals(image.data() + used, length - used);
    RunScript(root);
  }
  DestroyScriptVm(root);
  VKS_ReleaseGlobal(1);
  plat::SetCurrentDirectory(gHome.c_str());
  return 0;
}
