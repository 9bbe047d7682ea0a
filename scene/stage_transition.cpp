// The background view's transitions frame by frame, their end, and the view tweens.
#include "core/globals.h"
#include "graphics/api.h"
#include "scene/characters.h"
#include "scene/stage.h"
#include "scene/stage_internal.h"
#include "scene/wait_auto.h"
#include "scene/weather.h"

// Moves the two buffers' objects through a transition and settles them, and steps the pan, zoom
// and rotation tweens. UpdateBgView counts the frames and passes step k of d here until the count
// reaches d, when it calls EndBgTransition instead. For a clear k runs downwards, so the same
// effect plays backwards on the buffer being cleared. d must be above 0, as it is a divisor.
// RunBgTweens comes last in the frame, so its eased values replace those placed from the current
// fields.
void ApplyBgTransitionFrame(int32_t k, int32_t d) {
  const StageViewState& s = gStageViewState;
  int32_t b = s.currentBuffer & 1, o = 1 - b;
  int32_t sb = kBgScreenObject + b, so = kBgScreenObject + o;
  // Whole-number alpha: step 15 of 30 gives 127. While k is below d it stays under 255;
  // EndBgTransition sets the full value.
  int32_t a = k * 255 / d;
  float fk = static_cast<float>(k), fd = static_cast<float>(d);
  switch (s.transition) {
    case 1:
      // Simple mode has no screen objects, so the picture itself fades. The show and clear
      // commands turn other effects into 1 there, so the cases below can count on the screens.
      SetObjectAlpha(IsFullRenderMode() ? sb : kBgObject + b, a);
      break;
    case 11: {
      // The incoming screen shrinks from double size to 1.0, quickly at first: halfway r is 0.5
      // and the scale 1.25.
      float r = (fd - fk) / fd;
      SetObjectAlpha(sb, a);
      SetObjectOrigin(sb, 640.0f, 360.0f);
      SetObjectScale(sb, 1.0f + r * r);
      break;
    }
    case 12: {
      float t = 1.0f - fk / fd;
      SetObjectAlpha(sb, a);
      SetObjectOrigin(so, 640.0f, 360.0f);
      // Here the outgoing screen grows from 1.0 towards 2.0 while the new one fades in; halfway it
      // stands at 1.75.
      SetObjectScale(so, 2.0f - t * t);
      SetObjectFilter(so, 2);
      break;
    }
    case 13: {
      float t = (1.0f - fk / fd) * (1.0f - fk / fd);
      SetObjectAlpha(sb, a);
      SetObjectOrigin(sb, 640.0f, 360.0f);
      SetObjectScale(sb, 1.0f + t);
      SetObjectFilter(sb, 2);
      SetObjectOrigin(so, 640.0f, 360.0f);
      SetObjectScale(so, 2.0f - t);
      SetObjectFilter(so, 2);
      break;
    }
    case 14: {
      // Grows from 0.5 past 1.0 and settles at 1.0; in floating point, since an integer m makes
      // the denominator 0 at d = 2.
      double m = 2.0 * d / 3.0, u = k < d ? k : d;
      // A parabola with its peak at u = m, two thirds of the way. For d = 30, m is 20: the scale
      // is 0.5 at step 0, about 1.17 at step 20 and exactly 1.0 at step 30. The denominator equals
      // d * d / 3, so it is above 0 for any d above 0.
      double scale = 0.5 + 0.5 * (m * m - (u - m) * (u - m)) / (m * m - (d - m) * (d - m));
      SetObjectAlpha(sb, a);
      SetObjectOrigin(sb, 640.0f, 360.0f);
      SetObjectScale(sb, static_cast<float>(scale));
      break;
    }
    case 16: case 17: {
      // The distance left shrinks with the square of 256 - a: 720 at a = 0, 182 at a = 127, 0 at a
      // = 254. The two screens stay exactly 720 apart, here at -182 and 538 for transition 16, so
      // no gap opens between them.
      int32_t dy = (256 - a) * (256 - a) * 720 / 65536;
      SetObjectAlpha(sb, a);
      SetObjectAlpha(so, a);
      if (s.transition == 16) {
        MoveObject(sb, 0.0f, static_cast<float>(-dy));
        MoveObject(so, 0.0f, static_cast<float>(720 - dy));
      } else {
        MoveObject(sb, 0.0f, static_cast<float>(dy));
        MoveObject(so, 0.0f, static_cast<float>(dy - 720));
      }
      break;
    }
    case 18: case 19: {
      // The same slide sideways, with the screens 1280 apart: at a = 127 dx is 325, which puts
      // them at 325 and -955 for transition 18.
      int32_t dx = (256 - a) * (256 - a) * 1280 / 65536;
      SetObjectAlpha(sb, a);
      SetObjectAlpha(so, a);
      if (s.transition == 18) {
        MoveObject(sb, static_cast<float>(dx), 0.0f);
        MoveObject(so, static_cast<float>(dx - 1280), 0.0f);
      } else {
        MoveObject(sb, static_cast<float>(-dx), 0.0f);
        MoveObject(so, static_cast<float>(1280 - dx), 0.0f);
      }
      break;
    }
    default:
      if (s.transition >= 128) {
        static const float kSlope[4] = {2.0f, 1.5f, 1.25f, 1.125f};
        // The check keeps the index inside kSlope. The value passed starts at -1 and rises with a;
        // for softness 0 it is 2 * 127 / 256 - 1, about -0.01, at the middle.
        if (s.maskSoftness >= 0 && s.maskSoftness <= 3)
          SetObjectShader(sb, kSlope[s.maskSoftness] * static_cast<float>(a) / 256.0f - 1.0f, s.maskSoftness);
      }
      break;
  }
}

