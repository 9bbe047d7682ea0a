// Placeholder frame conversions: the frame rate times the duration (-1 for 15, -2 for 30), scaled
// by the effect speed where asked, and none while skipping; an advance is due only while skipping.
#include "scene/wait_auto.h"
#include "core/globals.h"
#include "core/settings.h"

namespace {

int32_t Rate() { return gFpsOverride != 0 ? gFpsOverride : gSettings.frameRate; }
int32_t Sixtieths(int32_t n) { return n == -1 ? 15 : n == -2 ? 30 : n; }

int32_t Frames(int32_t n) { return static_cast<int32_t>(static_cast<int64_t>(Rate()) * Sixtieths(n) / 60); }

}  // namespace

int32_t AutoAdvanceDue(int32_t) { return IsSkipping(); }

int32_t WaitFramesOrZero(int32_t n) { return IsSkipping() ? 0 : Frames(n); }

int32_t WaitFramesScaled(int32_t n) {
  if (gScriptAutoMode != 0) return Frames(n);
  if (IsSkipping()) return 0;
  return static_cast<int32_t>(static_cast<double>(Sixtieths(n)) * gSettings.effectSpeed * Rate() / 60.0);
}
