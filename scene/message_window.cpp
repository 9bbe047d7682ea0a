// Placeholder message window: no page and no speaker, nothing saved or restored; the auto-hide
// word is kept.
#include "scene/message_window.h"

namespace {
int32_t gAutoHideWord = 0;
}

const char* GetMessagePageText() { return ""; }
void SaveMessageState(uint8_t*) {}
void RestoreMessageWindowV2(const uint8_t*) {}
int32_t GetSpeakerId() { return -1; }
void SetWindowAutoHide(int32_t on) { gAutoHideWord = on; }
int32_t GetWindowAutoHide() { return gAutoHideWord; }
