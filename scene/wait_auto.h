// Wait, auto and skip: whether text is skipped this frame, whether an automatic advance is due,
// how many frames a timed effect or a character of text takes, and whether a script wait is over.
//
// The player's skip and auto modes, the script-forced auto mode and the replay mode live in the
// run-time words of gSettings (gUserSkip, gUserAuto, gScriptAutoMode, gReplayMode) with their
// counters; the answers also read gInputState and IsMessageRead. Durations are given in sixtieths
// of a second (-1 stands for 15, -2 for 30) and converted at the frame rate, gFpsOverride when one
// is set. Nothing here draws. Main thread only.
#pragma once
#include <cstdint>

#include "scene/input_state.h"  // IsDecidePressed

// The frame wait record: SetScriptWait arms it, TickScriptWait counts it down.
struct ScriptWait {
  uint32_t armed;
  uint32_t kind;  // 0 scaled by the effect speed, 1 a third while skipping, 2 and -1 plain frames
  uint32_t counter;
  uint32_t limit;
};
extern ScriptWait gScriptWait;
extern uint32_t gScriptTimerStart;  // milliseconds of TimeGetTime

// User skip applies to the current text.
int32_t IsSkipping();
// Skip applies now, also under the script-forced auto mode.
int32_t IsSkipActive();
// An advance of the text is due this frame. Each call moves the auto counters on, so it is asked
// exactly once where a screen decides to advance.
int32_t AutoAdvanceDue(int32_t noUserAuto);

// Frame counts for a duration n in sixtieths of a second.
int32_t FramesForWait(int32_t n);
int32_t WaitFramesScaled(int32_t n);     // times the effect speed; 0 while skipping
int32_t WaitFramesSkipThird(int32_t n);  // a third while skipping
int32_t WaitFramesOrZero(int32_t n);     // 0 while skipping

// Units added to the text layer's reveal budget each frame; 9999 shows everything at once.
int32_t AutoCharInterval();
int32_t TextCharInterval();

// 1 when a script wait of time (milliseconds when inMs, else frames) is over. Unless noSkip,
// skipping ends it, and with mode 1 so does decide or wheel down on a line read before.
int32_t WaitElapsed(int32_t time, int32_t inMs, int32_t noSkip, int32_t mode);
// Clears the one wait counter of WaitElapsed (new game, restored slot, end of game), so a wait
// cut short does not shorten or lengthen the next one.
void ResetScriptWait();

// Sets the script-forced auto mode (0 off, 1 on with skip allowed on read text, others on without
// it) and its interval in frames; returns 1.
int32_t SetScriptAutoMode(int32_t mode, int32_t interval);

void StartScriptTimer(int32_t ms);
int32_t GetScriptTimer();
// 1 until ms have passed since StartScriptTimer, or until decide or skip on a read line.
int32_t IsTimerRunning(int32_t ms);

void SetScriptWait(int32_t kind, int32_t limit);
int32_t TickScriptWait();
