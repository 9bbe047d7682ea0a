// Two screen effects of the stage: the quake (shake, roll, spin, pulse of the scene, the message
// window or both) and the colour tone that tints the scene towards an RGB value and may return to
// neutral by itself. Their fields live in gStageViewState (scene/stage.h). Main thread only.
#pragma once
#include <cstdint>

// The quake's result, read by the background view (scene) and the message window (window).
struct QuakeOutput {
  int32_t sceneX, sceneY;
  int32_t windowX, windowY;
  float sceneRotation;
  float windowRotation;
  float sceneScale;
  float windowScale;
};
extern QuakeOutput gQuakeOutput;

// entry i = 4096 sin(2 pi i / 256), truncated toward zero (the weather uses it too).
extern int16_t gSineTable[256];
// The table entry of a position taken modulo 256 (negative positions wrap as well).
int32_t SineEntry(int32_t p);

constexpr int32_t kQuakeBackdropObject = 883;  // black quad behind the scene in full render mode
constexpr int32_t kQuakeBackdropPriority = 4139;

int32_t StartQuake(int32_t shape, int32_t amplitude, int32_t duration, int32_t direction, int32_t speed);
void StopQuake();
int32_t IsTimedQuakeRunning();
void UpdateQuake();

void StartColorTone(int32_t mode, int32_t frames, int32_t returnFrames, int32_t red, int32_t green, int32_t blue);
// from = current = 128 and the fade ended, target 128 (also called at start-up and at the end of a game).
void ResetColorTone();
int32_t IsColorToneActive();
void UpdateColorTone();
// The current tone, which characters, weather and overlay layers take in simple mode.
void GetCurrentColorTone(int32_t* red, int32_t* green, int32_t* blue);
