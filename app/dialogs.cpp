// Placeholder dialogs: the menu commands reach them, but nothing opens yet.
#include "app/dialogs.h"

#include <cstdarg>
#include <cstdio>
#include "core/settings.h"
#include "platform/window.h"

namespace {
plat::WindowHandle gDebugLogWindow = nullptr;  // the voice-load window; none until it is built
}

void ShowDebugLogWindow(int32_t on) { gSettings.voiceWindow = on; }

void DebugLogPrintf(const char* format, ...) {
  if (gDebugMouse == -1 || gDebugLogWindow == nullptr) return;
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The window's list box (1001) takes the line and keeps the last 24 in view.
}
void ShowSoundDialog() {}
void ShowWindowOpacityDialog() {}
void ShowVersionDialog(int32_t) {}
void ShowEnvironmentDialog() {}
