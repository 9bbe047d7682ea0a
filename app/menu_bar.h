// The menu bar of the main window (menu 104): its command ids, the model, the initial states that
// follow the settings, and the handler of every command.
#pragma once
#include <cstdint>

#include "platform/menu.h"
#include "platform/window.h"

enum MenuCommand : uint32_t {
  kCmdQuit = 40001,
  kCmdFullScreen = 40002,
  kCmdWindow1280 = 40004,
  kCmdQuitFromOutside = 40005,  // sent by a second start of the program
  kCmdSkipReadOnly = 40009,
  kCmdSkipAll = 40010,
  kCmdTextInstant = 40011,
  kCmdTextFast = 40012,
  kCmdTextNormal = 40013,
  kCmdTextSmooth = 40014,
  kCmdEffectInstant = 40015,
  kCmdEffectNormal = 40017,
  kCmdSoundDialog = 40023,
  kCmdVersion = 40025,
  kCmdEnvironment = 40026,
  kCmdHomePage = 40027,
  kCmdMovieLevel1 = 40029,
  kCmdMovieLevelNone = 40030,
  kCmdMovieLevel2 = 40031,
  kCmdMenuBarByAlt = 40032,
  kCmdAutoOff = 40034,
  kCmdAutoOn = 40035,
  kCmdAltEnter = 40037,
  kCmdVsyncOff = 40042,
  kCmdVsyncOn = 40044,
  kCmdStretchOn = 40049,
  kCmdStretchOff = 40050,
  kCmdScaleLinear = 40054,
  kCmdScaleBest = 40055,
  kCmdWindow1024 = 40059,
  kCmdWindow800 = 40061,
  kCmdRenderTargetOn = 40066,
  kCmdRenderTargetOff = 40067,
  kCmdBackToTitle = 40068,
  kCmdConfirmOn = 40074,
  kCmdConfirmOff = 40075,
  kCmdRightClickHide = 40080,
  kCmdRightClickSettings = 40081,
  kCmdRightClickSave = 40082,
  kCmdOpacityDialog = 40085,
  kCmdPageVoiceStop = 40090,
  kCmdPageVoiceKeep = 40091,
  kCmdAdultVoiceOff = 40092,
  kCmdAdultVoiceOn = 40093,
};

constexpr int kMainMenuResource = 104;
constexpr int kAcceleratorResource = 101;

// Builds the model of menu 104 (labels byte-exact, Shift-JIS).
plat::MenuHandle BuildMainMenu();
// Check marks and greyed items from the settings, as the window is created.
void SetInitialMenuStates();
// The check mark and the enabled state of the item of a command.
void CheckMenuCommand(plat::MenuHandle menu, uint32_t id, bool on);
void EnableMenuCommand(plat::MenuHandle menu, uint32_t id, bool on);
// The window-size command of a client width (1280 for any width but 800 and 1024).
uint32_t SizeCommandOfWidth(int32_t width);
// Greys the window-size items that are larger than the screen.
void GreyOversizedWindowItems(plat::MenuHandle menu);
// The command of the receiving window: every id marks the input hold-off first.
void OnMenuCommand(plat::WindowHandle window, uint32_t id);
