// Placeholder message window: no page, nothing saved or restored.
#include "scene/message_window.h"

const char* GetMessagePageText() { return ""; }
void SaveMessageState(uint8_t*) {}
void RestoreMessageWindowV2(const uint8_t*) {}
