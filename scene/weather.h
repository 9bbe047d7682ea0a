// Weather: screen-wide particle effects on the stage. Main thread only.
#pragma once
#include <cstdint>

// 0: stop as the particles leave the screen; 1: at once.
void StopWeather(int32_t now);
// The weather's layer: 0 inside the scene, 1 in front, 2 in front and surviving one immediate stop.
int32_t GetWeatherLayer();
