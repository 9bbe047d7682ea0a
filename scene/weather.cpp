// Weather (least form until it is built: no weather runs, so there is nothing to stop).
#include "scene/weather.h"

void StopWeather(int32_t) {}
int32_t GetWeatherLayer() { return 0; }
