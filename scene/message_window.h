// The message window: the story text page by page, its name plate, cursors and button bar
// (least form until it is built). Main thread only.
#pragma once
#include <cstdint>

struct MessageWindowBlock {
  int32_t open;   // 1 while the window exists
  int32_t state;  // 0-6; 5 the backlog view, 6 hidden by the player
};
extern MessageWindowBlock gMessageWindow;

// Lays the window out again (with the quake's offset, scale and rotation) when it is open and a
// quake moves the screen, the state is 4, or force is set.
void LayoutMessageWindow(int32_t force);

// The page text being shown (Shift-JIS with tags), never null.
const char* GetMessagePageText();
// The window's block of the scene snapshot (its offsets in menus/saveslot_layout.h), and its
// restore.
void SaveMessageState(uint8_t* snapshot);
void RestoreMessageWindowV2(const uint8_t* snapshot);
