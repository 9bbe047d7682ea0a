// The message loop: at most one message a pass, then either a frame tick or, while a full-screen
// movie plays, the movie's skip and end checks.
#include "app/shell.h"
#include "graphics/input.h"
#include "graphics/movie.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/window.h"
#include "scene/frame.h"
#include "scene/system_save.h"

plat::AcceleratorTable* gAccelerators = nullptr;

namespace {

constexpr int32_t kFrameRate = 60;
constexpr uint32_t kPassSleepMs = 2;

// The game does not step while a movie plays: a click in the screen, Enter, Space or Esc asks to
// skip; a movie whose skip variable is 200 or more can be skipped only once that variable is set.
void MovieStep() {
  UpdateInput(gAppActive);
  UpdateMouse(gMainWindow, gAppActive);
  const bool asked = IsMouseButtonPressedInScreen(0) || IsMouseButtonPressedInScreen(1) ||
                     gKeyState.trigger[kKeyEnter] || gKeyState.trigger[kKeySpace] || gKeyState.trigger[kKeyEsc];
  const int32_t variable = gMoviePlayer->skipVariable;
  if (asked && (variable < 200 || GetSystemVariable(variable) != 0)) StopCurrentMovie();
  if (gMoviePlayer && PollMovieEvents(gMoviePlayer)) StopCurrentMovie();
  // No child video window here: the pass shows the current frame itself, so captures and the
  // presented-frame count go on during a movie.
  plat::Rect client{};
  if (gMoviePlayer && plat::GetClientRect(gMainWindow, &client)) DrawMovieScreen(gMoviePlayer, client, gMainWindow);
}

}  // namespace

int32_t MessageLoopPass(int32_t* exitCode) {
  // An end request by signal (a log-out, a service manager, Ctrl+C): the quit path without the
  // question, once; the quit message follows.
  static bool signalQuitStarted = false;
  if (plat::QuitSignalPending() && !signalQuitStarted && !gWindowClosing && gMainWindow) {
    signalQuitStarted = true;
    QuitWithoutQuestion(gMainWindow, 1);
    return kPassMessageOnly;
  }
  plat::Message msg{};
  if (plat::PeekMessage(&msg, nullptr, 0, 0, plat::PM_NOREMOVE)) {
    if (plat::GetMessage(&msg, nullptr, 0, 0) == 0) {
      *exitCode = static_cast<int32_t>(msg.wParam);
      return kPassQuit;
    }
    // An accelerator's command has been carried out: the next pass starts at once.
    if (plat::TranslateAccelerator(gMainWindow, gAccelerators, &msg)) return kPassMessageOnly;
    plat::TranslateMessage(&msg);
    plat::DispatchMessage(&msg);
    // Once the window is being destroyed (the quit was answered Yes and the graphics are
    // released) no further frame may run; the quit message ends the loop next.
    if (gWindowClosing) return kPassMessageOnly;
  }
  if (!gMovieRunning) {
    FrameTick(kFrameRate);
    plat::SleepMs(kPassSleepMs);
    return kPassTicked;
  }
  if (!gMoviePlayer) {
    gMovieRunning = 0;
  } else {
    MovieStep();
  }
  plat::SleepMs(kPassSleepMs);
  return kPassMovie;
}

int32_t RunMessageLoop() {
  int32_t exitCode = 0;
  while (MessageLoopPass(&exitCode) != kPassQuit) {
  }
  return exitCode;
}
