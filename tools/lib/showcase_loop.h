// What every kv-showcase scene's program shares: the --frames and --png options, a folder of the
// run's own, the 1280x720 window and the message pump of its frame loop.
#pragma once
#include <cstdint>
#include <string>

#include "graphics/api.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace kvtool {

// Takes argv[*i] when it is "--frames N" or "--png out.png" (the path made absolute against the
// folder the run started in) and moves *i past its value; false for any other argument.
bool TakeShowcaseFrameOption(int argc, char** argv, int* i, long* frames, std::string* png);
// The built sample game beside the tools' folder (build/sample-game), where the scenes that play
// the sample's files run by default.
std::string ShowcaseGameFolder();
// A fresh folder under the system's temporary folder; empty when none could be made.
std::string MakeShowcaseRunFolder();
// The scenes' window procedure: closing the window quits the run.
intptr_t ShowcaseWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The same, and the wheel's notches go to the input layer (for the scenes that read the input).
intptr_t ShowcaseInputWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Registers className with proc and opens a window with a 1280x720 client area; null when it fails.
plat::WindowHandle OpenShowcaseWindow(const char* className, const char* title, plat::WindowProc proc);
// Dispatches every waiting message; false when WM_QUIT was among them.
bool PumpShowcaseMessages();
// Gives back the device (when it was made), the window and the window system.
void CloseShowcaseWindow(plat::WindowHandle window, bool deviceMade);

// The frame loop: `frames` frames (without end when negative) until the window closes, each the
// scene's step(frame), a render (the first one from scratch), a present and sleepMs of rest.
template <typename Step>
void RunShowcaseFrames(long frames, uint32_t sleepMs, Step&& step) {
  for (long frame = 0; frames < 0 || frame < frames; ++frame) {
    if (!PumpShowcaseMessages()) break;
    step(frame);
    RenderFrame(frame == 0, 0, 1);
    PresentFrame(1280, 720);
    plat::SleepMs(sleepMs);
  }
}

}  // namespace kvtool
