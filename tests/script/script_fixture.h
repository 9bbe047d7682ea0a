// Shared set-up of the script machine tests: a private game folder as the current folder, files
// written into it, machines on the heap, and the warnings shown meanwhile.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lib/script_asm.h"
#include "lib/script_tables.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "script/globals.h"
#include "script/vm.h"
#include "support/testsupport.h"

namespace scripttest {

struct VmDeleter {
  void operator()(ScriptVM* vm) const { DeleteScriptVm(vm, 1); }
};
using VmPtr = std::unique_ptr<ScriptVM, VmDeleter>;

inline VmPtr NewVm(const char* dir = "bnr") {
  VmPtr vm(new ScriptVM);
  InitScriptVm(vm.get());
  SetScriptDir(vm.get(), dir, static_cast<uint32_t>(std::strlen(dir)));
  return vm;
}

// A heap string as the machine owns them (std::malloc).
inline char* DupTestString(const char* s) {
  char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  std::strcpy(p, s);
  return p;
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline void PutWord(std::vector<uint8_t>* out, uint32_t w) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(w >> (8 * i)));
}

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
    std::filesystem::create_directories(dir_ / "bnr");
    plat::SetScriptedMessageBoxAnswers({});
    plat::ClearShownMessageBoxes();
    ResetShared();
  }
  void TearDown() override {
    ResetShared();
    cwd_.reset();
  }
  static void ResetShared() {
    FreeScriptFuncDefs();
    std::memset(gScriptHandlers, 0, sizeof(gScriptHandlers));
    VKS_ReleaseGlobal(1);
    gGlobalVarCount = 0;
  }

  // A file in a folder of the game folder.
  void Write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& data) {
    std::filesystem::create_directories(dir_ / folder);
    ASSERT_TRUE(kvtest::WriteBytes(dir_ / (folder + "/" + name), data));
  }
  void WriteText(const std::string& folder, const std::string& name, const std::string& text) {
    Write(folder, name, Bytes(text));
  }
  // Assembles source into folder/name.bnr and .txt (a script without strings gets a table of one
  // empty field, since an empty table file cannot be read).
  void Assemble(const std::string& folder, const std::string& name, const std::string& source) {
    AssembledScript s;
    std::string error;
    ASSERT_TRUE(AssembleScript(source, &s, &error)) << error;
    if (s.txt.empty()) s.txt.push_back(',');
    Write(folder, name + ".bnr", s.bnr);
    Write(folder, name + ".txt", s.txt);
  }
  // A ".fnc" from the readable table form.
  void WriteFnc(const std::string& folder, const std::string& name, const std::string& table) {
    std::vector<uint8_t> fnc;
    std::string error;
    ASSERT_TRUE(BuildFncFromTable(table, &fnc, &error)) << error;
    Write(folder, name, fnc);
  }
  void WriteVrb(const std::string& folder, const std::string& table) {
    std::string vrb, error;
    ASSERT_TRUE(BuildVrbFromTable(table, &vrb, &error)) << error;
    WriteText(folder, "Global.vrb", vrb);
  }

  // Texts (UTF-8) of the boxes shown since the last call.
  std::vector<std::string> TakeWarnings() {
    std::vector<std::string> out;
    for (const plat::ShownMessageBox& box : plat::ShownMessageBoxes()) out.push_back(box.text);
    plat::ClearShownMessageBoxes();
    return out;
  }
  // True when one of the boxes shown since the last call holds the text.
  bool Warned(const std::string& utf8Part) {
    bool found = false;
    for (const std::string& t : TakeWarnings()) found = found || t.find(utf8Part) != std::string::npos;
    return found;
  }

  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
};

}  // namespace scripttest
