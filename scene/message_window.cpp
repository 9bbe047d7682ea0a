// The message window (least form until it is built: closed, nothing to lay out).
#include "scene/message_window.h"

MessageWindowBlock gMessageWindow{};

void LayoutMessageWindow(int32_t) {}
