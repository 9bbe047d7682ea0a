// The player's settings block, the other setting globals, and the INI and registry layer they are
// read and written through.
//
// gSettings starts with the built-in values below; start-up (LoadSettings) overwrites the stored
// fields from "D3D.ini" and "SYSTEM.ini" in the save folder, and the end of the program writes them
// all back (SaveSettings). Each field names the INI key it is stored under. A value with a range
// (switches 0/1, volumes and opacities 0..256, "msg_wait" 0..4, "wait" 0..2, "auto_max" 60..600,
// ...) that is stored outside it reads as the key's default, so what is written back is what was
// used; inside the range it is kept as stored: a "msg_wait" of 3 gives a text speed of 1.5. A
// stored window size the screen or the window system cannot show gives the size rule's one. Each
// file is written back as one atomic replacement with all its keys.
// Main thread only, except the sound switches and volumes (atomic), which the sound threads read.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/globals.h"

// An int setting that a worker thread may read while the main thread changes it. It converts to
// and from int32_t, so callers use it like a plain field.
using SharedSetting = std::atomic<int32_t>;

struct SettingsBlock {
  int32_t frameRate = 60;             // target frames per second (not stored)
  float effectSpeed = 1.0f;           // SYSTEM "wait" (stored times 2): 0.0 instant, 1.0 normal
  int32_t wheel = 0;                  // SYSTEM "wheel"
  int32_t skipAll = 0;                // SYSTEM "msg_cut_optin": 0 read text only, 1 all text
  float textSpeed = 1.0f;             // SYSTEM "msg_wait" (stored times 2): 0.0, 0.5, 1.0, 2.0
  int32_t choiceWord = 0;             // cleared by the choice frame
  int32_t userSkip = 0;               // gUserSkip, run-time
  SharedSetting allSound{1};          // SYSTEM "all_sound": master sound switch
  SharedSetting bgm{1};               // SYSTEM "bgm"
  SharedSetting se{1};                // SYSTEM "se"
  SharedSetting voice{1};             // SYSTEM "voice"
  SharedSetting allVolume{195};       // SYSTEM "all_vol", 0..256
  SharedSetting bgmVolume{134};       // SYSTEM "bgm_vol", 0..256
  SharedSetting seVolume{195};        // SYSTEM "se_vol", 0..256
  SharedSetting voiceVolume{195};     // SYSTEM "voice_vol", 0..256
  int32_t scriptAutoMode = 0;         // gScriptAutoMode, run-time
  int32_t scriptAutoCounter = 0;      // run-time
  int32_t scriptAutoInterval = 30;    // run-time, frames per script auto step
  int32_t replayMode = 0;             // gReplayMode, run-time: 0 or the replayed scene 1..24
  int32_t movLv = 0;                  // SYSTEM "mov_lv": movie quality 1 or 2
  int32_t reserved1[3] = {0, 0, 0};
  int32_t autoMax = 137;              // SYSTEM "auto_max": user auto-advance wait
  int32_t userAuto = 0;               // gUserAuto, run-time, cleared at start
  int32_t autoCounter = 0;            // run-time
  SharedSetting eroVoice{0};          // SYSTEM "ero_voice"
  int32_t menu = 0;                   // SYSTEM "menu": full-screen bar 0 by cursor, 1 by Alt
  int32_t waitCounter = 0;            // run-time
  int32_t waitEnd = 0;                // run-time
  int32_t winColor = 0;               // SYSTEM "win_color"
  int32_t winAlpha = 0;               // SYSTEM "win_alpha" (default 207), 0..256
  int32_t winAlphaVis = 0;            // SYSTEM "win_alpha_vis" (default 134)
  int32_t winAlphaNovel = 0;          // SYSTEM "win_alpha_novel" (default 134)
  int32_t winAlphaCommand = 0;        // SYSTEM "win_alpha_command" (default 134)
  int32_t winDisp = 0;                // SYSTEM "win_disp" (default 1)
  int32_t yesNo = 0;                  // SYSTEM "yes_no" (default 1): questions are asked
  int32_t rClick = 0;                 // SYSTEM "R_click": 0 hide window, 1 settings, 2 save screen
  int32_t reserved2 = 0;
  int32_t radeon8500 = 0;             // D3D "_Radeon8500"
  int32_t pageVoice = 0;              // SYSTEM "page_voice": a voice stops when the page changes
  int32_t voiceWindow = 0;            // SYSTEM "voice_window" (debug switch only)
  int32_t gvflagWindow = 0;           // SYSTEM "gvflag_window" (debug switch only)
  int32_t vsync = 0;                  // D3D "VSYNC"
  int32_t strechRect = 0;             // D3D "StrechRect": always 1 after start-up
  int32_t renderTarget = 0;           // D3D "RenderTarget" (default 1)
};

