// Placeholder message window: no speaker; the auto-hide word is kept.
#include "scene/message_window.h"

namespace {
int32_t gAutoHideWord = 0;
}

int32_t GetSpeakerId() { return -1; }
void SetWindowAutoHide(int32_t on) { gAutoHideWord = on; }
int32_t GetWindowAutoHide() { return gAutoHideWord; }
