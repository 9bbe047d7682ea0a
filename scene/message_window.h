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

// The head of the window's block: open, and the state (5 the backlog view, 6 hidden by the
// player), read by the stage.
struct MessageWindowBlock {
  int32_t open;   // 1 while the window exists
  int32_t state;  // 0-6
};
extern MessageWindowBlock gMessageWindow;
// Lays the window out again (with the quake's offset, scale and rotation) when it is open and a
// quake moves the screen, the state is 4, or force is set.
void LayoutMessageWindow(int32_t force);
