// The script host: the game's root machine, its start at an entry, its save into a slot file and
// its restore from one.
#include "scene/script_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "platform/text.h"
#include "resource/files.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"
#include "script/globals.h"

ScriptVM* gScriptVm = nullptr;

namespace {

constexpr uint32_t kGameScriptFolderLength = 9;
constexpr uint32_t kSavedChildLevels = 4;
constexpr const char* kGameFuncFile = "VKScriptFuncEx.fnc";

const ScriptFunc* gCommandTable = nullptr;

void ReleaseMachine() {
  if (!gScriptVm) return;
  DeleteScriptVm(gScriptVm, 1);
  gScriptVm = nullptr;
}

ScriptVM* NewMachine() {
  ScriptVM* vm = new ScriptVM;
  InitScriptVm(vm);
  return vm;
}

void LoadGameGlobals() { VKS_LoadGlobal(nullptr, kGameScriptFolder, kGameScriptFolderLength, 0, 0); }

uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

ScriptVM* Innermost() {
  ScriptVM* vm = gScriptVm;
  while (vm && vm->child) vm = vm->child;
  return vm;
}

}  // namespace

void SetGameCommandTable(const ScriptFunc* table) { gCommandTable = table; }
const ScriptFunc* GetGameCommandTable() { return gCommandTable; }

int32_t StartGameScript(const char* name, int32_t entry) {
  ResetScriptWait();  // a wait cut short by the return to the title does not carry over
  ReleaseMachine();
  gScriptVm = NewMachine();
  LoadGameGlobals();
  if (gSettings.gvflagWindow) OpenGlobalDialog();
  SetScriptDir(gScriptVm, kGameScriptFolder, kGameScriptFolderLength);
  LoadScriptFile(gScriptVm, name);
  SetCurrentScript(name);
  LoadScriptFuncTable(gScriptVm, kGameFuncFile, gCommandTable);
  return StartScriptEntry(gScriptVm, static_cast<uint32_t>(entry), 0);
}

ScriptVM* PrepareGameScript(const uint8_t* block, uint32_t length, uint32_t* chainLength) {
  // The new chain is built beside the running game, which stays until the image has proved sound.
  ScriptVM* vm = NewMachine();
  SetScriptDir(vm, kGameScriptFolder, kGameScriptFolderLength);
  LoadScriptFuncTable(vm, kGameFuncFile, gCommandTable);
  const uint32_t used = RestoreVmChain(vm, block, length);
  const bool globalsThere = used != 0 && length - used >= 8 && GetU32(block + used) <= length - used;
  if (!globalsThere) {
    if (used != 0) WarningBox(nullptr, "%s", SJIS("グローバル変数のセーブデータが壊れています。"));
    DeleteScriptVm(vm, 1);
    return nullptr;
  }
  *chainLength = used;
  return vm;
}

void AdoptGameScript(ScriptVM* vm, const uint8_t* block, uint32_t length, uint32_t used) {
  ReleaseMachine();
  gScriptVm = vm;
  ResetScriptWait();  // a slot saved mid-wait starts its wait afresh
  LoadGameGlobals();
  LoadGlobals(block + used, length - used);
  SetCurrentScript(GetInnermostScriptName(gScriptVm));
  if (gSettings.gvflagWindow) {
    OpenGlobalDialog();
    NotifyAllGlobals();
  }
}

void DiscardGameScript(ScriptVM* vm) {
  if (vm) DeleteScriptVm(vm, 1);
}

int32_t RestoreGameScript(const uint8_t* block, uint32_t length) {
  uint32_t used = 0;
  ScriptVM* vm = PrepareGameScript(block, length, &used);
  if (!vm) return 0;
  AdoptGameScript(vm, block, length, used);
  return 1;
}

namespace {
// The two images of the running game, each warned when it cannot be made (size 0).
struct GameImages {
  uint8_t* chain = nullptr;
  uint8_t* globals = nullptr;
  uint32_t chainSize = 0;
  uint32_t globalsSize = 0;
  ~GameImages() {
    std::free(chain);
    std::free(globals);
  }
};

bool TakeGameImages(GameImages* images) {
  if (!gScriptVm) {
    WarningBox(nullptr, "%s", SJIS("スクリプトがないため、セーブできません。超異常。"));
    return false;
  }
  images->chainSize = SaveVmChain(gScriptVm, &images->chain, kSavedChildLevels);
  if (images->chainSize == 0) WarningBox(nullptr, "%s", SJIS("スクリプト本体のセーブ失敗。"));
  images->globalsSize = SaveGlobals(&images->globals);
  if (images->globalsSize == 0) WarningBox(nullptr, "%s", SJIS("スクリプト、GlobalFlagのセーブ失敗。"));
  return true;
}
}  // namespace

int32_t BuildGameScriptImages(std::vector<uint8_t>* out) {
  GameImages images;
  if (!TakeGameImages(&images) || images.chainSize == 0 || images.globalsSize == 0) return 0;
  out->insert(out->end(), images.chain, images.chain + images.chainSize);
  out->insert(out->end(), images.globals, images.globals + images.globalsSize);
  return 1;
}

int32_t SaveGameScript(const char* path) {
  GameImages images;
  if (!TakeGameImages(&images) || images.chainSize == 0) return 0;
  if (AppendToFile(path, images.chain, images.chainSize) != images.chainSize) {
    WarningBox(nullptr, "%s", SJIS("追記失敗。スクリプト本体。"));
    return 0;
  }
  // Only behind a whole chain image: the globals must never land where the chain belongs.
  if (images.globalsSize == 0) return 0;
  if (AppendToFile(path, images.globals, images.globalsSize) != images.globalsSize) {
    WarningBox(nullptr, "%s", SJIS("追記失敗。GlobalFlag。"));
    return 0;
  }
  return 1;
}

void DestroyGameScript() { ReleaseMachine(); }

int32_t SetStartScriptName(const char* name) {
  std::snprintf(gCurrentScriptName, sizeof(gCurrentScriptName), "%s", name ? name : "");
  return 1;
}

int32_t InvokeGameScriptFile(const char* name, int32_t entry) {
  ScriptVM* vm = Innermost();
  if (!vm) return 0;
  ScriptCallBlock block{};
  block.arg[0].type = kTypeString;
  std::string text = name ? name : "";  // whole: a name too long is refused by the loader
  block.arg[0].str = text.data();
  block.arg[1].i = entry;
  return InvokeScriptFile(vm, &block);
}

int32_t InvokeGameScriptEntry(int32_t entry) {
  ScriptVM* vm = Innermost();
  if (!vm) return 0;
  ScriptCallBlock block{};
  block.arg[0].i = entry;
  return InvokeScriptEntry(vm, &block);
}
