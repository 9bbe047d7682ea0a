// Wait, auto and skip: the skip and auto answers, the frame conversions, the character intervals
// and the script waits and timer.
#include "scene/wait_auto.h"

#include <cmath>
#include <limits>

#include "core/globals.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "scene/input_state.h"
#include "scene/system_save.h"

ScriptWait gScriptWait = {};
uint32_t gScriptTimerStart = 0;

namespace {

constexpr int32_t kShowAll = 9999;

// Frames per second: the override when one is set, else the frame-rate field. A broken rate falls
// back to 60 instead of dividing by zero.
int32_t Rate() {
  const int32_t rate = gFpsOverride != 0 ? gFpsOverride : gSettings.frameRate;
  return rate > 0 ? rate : 60;
}

// -1 and -2 stand for a quarter and a half second.
int32_t Sixtieths(int32_t n) { return n == -1 ? 15 : (n == -2 ? 30 : n); }

int32_t Frames(int32_t n, int32_t divisor) {
  return static_cast<int32_t>(static_cast<int64_t>(Rate()) * Sixtieths(n) / divisor);
}

// Truncation towards zero that stays inside the int range (a stored speed is not clamped).
int32_t Truncate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

bool SkipRequested() { return gInputState[kInputSkipHeld] != 0 || gUserSkip != 0; }
bool DecideOrSkip() { return gInputState[kInputDecide] != 0 || SkipRequested(); }
bool LineRead() { return IsMessageRead() != 0; }

// Steps 2 and 3 of IsSkipping, shared with IsSkipActive; -1 when the read-only rule decides.
int32_t SkipByOverrideOrAll() {
  if (gFpsOverride != 0) {
    gUserSkip = 0;
    return 0;
  }
  if (gSettings.skipAll & 1) return SkipRequested() ? 1 : 0;
  return -1;
}

// The reveal units per frame at a speed of one unit every 2 / speed frames at 60 per second.
int32_t CharInterval(bool showAll, float speed) {
  if (gScriptAutoMode == 0) {
    if (showAll || speed == 0.0f) return kShowAll;
    const int32_t v = Truncate(2.0 / speed * 60.0 / Rate());
    return v < 1 ? 1 : (v > kShowAll ? kShowAll : v);
  }
  if (DecideOrSkip() && gScriptAutoMode == 1 && LineRead()) return kShowAll;
  const int32_t v = 120 / Rate();
  return v < 1 ? 1 : v;
}

// (int32)(now - target) >= 0: reached, also when the 32-bit count wrapped between the two.
bool Reached(uint32_t now, uint32_t target) { return static_cast<int32_t>(now - target) >= 0; }

}  // namespace

int32_t IsSkipping() {
  if (gScriptAutoMode != 0) return 0;
  const int32_t r = SkipByOverrideOrAll();
  if (r >= 0) return r;
  return SkipRequested() && LineRead() ? 1 : 0;
}

int32_t IsSkipActive() {
  if (gScriptAutoMode == 0) {
    const int32_t r = SkipByOverrideOrAll();
    if (r >= 0) return r;
  }
  return SkipRequested() && LineRead() ? 1 : 0;
}

int32_t AutoAdvanceDue(int32_t noUserAuto) {
  SettingsBlock& s = gSettings;
  if (gScriptAutoMode != 0) {
    if (s.scriptAutoCounter >= s.scriptAutoInterval) {
      s.scriptAutoCounter = 0;
      return 1;
    }
    ++s.scriptAutoCounter;
    if (DecideOrSkip() && LineRead()) {
      s.scriptAutoCounter = 0;
      return 1;
    }
    return 0;
  }
  if (noUserAuto == 0 && gUserAuto != 0) {
    if (s.autoCounter >= s.autoMax) {
      s.autoCounter = 0;
      return 1;
    }
    ++s.autoCounter;
    if (gInputState[kInputDecide] != 0 || IsSkipping()) s.autoCounter = 0;
  }
  return gInputState[kInputDecide] != 0 || IsSkipping() || gInputState[kInputWheelDown] != 0 ? 1 : 0;
}

