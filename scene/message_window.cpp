// Placeholder message window: no page and no speaker, nothing saved or restored, closed and never
// laid out; the auto-hide word is kept.
#include "scene/message_window.h"

namespace {
int32_t gAutoHideWord = 0;
}

MessageWindowBlock gMessageWindow{};

const char* GetMessagePageText() { return ""; }
void SaveMessageState(uint8_t*) {}
void RestoreMessageWindowV2(const uint8_t*) {}
int32_t GetSpeakerId() { return -1; }
void SetWindowAutoHide(int32_t on) { gAutoHideWord = on; }
int32_t GetWindowAutoHide() { return gAutoHideWord; }
void LayoutMessageWindow(int32_t) {}