extern SettingsBlock gSettings;
// The run-time words that the whole program names on their own.
inline int32_t& gUserSkip = gSettings.userSkip;
inline int32_t& gUserAuto = gSettings.userAuto;
inline int32_t& gScriptAutoMode = gSettings.scriptAutoMode;
inline int32_t& gReplayMode = gSettings.replayMode;

// Other setting globals.
extern int32_t gLowLevel, gMipMap, gFull16Bit, gTxSel05, gNextStart;  // D3D, kept as read
extern int32_t gWindowMode;      // D3D "window_mode": 1 windowed, 0 full screen
extern int32_t gScaleLimit;      // D3D "ScaleLimit": 0 linear sampling only, 1 best available
extern int32_t gWindowWidth;     // D3D "WIN_SIZE_W": windowed client size
extern int32_t gWindowHeight;    // D3D "WIN_SIZE_H"
extern SharedSetting gCharVoiceSwitches[10];  // SYSTEM "char_voice0".."char_voice9"
extern int32_t gDebugMouse;      // SYSTEM "debug_mouse" (debug switch only): -1 in normal use
extern int32_t gWindowX;         // SYSTEM "window_x": outer window's top-left corner
extern int32_t gWindowY;         // SYSTEM "window_y"

// Start-up and exit (saveFolder is the program-form save folder; screen sizes from the window
// system). The default of "mov_lv" is chosen by the caller before LoadSettings.
void LoadSettings(const char* saveFolder);
void SaveSettings(const char* saveFolder);
extern int32_t gMovLvDefault;
// Back to the built-in values every setting has when the program starts.
void ResetSettings();
// The windowed-size rule: the size that fits the screen, starting from width x height.
void ApplyWindowedSizeRule(int32_t screenWidth, int32_t screenHeight, int32_t* width, int32_t* height);
// The position clamp: x, y kept inside the full-screen work area for the windowed client size.
void ClampWindowPosition(int32_t* x, int32_t* y);

// INI layer. A null file means gIniPath when it is set, else "default.ini". Texts are Shift-JIS
// bytes. Section null means "DEFAULT".
extern char gIniPath[kPathSize];
void SetIniFile(const char* folder, const char* name, int32_t* exists);
int32_t ReadIniInt(const char* key, int32_t def, const char* section, const char* file);
void WriteIniInt(const char* key, int32_t value, const char* section, const char* file);
int32_t ReadIniString(const char* key, char* out, const char* def, uint32_t size, const char* section,
                      const char* file);
void WriteIniString(const char* key, const char* value, const char* section, const char* file);
int32_t ReadIniStruct(const char* key, void* buffer, uint32_t size, const char* section, const char* file);
int32_t WriteIniStruct(const char* key, const void* buffer, uint32_t size, const char* section,
                       const char* file);
int32_t DeleteIniKey(const char* key, const char* section, const char* file);
int32_t DeleteIniSection(const char* section, const char* file);
int32_t ListIniKeys(char* buffer, uint32_t size, const char* section, const char* file);
int32_t ListIniSections(char* buffer, uint32_t size, const char* file);

// Registry layer, under the current user's hive at gRegistryKeyPath. Results: 0 success, the
// registry's error code, or -1 when the key cannot be opened. A string read is always terminated.
extern char gRegistryKeyPath[260];
void SetRegistryKeyPath(const char* path);
void SetSoftwareKeyPath(const char* name);
int32_t ReadRegistryValue(const char* name, void* buffer, uint32_t bufferSize);
int32_t ReadRegistrySized(const char* name, void* buffer, uint32_t size);
int32_t ReadRegistryDword(const char* name, uint32_t* value);
int32_t WriteRegistryDword(const char* name, uint32_t value);
int32_t WriteRegistryBinary(const char* name, const void* data, uint32_t size);
int32_t WriteRegistryString(const char* name, const char* text);
int32_t DeleteRegistryValue(const char* name);
void LoadDefaultDirExt(const char* name);
void SaveDefaultDirExt(const char* name);
