// Placeholder dialogs: the menu commands reach them, but nothing opens yet.
#include "app/dialogs.h"

#include "core/settings.h"

void ShowDebugLogWindow(int32_t on) { gSettings.voiceWindow = on; }
void ShowSoundDialog() {}
void ShowWindowOpacityDialog() {}
void ShowVersionDialog(int32_t) {}
void ShowEnvironmentDialog() {}
