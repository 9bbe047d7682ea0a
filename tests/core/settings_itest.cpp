// The settings against real INI files: defaults on first start for several screens, the stored
// rules (halved floats, no clamping on read, fixed keys), the position clamp, the write-back
// order, the INI text layer and the registry layer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/files.h"
#include "platform/testhooks.h"
#include "support/testsupport.h"

namespace {

using kvtest::ReadText;
using kvtest::WriteText;

std::vector<std::string> KeysInOrder(const std::string& path) {
  std::vector<std::string> keys;
  for (const std::string& line : kvtest::SplitLines(ReadText(path))) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos && line[0] != ';') keys.push_back(line.substr(0, eq));
  }
  return keys;
}

std::string ValueOf(const std::string& path, const std::string& key) {
  const std::string text = "\n" + ReadText(path);
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return "<none>";
  const size_t from = at + key.size() + 2;
  size_t end = text.find_first_of("\r\n", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Starts every test from reset globals, a fixed 1920x1080 screen and an empty folder of its own.
// The screen override is process-wide too, so it is set back to 0 x 0 afterwards and does not
// reach the next test.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettings();
    plat::SetScreenSizeOverride(1920, 1080);
  }
  void TearDown() override { plat::SetScreenSizeOverride(0, 0); }
  kvtest::TempDir dir_;
};

TEST_F(SettingsTest, FirstStartDefaultsFollowTheScreen) {
  struct Case {
    int screenW, screenH;
    int32_t windowMode, width, height, x, y;
  };
  // The position centres the outer window (client plus the 20-pixel menu bar) in the screen.
  const Case cases[] = {
      {1920, 1080, 1, 1280, 720, 320, 170}, {1280, 800, 0, 1024, 576, 128, 102}, {1024, 768, 0, 800, 450, 112, 149},
      {1280, 720, 0, 1024, 576, 128, 62},   {1366, 768, 1, 1280, 720, 43, 14},
  };
  for (const Case& c : cases) {
    // The globals still hold the previous screen's result, so without this a case could pass or
    // fail on old values.
    ResetSettings();
    plat::SetScreenSizeOverride(c.screenW, c.screenH);
    LoadSettings(dir_.path().c_str());
    EXPECT_EQ(gWindowMode, c.windowMode) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(gWindowWidth, c.width) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(gWindowHeight, c.height) << c.screenW << "x" << c.screenH;
    // For 1366x768 the client is 1280x720, so x is (1366 - 1280) / 2 = 43 and y is (768 - 720 -
    // 20) / 2 = 14. On a 1280x720 screen that client plus the menu bar would not fit, and the
    // smaller 1024x576 gives x 128 and y 62.
    EXPECT_EQ(gWindowX, c.x) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(gWindowY, c.y) << c.screenW << "x" << c.screenH;
  }
  EXPECT_FALSE(plat::PathExists((dir_ / "D3D.ini").c_str()));  // reading creates nothing
}

TEST_F(SettingsTest, BuiltInDefaults) {
  // The folder is empty, so the values below come from the defaults alone.
  LoadSettings(dir_.path().c_str());
  EXPECT_EQ(gSettings.winAlpha, 207);
  EXPECT_EQ(gSettings.winAlphaVis, 134);
  EXPECT_EQ(gSettings.winDisp, 1);
  EXPECT_EQ(gSettings.yesNo, 1);
  EXPECT_EQ(gSettings.renderTarget, 1);
  EXPECT_EQ(gSettings.strechRect, 1);
  EXPECT_EQ(gSettings.allVolume, 195);
  EXPECT_EQ(gSettings.bgmVolume, 134);
  EXPECT_EQ(gSettings.autoMax, 137);
  EXPECT_EQ(gSettings.movLv, 1);
  EXPECT_EQ(gCharVoiceSwitches[9], 1);
  EXPECT_FLOAT_EQ(gSettings.textSpeed, 1.0f);
  EXPECT_EQ(gNextStart, 1);
  EXPECT_EQ(gDebugMouse, -1);
}

