// The quake's result that the message window follows (placeholder until the stage is built).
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

int32_t IsTimedQuakeRunning();
