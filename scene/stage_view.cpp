// The background view's show and clear commands and its per-frame step.
#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/report.h"
#include "graphics/api.h"
#include "platform/files.h"
#include "platform/text.h"
#include "scene/characters.h"
#include "scene/game.h"
#include "scene/message_window.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/stage_internal.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"

namespace {

// "folder\name" copied to "folder\buf\name" unless a copy is there already.
void CopyToBufFolder(const char* folder, const char* name) {
  char from[300], to[300];
  int n1 = std::snprintf(from, sizeof from, "%s\\%s", folder, name);
  int n2 = std::snprintf(to, sizeof to, "%s\\buf\\%s", folder, name);
  if (n1 <= 0 || n2 <= 0 || n1 >= static_cast<int>(sizeof from) || n2 >= static_cast<int>(sizeof to)) return;
  plat::CopyFile(from, to, true);
}

// The counters of one tween kind (pan or zoom) for both buffers.
struct TweenTimes {
  int32_t* active;
  int32_t* easing;
  int32_t* counter;
  int32_t* frames;
};

// The value of one axis carried over from buffer o: its present value when the caller gave 10000.
// Returns true when o's tween was still running and has been copied to b (it then runs on there).
template <typename T>
bool TakeOverTween(int32_t b, int32_t o, TweenTimes t, T* target, T* current, T* value) {
  if (!t.active[o]) {
    *value = current[o];
    return false;
  }
  int32_t c = t.counter[o], d = FramesForWait(t.frames[o]);
  if (c >= d) {
    *value = target[o];
    return false;
  }
  float e = EaseValue(t.easing[o], static_cast<float>(c) / static_cast<float>(d));
  *value = static_cast<T>(target[o] * e + current[o] * (1.0f - e));
  t.active[b] = t.active[o];
  t.easing[b] = t.easing[o];
  t.counter[b] = t.counter[o];
  t.frames[b] = t.frames[o];
  target[b] = target[o];
  current[b] = current[o];
  return true;
}

bool TakeOverPan(int32_t b, int32_t o, int32_t* target, int32_t* current, int32_t* value) {
  StageViewState& s = gStageViewState;
  return TakeOverTween(b, o, {s.panActive, s.panEasing, s.panCounter, s.panFrames}, target, current, value);
}

bool TakeOverZoom(int32_t b, int32_t o, float* target, float* current, float* value) {
  StageViewState& s = gStageViewState;
  return TakeOverTween(b, o, {s.zoomActive, s.zoomEasing, s.zoomCounter, s.zoomFrames}, target, current, value);
}

bool MaskTransitionsAvailable() {
  if (GetPixelShaderVersion() == 0) return false;
  return gDesktopMode.format == plat::kFormatX8R8G8B8 || gDesktopMode.format == plat::kFormatA8R8G8B8;
}

// Step 12: the transition as it will run, with its mask loaded for numbers of 128 and above.
int32_t ChooseTransition(int32_t b, int32_t transition, int32_t* frames, int32_t softness) {
  StageViewState& s = gStageViewState;
  if (!IsFullRenderMode()) {
    SetObjectPriority(kBgObject + b, 1);
    if (transition != -1) transition = 1;
  }
  char mask[32];
  if (transition >= 128) std::snprintf(mask, sizeof mask, "f0%03d.bmp", transition & 127);
  if (transition == -1 || WaitFramesScaled(*frames) == 0) {
    if (transition >= 128) CopyToBufFolder("gcn", mask);
    *frames = 1;
    return 1;
  }
  switch (transition) {
    case 1: case 11: case 12: case 13: case 14: case 16: case 17: case 18: case 19: case 24: return transition;
    default: break;
  }
  if (transition >= 128) {
    if (!MaskTransitionsAvailable()) return 1;
    CopyToBufFolder("gcn", mask);
    uint32_t bits = kKindMask;
    if (transition & 0x800) bits |= 0x100;
    if (transition & 0x1000) bits |= 0x200;
    if (transition & 0x100) bits |= 0x400;
    LoadImageTexture(kBgMaskTexture, mask, bits, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1);
    SetObjectTexturePair(kBgScreenObject + b, kBgMaskTexture, 0);
    s.maskSoftness = softness;
    return transition;
  }
  WarningBox(nullptr, SJIS("B命令の背景表示方法が異常です。%d"), transition);
  return transition;
}

}  // namespace