TEST_F(SettingsTest, StoredValuesAndTheirRules) {
  // Mixes valid, out-of-range and unknown entries with a comment line, so one load and save shows
  // how these are treated side by side.
  ASSERT_TRUE(WriteText(dir_ / "SYSTEM.ini",
                        "[DEFAULT]\n; the player's own note\nmsg_wait=3\nwait=0\nwindow_x=-50\nwindow_y=5000\n"
                        "debug_mouse=5\nbgm_vol=300\nforeign=kept\n"));
  ASSERT_TRUE(WriteText(dir_ / "D3D.ini", "[DEFAULT]\nStrechRect=0\nWIN_SIZE_W=1024\nWIN_SIZE_H=576\n"));
  LoadSettings(dir_.path().c_str());
  // The file holds twice the speed as a whole number: 3 / 2 = 1.5.
  EXPECT_FLOAT_EQ(gSettings.textSpeed, 1.5f);  // inside its range: kept as stored
  EXPECT_FLOAT_EQ(gSettings.effectSpeed, 0.0f);
  EXPECT_EQ(gSettings.bgmVolume, 134);  // outside 0..256: the default
  // The stored 0 has no effect: this key reads as 1 whatever the file says, and the save below
  // writes the 1 back.
  EXPECT_EQ(gSettings.strechRect, 1);
  EXPECT_EQ(gDebugMouse, -1);  // without the debug switch the stored value is ignored
  // The stored -50 is left of the screen and is raised to 0.
  EXPECT_EQ(gWindowX, 0);
  // That is 504; the menu bar's 20 pixels, which count when centring, are not subtracted here.
  EXPECT_EQ(gWindowY, 1080 - 576);  // lowered to the work area less the client height
  SaveSettings(dir_.path().c_str());
  const std::string system = dir_ / "SYSTEM.ini", d3d = dir_ / "D3D.ini";
  EXPECT_EQ(ValueOf(system, "msg_wait"), "3");
  EXPECT_EQ(ValueOf(system, "bgm_vol"), "134");
  EXPECT_EQ(ValueOf(system, "debug_mouse"), "-1");
  EXPECT_EQ(ValueOf(system, "window_x"), "0");
  // Saving replaces the values of known keys in place, so a key the program does not know and the
  // comment line both survive.
  EXPECT_EQ(ValueOf(system, "foreign"), "kept");
  EXPECT_NE(ReadText(system).find("; the player's own note"), std::string::npos);
  EXPECT_EQ(ValueOf(d3d, "StrechRect"), "1");
  EXPECT_EQ(ValueOf(d3d, "next_start"), "1");
}

TEST_F(SettingsTest, HalfStepTextSpeedRoundTrips) {
  ASSERT_TRUE(WriteText(dir_ / "SYSTEM.ini", "[DEFAULT]\nmsg_wait=1\n"));
  LoadSettings(dir_.path().c_str());
  // An odd stored value is the sensitive case: 1 / 2 must stay 0.5, because a speed cut to a whole
  // number would come back from the save as 0 instead of 1.
  EXPECT_FLOAT_EQ(gSettings.textSpeed, 0.5f);
  SaveSettings(dir_.path().c_str());
  EXPECT_EQ(ValueOf(dir_ / "SYSTEM.ini", "msg_wait"), "1");
}

TEST_F(SettingsTest, WriteBackOrderEndsWithThePosition) {
  LoadSettings(dir_.path().c_str());
  SaveSettings(dir_.path().c_str());
  // The folder starts empty, so the key order in the file is the order of the writes. Comparing
  // whole lists also catches a key that was added, dropped or written twice.
  const std::vector<std::string> d3d = {"low_level",  "mip_map",     "full_16bit", "txsel05",    "next_start",
                                        "window_mode", "_Radeon8500", "VSYNC",      "StrechRect", "ScaleLimit",
                                        "RenderTarget", "WIN_SIZE_W", "WIN_SIZE_H"};
  EXPECT_EQ(KeysInOrder(dir_ / "D3D.ini"), d3d);
  const std::vector<std::string> system = {
      "wheel",       "wait",        "msg_wait",    "msg_cut_optin", "all_sound",       "bgm",
      "se",          "voice",       "all_vol",     "bgm_vol",       "se_vol",          "voice_vol",
      "mov_lv",      "ero_voice",   "page_voice",  "char_voice0",   "char_voice1",     "char_voice2",
      "char_voice3", "char_voice4", "char_voice5", "char_voice6",   "char_voice7",     "char_voice8",
      "char_voice9", "menu",        "auto_max",    "win_color",     "win_alpha",       "win_alpha_vis",
      "win_alpha_novel", "win_alpha_command", "win_disp", "yes_no", "R_click",         "voice_window",
      "gvflag_window", "debug_mouse", "window_x",  "window_y"};
  EXPECT_EQ(KeysInOrder(dir_ / "SYSTEM.ini"), system);
}

