// The game commands of auto, skip, waits and timers, the end of the game, the system save, the
// movie and the boxes.
#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "scene/commands.h"
#include "scene/game.h"
#include "scene/movie_command.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"

namespace game_commands {
namespace {

// Adapts script calls to the engine's timing, skip, save and movie functions, with arguments read
// from the call block. Queries leave their answer in retInt through Query. Waiting commands
// recompute the again flag on each call, and firstDone keeps start-up work, such as starting a
// movie, to the first call of a wait.
int32_t Query(ScriptCallBlock* b, int32_t value) {
  b->retInt = value;
  return 0;
}

}  // namespace

int32_t SetScriptAutoModeCmd(ScriptCallBlock* b) {
  SetScriptAutoMode(I(b, 0), I(b, 1));
  return 0;
}
int32_t Wait(ScriptCallBlock* b) {
  b->again = WaitElapsed(I(b, 0), I(b, 1), I(b, 2), 0) == 0 ? 1u : 0u;
  return 1;
}
int32_t WaitEx(ScriptCallBlock* b) {
  // The fourth value comes from the script here; Wait fixes it at 0.
  b->again = WaitElapsed(I(b, 0), I(b, 1), I(b, 2), I(b, 3)) == 0 ? 1u : 0u;
  return 1;
}
int32_t StartTimer(ScriptCallBlock*) {
  StartScriptTimer(0);
  return 0;
}
int32_t WaitTimer(ScriptCallBlock* b) {
  // The sense is opposite to Wait: a nonzero answer means the timer still runs, so the command
  // repeats.
  b->again = IsTimerRunning(I(b, 0)) != 0 ? 1u : 0u;
  return 1;
}
int32_t GetTimer(ScriptCallBlock* b) { return Query(b, GetScriptTimer()); }
int32_t IsSkippingCmd(ScriptCallBlock* b) { return Query(b, IsSkipping()); }
int32_t IsAdvanceDue(ScriptCallBlock* b) { return Query(b, AutoAdvanceDue(1)); }
int32_t IsSkipActiveCmd(ScriptCallBlock* b) { return Query(b, IsSkipActive()); }
int32_t IsReplayMode(ScriptCallBlock* b) { return Query(b, gReplayMode); }
int32_t StopSkipAuto(ScriptCallBlock*) {
  gUserSkip = 0;
  gUserAuto = 0;
  return 0;
}
int32_t EndGame(ScriptCallBlock* b) {
  // The again flag stays set: the script goes no further, the end fade returns to the title.
  if (b->firstDone == 0) RequestEndGame();
  return WaitWhile(b, true);
}
int32_t GetSystemVariableCmd(ScriptCallBlock* b) {
  return Query(b, static_cast<int32_t>(GetSystemVariable(I(b, 0))));
}
int32_t SetSystemVariableCmd(ScriptCallBlock* b) {
  // The cast keeps the bit pattern: -1 is passed as 0xFFFFFFFF, and GetSystemVariableCmd casts it
  // back to -1.
  SetSystemVariableSaved(I(b, 0), static_cast<uint32_t>(I(b, 1)));
  return 0;
}
int32_t SetSeenA(ScriptCallBlock* b) {
  // The flag index is a0 * 10 + a1, so 12 and 3 give 123. A second argument above 9 runs into the
  // next group: 1 and 12 give 22, as do 2 and 2. The value keeps its low 8 bits.
  SetSeenFlag(0, I(b, 0) * 10 + I(b, 1), static_cast<uint8_t>(I(b, 2)));
  return 0;
}
int32_t SetSeenB(ScriptCallBlock* b) {
  SetSeenFlag(1, I(b, 0) * 10 + I(b, 1), static_cast<uint8_t>(I(b, 2)));
  return 0;
}
int32_t ForceRedraw(ScriptCallBlock*) {
  // FrameTick consumes this: it drops lateness and catch-up steps, so the current step is drawn.
  // The value 1 leaves the render mode at 0.
  gFrameResetRequest = 1;
  return 1;
}
int32_t PrintEx(ScriptCallBlock* b) {
  // The script's text is an argument of the box, never its format.
  const ScriptValue& v = b->arg[0];
  // The type tag selects which member is read; a value of another type shows no box.
  if (v.type == kTypeInt) WarningBox(nullptr, "printEx[%d]", v.i);
  if (v.type == kTypeFloat) WarningBox(nullptr, "printEx[%f]", static_cast<double>(v.f));
  if (v.type == kTypeString) WarningBox(nullptr, "printEx[%s]", S(b, 0));
  return 0;
}
int32_t EyeCatch(ScriptCallBlock* b) {
  WarningBox(nullptr, "EyeCatch[ %d ]", I(b, 0));
  return 0;
}
int32_t InfoAdditionalContent(ScriptCallBlock* b) {
  WarningBox(nullptr, "InfoAdditionalContent[ %d ]", I(b, 0));
  return 0;
}
int32_t Trophy(ScriptCallBlock* b) {
  WarningBox(nullptr, "Trophy[ %d ]", I(b, 0));
  return 0;
}
int32_t NoOperation(ScriptCallBlock*) { return 0; }
int32_t PlayMovieCmd(ScriptCallBlock* b) {
  if (b->firstDone == 0) PlayMovie(S(b, 0), I(b, 1));
  return WaitWhile(b, IsMoviePlaying() != 0);
}

}  // namespace game_commands
