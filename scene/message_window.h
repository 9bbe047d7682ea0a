// The message window (placeholders until the message window is built).
#pragma once
#include <cstdint>

// The page text being shown (Shift-JIS with tags), never null.
const char* GetMessagePageText();
// The window's block of the scene snapshot (its offsets in menus/saveslot_layout.h), and its
// restore.
void SaveMessageState(uint8_t* snapshot);
void RestoreMessageWindowV2(const uint8_t* snapshot);
