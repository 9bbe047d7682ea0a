// The files that must survive the end of the process at any moment: "Sys.sav" and the two settings
// files under kill -9 in the middle of their writes, and under a full small file system.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testhooks.h"
#include "scene/system_save.h"
#include "support/testsupport.h"

namespace {

// Generation g of everything written: every volume and variable 0 carry g, so a file that mixes
// two generations shows two different values.
void SetGeneration(int32_t g) {
  gSettings.allVolume = g;
  gSettings.bgmVolume = g;
  gSettings.seVolume = g;
  gSettings.voiceVolume = g;
  gSettings.winAlpha = g;
  gSettings.vsync = g & 1;
  gSettings.renderTarget = g & 1;
  gWindowWidth = 800 + g;
  gWindowHeight = 450 + g;
  for (int32_t i = 0; i < kSysVarCount; ++i) gSystemVariables[i] = i == 99 ? 0 : static_cast<uint32_t>(g);
  std::memset(gReadFlags, g, sizeof gReadFlags);
}

void WriteGeneration(const std::string& folder, int32_t g) {
  SetGeneration(g);
  SaveSettings(folder.c_str());
  SaveReadFlags();
  SaveSystemVariables();
}

// The generation each file holds, or -1 when it mixes generations (or is missing or cut).
int32_t SystemIniGeneration(const std::string& folder) {
  const std::string file = folder + "/SYSTEM.ini";
  const char* keys[] = {"all_vol", "bgm_vol", "se_vol", "voice_vol", "win_alpha"};
  int32_t g = -2;
  for (const char* key : keys) {
    const int32_t v = plat::GetProfileInt("DEFAULT", key, -1, file.c_str());
    if (g != -2 && v != g) return -1;
    g = v;
  }
  // The last key must be there too: a cut file lacks it.
  return plat::GetProfileInt("DEFAULT", "window_y", -99999, file.c_str()) == -99999 ? -1 : g;
}

int32_t D3dIniGeneration(const std::string& folder) {
  const std::string file = folder + "/D3D.ini";
  const int32_t w = plat::GetProfileInt("DEFAULT", "WIN_SIZE_W", -1, file.c_str()) - 800;
  const int32_t h = plat::GetProfileInt("DEFAULT", "WIN_SIZE_H", -1, file.c_str()) - 450;
  const int32_t vsync = plat::GetProfileInt("DEFAULT", "VSYNC", -1, file.c_str());
  return (w == h && vsync == (w & 1)) ? w : -1;
}

// The read block and the variable block are written one after the other (two replacements of
// the file), so each block by itself is of one generation; the two may differ.
int32_t SysSaveReadGeneration(const std::string& folder) {
  const std::vector<uint8_t> f = kvtest::ReadBytes(folder + "/Sys.sav");
  if (f.size() != kSysSaveSize) return -1;
  for (uint32_t i = 0; i < kReadFlagsSize; ++i) {
    if (f[i] != f[0]) return -1;
  }
  return f[0];
}

int32_t SysSaveVariableGeneration(const std::string& folder) {
  const std::vector<uint8_t> f = kvtest::ReadBytes(folder + "/Sys.sav");
  if (f.size() != kSysSaveSize) return -1;
  const uint8_t g = f[kSysVarOffset];
  for (int32_t i = 0; i < kSysVarCount; ++i) {
    if (i != 99 && f[kSysVarOffset + 4 * i] != g) return -1;
  }
  return g;
}

std::vector<std::string> Leftovers(const std::string& folder) {
  std::vector<plat::DirEntry> entries;
  std::vector<std::string> names;
  if (!plat::ListDirectory(folder.c_str(), &entries)) return names;
  for (const plat::DirEntry& e : entries) {
    if (e.name.rfind(".kv-write-", 0) == 0) names.push_back(e.name);
  }
  return names;
}

class CrashSafeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    plat::SetScreenSizeOverride(1920, 1080);
    plat::SetScriptedMessageBoxAnswers({});  // the full file system's warnings take their answer at once
    SetSysSavePath(dir_.path().c_str());
  }
  void TearDown() override { plat::SetScreenSizeOverride(0, 0); }
  kvtest::TempDir dir_;
};

// A child writes generation after generation and reports each through a pipe; the test kills it
// after a growing number of reports, so the kill lands at a different point of a write each time.
TEST_F(CrashSafeTest, KillDuringWritesLeavesEveryFileOldOrNew) {
  WriteGeneration(dir_.path(), 1);
  for (int round = 0; round < 24; ++round) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      for (int32_t g = 2;; g = g == 2 ? 3 : 2) {
        WriteGeneration(dir_.path(), g);
        const char done = 1;
        if (write(report[1], &done, 1) != 1) _exit(1);
      }
    }
    close(report[1]);
    char byte = 0;
    for (int n = 0; n < round % 3; ++n) ASSERT_EQ(read(report[0], &byte, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(report[0]);
    for (int32_t g : {SystemIniGeneration(dir_.path()), D3dIniGeneration(dir_.path()),
                      SysSaveReadGeneration(dir_.path()), SysSaveVariableGeneration(dir_.path())}) {
      EXPECT_TRUE(g == 1 || g == 2 || g == 3) << "round " << round << ": a file holds a mix (" << g << ")";
    }
    // The next start removes what the killed write left.
    plat::RemoveLeftoverWriteFiles(dir_.path().c_str());
    EXPECT_TRUE(Leftovers(dir_.path()).empty()) << "round " << round;
  }
}

// In a mount namespace of its own, a 4 MiB file system holds one system save and the settings;
// filled up, the next writes fail and the old files stay byte for byte.
TEST_F(CrashSafeTest, AFullFileSystemKeepsTheOldFiles) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
    mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    if (mount("kvtest", dir_.path().c_str(), "tmpfs", 0, "size=4m") != 0) _exit(77);
    WriteGeneration(dir_.path(), 1);
    const std::vector<uint8_t> sys = kvtest::ReadBytes(dir_ / "Sys.sav");
    const std::string system = kvtest::ReadText(dir_ / "SYSTEM.ini"), d3d = kvtest::ReadText(dir_ / "D3D.ini");
    if (sys.size() != kSysSaveSize || system.empty() || d3d.empty()) _exit(2);
    FILE* filler = std::fopen((dir_ / "filler").c_str(), "wb");
    if (!filler) _exit(3);
    static const char block[4096] = {};
    while (std::fwrite(block, 1, sizeof block, filler) == sizeof block) {
    }
    std::fclose(filler);
    WriteGeneration(dir_.path(), 2);
    if (kvtest::ReadBytes(dir_ / "Sys.sav") != sys) _exit(4);
    if (kvtest::ReadText(dir_ / "SYSTEM.ini") != system) _exit(5);
    if (kvtest::ReadText(dir_ / "D3D.ini") != d3d) _exit(6);
    if (!Leftovers(dir_.path()).empty()) _exit(7);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2 first write, 4 Sys.sav, 5 SYSTEM.ini, 6 D3D.ini changed, 7 leftovers";
}

}  // namespace
