// The stage: the background view with its two buffers and transitions, the pan, zoom and rotation
// tweens of the picture on screen, and the stage-wide settings the character and overlay parts
// read when they load images (time of day, filter levels, tone-curve names).
//
// gStageViewState is one block that also holds the calendar (scene/calendar.h) at its head and the
// quake and colour tone (scene/quake_tone.h) after it. Everything is drawn through fixed object
// numbers; in full render mode each buffer b draws into the render target 261+b and the screen
// object 1033+b shows it. Main thread only.
#pragma once
#include <cstdint>

#include "scene/quake_tone.h"

// Fixed numbers of the background view.
constexpr int32_t kBgTexture = 113;          // + buffer
constexpr int32_t kBgMaskTexture = 115;
constexpr int32_t kBgTargetTexture = 261;    // + buffer, 2048 x 1024, full render mode
constexpr int32_t kBgObject = 881;           // + buffer
constexpr int32_t kBgScreenObject = 1033;    // + buffer
constexpr int32_t kBgScreenIncoming = 4150, kBgScreenSettled = 4149;
constexpr uint32_t kStageLayer = 2;
constexpr int32_t kStageNameSize = 32;

struct StageViewState {
  // Calendar (scene/calendar.h).
  int32_t calendarActive, calendarPhase, calendarCounter, calendarHold, calendarFrames, calendarSweep;
  int32_t calendarYear, calendarMonth, calendarDay, calendarWeekday;
  // Quake (scene/quake_tone.h).
  int32_t quakeActive, quakeDirection, quakeAmplitude, quakeCounter, quakeShape, quakeDuration, quakeSpeed;
  // Colour tone (scene/quake_tone.h).
  int32_t toneActive, toneFrames, toneReturnFrames, toneCounter, toneMode;
  int32_t toneFrom[3], toneTarget[3], toneCurrent[3];
  // Background view.
  int32_t shown;
  int32_t number;
  int32_t currentBuffer;
  int32_t panTargetX[2], panTargetY[2];
  int32_t imageWidth, imageHeight;
  float zoomTargetX[2], zoomTargetY[2];
  float rotationTarget[2];
  int32_t viewCentreX[2], viewCentreY[2];
  int32_t kind;         // 0 background, 1 picture "v", 2 picture "h"
  int32_t kindFade;     // frames since the last show, held at 32 when the kind did not change
  int32_t keepCharas;
  int32_t busy;         // 0 idle, 1 showing, 2 clearing
  int32_t transition;
  int32_t counter;
  int32_t frames;       // in 1/60 s
  int32_t panActive[2], zoomActive[2], rotateActive[2];
  int32_t pauseFlag, pauseFrames, pauseCounter;
  int32_t panCurrentX[2], panCurrentY[2];
  int32_t sourceWidth, sourceHeight;
  float zoomCurrentX[2], zoomCurrentY[2];
  float rotationCurrent[2];
  int32_t panEasing[2], panCounter[2], panFrames[2];
  int32_t zoomEasing[2], zoomCounter[2], zoomFrames[2];
  int32_t rotateEasing[2], rotateCounter[2], rotateFrames[2];
  int32_t maskSoftness;
  int32_t timeOfDay;    // 0 day, 1 evening, 2 night, 3 indoor
  char bgToneMap[kStageNameSize];
  char bgToneCurve[kStageNameSize];
  char charaToneCurve[kStageNameSize];
  int32_t bgFilterLevel;
  int32_t charaFilterLevel;
};
extern StageViewState gStageViewState;

// number -10 clears, -20 shows the current picture again; x, y = 10000 and zoomX, zoomY,
// rotation >= 10000.0 keep the running value; absolute 0 makes x, y offsets from the centre.
void ShowBackground(int32_t number, int32_t transition, int32_t keepCharacters, int32_t kind, int32_t frames,
                    int32_t softness, int32_t x, int32_t y, float zoomX, float zoomY, float rotation,
                    int32_t absolute);
void ClearBackground(int32_t transition, int32_t keepCharacters, int32_t frames);
void UpdateBgView();
int32_t IsBgTransitionBusy();
int32_t IsBgTweenActive();
void StartBgPan(int32_t x, int32_t y, int32_t frames, int32_t easing);
void StartBgZoom(float scaleX, float scaleY, int32_t centreX, int32_t centreY, int32_t frames, int32_t easing);
void StartBgRotate(float angle, int32_t centreX, int32_t centreY, int32_t frames, int32_t easing);
void PauseBgTweens(int32_t flag, int32_t frames);
float EaseValue(int32_t kind, float t);
void SetBgTimeOfDay(int32_t n);
// which 0: background and characters, 1 background only, 2 characters only.
void SetStageFilterLevel(int32_t level, int32_t which);
void SetStageToneCurve(const char* name, int32_t which);
// Sets the current and target centre of both buffers (logical pixels).
void SetBgViewCentre(int32_t x, int32_t y);
// The end-of-game reset of the stage settings: no tone curves, filter levels 256, day.
void ResetStageSettings();

// Internal to the stage: the transitions' per-frame effect and the end of a transition.
void ApplyBgTransitionFrame(int32_t k, int32_t d);
void EndBgTransition();
