// The calls the message window, the backlog and the choices make into the sound layer and the save
// menus, gathered in one table so that a test can stand in for them and see what was asked.
// gWindowCalls starts with (and ResetWindowCalls puts back) the real functions. Main thread only.
#pragma once
#include <cstdint>

struct WindowCalls {
  void (*playSe[5])();  // interface sounds 0 hover, 1 decide, 2 cancel, 3 refused, 4 page
  void (*playSe8905)();
  void (*playVoice)(int32_t channel, int32_t character, int32_t speaker, int32_t number, int32_t volume,
                    int32_t loop, int32_t noRecord);
  void (*stopVoice)(int32_t channel, int32_t fadeFrames);
  void (*restoreSecondVoice)();
  int32_t (*isVoiceDone)(int32_t channel, int32_t withInput, int32_t force);
  int32_t (*isVoiceMuted)(int32_t character);
  int32_t (*bgmLevel)(int32_t side);
  int32_t (*writeSaveSlot)(int32_t slot);
  void (*openSaveLoadMenu)(int32_t kind, int32_t capture);
  void (*openQuickSaveLoad)(int32_t kind);
  void (*openConfigScreen)(int32_t kind);
};
extern WindowCalls gWindowCalls;
void ResetWindowCalls();
