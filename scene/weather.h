// Weather: screen-wide particle effects on the stage. Kind 0 is a looping rain animation (sprite
// file slot 0 on object 81), kind 1 falling petals (textures 110-112), kinds 2-6 particles cut
// from one sheet (texture 110): 2 rising sparks, 3 flakes in depth bands, 4 and 5 swirls out of
// and into the centre, 6 a burst from the centre. Up to 400 particles live at once; every frame
// each is moved and its objects (81+i, and 481+i for the second copy of an in-scene particle) are
// made again from its record. Inside the scene (layer 0) the particles draw into the background
// render targets 261+b in full render mode; in front (layers 1, 2) over the scene. Main thread only.
#pragma once
#include <cstdint>

inline constexpr int32_t kWeatherParticleCount = 400;
inline constexpr int32_t kWeatherTexture = 110;         // 110-112
inline constexpr int32_t kWeatherSpriteFile = 0;
inline constexpr int32_t kWeatherObject = 81;           // 81-480 the first copies
inline constexpr int32_t kWeatherSecondObject = 481;    // 481-880 the second copies
inline constexpr int32_t kWeatherFrontPriority = 4163;  // rain, and petals and flakes in front

// The weather's block of the scene snapshot: seven little-endian words from offset 3796: active,
// kind (with the variant bits 0xe00), target drift x, target speed y, target count, layer, spread.
inline constexpr uint32_t kSnapWeather = 3796;
inline constexpr uint32_t kSnapWeatherSize = 28;
static_assert(kSnapWeather + kSnapWeatherSize == 3824);

struct WeatherParticle {
  uint16_t active;
  int16_t depth;    // kinds 1-3 the size band; kinds 4-6 0-3
  uint16_t scale;   // 256
  int16_t variant;  // kind 3 with flag 0x800: 1-4
  int32_t phase;    // age in frames (kinds 1-3 from a random start 0-255)
  float a;          // kinds 1-3 x; kinds 4-6 angle
  float b;          // kinds 1-3 y; kinds 4-6 radius
  float c;          // kind 3 depth as a float; kinds 4-6 spin factor
  float d;          // kinds 1-3 speed factor x; kinds 4-6 rotation in degrees
  float e;          // kinds 1-3 speed factor y; kinds 4-6 size factor
  float f;          // kinds 1-3 start x; kind 6 travelled distance
  float g;          // kinds 1-3 start y; kind 6 speed
};
static_assert(sizeof(WeatherParticle) == 40);

struct WeatherBlock {
  int32_t active;
  int32_t kind;              // 0-6
  int32_t prefill;           // 0 or 0x100
  int32_t prioritySetting;   // 0, 1, 2: draw priority 4148, 4153, 4163
  int32_t frameCounter;
  int32_t variantFlags;      // 0x200, 0x400, 0x800 of the start word
  WeatherParticle particles[kWeatherParticleCount];
  int32_t stopRequested;
  float driftX;              // current
  float speedY;              // current
  int32_t liveCount;
  int32_t spread;            // current
  int32_t targetDriftX;
  int32_t targetSpeedY;
  int32_t targetCount;       // 0-400
  int32_t spreadTarget;
  int32_t layer;             // 0 inside the scene, 1 in front, 2 in front and surviving one immediate stop
};
extern WeatherBlock gWeather;

// startWord: low byte the kind, 0x100 pre-fill, 0xe00 the variant flags.
void StartWeather(int32_t startWord, int32_t driftX, int32_t speedY, int32_t spread, int32_t count,
                  int32_t prioritySetting, int32_t layer);
// 0: the particles die out as they leave the screen; 1: at once (layer 2 only becomes layer 0).
void StopWeather(int32_t immediate);
// Frees everything the weather holds and clears the block, whatever the layer.
void ClearWeather();
// Targets; -1000 leaves a value unchanged.
void SetWeatherSpeedX(int32_t value);
void SetWeatherSpeedY(int32_t value);
void SetWeatherSpread(int32_t value);
void SetWeatherCount(int32_t value);     // below 0 is 0, above 399 is 400
void SetWeatherPriority(int32_t value);  // 0-2; others are logged and not taken
void SetWeatherLayer(int32_t value);
// 1 once a requested stop has run out (everything is then freed), else 0.
int32_t IsWeatherFinished();
// The weather's layer (0 inside the scene, 1 in front, 2 in front and surviving one immediate stop).
int32_t GetWeatherLayer();
void UpdateWeather();

// (Re)starts one particle of kind 3, or of kinds 4-6 (inward for kind 5).
void SpawnWeatherParticleKind3(int32_t index, int32_t prefill);
void SpawnWeatherParticleKind4(int32_t index, int32_t prefill, int32_t inward);
// The near-band form of the kind 3 spawn (nothing calls it).
void SpawnWeatherParticle(int32_t index, int32_t prefill);
// Frames between two spawns for a target of n: max(4, trunc(100 / max(1, sqrt(n)))).
int32_t GetWeatherSpawnInterval(int32_t n);
// a - trunc(a / 360) x 360.
float WrapDegrees(float a);

// The snapshot block (snapshot: the start of the 9,268-byte scene snapshot).
void SaveWeatherState(uint8_t* snapshot);
// None saved clears the weather; otherwise it starts again pre-filled at priority setting 2.
void RestoreWeatherState(const uint8_t* snapshot);
