// Overlay layers: 32 numbered picture layers over or in the scene, each a still image, a sprite
// animation or a movie texture. Layer i uses texture 78+i, sprite file 251+i, object 17+i (the
// first copy) and 49+i (the second copy of a layer in the scene). A single layer is one object in
// front of the scene at priority value + 4149; a layer in the scene (single 0) draws into both
// background buffers (their render targets 261+b in full render mode) at the plain priority.
// Every property set on a layer is kept in its record, so a save can bring the layer back.
// Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kOverlayLayerCount = 32;
inline constexpr int32_t kOverlayTexture = 78;        // 78-109
inline constexpr int32_t kOverlayObject = 17;         // 17-48
inline constexpr int32_t kOverlaySecondObject = 49;   // 49-80
inline constexpr int32_t kOverlaySpriteFile = 251;    // 251-282
inline constexpr int32_t kOverlayFrontBase = 4149;

// The snapshot block: 32 records of 152 bytes from offset 4380, the fields below in order at
// their natural alignment (144 bytes) and 8 zero bytes, little-endian.
inline constexpr uint32_t kSnapOverlayLayers = 4380;
inline constexpr uint32_t kSnapOverlayRecordSize = 152;
static_assert(kSnapOverlayLayers + kOverlayLayerCount * kSnapOverlayRecordSize == 9244);

struct OverlayLayer {
  char fileName[32];
  int32_t toneMode;  // 0 background tone, 1 character tone, 2 explicit
  char toneName[32];
  char folder[8];
  uint8_t active;
  uint8_t visible;
  uint8_t kind;  // 0 image, 1 sprite animation, 2 movie
  int32_t blendMode;
  int32_t mirrorMode;
  int16_t filterLevel;
  uint8_t red, green, blue;
  int16_t alpha;
  int16_t fadeTarget;
  int16_t fadeStart;
  int16_t fadeCounter;
  int16_t fadeFrames;  // 0: no fade running
  int32_t animPattern;
  uint8_t loop;
  uint8_t priority;
  uint8_t single;
  int32_t loadFlags;
  int16_t x, y;
  int16_t width, height;
  int16_t sourceX, sourceY;
  int16_t sourceWidth, sourceHeight;
  float scale;
  float rotation;  // degrees
  int16_t centreX, centreY;
  uint8_t reserved[8];
};
static_assert(sizeof(OverlayLayer) == kSnapOverlayRecordSize);
static_assert(offsetof(OverlayLayer, blendMode) == 80 && offsetof(OverlayLayer, alpha) == 94);
static_assert(offsetof(OverlayLayer, loadFlags) == 112 && offsetof(OverlayLayer, centreY) == 142);

extern OverlayLayer gOverlayLayers[kOverlayLayerCount];

// Layer numbers outside 0-31 are logged and do nothing; a file or tone name over 31 bytes or a
// folder over 7 is logged and opens no layer. folder null or empty: the graphics folder.
void OpenOverlayImage(int32_t i, const char* name, int32_t priority, int32_t loadFlags, int32_t toneMode,
                      const char* toneName, int32_t level, const char* folder, int32_t single);
void OpenOverlayAnimation(int32_t i, const char* name, int32_t priority, const char* toneName, int32_t level,
                          const char* folder, int32_t single);
void OpenOverlayMovie(int32_t i, const char* name, int32_t priority);
void ReleaseOverlayLayer(int32_t i);
void ReleaseAllOverlayLayers();
// True when the layer is not active or its movie texture no longer plays.
bool IsOverlayLayerDone(int32_t i);
// True when the layer is not active or its animation stopped.
bool IsOverlayLayerAnimDone(int32_t i);
// Starts pattern on the layer's animation (play state repeat, hold, plays left loop).
void PlayOverlayLayerAnim(int32_t i, int32_t pattern, int32_t repeat, int32_t loop);

void SetOverlayLayerVisible(int32_t i, int32_t visible);
void SetOverlayLayerPriority(int32_t i, int32_t value);
// The blend at once; frames 0 the alpha at once, else a fade to it over the frames.
void FadeOverlayLayer(int32_t i, int32_t blend, int32_t alpha, int32_t frames);
void SetOverlayLayerDrawMode(int32_t i, int32_t mode);  // mirror bits: 1 horizontal, 2 vertical
void SetOverlayLayerColor(int32_t i, int32_t red, int32_t green, int32_t blue);
void SetOverlayLayerPos(int32_t i, int32_t x, int32_t y);
void SetOverlayLayerRect(int32_t i, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t width,
                         int32_t height);
void SetOverlayLayerSize(int32_t i, int32_t x, int32_t y, int32_t width, int32_t height);
void SetOverlayLayerScale(int32_t i, int32_t centreX, int32_t centreY, float scale);
// angle in 1/4096 of a turn; the record keeps degrees.
void SetOverlayLayerRotation(int32_t i, int32_t centreX, int32_t centreY, int32_t angle);

void UpdateOverlayLayers();
// Re-creates layer i from a saved record (movies are not restored; a record whose names are not
// plain relative names stays released).
void RestoreOverlayLayer(int32_t i, const OverlayLayer& record);

// A full-size movie on layer 0's numbers (1 the logo, 2 the ending, others the opening).
void PlayOpeningMovie(int32_t which);
int32_t IsOpeningMovieDone();

// The snapshot block (snapshot: the start of the 9,268-byte scene snapshot).
void SaveOverlayLayers(uint8_t* snapshot);
void RestoreOverlayLayers(const uint8_t* snapshot);
// One record to and from its 152 bytes.
void EncodeOverlayLayer(const OverlayLayer& layer, uint8_t* out);
OverlayLayer DecodeOverlayLayer(const uint8_t* in);
