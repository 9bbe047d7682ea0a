// The frame tick and the application state machine: pacing to the frame rate, the full-screen
// menu-bar pop-up, one application step per due tick, and the render and present.
// Main thread only.
#pragma once
#include <cstdint>

#include "core/globals.h"

// Pacing state, all 0 at start. Times are 64-bit milliseconds of plat::NowMs() (0 = not yet set),
// so pacing never stalls however long the program runs.
struct FramePacing {
  uint64_t nextDue;      // when the next step falls due
  int32_t lateness;      // 0..100 ms
  int32_t catchUp;       // frames still to be stepped without drawing
  int32_t lastResult;    // the application state the last step returned
  uint64_t windowStart;  // start of the current one-second rate window
  int32_t windowSteps;
  int32_t windowDraws;
  int32_t stepRate;      // per second, from the last completed window
  int32_t drawRate;
  int32_t totalSteps;    // since start (the message window reads it)
  int32_t totalDraws;
};
extern FramePacing gFramePacing;

enum AppState : int32_t { kAppInit = 0, kAppQuit = 1, kAppTitle = 2, kAppGame = 3 };
extern int32_t gAppState;
extern int32_t gLastAppState;        // gAppState at the end of the last step
extern uint8_t gLastGameModeResult;  // 0 play, 1 a menu screen is open, 2 back to the title
extern char gLastScriptName[kScriptNameBufferSize];
extern int32_t gQuitStateDone;       // the quit state's work has been done (it is done once)

// One pass of the message loop's frame work; rate is the target frames per second (gFpsOverride
// replaces it when set).
void FrameTick(int32_t rate);
// One application step; returns the new gAppState.
int32_t AppStateFrame(int32_t rate);
