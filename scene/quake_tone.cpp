// The quake and the colour tone of the stage.
#include "scene/quake_tone.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "core/globals.h"
#include "core/util.h"
#include "graphics/api.h"
#include "scene/message_window.h"
#include "scene/stage.h"
#include "scene/wait_auto.h"

// Turns quake and colour tone requests into per-frame values. StartQuake and StartColorTone store
// parameters and zero a counter in gStageViewState; UpdateQuake and UpdateColorTone then advance
// that counter by one per call. The quake writes its offsets, angles and scales to gQuakeOutput,
// which stays neutral (0 offsets, scale 1) while no quake runs. The tone is interpolated in the
// state and set on the two background objects directly.
QuakeOutput gQuakeOutput{0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f};

namespace {

// Fills the table during static initialization, so an initializer in another source file may still
// read zeros. Entry 32 is 2896, entry 64 the peak 4096.
struct SineTableInit {
  SineTableInit(int16_t* t) {
    for (int i = 0; i < 256; ++i) t[i] = static_cast<int16_t>(std::trunc(4096.0 * std::sin(2.0 * M_PI * i / 256.0)));
  }
};

// Clamps instead of wrapping, so an oversized product keeps its sign.
int32_t Narrow(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

void ResetQuakeOutput() { gQuakeOutput = {0, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f}; }

// x and y of a shake of value v by direction: 0 up/down only, 2 and 6 sideways only.
void ShakeByDirection(int32_t dir, int64_t v, int32_t* x, int32_t* y) {
  *x = Narrow((dir == 0 || dir == 4) ? 0 : (dir >= 1 && dir <= 3) ? -v : v);
  *y = Narrow((dir == 2 || dir == 6) ? 0 : (dir >= 3 && dir <= 5) ? -v : v);
}

// The zoom pulse's scale; an amplitude of 0 or less has no pulse.
float PulseScale(int32_t n, int32_t a, float strength) {
  // Also keeps the modulo and the division below from dividing by zero.
  if (a <= 0) return 1.0f;
  float w = static_cast<float>(PingPong(static_cast<int32_t>((2 * static_cast<int64_t>(n)) % (2 * static_cast<int64_t>(a))), a));
  // Squaring w keeps the pulse flat near 1 and steep near its peak: w = a gives 1 + strength, w =
  // a / 2 gives 1 + strength / 4.
  return w * w * strength / (static_cast<float>(a) * static_cast<float>(a)) + 1.0f;
}

// Flips on each update of shape 9; a new direction is drawn only when it is 1.
int32_t gJoltToggle = 0;

}  // namespace

int16_t gSineTable[256];
static SineTableInit gSineTableInit(gSineTable);

int32_t SineEntry(int32_t p) { return gSineTable[p & 255]; }

// The output is reset because an update writes only the fields its shape and target use; values of
// an earlier quake would otherwise stay.
int32_t StartQuake(int32_t shape, int32_t amplitude, int32_t duration, int32_t direction, int32_t speed) {
  StageViewState& s = gStageViewState;
  s.quakeShape = shape;
  s.quakeAmplitude = amplitude;
  s.quakeDuration = duration;
  s.quakeDirection = direction;
  s.quakeSpeed = speed;
  s.quakeCounter = 0;
  s.quakeActive = 1;
  gJoltToggle = 0;
  ResetQuakeOutput();
  return 1;
}

// The output goes neutral before the message window is laid out again.
void StopQuake() {
  ReleaseObject(kQuakeBackdropObject);
  ResetQuakeOutput();
  gStageViewState.quakeActive = 0;
  LayoutMessageWindow(1);
}

// A duration of 0 means endless and gives 0 here.
int32_t IsTimedQuakeRunning() { return gStageViewState.quakeActive && gStageViewState.quakeDuration != 0; }

void UpdateQuake() {
  StageViewState& s = gStageViewState;
  int32_t d = WaitFramesOrZero(s.quakeDuration);
  if (!s.quakeActive) return;
  int32_t n = ++s.quakeCounter;
  // Tests the stored duration, not d, so a timed quake whose wait comes out as 0 frames ends on
  // its first update, while an endless one goes on.
  if (n >= d && s.quakeDuration != 0) {
    StopQuake();
    return;
  }
  if (IsFullRenderMode()) {
    if (!gObjects[kQuakeBackdropObject].InUse) {
      CreateShapeObject(kQuakeBackdropObject, 4, kQuakeBackdropPriority, 1);
      SetObjectLayers(kQuakeBackdropObject, kStageLayer);
      SetObjectBrightness(kQuakeBackdropObject, 0);
      SetObjectDestRect(kQuakeBackdropObject, 0.0f, 0.0f, 1280.0f, 720.0f);
    }
  }
  // 64-bit products: the parameters come from scripts and saved slots.
  const int64_t a = s.quakeAmplitude, sp = s.quakeSpeed, n64 = n;
  const int32_t dir = s.quakeDirection;
  // d > 0 also guards the divisions by d below.
  const bool timed = s.quakeDuration != 0 && d > 0;
  bool offsets = false, turns = false, scales = false;
  int32_t x = 0, y = 0;
  float rotation = 0.0f, scale = 1.0f;
  switch (s.quakeShape & 0xFF) {
    case 0: {
      // The position moves speed / 8 entries a frame: speed 64 steps 8 entries, one full swing in
      // 32 frames.
      int32_t v = Narrow(SineEntry(static_cast<int32_t>((sp * n64 / 8) & 255)) * a / 4096);
      ShakeByDirection(dir, v, &x, &y);
      // A timed shake dies away linearly: at n = 15 of d = 30 an offset of 10 becomes 5.
      if (timed) {
        x = Narrow(static_cast<int64_t>(d - n) * x / d);
        y = Narrow(static_cast<int64_t>(d - n) * y / d);
      }
      offsets = true;
      break;
    }
    case 1:
      ShakeByDirection(dir, (n % 8 < 4 ? -1 : 1) * a, &x, &y);
      offsets = true;
      break;
    case 2:
      scale = PulseScale(n, s.quakeAmplitude, 1.0f);
      scales = true;
      break;
    case 9: {
      // The first frame uses the direction given at the start; after that each newly drawn one
      // lasts two frames and replaces quakeDirection.
      if (gJoltToggle) {
        int32_t next = Random15() % 8;
        while (next == s.quakeDirection) next = Random15() % 8;
        s.quakeDirection = next;
      }
      gJoltToggle ^= 1;
      int32_t nd = s.quakeDirection;
      ShakeByDirection(nd, a, &x, &y);
      offsets = true;
      break;
    }
    case 12:
      // Endless spin: amplitude is hundredths of a degree per frame (300 turns 3 degrees), an even
      // direction reverses it, and speed 4096 is scale 1.
      if (!timed) {
        int64_t r = n64 * a;
        if (dir % 2 == 0) r = -r;
        rotation = static_cast<float>(r) / 100.0f;
        scale = static_cast<float>(sp) / 4096.0f;
        scales = true;
      } else {
        // Timed spin that slows down: u falls from 360 to 0, then is remapped to rise quickly and
        // level off at 360. With d = 60, n = 30 it goes 180, then 270; amplitude 2 makes one full
        // turn.
        int64_t u = 360 - 360 * n64 / d;
        u = 360 - u * u / 360;
        int64_t r = (u * a / 2) % 360;
        rotation = static_cast<float>(dir % 2 != 0 ? r : 360 - r);
      }
      turns = true;
      break;
    case 13: {
      int64_t r = -(SineEntry(static_cast<int32_t>((sp * n64 / 8) & 255)) * a / 4096);
      if (timed) r = (d - n) * r / d;
      rotation = static_cast<float>(r);
      turns = true;
      break;
    }
    case 14: {
      // Steps through -a, 0, a, 0, changing on every even n.
      int32_t k = (n / 2) % 4;
      rotation = k == 0 ? static_cast<float>(-a) : k == 2 ? static_cast<float>(a) : 0.0f;
      turns = true;
      break;
    }
    case 15:
      // Speed is the peak size in percent: 150 peaks at 1.5, 100 shows no pulse, less shrinks.
      scale = PulseScale(n, s.quakeAmplitude, (static_cast<float>(sp) - 100.0f) / 100.0f);
      scales = true;
      break;
    default: break;
  }
  const uint32_t target = static_cast<uint32_t>(s.quakeShape) & ~0xFFu;
  // The bits above the low byte choose the target: 0 the scene, 0x100 the window, 0x200 both.
  const bool both = target == 0x200, window = both || (target & 0x100) != 0, scene = both || !window;
  if (offsets) {
    if (scene) gQuakeOutput.sceneX = x, gQuakeOutput.sceneY = y;
    if (window) gQuakeOutput.windowX = x, gQuakeOutput.windowY = y;
    int32_t shape = s.quakeShape & 0xFF;
    if (shape == 0 || shape == 1 || shape == 9) gFirstFrame = 1;
  }
  if (turns) {
    if (scene) gQuakeOutput.sceneRotation = rotation;
    if (window) gQuakeOutput.windowRotation = rotation;
  }
  if (scales) {
    if (scene) gQuakeOutput.sceneScale = scale;
    if (window) gQuakeOutput.windowScale = scale;
  }
}

// The fade begins at toneFrom, the colour where the last completed fade ended, or 128 after a
// reset.
void StartColorTone(int32_t mode, int32_t frames, int32_t returnFrames, int32_t red, int32_t green, int32_t blue) {
  StageViewState& s = gStageViewState;
  s.toneMode = mode;
  s.toneFrames = frames;
  s.toneReturnFrames = returnFrames;
  s.toneTarget[0] = red;
  s.toneTarget[1] = green;
  s.toneTarget[2] = blue;
  for (int i = 0; i < 3; ++i) s.toneCurrent[i] = s.toneFrom[i];
  s.toneCounter = 0;
  s.toneActive = 1;
}

void ResetColorTone() {
  StageViewState& s = gStageViewState;
  // The fade ends too, so a fade running when a game ended does not tint the next one.
  for (int i = 0; i < 3; ++i) s.toneFrom[i] = s.toneCurrent[i] = s.toneTarget[i] = 128;
  s.toneActive = 0;
  s.toneCounter = 0;
  s.toneMode = 0;
}

int32_t IsColorToneActive() { return gStageViewState.toneActive; }

void GetCurrentColorTone(int32_t* red, int32_t* green, int32_t* blue) {
  const StageViewState& s = gStageViewState;
  *red = s.toneCurrent[0];
  *green = s.toneCurrent[1];
  *blue = s.toneCurrent[2];
}

void UpdateColorTone() {
  StageViewState& s = gStageViewState;
  int32_t f = WaitFramesOrZero(s.toneFrames);
  if (s.toneActive) {
    // With f = 0 this branch is skipped, so nothing divides by zero and the target is taken at
    // once.
    if (s.toneCounter < f) {
      int32_t c = ++s.toneCounter;
      // From 128 to 28 at c = 5 of f = 10 gives 64 + 14 = 78; at c = f the target is reached
      // exactly.
      for (int i = 0; i < 3; ++i) s.toneCurrent[i] = (f - c) * s.toneFrom[i] / f + s.toneTarget[i] * c / f;
    } else {
      s.toneCounter = 0;
      for (int i = 0; i < 3; ++i) s.toneFrom[i] = s.toneCurrent[i] = s.toneTarget[i];
      // Mode 1 runs a second fade back to 128 over toneReturnFrames; clearing the mode makes that
      // one the last.
      if (s.toneMode == 1) {
        s.toneMode = 0;
        s.toneFrames = s.toneReturnFrames;
        for (int i = 0; i < 3; ++i) s.toneTarget[i] = 128;
      } else {
        s.toneActive = 0;
      }
    }
  }
  // Runs without a fade too, so the objects keep the current tone.
  int32_t first = IsFullRenderMode() ? kBgScreenObject : kBgObject;
  for (int32_t b = 0; b < 2; ++b) SetObjectTone(first + b, s.toneCurrent[0], s.toneCurrent[1], s.toneCurrent[2]);
}
