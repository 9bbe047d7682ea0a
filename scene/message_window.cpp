// The message window (least form until it is built: closed, no page, nothing to lay out, nothing
// saved or restored).
#include "scene/message_window.h"

MessageWindowBlock gMessageWindow{};

void LayoutMessageWindow(int32_t) {}
const char* GetMessagePageText() { return ""; }
void SaveMessageState(uint8_t*) {}
void RestoreMessageWindowV2(const uint8_t*) {}
