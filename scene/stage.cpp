// The background view's state, its settings, the easing curve and the tween starters.
#include "scene/stage.h"

#include <cstdint>
#include <cstring>

#include "core/globals.h"
#include "core/report.h"
#include "graphics/renderer.h"
#include "scene/stage_internal.h"
#include "scene/wait_auto.h"

// Keeps the background view's shared block and turns requests for movement into tween records; the
// picture moves later, when UpdateBgView calls RunBgTweens. A starter writes to the current buffer
// only. While a tween runs, its current fields hold the value it started from, not the one on
// screen, so a starter that interrupts a tween first makes the eased position the new start. The
// settings functions store values that later image loads read.
StageViewState gStageViewState{};

// The curves run from 0 to 1, and t is not clamped, so callers keep it within 0 to 1. Kind 1
// starts slowly, 2 ends slowly, 3 is slow at both ends and 4 slow in the middle: at t = 0.25 kind
// 3 gives 0.125 and kind 4 gives 0.375.
float EaseValue(int32_t kind, float t) {
  switch (kind) {
    case 1: return t * t;
    case 2: return 1.0f - (1.0f - t) * (1.0f - t);
    case 3: {
      if (t < 0.5f) return 0.5f * (2.0f * t) * (2.0f * t);
      float u = 1.0f - 2.0f * (t - 0.5f);
      return 0.5f + 0.5f * (1.0f - u * u);
    }
    case 4: {
      if (t < 0.5f) {
        float u = 1.0f - 2.0f * t;
        return 0.5f * (1.0f - u * u);
      }
      float v = 2.0f * (t - 0.5f);
      return 0.5f + 0.5f * v * v;
    }
    default: return t;
  }
}

namespace {

// The eased position of a running tween at its counter; a tween whose length in frames is 0 or
// less (or that has run out) stands at its end.
float TweenPosition(int32_t easing, int32_t counter, int32_t frames) {
  int32_t f = FramesForWait(frames);
  if (f <= 0 || counter >= f) return 1.0f;
  return EaseValue(easing, static_cast<float>(counter) / static_cast<float>(f));
}

}  // namespace

