// The message window (placeholders until the message window is built).
#pragma once
#include <cstdint>

// The page text being shown (Shift-JIS with tags), never null.
const char* GetMessagePageText();
// The window's block of the scene snapshot (its offsets in menus/saveslot_layout.h), and its
// restore.
void SaveMessageState(uint8_t* snapshot);
void RestoreMessageWindowV2(const uint8_t* snapshot);
// The current speaker's id, -1 none.
int32_t GetSpeakerId();
// The auto-hide word (with "ero_voice" on and the word set, voices of character 0 are not played).
void SetWindowAutoHide(int32_t on);
int32_t GetWindowAutoHide();
