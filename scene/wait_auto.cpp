// Frame conversions of durations in sixtieths of a second (least forms until wait, auto and skip
// are built: skipping means user skip over all text).
#include "scene/wait_auto.h"

#include "core/globals.h"
#include "core/settings.h"

namespace {

int32_t Sixtieths(int32_t n) { return n == -1 ? 15 : n == -2 ? 30 : n; }
int32_t Rate() { return gSettings.frameRate; }
bool Skipping() { return gScriptAutoMode == 0 && gFpsOverride == 0 && gSettings.skipAll != 0 && gUserSkip != 0; }

}  // namespace

int32_t FramesForWait(int32_t n) { return Rate() * Sixtieths(n) / 60; }
int32_t WaitFramesOrZero(int32_t n) { return Skipping() ? 0 : FramesForWait(n); }
int32_t WaitFramesSkipThird(int32_t n) { return Skipping() ? Rate() * Sixtieths(n) / 180 : FramesForWait(n); }
int32_t WaitFramesScaled(int32_t n) {
  if (gScriptAutoMode != 0) return FramesForWait(n);
  if (Skipping()) return 0;
  return static_cast<int32_t>(Sixtieths(n) * static_cast<double>(gSettings.effectSpeed) * Rate() / 60.0);
}
