// Placeholder backlog: the last voice is not recorded yet.
#include "scene/backlog.h"

void RememberLastVoice(int32_t, int32_t, int32_t, int32_t) {}