int32_t CentredOffset(int32_t screen, int32_t size, int32_t offset) {
  // The sum is made in 64 bits so that a huge offset is capped instead of overflowing. A 1600-wide
  // picture with offset 100 gives -320 / 2 + 100 = -60.
  int64_t v = (screen - size) / 2 + static_cast<int64_t>(offset);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int32_t IsBgTransitionBusy() { return gStageViewState.busy; }

// Both buffers count, because the outgoing picture may still be moving during a transition. A
// paused tween counts as active too.
int32_t IsBgTweenActive() {
  const StageViewState& s = gStageViewState;
  for (int b = 0; b < 2; ++b) {
    if (s.panActive[b] || s.zoomActive[b] || s.rotateActive[b]) return 1;
  }
  return 0;
}

void StartBgPan(int32_t x, int32_t y, int32_t frames, int32_t easing) {
  StageViewState& s = gStageViewState;
  int32_t b = s.currentBuffer & 1;
  // Without this step a second pan would jump back to the first one's start. A linear pan from 0
  // to 100 interrupted at half its length goes on from 50.
  if (s.panActive[b]) {
    float e = TweenPosition(s.panEasing[b], s.panCounter[b], s.panFrames[b]);
    s.panCurrentX[b] = static_cast<int32_t>(s.panTargetX[b] * e + s.panCurrentX[b] * (1.0f - e));
    s.panCurrentY[b] = static_cast<int32_t>(s.panTargetY[b] * e + s.panCurrentY[b] * (1.0f - e));
  }
  s.panActive[b] = 1;
  s.panCounter[b] = 0;
  s.panFrames[b] = frames;
  s.panEasing[b] = easing;
  s.panTargetX[b] = CentredOffset(1280, s.imageWidth, x);
  s.panTargetY[b] = CentredOffset(720, s.imageHeight, y);
}

void StartBgZoom(float scaleX, float scaleY, int32_t centreX, int32_t centreY, int32_t frames, int32_t easing) {
  StageViewState& s = gStageViewState;
  int32_t b = s.currentBuffer & 1;
  if (s.zoomActive[b]) {
    float e = TweenPosition(s.zoomEasing[b], s.zoomCounter[b], s.zoomFrames[b]);
    s.zoomCurrentX[b] = s.zoomTargetX[b] * e + s.zoomCurrentX[b] * (1.0f - e);
    s.zoomCurrentY[b] = s.zoomTargetY[b] * e + s.zoomCurrentY[b] * (1.0f - e);
  }
  s.zoomActive[b] = 1;
  s.zoomCounter[b] = 0;
  s.zoomFrames[b] = frames;
  s.zoomEasing[b] = easing;
  s.zoomTargetX[b] = scaleX;
  s.zoomTargetY[b] = scaleY;
  // Zoom and rotation share one centre per buffer, so starting either also moves the centre of the
  // other.
  s.viewCentreX[b] = centreX;
  s.viewCentreY[b] = centreY;
}

void StartBgRotate(float angle, int32_t centreX, int32_t centreY, int32_t frames, int32_t easing) {
  StageViewState& s = gStageViewState;
  int32_t b = s.currentBuffer & 1;
  if (s.rotateActive[b]) {
    float e = TweenPosition(s.rotateEasing[b], s.rotateCounter[b], s.rotateFrames[b]);
    // Angles are blended as plain numbers with no wrap-around: going from 350 to 10 passes through
    // 180.
    s.rotationCurrent[b] = s.rotationTarget[b] * e + s.rotationCurrent[b] * (1.0f - e);
  }
  s.rotateActive[b] = 1;
  s.rotateCounter[b] = 0;
  s.rotateFrames[b] = frames;
  s.rotateEasing[b] = easing;
  s.rotationTarget[b] = angle;
  s.viewCentreX[b] = centreX;
  s.viewCentreY[b] = centreY;
}

// One pause covers all tweens of both buffers and is counted in RunBgTweens steps. Flag 0 lifts it
// at once and leaves the tweens' own counters alone.
void PauseBgTweens(int32_t flag, int32_t frames) {
  StageViewState& s = gStageViewState;
  s.pauseFlag = flag;
  s.pauseFrames = flag ? frames : 0;
  s.pauseCounter = 0;
}

// The picture on screen does not change; the next show builds the digit into its file name, so
// background 123 at time 2 loads B001232.tga.
void SetBgTimeOfDay(int32_t n) { gStageViewState.timeOfDay = n; }

void SetStageFilterLevel(int32_t level, int32_t which) {
  StageViewState& s = gStageViewState;
  if (which == 0 || which == 1) s.bgFilterLevel = level;
  if (which == 0 || which == 2) s.charaFilterLevel = level;
}

void SetStageToneCurve(const char* name, int32_t which) {
  if (which < 0 || which > 2) return;
  if (name == nullptr) name = "";
  // A name that does not fit its 32-byte field is refused rather than cut into another file's name.
  if (std::strlen(name) >= static_cast<size_t>(kStageNameSize)) {
    DebugLog("tone curve name too long, kept the old one: %.40s\n", name);
    return;
  }
  StageViewState& s = gStageViewState;
  if (which == 0 || which == 1) std::memcpy(s.bgToneCurve, name, std::strlen(name) + 1);
  if (which == 0 || which == 2) std::memcpy(s.charaToneCurve, name, std::strlen(name) + 1);
}

// Both buffers are set, but a later show with explicit zoom values puts its own buffer back to
// 640, 360.
void SetBgViewCentre(int32_t x, int32_t y) {
  for (int b = 0; b < 2; ++b) {
    gStageViewState.viewCentreX[b] = x;
    gStageViewState.viewCentreY[b] = y;
  }
}

void ResetStageSettings() {
  StageViewState& s = gStageViewState;
  s.bgToneCurve[0] = 0;
  s.charaToneCurve[0] = 0;
  s.bgFilterLevel = 256;
  s.charaFilterLevel = 256;
  s.timeOfDay = 0;
}
