// The settings block and its start-up read and exit write through "D3D.ini" and "SYSTEM.ini".
#include <cstring>
#include <new>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/system_figures.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/window.h"

SettingsBlock gSettings;
int32_t gLowLevel = 0, gMipMap = 0, gFull16Bit = 0, gTxSel05 = 0, gNextStart = 0;
int32_t gWindowMode = 1;
int32_t gScaleLimit = 0;
int32_t gWindowWidth = 1280;
int32_t gWindowHeight = 720;
SharedSetting gCharVoiceSwitches[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
int32_t gDebugMouse = -1;
int32_t gWindowX = 0;
int32_t gWindowY = 0;
int32_t gMovLvDefault = 1;

namespace {

constexpr const char* kSection = "DEFAULT";

// How a key's read default is found.
enum DefaultKind { kDefField, kDefConst, kDefComputed };

// One stored key: where its value lives (an int, a shared int, or a float stored times 2).
struct StoredKey {
  const char* key;
  int32_t* i;
  SharedSetting* s;
  float* f;
  DefaultKind defaultKind;
  int32_t defaultValue;
  bool debugOnly;  // read only with the debug switch; otherwise it takes its default
  // The stored values the program can use; another value reads as the default (and the default
  // is what is written back). lo > hi: any value.
  int32_t lo = 1, hi = 0;

  StoredKey Range(int32_t low, int32_t high) const {
    StoredKey k = *this;
    k.lo = low;
    k.hi = high;
    return k;
  }
  bool Usable(int32_t v) const { return lo > hi || (v >= lo && v <= hi); }

  int32_t Get() const {
    if (i) return *i;
    if (s) return s->load();
    return static_cast<int32_t>(*f * 2.0f);  // truncated toward zero
  }
  void Set(int32_t v) const {
    if (i) *i = v;
    else if (s) s->store(v);
    else *f = static_cast<float>(v) * 0.5f;
  }
};

StoredKey IntKey(const char* key, int32_t* field, DefaultKind kind = kDefField, int32_t def = 0) {
  return {key, field, nullptr, nullptr, kind, def, false};
}
StoredKey SharedKey(const char* key, SharedSetting* field, DefaultKind kind = kDefField, int32_t def = 0) {
  return {key, nullptr, field, nullptr, kind, def, false};
}
StoredKey HalfKey(const char* key, float* field) { return {key, nullptr, nullptr, field, kDefField, 0, false}; }
StoredKey DebugKey(const char* key, int32_t* field, int32_t def) {
  return {key, field, nullptr, nullptr, kDefConst, def, true};
}

// The keys of each file in the order they are read and written back.
struct KeyList {
  StoredKey keys[48];
  int count;
};

// Switches are 0 or 1; volumes and opacities 0..256 (the dialogs' top position stores 256); the
// speeds are stored doubled: the effect speed 0.0 or 1.0, the text speed 0.0 to 2.0.
constexpr int32_t kLevelMax = 256;

KeyList D3dKeys() {
  return {{IntKey("low_level", &gLowLevel), IntKey("mip_map", &gMipMap), IntKey("full_16bit", &gFull16Bit),
           IntKey("txsel05", &gTxSel05), IntKey("next_start", &gNextStart),
           IntKey("window_mode", &gWindowMode, kDefComputed).Range(0, 1),
           IntKey("_Radeon8500", &gSettings.radeon8500, kDefConst, 0),
           IntKey("VSYNC", &gSettings.vsync, kDefConst, 0).Range(0, 1),
           IntKey("StrechRect", &gSettings.strechRect, kDefComputed),
           IntKey("ScaleLimit", &gScaleLimit, kDefConst, 0).Range(0, 1),
           IntKey("RenderTarget", &gSettings.renderTarget, kDefConst, 1).Range(0, 1),
           IntKey("WIN_SIZE_W", &gWindowWidth, kDefComputed), IntKey("WIN_SIZE_H", &gWindowHeight, kDefComputed)},
          13};
}

KeyList SystemKeys() {
  SettingsBlock& s = gSettings;
  KeyList list = {{IntKey("wheel", &s.wheel), HalfKey("wait", &s.effectSpeed).Range(0, 2),
                   HalfKey("msg_wait", &s.textSpeed).Range(0, 4), IntKey("msg_cut_optin", &s.skipAll).Range(0, 1),
                   SharedKey("all_sound", &s.allSound).Range(0, 1), SharedKey("bgm", &s.bgm).Range(0, 1),
                   SharedKey("se", &s.se).Range(0, 1), SharedKey("voice", &s.voice).Range(0, 1),
                   SharedKey("all_vol", &s.allVolume).Range(0, kLevelMax),
                   SharedKey("bgm_vol", &s.bgmVolume).Range(0, kLevelMax),
                   SharedKey("se_vol", &s.seVolume).Range(0, kLevelMax),
                   SharedKey("voice_vol", &s.voiceVolume).Range(0, kLevelMax),
                   IntKey("mov_lv", &s.movLv, kDefComputed).Range(0, 2),
                   SharedKey("ero_voice", &s.eroVoice, kDefConst, 0).Range(0, 1),
                   IntKey("page_voice", &s.pageVoice, kDefConst, 0).Range(0, 1)},
                  15};
  static const char* const kCharVoice[10] = {"char_voice0", "char_voice1", "char_voice2", "char_voice3",
                                             "char_voice4", "char_voice5", "char_voice6", "char_voice7",
                                             "char_voice8", "char_voice9"};
  for (int k = 0; k < 10; ++k) list.keys[list.count++] = SharedKey(kCharVoice[k], &gCharVoiceSwitches[k], kDefConst, 1).Range(0, 1);
  // "auto_max" is a frame count on the settings screen's slider, 60..600; "win_color" picks the
  // skin digit of "sys_%01d....tga", 0..9.
  const StoredKey rest[] = {IntKey("menu", &s.menu, kDefConst, 0).Range(0, 1),
                            IntKey("auto_max", &s.autoMax).Range(60, 600),
                            IntKey("win_color", &s.winColor, kDefConst, 0).Range(0, 9),
                            IntKey("win_alpha", &s.winAlpha, kDefConst, 207).Range(0, kLevelMax),
                            IntKey("win_alpha_vis", &s.winAlphaVis, kDefConst, 134).Range(0, kLevelMax),
                            IntKey("win_alpha_novel", &s.winAlphaNovel, kDefConst, 134).Range(0, kLevelMax),
                            IntKey("win_alpha_command", &s.winAlphaCommand, kDefConst, 134).Range(0, kLevelMax),
                            IntKey("win_disp", &s.winDisp, kDefConst, 1).Range(0, 1),
                            IntKey("yes_no", &s.yesNo, kDefConst, 1).Range(0, 1),
                            IntKey("R_click", &s.rClick, kDefConst, 0).Range(0, 2),
                            DebugKey("voice_window", &s.voiceWindow, 0).Range(0, 1),
                            DebugKey("gvflag_window", &s.gvflagWindow, 0).Range(0, 1),
                            DebugKey("debug_mouse", &gDebugMouse, -1),
                            IntKey("window_x", &gWindowX, kDefComputed), IntKey("window_y", &gWindowY, kDefComputed)};
  for (const StoredKey& k : rest) list.keys[list.count++] = k;
  return list;
}

// The full-screen work area and the outer rectangle of the windowed client size.
void WorkAreaAndFrame(int32_t* workW, int32_t* workH, plat::Rect* frame) {
  *workW = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
  *workH = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
  *frame = {0, 0, gWindowWidth, gWindowHeight};
  plat::AdjustWindowRect(frame, kWindowedStyle, true);
}

int32_t ComputedDefault(const char* key, int32_t sizeW, int32_t sizeH) {
  const int32_t screenW = plat::GetSystemMetrics(plat::SM_CXSCREEN);
  const int32_t screenH = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  if (!std::strcmp(key, "window_mode")) return (screenW > gWindowWidth && screenH > gWindowHeight) ? 1 : 0;
  if (!std::strcmp(key, "StrechRect")) return (gCpuMhz >= 1700 && GetOsClass() > 2) ? 1 : 0;
  if (!std::strcmp(key, "WIN_SIZE_W")) return sizeW;
  if (!std::strcmp(key, "WIN_SIZE_H")) return sizeH;
  if (!std::strcmp(key, "mov_lv")) return gMovLvDefault;
  int32_t workW = 0, workH = 0;
  plat::Rect frame;
  WorkAreaAndFrame(&workW, &workH, &frame);
  // Centred in the work area; the division truncates toward zero, so a negative margin rounds up.
  if (!std::strcmp(key, "window_x")) return (workW + frame.left - frame.right) / 2;
  return (workH + frame.top - frame.bottom) / 2;  // window_y
}

void ReadKeys(const KeyList& list, int32_t sizeW, int32_t sizeH) {
  for (int n = 0; n < list.count; ++n) {
    const StoredKey& k = list.keys[n];
    if (k.debugOnly && !gDebugBuild) {
      k.Set(k.defaultValue);
      continue;
    }
    int32_t def = k.Get();
    if (k.defaultKind == kDefConst) def = k.defaultValue;
    if (k.defaultKind == kDefComputed) def = ComputedDefault(k.key, sizeW, sizeH);
    const int32_t v = ReadIniInt(k.key, def, kSection, nullptr);
    k.Set(k.Usable(v) ? v : def);
  }
}

// Every key of the current INI file, written as one replacement of the file.
void WriteKeys(const KeyList& list) {
  const bool held = gIniPath[0] && plat::HoldProfileFile(gIniPath);
  for (int n = 0; n < list.count; ++n) WriteIniInt(list.keys[n].key, list.keys[n].Get(), kSection, nullptr);
  // A file that cannot be replaced (a full disk, a read-only folder) keeps its old settings; the
  // player is told which one.
  if (held && !plat::ReleaseProfileFile(gIniPath)) {
    WarningBox(nullptr, SJIS("設定ファイルを書き換えられません。前の設定が残ります。\n%s"), gIniPath);
  }
}

// The window system's own limit on a window's side, beside the screen's size.
constexpr int32_t kWindowSideMax = 16384;
constexpr int32_t kWindowSideMin = 64;

bool WindowSideUsable(int32_t side, int32_t screenSide) {
  return side >= kWindowSideMin && side <= kWindowSideMax && side <= screenSide;
}

}  // namespace

void ApplyWindowedSizeRule(int32_t screenWidth, int32_t screenHeight, int32_t* width, int32_t* height) {
  if ((screenWidth <= 1280 || screenHeight <= 720) && *width == 1280) {
    *width = 1024;
    *height = 576;
  }
  if ((screenWidth <= 1024 || screenHeight <= 576) && *width == 1024) {
    *width = 800;
    *height = 450;
  }
}

void ClampWindowPosition(int32_t* x, int32_t* y) {
  int32_t workW = 0, workH = 0;
  plat::Rect frame;
  WorkAreaAndFrame(&workW, &workH, &frame);
  // Wide arithmetic: a stored size far outside the screen must not overflow the bound.
  auto clamp = [](int32_t v, int64_t bound) {
    int64_t r = v < 0 ? 0 : v;
    if (r >= bound) r = bound;
    return static_cast<int32_t>(r < 0 ? 0 : r);
  };
  *x = clamp(*x, static_cast<int64_t>(workW) - gWindowWidth);
  *y = clamp(*y, static_cast<int64_t>(workH) - gWindowHeight);
}

void ResetSettings() {
  gSettings.~SettingsBlock();
  new (&gSettings) SettingsBlock();
  gLowLevel = gMipMap = gFull16Bit = gTxSel05 = gNextStart = 0;
  gWindowMode = 1;
  gScaleLimit = 0;
  gWindowWidth = 1280;
  gWindowHeight = 720;
  for (SharedSetting& s : gCharVoiceSwitches) s = 1;
  gDebugMouse = -1;
  gWindowX = gWindowY = 0;
  gMovLvDefault = 1;
}

void LoadSettings(const char* saveFolder) {
  SetIniFile(saveFolder, "D3D", nullptr);
  int32_t sizeW = gWindowWidth, sizeH = gWindowHeight;
  ApplyWindowedSizeRule(plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN),
                        &sizeW, &sizeH);
  ReadKeys(D3dKeys(), sizeW, sizeH);
  // A stored size this screen or the window system cannot show would keep the game from ever
  // opening: the rule's size for this screen is used instead, and written back at exit.
  if (!WindowSideUsable(gWindowWidth, plat::GetSystemMetrics(plat::SM_CXSCREEN)) ||
      !WindowSideUsable(gWindowHeight, plat::GetSystemMetrics(plat::SM_CYSCREEN))) {
    DebugLog("window size %dx%d cannot be used, %dx%d instead\n", gWindowWidth, gWindowHeight, sizeW, sizeH);
    gWindowWidth = sizeW;
    gWindowHeight = sizeH;
  }
  gSettings.strechRect = 1;  // the stored value is read but the stretch copy is always used
  SetIniFile(saveFolder, "SYSTEM", nullptr);
  gUserAuto = 0;
  ReadKeys(SystemKeys(), sizeW, sizeH);
  gNextStart = 1;
  ClampWindowPosition(&gWindowX, &gWindowY);
}

void SaveSettings(const char* saveFolder) {
  SetIniFile(saveFolder, "D3D", nullptr);
  WriteKeys(D3dKeys());
  SetIniFile(saveFolder, "SYSTEM", nullptr);
  WriteKeys(SystemKeys());
}
