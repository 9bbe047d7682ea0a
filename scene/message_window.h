// The message window (placeholder until it is built): the current speaker and the auto-hide word.
#pragma once
#include <cstdint>

// The current speaker's id, -1 none.
int32_t GetSpeakerId();
// The auto-hide word (with "ero_voice" on and the word set, voices of character 0 are not played).
void SetWindowAutoHide(int32_t on);
int32_t GetWindowAutoHide();
