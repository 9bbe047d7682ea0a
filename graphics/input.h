// Keyboard and mouse input sampled once a frame (placeholder until the input layer is built: the
// state stays empty and every query answers "nothing pressed").
#pragma once
#include <cstdint>

#include "platform/window.h"

constexpr int32_t kKeyCount = 74;
// Indices of the keys the shell tests.
constexpr int32_t kKeyEnter = 4, kKeySpace = 5, kKeyEsc = 11;

struct KeyState {
  uint8_t held[kKeyCount];
  uint8_t trigger[kKeyCount];  // newly pressed this frame
  uint8_t repeat[kKeyCount];
};
extern KeyState gKeyState;

void InitMouse(int32_t logicalWidth, int32_t logicalHeight);
void SetMouseWindowSize(int32_t width, int32_t height);
void UpdateInput(int32_t windowActive);
void UpdateMouse(plat::WindowHandle window, int32_t windowActive);
void AddWheelDelta(int32_t delta);
// Button 0 left, 1 right, 2 middle: newly pressed inside the visible logical screen.
int32_t IsMouseButtonPressedInScreen(int32_t button);
void ShowHitRegionOverlay(int32_t mode);