int32_t FramesForWait(int32_t n) { return Frames(n, 60); }

int32_t WaitFramesOrZero(int32_t n) { return IsSkipping() ? 0 : Frames(n, 60); }

int32_t WaitFramesSkipThird(int32_t n) { return Frames(n, IsSkipping() ? 180 : 60); }

int32_t WaitFramesScaled(int32_t n) {
  if (gScriptAutoMode != 0) return Frames(n, 60);
  if (IsSkipping()) return 0;
  return Truncate(Sixtieths(n) * static_cast<double>(gSettings.effectSpeed) * Rate() / 60.0);
}

int32_t AutoCharInterval() {
  // Asked first in every case: it moves the auto counters on.
  const bool due = gScriptAutoMode == 0 && AutoAdvanceDue(0) == 1;
  return CharInterval(due, gSettings.textSpeed);
}

int32_t TextCharInterval() {
  const bool skipping = gScriptAutoMode == 0 && IsSkipping() != 0;
  return CharInterval(skipping, gSettings.effectSpeed);
}

int32_t WaitElapsed(int32_t time, int32_t inMs, int32_t noSkip, int32_t mode) {
  SettingsBlock& s = gSettings;
  const uint32_t now = plat::TimeGetTime();
  if (s.waitCounter == 0) {
    s.waitCounter = 1;
    s.waitEnd = inMs ? static_cast<int32_t>(now + static_cast<uint32_t>(time)) : time;
  } else {
    ++s.waitCounter;
    const bool over = inMs ? Reached(now, static_cast<uint32_t>(s.waitEnd)) : s.waitCounter >= s.waitEnd;
    if (over) {
      s.waitCounter = 0;
      return 1;
    }
  }
  if (noSkip == 0) {
    const bool read = LineRead();
    const bool skipped = gScriptAutoMode == 0 && IsSkipping();
    const bool clicked = gScriptAutoMode == 0 && mode == 1 &&
                         (gInputState[kInputDecide] != 0 || gInputState[kInputWheelDown] != 0) && read;
    const bool autoSkip = DecideOrSkip() && gScriptAutoMode == 1 && read;
    if (skipped || clicked || autoSkip) {
      s.waitCounter = 0;
      return 1;
    }
  }
  return 0;
}

void ResetScriptWait() {
  gSettings.waitCounter = 0;
  gSettings.waitEnd = 0;
}

int32_t SetScriptAutoMode(int32_t mode, int32_t interval) {
  gScriptAutoMode = mode;
  gSettings.scriptAutoInterval = interval;
  return 1;
}

void StartScriptTimer(int32_t ms) { gScriptTimerStart = plat::TimeGetTime() + static_cast<uint32_t>(ms); }

int32_t GetScriptTimer() { return static_cast<int32_t>(plat::TimeGetTime() - gScriptTimerStart); }

int32_t IsTimerRunning(int32_t ms) {
  if (Reached(plat::TimeGetTime(), gScriptTimerStart + static_cast<uint32_t>(ms))) return 0;
  if (DecideOrSkip() && LineRead()) return 0;
  return 1;
}

void SetScriptWait(int32_t kind, int32_t limit) {
  gScriptWait = {1, static_cast<uint32_t>(kind), 0, static_cast<uint32_t>(limit)};
}

int32_t TickScriptWait() {
  ScriptWait& w = gScriptWait;
  if (w.armed == 0) return 0;
  const int32_t limit = static_cast<int32_t>(w.limit);
  int32_t count;
  switch (static_cast<int32_t>(w.kind)) {
    case 0: count = WaitFramesScaled(limit); break;
    case 1: count = WaitFramesSkipThird(limit); break;
    default: count = FramesForWait(limit); break;  // 2 and -1 (and any other kind) in plain frames
  }
  ++w.counter;
  if (static_cast<int32_t>(w.counter) >= count) {
    w.armed = 0;
    return 1;
  }
  return 0;
}
