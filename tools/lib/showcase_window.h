// kv-showcase's message-window scene on the sample game: a speaker and pages with click-wait marks
// from the sample's "window_pages.txt", typed out in the window with its plate, cursors and bar;
// Space hides the window, the wheel opens the backlog, and three choices end it (one of them
// forced and never pickable). In a window or headless through KV_INPUT_SCRIPT.
#pragma once
#include <string>
#include <vector>

#include "platform/window.h"

namespace kvtool {

struct WindowShowcase {
  std::vector<std::pair<int, std::string>> pages;  // speaker, Shift-JIS text ("+" appends)
  size_t next = 0;
  int phase = 0;  // 0 pages, 1 choices shown, 2 the answer page, 3 done
  int choice = -1;
};

// Reads the pages (Shift-JIS) and builds the scene in the current game folder: glyph sheets, the
// window skin, the settings the window reads; false when the pages cannot be read.
bool BuildWindowShowcase(WindowShowcase* scene, const std::string& pagesFile);
// One frame: the input step, the window's buttons, frame and the choices, and the scene's script.
void StepWindowShowcase(WindowShowcase* scene, plat::WindowHandle window);
// kv-showcase --window [--game DIR] [--frames N] [--png out.png]: the whole program for this scene.
int RunWindowShowcase(int argc, char** argv);

}  // namespace kvtool