void EndBgTransition() {
  StageViewState& s = gStageViewState;
  // Kept because busy is cleared before the branch that needs to know whether a show (1) or a
  // clear (2) has ended.
  int32_t was = s.busy;
  if (was == 0) return;
  CleanupCharaSlots();
  PauseBgTweens(0, 0);
  if (s.keepCharas == 0 && GetWeatherLayer() == 0) StopWeather(1);
  s.busy = 0;
  int32_t b = s.currentBuffer & 1, o = 1 - b;
  if (was == 1) {
    int32_t bg = kBgObject + b;
    MakeObjectTextureOpaque(bg);
    SetObjectAlpha(bg, 255);
    SetObjectPriority(bg, 0);
    // The current fields are a running tween's start values; when RunBgTweens runs later in the
    // frame, it puts the picture back at its eased position.
    PlaceBgPicture(b, s.panCurrentX[b], s.panCurrentY[b]);
    SetObjectRotation(bg, s.rotationCurrent[b]);
    SetObjectScaleXY(bg, s.zoomCurrentX[b], s.zoomCurrentY[b]);
    if (IsFullRenderMode()) {
      int32_t sb = kBgScreenObject + b;
      MakeObjectTextureOpaque(sb);
      SetObjectAlpha(sb, 255);
      SetObjectPriority(sb, kBgScreenSettled);
      gObjects[sb].ShaderOn = 0;
    }
    MakeObjectTextureOpaque(kBgScreenObject + o);
    // The old buffer's objects go before the texture they show. The buffer is then free for the
    // next show to load into.
    ReleaseObject(kBgScreenObject + o);
    ReleaseObject(kBgObject + o);
    FreeTexture(kBgTexture + o);
    FreeTexture(kBgMaskTexture);
    gFrameResetRequest = 1;
  } else {
    // The clear releases the screens too, so the last picture does not stay on screen.
    s.shown = 0;
    ReleaseBgObjects();
  }
}

void RunBgTweens() {
  StageViewState& s = gStageViewState;
  // Read before the counter moves, so the step that ends the pause is still held: with pauseFrames
  // 3, three steps stand still and the fourth moves.
  bool paused = s.pauseFlag != 0;
  if (paused) {
    if (++s.pauseCounter >= s.pauseFrames) s.pauseFlag = s.pauseFrames = s.pauseCounter = 0;
  }
  for (int32_t b = 0; b < 2; ++b) {
    int32_t obj = kBgObject + b;
    float cx = static_cast<float>(s.viewCentreX[b]), cy = static_cast<float>(s.viewCentreY[b]);
    if (s.panActive[b]) {
      // A paused tween keeps its counter but is still placed each frame, so it holds its eased
      // position.
      if (!paused) ++s.panCounter[b];
      int32_t f = FramesForWait(s.panFrames[b]);
      if (s.panCounter[b] < f) {
        float e = EaseValue(s.panEasing[b], static_cast<float>(s.panCounter[b]) / static_cast<float>(f));
        // The in-between value is passed on and not stored: the current fields must stay at the
        // start, or each frame would blend from an already moved value.
        PlaceBgPicture(b, static_cast<int32_t>(s.panTargetX[b] * e + s.panCurrentX[b] * (1.0f - e)),
                       static_cast<int32_t>(s.panTargetY[b] * e + s.panCurrentY[b] * (1.0f - e)));
      } else {
        s.panActive[b] = 0;
        // Storing the target makes it the resting position, from which the settled view is drawn
        // and the next pan starts.
        s.panCurrentX[b] = s.panTargetX[b];
        s.panCurrentY[b] = s.panTargetY[b];
        PlaceBgPicture(b, s.panCurrentX[b], s.panCurrentY[b]);
        gFrameResetRequest = 1;
      }
    }
    if (s.zoomActive[b]) {
      if (!paused) ++s.zoomCounter[b];
      int32_t f = FramesForWait(s.zoomFrames[b]);
      // Set again on each step because a zoom or rotation started meanwhile may have moved the
      // shared centre.
      SetObjectOrigin(obj, cx, cy);
      if (s.zoomCounter[b] < f) {
        float e = EaseValue(s.zoomEasing[b], static_cast<float>(s.zoomCounter[b]) / static_cast<float>(f));
        SetObjectScaleXY(obj, s.zoomTargetX[b] * e + s.zoomCurrentX[b] * (1.0f - e),
                         s.zoomTargetY[b] * e + s.zoomCurrentY[b] * (1.0f - e));
        SetObjectFilter(obj, 2);
      } else {
        s.zoomActive[b] = 0;
        s.zoomCurrentX[b] = s.zoomTargetX[b];
        s.zoomCurrentY[b] = s.zoomTargetY[b];
        SetObjectScaleXY(obj, s.zoomCurrentX[b], s.zoomCurrentY[b]);
        gFrameResetRequest = 1;
      }
    }
    if (s.rotateActive[b]) {
      if (!paused) ++s.rotateCounter[b];
      int32_t f = FramesForWait(s.rotateFrames[b]);
      SetObjectOrigin(obj, cx, cy);
      if (s.rotateCounter[b] < f) {
        float e = EaseValue(s.rotateEasing[b], static_cast<float>(s.rotateCounter[b]) / static_cast<float>(f));
        SetObjectRotation(obj, s.rotationTarget[b] * e + s.rotationCurrent[b] * (1.0f - e));
        SetObjectFilter(obj, 2);
      } else {
        s.rotateActive[b] = 0;
        // A later show that keeps the rotation reads it from this field of the old buffer.
        s.rotationCurrent[b] = s.rotationTarget[b];
        SetObjectRotation(obj, s.rotationCurrent[b]);
        gFrameResetRequest = 1;
      }
    }
  }
}
