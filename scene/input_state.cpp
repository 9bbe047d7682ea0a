// Placeholder input words: decide is never pressed.
#include "scene/input_state.h"

int32_t IsDecidePressed() { return 0; }
