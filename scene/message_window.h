// The message window: the story text page by page, its name plate, cursors and button bar.
// Main thread only.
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
