// Writing and loading a slot of a full scene (8 characters, 32 overlay layers, a chain of 4 script
// machines): time per call and bytes per slot, side by side with a plain whole-file write and read
// of the same number of bytes (the peer); the ratios come from the medians of alternating rounds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "core/globals.h"
#include "lib/native_files.h"
#include "lib/script_asm.h"
#include "lib/script_tables.h"
#include "menus/saveslot.h"
#include "platform/files.h"
#include "platform/testhooks.h"
#include "resource/files.h"
#include "resource/loader.h"
#include "scene/characters.h"
#include "scene/commands.h"
#include "scene/overlay_layers.h"
#include "scene/script_host.h"
#include "scene/system_save.h"
#include "script/vm.h"

namespace {

std::string Table(const char* name) {
  std::string text;
  kvtool::ReadTextFile(std::string(KV_SOURCE_DIR) + "/sample/script_cn/" + name, &text);
  return text;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

// The game folder: the sample's function files, globals, and a script whose entries call each
// other three deep and then wait (4 machines in the chain).
bool MakeGame(const std::string& folder) {
  std::filesystem::create_directories(folder + "/script_cn");
  std::filesystem::create_directories(folder + "/save");
  std::string error, vrb;
  std::vector<uint8_t> fnc;
  if (!BuildFncFromTable(Table("VKScriptFunc.txt"), &fnc, &error)) return false;
  WriteBytes(folder + "/script_cn/VKScriptFunc.fnc", fnc);
  if (!BuildFncFromTable(Table("VKScriptFuncEx.txt"), &fnc, &error)) return false;
  WriteBytes(folder + "/script_cn/VKScriptFuncEx.fnc", fnc);
  if (!BuildVrbFromTable("str GameTitle \"b\"\ni32 FLG_00 0\n", &vrb, &error)) return false;
  WriteBytes(folder + "/script_cn/Global.vrb", std::vector<uint8_t>(vrb.begin(), vrb.end()));
  const std::string source =
      ".fnc \"VKScriptFunc.fnc\"\n.fnc \"VKScriptFuncEx.fnc\"\n.string \"s\"\n"
      ".entry 0 e0\n.entry 1 e1\n.entry 2 e2\n.entry 3 e3\n"
      "e0: int 1\n call CallEntry\n end\ne1: int 2\n call CallEntry\n end\n"
      "e2: int 3\n call CallEntry\n end\ne3: int 1000000\n int 0\n int 1\n call AVG_Wait\n end\n";
  return AssembleScriptToFiles(source, folder + "/script_cn", "bench", &error);
}

// Every character slot and overlay layer in use.
void FillScene() {
  for (int32_t k = 0; k < kCharaSlotCount; ++k) {
    CharaSlot& c = gCharaSlots[k];
    c = CharaSlot{};
    c.inUse = 1;
    c.number = static_cast<int16_t>(k);
    c.pose = 1;
    c.alpha = 255;
  }
  for (int32_t i = 0; i < kOverlayLayerCount; ++i) {
    OverlayLayer& l = gOverlayLayers[i];
    l = OverlayLayer{};
    std::snprintf(l.fileName, sizeof l.fileName, "layer%02d.tga", i);
    std::snprintf(l.folder, sizeof l.folder, "gcn");
    l.active = 0;  // a record full of values that the load does not open again (no device here)
    l.visible = 1;
    l.alpha = 200;
    l.scale = 1.5f;
  }
}

}  // namespace

int main() {
  char made[] = "/tmp/kv-slot-bench-XXXXXX";
  const std::string folder = mkdtemp(made) ? made : "/tmp";
  if (!MakeGame(folder)) {
    std::fprintf(stderr, "saveslot_bench: cannot make the game folder\n");
    return 1;
  }
  plat::SetScriptedMessageBoxAnswers({});
  plat::SetCurrentDirectory(folder.c_str());
  std::snprintf(gSaveFolder, sizeof gSaveFolder, "%s/save", folder.c_str());
  SetSysSavePath(folder.c_str());
  BindGameCommands();
  if (StartGameScript("bench", 0) != 1) return 1;
  RunScript(gScriptVm);
  FillScene();
  std::printf("machines in the chain: %d\n", GetChildDepth(gScriptVm) + 1);
  if (WriteSaveSlot(7) != 1) return 1;
  const std::string slot = folder + "/save/save_07.sav";
  const uint32_t bytes = static_cast<uint32_t>(std::filesystem::file_size(slot));
  std::vector<uint8_t> same(bytes, 0x5A);
  const std::string peer = folder + "/save/peer.bin";

  const kvbench::PairMedians write = kvbench::AlternatingMedians(
      9, 5, [] { WriteSaveSlot(7); }, [&] { WriteWholeFile(peer.c_str(), same.data(), bytes); });
  const kvbench::PairMedians load = kvbench::AlternatingMedians(
      9, 5, [] { LoadSaveSlot(7, 0); },
      [&] {
        uint8_t* data = nullptr;
        LoadFileToHeap(peer.c_str(), &data);
        FreeFileBuffer(data);
      });
  std::printf("slot bytes: %u\n", bytes);
  std::printf("WriteSaveSlot %.3f ms, plain write %.3f ms, ratio %.2f\n", write.first * 1e3, write.second * 1e3,
              write.second > 0 ? write.first / write.second : 0.0);
  std::printf("LoadSaveSlot  %.3f ms, plain read  %.3f ms, ratio %.2f\n", load.first * 1e3, load.second * 1e3,
              load.second > 0 ? load.first / load.second : 0.0);
  DestroyGameScript();
  std::filesystem::remove_all(folder);
  return 0;
}
