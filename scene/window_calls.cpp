// The real functions behind the window's call table.
#include "scene/window_calls.h"

#include "menus/menus.h"
#include "menus/saveslot.h"
#include "sound/frontend.h"

namespace {
// Fills the window's call table by position, so the entries must keep the field order of
// WindowCalls. Several neighbours share a signature, and swapping those would still compile. The
// same builder serves the start-up value and the reset.
WindowCalls Real() {
  return WindowCalls{{PlaySystemSe0, PlaySystemSe1, PlaySystemSe2, PlaySystemSe3, PlaySystemSe4},
                     PlaySystemSe8905,
                     PlayVoice,
                     StopVoice,
                     RestoreSecondVoiceVolume,
                     IsVoiceDone,
                     IsCharacterVoiceMuted,
                     GetBgmLevel,
                     WriteSaveSlot,
                     OpenSaveLoadMenu,
                     OpenQuickSaveLoad,
                     OpenConfigScreen};
}
}  // namespace

WindowCalls gWindowCalls = Real();
void ResetWindowCalls() { gWindowCalls = Real(); }