TEST_F(SettingsTest, IniTextsCarryTheirMark) {
  // Selects the file for the calls that follow; those pass null as their last argument and work on
  // this one. Null is also accepted here when the caller does not ask whether the file exists.
  SetIniFile(dir_.path().c_str(), "TEXT", nullptr);
  WriteIniString("name", " two words", "DEFAULT", nullptr);
  char out[32];
  ReadIniString("name", out, "none", sizeof out, "DEFAULT", nullptr);
  // The leading blank survives because a text is stored behind a mark that the read takes off
  // again.
  EXPECT_STREQ(out, " two words");
  WriteIniInt("plain", 7, "DEFAULT", nullptr);
  ReadIniString("plain", out, "none", sizeof out, "DEFAULT", nullptr);
  EXPECT_STREQ(out, "7");  // a text without the mark keeps its first character
  ReadIniString("missing", out, "none", sizeof out, "DEFAULT", nullptr);
  EXPECT_STREQ(out, "none");
  char small[4];
  ReadIniString("name", small, "", sizeof small, "DEFAULT", nullptr);
  // Four bytes hold three characters and the terminator; the mark is removed first and costs no
  // room.
  EXPECT_STREQ(small, " tw");
  int32_t exists = -1;
  SetIniFile(dir_.path().c_str(), "TEXT", &exists);
  // The writes above created the file, so selecting it again now reports it as present.
  EXPECT_EQ(exists, 1);
  char keys[64];
  EXPECT_EQ(ListIniKeys(keys, sizeof keys, "DEFAULT", nullptr), 0);
  // The comparison ends at the first terminator, so it checks only the first listed key.
  EXPECT_STREQ(keys, "name");
  EXPECT_EQ(DeleteIniKey("name", "DEFAULT", nullptr), 0);
  EXPECT_EQ(ReadIniInt("plain", 0, "DEFAULT", nullptr), 7);
}

TEST_F(SettingsTest, OutOfRangeValuesReadAsTheirDefaultAndAreWrittenBackSo) {
  struct Case {
    // The written-back text is the default in its stored form: msg_wait gives "2" because the
    // default speed 1.0 is doubled on saving. Pairs on both sides of a limit fix the ranges:
    // all_vol keeps 256 but not 257, R_click keeps 2 but not 3. A bad value turns into the
    // default, not into the nearest limit, so auto_max 59 becomes 137.
    const char* key;
    const char* stored;
    const char* writtenBack;
  };
  const Case cases[] = {
      {"msg_wait", "2147483647", "2"}, {"msg_wait", "-1", "2"},    {"msg_wait", "4", "4"},
      {"wait", "3", "2"},              {"all_vol", "257", "195"},  {"all_vol", "256", "256"},
      {"voice_vol", "-5", "195"},      {"se_vol", "0", "0"},       {"win_alpha", "999", "207"},
      {"win_alpha_vis", "-1", "134"},  {"bgm", "2", "1"},          {"yes_no", "-7", "1"},
      {"R_click", "3", "0"},           {"R_click", "2", "2"},      {"auto_max", "59", "137"},
      {"auto_max", "600", "600"},      {"win_color", "10", "0"},   {"mov_lv", "3", "1"},
      {"char_voice4", "5", "1"},       {"menu", "2", "0"},
  };
  for (const Case& c : cases) {
    ResetSettings();
    // Only the key under test is stored, so the other settings take their defaults and cannot
    // affect the result.
    ASSERT_TRUE(WriteText(dir_ / "SYSTEM.ini", std::string("[DEFAULT]\n") + c.key + "=" + c.stored + "\n"));
    LoadSettings(dir_.path().c_str());
    SaveSettings(dir_.path().c_str());
    EXPECT_EQ(ValueOf(dir_ / "SYSTEM.ini", c.key), c.writtenBack) << c.key << "=" << c.stored;
  }
  ResetSettings();
  ASSERT_TRUE(WriteText(dir_ / "SYSTEM.ini", "[DEFAULT]\nmsg_wait=2147483647\n"));
  LoadSettings(dir_.path().c_str());
  // The loop sees only what was written back; this checks that the value in memory is the default
  // as well.
  EXPECT_FLOAT_EQ(gSettings.textSpeed, 1.0f);
}