void PlaceBgPicture(int32_t buffer, int32_t x, int32_t y) {
  int32_t obj = kBgObject + buffer;
  // Each buffer's own picture size: during a transition the two pictures may differ.
  int32_t w = 0, h = 0;
  GetTextureImageSize(kBgTexture + buffer, &w, &h);
  // The picture's top-left corner stands where the shown part's origin (x, y) puts it: centred
  // when (x, y) is the centring value, moved left as the origin moves right.
  float left = static_cast<float>((1280 - w) - static_cast<int64_t>(x));
  float top = static_cast<float>((720 - h) - static_cast<int64_t>(y));
  if (!IsFullRenderMode()) {
    left += static_cast<float>(gQuakeOutput.sceneX);
    top += static_cast<float>(gQuakeOutput.sceneY);
  }
  SetObjectRect(obj, left, top, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
}

void ReleaseBgObjects() {
  for (int32_t b = 0; b < 2; ++b) {
    ReleaseObject(kBgObject + b);
    ReleaseObject(kBgScreenObject + b);
    FreeTexture(kBgTexture + b);
  }
  FreeTexture(kBgMaskTexture);
}

void ShowBackground(int32_t number, int32_t transition, int32_t keepCharacters, int32_t kind, int32_t frames,
                    int32_t softness, int32_t x, int32_t y, float zoomX, float zoomY, float rotation,
                    int32_t absolute) {
  StageViewState& s = gStageViewState;
  // A show during a transition first lets it end, so the old scene does not stay frozen on top.
  if (s.busy != 0) EndBgTransition();
  // 1. A clear fades the buffer on screen; a show takes the other one.
  int32_t oldBuffer = s.currentBuffer & 1;
  int32_t b = number == -10 ? oldBuffer : 1 - oldBuffer;
  int32_t o = 1 - b;
  s.currentBuffer = b;
  // 2. Characters.
  if (keepCharacters == 0) {
    if (!IsFullRenderMode()) HideAllCharas(0, frames);
  } else {
    if (number >= 0) {
      s.number = number;
      if (kind == 0)
        std::snprintf(s.bgToneMap, sizeof s.bgToneMap, "B%04d%1d%1d.amp", number / 10, number % 10, s.timeOfDay);
    }
    ReloadCharaImages(0, 0, keepCharacters);
  }
  // 3. Clear.
  if (number == -10) {
    ClearBackground(transition, keepCharacters, frames);
    return;
  }
  if (number == -20) {
    // 4. The picture on screen again, into the new buffer.
    DuplicateTexture(kBgTexture + b, kBgTexture + o);
  } else if (number >= 0) {
    // 5. Load the picture.
    char name[32];
    const char* folder;
    if (kind == 1 || kind == 2) {
      std::snprintf(name, sizeof name, kind == 1 ? "v%06d.tga" : "h%06d.tga", number);
      SetSeenFlag(kind - 1, number, 1);
      folder = "gcn";
    } else {
      std::snprintf(name, sizeof name, "B%04d%1d%1d.tga", number / 10, number % 10, s.timeOfDay);
      std::snprintf(s.bgToneMap, sizeof s.bgToneMap, "B%04d%1d%1d.amp", number / 10, number % 10, s.timeOfDay);
      folder = "bak";
    }
    int32_t ok = LoadImageTexture(kBgTexture + b, name, kKindAlpha1, 0, 0, s.bgToneCurve[0] ? s.bgToneCurve : nullptr,
                                  nullptr, s.bgFilterLevel, folder[0] == 'g' ? nullptr : folder, 256, 0);
    CopyToBufFolder(folder, name);
    if (!ok) {
      // The picture on screen stays in its buffer, so the next show takes the other one again.
      s.currentBuffer = o;
      return;
    }
  } else {
    s.currentBuffer = o;
    return;
  }
  // 6. Kind fade of the message window.
  if ((s.kind == 0) == (kind == 0)) {
    s.kindFade = 32;
  } else {
    s.kindFade = gMessageWindow.open ? 0 : 32;
  }
  // 7. The picture's size and the shown fields.
  int32_t w = 0, h = 0;
  GetTextureImageSize(kBgTexture + b, &w, &h);
  s.imageWidth = w;
  s.imageHeight = h;
  s.shown = 1;
  s.kind = kind;
  s.keepCharas = keepCharacters;
  if (number >= 0) s.number = number;
  s.panActive[b] = s.panEasing[b] = s.panCounter[b] = s.panFrames[b] = 0;
  // 8. Pan.
  bool copiedX = false, copiedY = false;
  if (x == 10000) {
    copiedX = TakeOverPan(b, o, s.panTargetX, s.panCurrentX, &x);
  } else {
    s.panActive[b] = 0;
    if (!absolute) x = CentredOffset(1280, w, x);
  }
  if (!copiedX) s.panCurrentX[b] = s.panTargetX[b] = x;
  if (y == 10000) {
    copiedY = TakeOverPan(b, o, s.panTargetY, s.panCurrentY, &y);
  } else {
    s.panActive[b] = 0;
    if (!absolute) y = CentredOffset(720, h, y);
  }
  if (!copiedY) s.panCurrentY[b] = s.panTargetY[b] = y;
  // 9. Zoom (the view centre stays where it is in a take-over).
  if (zoomX < 10000.0f) {
    s.zoomActive[b] = 0;
    s.zoomCurrentX[b] = s.zoomTargetX[b] = zoomX;
    s.viewCentreX[b] = 640;
  } else {
    if (!TakeOverZoom(b, o, s.zoomTargetX, s.zoomCurrentX, &zoomX)) {
      s.zoomActive[b] = 0;
      s.zoomCurrentX[b] = s.zoomTargetX[b] = zoomX;
    }
  }
  if (zoomY < 10000.0f) {
    s.zoomActive[b] = 0;
    s.zoomCurrentY[b] = s.zoomTargetY[b] = zoomY;
    s.viewCentreY[b] = 360;
  } else if (!TakeOverZoom(b, o, s.zoomTargetY, s.zoomCurrentY, &zoomY)) {
    s.zoomCurrentY[b] = s.zoomTargetY[b] = zoomY;
  }
  // 10. Rotation (a running rotation is not carried over).
  if (rotation >= 10000.0f) rotation = s.rotationCurrent[o];
  s.rotateActive[b] = 0;
  s.rotationCurrent[b] = s.rotationTarget[b] = rotation;
  // 11. Objects.
  s.sourceWidth = w;
  s.sourceHeight = h;
  if (IsFullRenderMode()) {
    CreateTextureObject(kBgScreenObject + b, kBgTargetTexture + b, kBgScreenIncoming, 1);
    SetObjectLayers(kBgScreenObject + b, kStageLayer);
    SetObjectRect(kBgScreenObject + b, 0.0f, 0.0f, 0.0f, 0.0f, 1280.0f, 720.0f);
  }
  int32_t bg = kBgObject + b;
  CreateTextureObject(bg, kBgTexture + b, 0, 1);
  if (IsFullRenderMode()) SetObjectTargetTexture(bg, kBgTargetTexture + b);
  SetObjectLayers(bg, kStageLayer);
  PlaceBgPicture(b, s.panCurrentX[b], s.panCurrentY[b]);
  SetObjectFilter(bg, 2);
  SetObjectRotation(bg, s.rotationCurrent[b]);
  SetObjectScaleXY(bg, s.zoomCurrentX[b], s.zoomCurrentY[b]);
  SetObjectOrigin(bg, static_cast<float>(s.viewCentreX[b]), static_cast<float>(s.viewCentreY[b]));
  // 12-13. The transition.
  s.transition = ChooseTransition(b, transition, &frames, softness);
  s.frames = frames;
  s.busy = 1;
  s.counter = 0;
  gFrameResetRequest = 1;
}

void ClearBackground(int32_t transition, int32_t keepCharacters, int32_t frames) {
  StageViewState& s = gStageViewState;
  if (keepCharacters == 0) CleanupCharaSlots();
  if (!s.shown) return;
  int32_t b = s.currentBuffer & 1;
  s.shown = 1;
  s.number = 0;
  s.kind = 0;
  s.keepCharas = keepCharacters;
  s.panActive[b] = s.panEasing[b] = s.panCounter[b] = s.panFrames[b] = 0;
  s.zoomCurrentX[b] = s.zoomCurrentY[b] = 1.0f;
  ShowLayers(1);
  // In simple mode there are no screens to move: every fade-out is a plain fade.
  if (!IsFullRenderMode() && transition != -1) transition = 1;
  s.transition = transition;
  s.frames = transition == -1 ? 0 : frames;
  s.busy = 2;
  s.counter = 0;
}

void UpdateBgView() {
  StageViewState& s = gStageViewState;
  int32_t d = WaitFramesScaled(s.frames);
  if (s.busy == 0) {
    // 2. The settled scene takes the quake.
    const QuakeOutput& q = gQuakeOutput;
    if (IsFullRenderMode()) {
      int32_t filter = (q.sceneScale == 1.0f && q.sceneRotation == 0.0f) ? 0 : 2;
      for (int32_t b = 0; b < 2; ++b) {
        int32_t obj = kBgScreenObject + b;
        if (!gObjects[obj].InUse) continue;
        SetObjectRect(obj, static_cast<float>(q.sceneX), static_cast<float>(q.sceneY), 0.0f, 0.0f, 1280.0f, 720.0f);
        SetObjectOrigin(obj, static_cast<float>(s.viewCentreX[b]), static_cast<float>(s.viewCentreY[b]));
        SetObjectFilter(obj, filter);
        SetObjectScale(obj, q.sceneScale);
        SetObjectRotation(obj, q.sceneRotation);
      }
    } else {
      for (int32_t b = 0; b < 2; ++b) {
        int32_t obj = kBgObject + b;
        if (!gObjects[obj].InUse) continue;
        // The kept pan and zoom with the quake on top.
        PlaceBgPicture(b, s.panCurrentX[b], s.panCurrentY[b]);
        SetObjectOrigin(obj, static_cast<float>(s.viewCentreX[b]), static_cast<float>(s.viewCentreY[b]));
        SetObjectScaleXY(obj, s.zoomCurrentX[b] * q.sceneScale, s.zoomCurrentY[b] * q.sceneScale);
        SetObjectRotation(obj, s.rotationCurrent[b] + q.sceneRotation);
      }
    }
  } else {
    // 3-4. The running transition.
    ++s.counter;
    if (s.counter >= d) {
      EndBgTransition();
    } else {
      ApplyBgTransitionFrame(s.busy == 1 ? s.counter : d - s.counter, d);
    }
  }
  // 5.
  if (s.kindFade < 0x7FFFFFFF) ++s.kindFade;
  // 6.
  if (gGameMode == 4 && gMessageWindow.state != 5 && gMessageWindow.state != 6) RunBgTweens();
}
