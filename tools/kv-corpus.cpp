// kv-corpus: writes the starting corpus files of the fuzz targets for the tone curves, the INI
// profile layer and the system save, each made by the program's own writers (the settings
// write-back, the registry store, the system save), into FOLDER/<target>/.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "lib/native_files.h"
#include "platform/profile.h"
#include "platform/testhooks.h"
#include "scene/system_save.h"

namespace {

namespace fs = std::filesystem;

bool Put(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!kvtool::WriteFileBytes(folder + "/" + name, bytes)) {
    std::fprintf(stderr, "kv-corpus: cannot write %s/%s\n", folder.c_str(), name.c_str());
    return false;
  }
  return true;
}

std::vector<uint8_t> Read(const std::string& path) {
  std::vector<uint8_t> bytes;
  kvtool::ReadWholeFile(path, &bytes);
  return bytes;
}

void Le32(std::vector<uint8_t>* b, int32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Tone: the head (position, size, pitch, swap) and a curve file of each size.
bool ToneCorpus(const std::string& out) {
  struct Case {
    const char* name;
    int32_t x, y;
    uint8_t w, h, pitch, swap;
    int curves;
  } cases[] = {{"identity256", 0, 0, 7, 3, 0, 0, 1}, {"rgb768", 1270, 715, 15, 7, 4, 1, 3},
               {"master1280", -5, -5, 31, 31, 15, 0, 5}};
  bool ok = true;
  for (const Case& c : cases) {
    std::vector<uint8_t> b;
    Le32(&b, c.x);
    Le32(&b, c.y);
    b.insert(b.end(), {c.w, c.h, c.pitch, c.swap});
    for (int k = 0; k < c.curves; ++k) {
      for (int v = 0; v < 256; ++v) b.push_back(static_cast<uint8_t>(k == 0 ? v : 255 - v / (k + 1)));
    }
    ok = Put(out, c.name, b) && ok;
  }
  return ok;
}

// Profile: the settings files as the program writes them back, and a registry file of each kind
// of value, each behind the output-size byte.
bool ProfileCorpus(const std::string& out, const std::string& work) {
  plat::SetScreenSizeOverride(1280, 800);
  ResetSettings();
  LoadSettings(work.c_str());
  gSettings.bgmVolume = 256;
  gSettings.textSpeed = 0.5f;
  SaveSettings(work.c_str());
  const std::string registry = work + "/registry.ini";
  setenv("KV_REGISTRY_FILE", registry.c_str(), 1);
  const char* key = "SoftWare\\Vesk\\Kovarine -Ambrel-";
  const char dir[] = "/games/first/";
  const uint32_t word = 10;
  const uint8_t blob[3] = {1, 2, 0xFF};
  plat::RegistrySetValue(key, "InstallDir", plat::kRegString, dir, sizeof dir);
  plat::RegistrySetValue(key, "Count", plat::kRegDword, &word, sizeof word);
  plat::RegistrySetValue(key, nullptr, plat::kRegBinary, blob, sizeof blob);
  bool ok = true;
  const struct {
    const char* name;
    std::string file;
    uint8_t size;
  } files[] = {{"d3d", work + "/D3D.ini", 3}, {"system", work + "/SYSTEM.ini", 15}, {"registry", registry, 5}};
  for (const auto& f : files) {
    std::vector<uint8_t> b = {f.size};
    const std::vector<uint8_t> text = Read(f.file);
    if (text.empty()) {
      std::fprintf(stderr, "kv-corpus: %s was not written\n", f.file.c_str());
      return false;
    }
    b.insert(b.end(), text.begin(), text.end());
    ok = Put(out, f.name, b) && ok;
  }
  return ok;
}

// System save: the start of a file the program wrote (short: the rest reads as zeros), and one
// read block to be repeated over the whole file.
bool SysSaveCorpus(const std::string& out, const std::string& work) {
  SetSysSavePath(work.c_str());
  SetCurrentScript("1002");
  MarkMessageRead(0);
  MarkMessageRead(100);
  SetSystemVariableSaved(5, 0x01020304u);
  const std::vector<uint8_t> file = Read(work + "/Sys.sav");
  if (file.size() != kSysSaveSize) {
    std::fprintf(stderr, "kv-corpus: the system save was not written\n");
    return false;
  }
  std::vector<uint8_t> shortFile = {0};
  shortFile.insert(shortFile.end(), file.begin(), file.begin() + 1024);
  std::vector<uint8_t> repeated = {1};
  repeated.insert(repeated.end(), file.begin() + 512, file.begin() + 1024);
  return Put(out, "short", shortFile) && Put(out, "repeated-block", repeated);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: kv-corpus FOLDER   (writes FOLDER/graphics_tone_fuzz, platform_profile_fuzz, "
                         "scene_syssave_fuzz)\n");
    return argc == 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help")) ? 0 : 2;
  }
  plat::SetScriptedMessageBoxAnswers({});
  char made[] = "/tmp/kv-corpus-XXXXXX";
  if (!mkdtemp(made)) {
    std::perror("kv-corpus: work folder");
    return 1;
  }
  const std::string out = argv[1], work = made;
  const bool ok = ToneCorpus(out + "/graphics_tone_fuzz") && ProfileCorpus(out + "/platform_profile_fuzz", work) &&
                  SysSaveCorpus(out + "/scene_syssave_fuzz", work);
  std::error_code ec;
  fs::remove_all(work, ec);
  return ok ? 0 : 1;
}
