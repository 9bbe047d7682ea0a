// The stage's blocks of the scene snapshot and their restores.
#include "scene/stage_snapshot.h"

#include <cmath>

#include "graphics/api.h"
#include "scene/calendar.h"
#include "scene/characters.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/stage_internal.h"

namespace {

// Packs the stage's lasting state into fixed little-endian blocks and rebuilds the scene from
// them. The saves take a tween's target rather than its present value, so a restored view stands
// where its movement would have ended. The restores mostly go through the ordinary commands
// (ShowBackground, SetChara, StartQuake, ShowCalendar), which set up the scene again from the
// stored numbers. Many stored numbers are clamped or replaced when not finite before use. Names
// take 32 bytes each, zero-filled, with at most 31 characters.
void PutName(uint8_t* p, const char* name) {
  std::memset(p, 0, kStageNameSize);
  size_t n = strnlen(name, kStageNameSize - 1);
  std::memcpy(p, name, n);
}

// Writes its own terminator after 31 bytes, so a field without one still gives a bounded string;
// out must hold kStageNameSize bytes.
void GetName(char* out, const uint8_t* p) {
  std::memcpy(out, p, kStageNameSize - 1);
  out[kStageNameSize - 1] = 0;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void SaveBgViewState(uint8_t* snapshot) {
  const StageViewState& s = gStageViewState;
  // Only the buffer now current is saved; during a transition that is the incoming picture, and
  // the outgoing one is dropped.
  const int32_t b = s.currentBuffer & 1;
  uint8_t* p = snapshot + kSnapView;
  snap::PutLe32(p + 0, static_cast<uint32_t>(s.shown));
  snap::PutLe32(p + 4, static_cast<uint32_t>(s.panTargetX[b]));
  snap::PutLe32(p + 8, static_cast<uint32_t>(s.panTargetY[b]));
  snap::PutLeF32(p + 12, s.zoomTargetX[b]);
  snap::PutLeF32(p + 16, s.zoomTargetY[b]);
  float r = Finite(s.rotationTarget[b], 0.0f);
  // The angle is stored as a whole number, so 12.7 becomes 12. Values beyond 1e9 become 0 first,
  // because converting a float that does not fit an int32_t is undefined.
  snap::PutLe32(p + 20, static_cast<uint32_t>(r > 1e9f || r < -1e9f ? 0 : static_cast<int32_t>(r)));
  snap::PutLe32(p + 24, static_cast<uint32_t>(s.kind));
  snap::PutLe32(p + 28, static_cast<uint32_t>(s.number));
  snap::PutLe32(snapshot + kSnapTimeOfDay, static_cast<uint32_t>(s.timeOfDay));
  snap::PutLe32(snapshot + kSnapFilterLevels, static_cast<uint32_t>(s.bgFilterLevel));
  snap::PutLe32(snapshot + kSnapFilterLevels + 4, static_cast<uint32_t>(s.charaFilterLevel));
  PutName(snapshot + kSnapNames, s.bgToneMap);
  PutName(snapshot + kSnapNames + 32, s.bgToneCurve);
  PutName(snapshot + kSnapNames + 64, s.charaToneCurve);
}

void SaveQuakeState(uint8_t* snapshot) {
  const StageViewState& s = gStageViewState;
  uint8_t* p = snapshot + kSnapQuake;
  // The block is zeroed before the early return, so an earlier quake in the same buffer cannot
  // come back: the restore takes a zero first field as no quake.
  std::memset(p, 0, 24);
  if (!s.quakeActive || s.quakeDuration != 0) return;  // only an endless quake comes back
  snap::PutLe32(p + 0, static_cast<uint32_t>(s.quakeActive));
  snap::PutLe32(p + 4, static_cast<uint32_t>(s.quakeDirection));
  snap::PutLe32(p + 8, static_cast<uint32_t>(s.quakeAmplitude));
  snap::PutLe32(p + 12, static_cast<uint32_t>(s.quakeShape));
  snap::PutLe32(p + 16, static_cast<uint32_t>(s.quakeDuration));
  snap::PutLe32(p + 20, static_cast<uint32_t>(s.quakeSpeed));
}

void SaveColorToneState(uint8_t* snapshot) {
  // Just the from colour is stored. A fade's target, counter and mode are left out, so a fade in
  // progress does not resume.
  for (int i = 0; i < 3; ++i) snap::PutLe32(snapshot + kSnapTone + 4 * i, static_cast<uint32_t>(gStageViewState.toneFrom[i]));
}

void SaveCalendarState(uint8_t* snapshot) {
  const StageViewState& s = gStageViewState;
  uint8_t* p = snapshot + kSnapCalendar;
  snap::PutLe32(p + 0, static_cast<uint32_t>(s.calendarYear));
  snap::PutLe32(p + 4, static_cast<uint32_t>(s.calendarMonth));
  snap::PutLe32(p + 8, static_cast<uint32_t>(s.calendarDay));
  snap::PutLe32(p + 12, static_cast<uint32_t>(s.calendarWeekday));
}

void SaveStageSnapshot(uint8_t* snapshot) {
  SaveQuakeState(snapshot);
  SaveBgViewState(snapshot);
  SaveCharaState(snapshot);
  SaveColorToneState(snapshot);
  SaveCalendarState(snapshot);
}

void RestoreStageFields(const uint8_t* snapshot) {
  StageViewState& s = gStageViewState;
  s.bgFilterLevel = snap::GetLeI32(snapshot + kSnapFilterLevels);
  s.charaFilterLevel = snap::GetLeI32(snapshot + kSnapFilterLevels + 4);
  s.timeOfDay = snap::GetLeI32(snapshot + kSnapTimeOfDay);
  GetName(s.bgToneMap, snapshot + kSnapNames);
  GetName(s.bgToneCurve, snapshot + kSnapNames + 32);
  GetName(s.charaToneCurve, snapshot + kSnapNames + 64);
}

void RestoreCharaState(const uint8_t* snapshot) {
  // Every slot is emptied before the saved ones are shown, so a character that is on screen now
  // but absent from the snapshot does not stay.
  for (int32_t s = 0; s < kCharaSlotCount; ++s) ReleaseCharaSlot(s, 0);
  const uint8_t* p = snapshot + kSnapCharas;
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    // The block is stored by column, not by slot. For slot 3 the in-use flag is 2 * 3 = 6 bytes
    // into its 16-bit column, and the pose 4 * 3 = 12 bytes into its 32-bit one.
    if (snap::GetLe16(p + kCharaColInUse + 2 * s) == 0) continue;
    int32_t isFloat = snap::GetLe16(p + kCharaColXIsFloat + 2 * s) != 0;
    // x carries raw bits: those of a float offset when isFloat is set, otherwise a preset number.
    // A float that is not finite is replaced by 0, whose bits are also 0.0f.
    uint32_t x = isFloat ? snap::GetLe32(p + kCharaColXOffset + 4 * s) : snap::GetLe32(p + kCharaColPreset + 4 * s);
    if (isFloat && !std::isfinite(snap::GetLeF32(p + kCharaColXOffset + 4 * s))) x = 0;
    int32_t grey = Clamp(snap::GetLeI32(p + kCharaColGrey + 4 * s), 0, 255);
    // The number is sign-extended from 16 bits, so 0xFFFF arrives as -1. The single stored grey
    // serves as red, green and blue.
    SetChara(static_cast<int16_t>(snap::GetLe16(p + kCharaColNumber + 2 * s)), snap::GetLe32(p + kCharaColPose + 4 * s), x,
             isFloat, Clamp(snap::GetLeI32(p + kCharaColPriority + 4 * s), -30000, 30000), 3, grey, grey, grey,
             Clamp(snap::GetLeI32(p + kCharaColAlpha + 4 * s), 0, 255), 0);
  }
}

void RestoreColorToneState(const uint8_t* snapshot) {
  StageViewState& s = gStageViewState;
  for (int i = 0; i < 3; ++i) {
    int32_t v = Clamp(snap::GetLeI32(snapshot + kSnapTone + 4 * i), 0, 255);
    // With all three colours equal there is nothing left to fade. A stored 300 is held at 255, a
    // stored -5 at 0.
    s.toneFrom[i] = s.toneCurrent[i] = s.toneTarget[i] = v;
  }
  s.toneActive = 0;
  s.toneCounter = 0;
  s.toneMode = 0;
}

void RestoreBgViewState(const uint8_t* snapshot) {
  StageViewState& s = gStageViewState;
  const uint8_t* p = snapshot + kSnapView;
  s.shown = snap::GetLeI32(p) != 0;
  if (s.shown) {
    // Transition -1 makes the show finish within one frame. The last argument is 1 because the
    // saved pan already includes the centring: -320 for a centred 1920-wide picture would
    // otherwise be centred again and become -640.
    ShowBackground(snap::GetLeI32(p + 28), -1, 1, snap::GetLeI32(p + 24), 0, 0, snap::GetLeI32(p + 4), snap::GetLeI32(p + 8),
                   Finite(snap::GetLeF32(p + 12), 1.0f), Finite(snap::GetLeF32(p + 16), 1.0f),
                   static_cast<float>(Clamp(snap::GetLeI32(p + 20), -100000, 100000)), 1);
    return;
  }
  // No background: whatever is on screen goes, the restored characters stay.
  if (s.busy) EndBgTransition();
  // EndBgTransition must run before this, since it still works on the objects and textures
  // released here.
  ReleaseBgObjects();
  s.shown = 0;
  s.busy = 0;
  s.number = 0;
  s.keepCharas = 1;
  ReloadCharaImages(0, 0, 1);
  // The release also removed the screen objects, so full render mode gets one back to show the
  // current buffer's target, at the priority of a settled scene.
  if (IsFullRenderMode()) {
    int32_t b = s.currentBuffer & 1;
    CreateTextureObject(kBgScreenObject + b, kBgTargetTexture + b, kBgScreenSettled, 1);
    SetObjectLayers(kBgScreenObject + b, kStageLayer);
    SetObjectRect(kBgScreenObject + b, 0.0f, 0.0f, 0.0f, 0.0f, 1280.0f, 720.0f);
  }
}

void RestoreQuakeState(const uint8_t* snapshot) {
  const uint8_t* p = snapshot + kSnapQuake;
  // The running quake is stopped even when none is saved, so it cannot carry on into the restored
  // scene.
  StopQuake();
  if (snap::GetLeI32(p) == 0) return;
  // The arguments are not in stored order: shape, amplitude, duration, direction, speed. The
  // duration is a fixed 0 because only endless quakes are saved.
  StartQuake(snap::GetLeI32(p + 12), snap::GetLeI32(p + 8), 0, snap::GetLeI32(p + 4), snap::GetLeI32(p + 20));
}

void RestoreCalendarState(const uint8_t* snapshot) {
  const uint8_t* p = snapshot + kSnapCalendar;
  ShowCalendar(snap::GetLeI32(p), snap::GetLeI32(p + 4), snap::GetLeI32(p + 8), snap::GetLeI32(p + 12), 0);
}

void RestoreStageSnapshot(const uint8_t* snapshot, uint32_t size) {
  if (snapshot == nullptr || size < kSceneSnapshotSize) return;
  // These fields come first because the image loads in the later steps read them: ShowBackground
  // uses the time of day, the filter level and the tone curve. Characters come before the
  // background, which is then shown or cleared with the characters kept.
  RestoreStageFields(snapshot);
  RestoreCharaState(snapshot);
  RestoreColorToneState(snapshot);
  RestoreBgViewState(snapshot);
  RestoreQuakeState(snapshot);
  RestoreCalendarState(snapshot);
}
