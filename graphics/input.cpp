// Placeholder input layer: no sampling yet, so every key and button reads as up.
#include "graphics/input.h"

KeyState gKeyState = {};

void InitMouse(int32_t, int32_t) {}
void SetMouseWindowSize(int32_t, int32_t) {}
void UpdateInput(int32_t) {}
void UpdateMouse(plat::WindowHandle, int32_t) {}
void AddWheelDelta(int32_t) {}
int32_t IsMouseButtonPressedInScreen(int32_t) { return 0; }
int32_t IsMouseButtonHeldInScreen(int32_t) { return 0; }
int32_t IsMouseButtonRepeatInScreen(int32_t) { return 0; }
int32_t GetWheelDelta() { return 0; }
void GetMouseClamped(int32_t* x, int32_t* y) {
  *x = 0;
  *y = 0;
}
void ShowHitRegionOverlay(int32_t) {}