TEST_F(SettingsTest, AStoredWindowSizeTheScreenCannotShowGivesTheRuleSize) {
  struct Case {
    // A size equal to the screen is kept, as 1920x1080 on 1920x1080 shows, and so is a small one
    // such as 640x360. When one side is unusable both are replaced: 1280 by -2147483648 on a
    // 1280x800 screen gives 1024x576, the size a first start would choose there.
    const char* w;
    const char* h;
    int screenW, screenH;
    int32_t width, height;
  };
  const Case cases[] = {
      {"100000", "720", 1920, 1080, 1280, 720},    {"40000", "30000", 1920, 1080, 1280, 720},
      {"2147483647", "2147483647", 1920, 1080, 1280, 720}, {"0", "0", 1920, 1080, 1280, 720},
      {"-1280", "-720", 1920, 1080, 1280, 720},    {"1280", "-2147483648", 1280, 800, 1024, 576},
      {"1920", "1080", 1920, 1080, 1920, 1080},    {"1600", "900", 1280, 800, 1024, 576},
      {"640", "360", 1024, 768, 640, 360},
  };
  for (const Case& c : cases) {
    ResetSettings();
    plat::SetScreenSizeOverride(c.screenW, c.screenH);
    ASSERT_TRUE(WriteText(dir_ / "D3D.ini",
                          std::string("[DEFAULT]\nWIN_SIZE_W=") + c.w + "\nWIN_SIZE_H=" + c.h + "\n"));
    // The position is stored at the two ends of the 32-bit range, where careless arithmetic in the
    // clamp would overflow.
    ASSERT_TRUE(WriteText(dir_ / "SYSTEM.ini", "[DEFAULT]\nwindow_x=2147483647\nwindow_y=-2147483648\n"));
    LoadSettings(dir_.path().c_str());
    EXPECT_EQ(gWindowWidth, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(gWindowHeight, c.height) << c.w << "x" << c.h;
    EXPECT_GE(gWindowX, 0);
    // The limit depends on the size chosen just before, so the size has to be settled before the
    // position is clamped. With a 1920-pixel client on a 1920-pixel screen only 0 is left.
    EXPECT_LE(gWindowX, c.screenW - gWindowWidth);
    EXPECT_EQ(gWindowY, 0);
    SaveSettings(dir_.path().c_str());
    // The replacement size is what gets saved, so the unusable one does not return at the next
    // start.
    EXPECT_EQ(ValueOf(dir_ / "D3D.ini", "WIN_SIZE_W"), std::to_string(c.width));
    EXPECT_EQ(ValueOf(dir_ / "D3D.ini", "WIN_SIZE_H"), std::to_string(c.height));
  }
}

TEST_F(SettingsTest, AFailedWriteBackKeepsEachFileWhole) {
  LoadSettings(dir_.path().c_str());
  SaveSettings(dir_.path().c_str());
  const std::string d3d = ReadText(dir_ / "D3D.ini"), system = ReadText(dir_ / "SYSTEM.ini");
  // One changed value for each file, so a write that got through in spite of the failure would
  // show as a difference in either text.
  gSettings.bgmVolume = 10;
  gSettings.vsync = 1;
  plat::SetScriptedMessageBoxAnswers({});
  for (int step : {plat::kAtomicWriteFailWrite, plat::kAtomicWriteFailSync, plat::kAtomicWriteFailRename}) {
    plat::ClearShownMessageBoxes();
    plat::SetAtomicWriteFailure(step);
    SaveSettings(dir_.path().c_str());
    // Switched off before the checks, so the forced failure covers the one save and nothing after
    // it.
    plat::SetAtomicWriteFailure(plat::kAtomicWriteNoFailure);
    EXPECT_EQ(ReadText(dir_ / "D3D.ini"), d3d);
    EXPECT_EQ(ReadText(dir_ / "SYSTEM.ini"), system);
    // The player is told, once for each file.
    ASSERT_EQ(plat::ShownMessageBoxes().size(), 2u);
    // The two boxes come in the order of the saves, D3D.ini first, which means that a failure on
    // the first file does not stop the attempt on the second.
    EXPECT_NE(plat::ShownMessageBoxes()[0].text.find("設定ファイルを書き換えられません"), std::string::npos);
    EXPECT_NE(plat::ShownMessageBoxes()[0].text.find("D3D.ini"), std::string::npos);
    EXPECT_NE(plat::ShownMessageBoxes()[1].text.find("SYSTEM.ini"), std::string::npos);
  }
  // The failed saves left the changed values in memory, so the next one that works stores them.
  SaveSettings(dir_.path().c_str());
  EXPECT_EQ(ValueOf(dir_ / "SYSTEM.ini", "bgm_vol"), "10");
  EXPECT_EQ(ValueOf(dir_ / "D3D.ini", "VSYNC"), "1");
}

TEST_F(SettingsTest, ASymlinkedSettingsFileStaysALink) {
  kvtest::TempDir elsewhere;
  ASSERT_TRUE(WriteText(elsewhere / "mine.ini", "[DEFAULT]\nbgm_vol=20\n"));
  ASSERT_EQ(symlink((elsewhere / "mine.ini").c_str(), (dir_ / "SYSTEM.ini").c_str()), 0);
  LoadSettings(dir_.path().c_str());
  EXPECT_EQ(gSettings.bgmVolume, 20);
  gSettings.bgmVolume = 30;
  SaveSettings(dir_.path().c_str());
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it. Renaming a new file over the
  // link's own name would turn it into a plain file and leave the real settings old, so the write
  // has to land on the target.
  ASSERT_EQ(lstat((dir_ / "SYSTEM.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ValueOf(elsewhere / "mine.ini", "bgm_vol"), "30");
}

TEST_F(SettingsTest, ALongDocumentsPathStillHoldsTheSettings) {
  std::string longFolder = dir_.path();
  // Four parts of 81 characters, the slash included, add 324 to the temporary folder's own length.
  for (int i = 0; i < 4; ++i) {
    longFolder += "/" + std::string(80, 'f');
    ASSERT_TRUE(plat::CreateDirectory(longFolder.c_str()));
  }
  ASSERT_GE(longFolder.size(), 300u);
  LoadSettings(longFolder.c_str());
  SaveSettings(longFolder.c_str());
  EXPECT_EQ(ValueOf(longFolder + "/SYSTEM.ini", "all_vol"), "195");
}

TEST_F(SettingsTest, AnIniPathThatDoesNotFitCannotBeOpened) {
  // The last part alone is kPathSize characters long, so the full path cannot fit in a buffer of
  // that size.
  const std::string longFolder = dir_.path() + "/" + std::string(kPathSize, 'f');
  int32_t exists = -1;
  SetIniFile(longFolder.c_str(), "D3D", &exists);
  EXPECT_EQ(exists, 0);
  // With no usable file the read returns the caller's default and the write is dropped. The checks
  // below make sure that neither a fallback file nor one under a shortened name appears.
  EXPECT_EQ(ReadIniInt("VSYNC", 42, "DEFAULT", nullptr), 42);
  WriteIniInt("VSYNC", 1, "DEFAULT", nullptr);
  EXPECT_FALSE(plat::PathExists("default.ini"));
  std::vector<plat::DirEntry> entries;
  ASSERT_TRUE(plat::ListDirectory(dir_.path().c_str(), &entries));
  EXPECT_TRUE(entries.empty());
}

TEST_F(SettingsTest, RegistryValuesAreReadWholeAndTerminated) {
  // Points the registry layer at a file in the test's own folder, so the values are kept there.
  kvtest::ScopedEnv registry("KV_REGISTRY_FILE", (dir_ / "registry.ini").c_str());
  SetRegistryKeyPath("SoftWare\\Vesk\\Kovarine -Ambrel-");
  char buffer[260] = "untouched";
  EXPECT_EQ(ReadRegistryValue("InstallDir", buffer, sizeof buffer), -1);  // no key yet
  EXPECT_EQ(WriteRegistryString("InstallDir", "C:\\Games\\Ambrel"), 0);
  EXPECT_EQ(ReadRegistryValue("InstallDir", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "C:\\Games\\Ambrel");
  char small[8] = "keep";
  // The value has 15 characters and needs 16 bytes with its terminator. A buffer of 8 gives an
  // error and stays as it was, instead of receiving a cut path.
  EXPECT_NE(ReadRegistryValue("InstallDir", small, sizeof small), 0);
  EXPECT_STREQ(small, "keep");
  EXPECT_NE(ReadRegistryValue("Missing", buffer, sizeof buffer), 0);
  // Success is 1 here, while the string write and the reads report it as 0.
  EXPECT_EQ(WriteRegistryDword("Count", 77), 1);
  uint32_t count = 0;
  EXPECT_EQ(ReadRegistryDword("Count", &count), 0);
  EXPECT_EQ(count, 77u);
  EXPECT_EQ(DeleteRegistryValue("Count"), 0);
  EXPECT_NE(ReadRegistryDword("Count", &count), 0);
}

}  // namespace
