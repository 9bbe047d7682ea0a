// Up to eight standing characters in front of the background: one record per slot, their images in
// two buffers per slot, entries, changes and exits animated every frame (fades, slides, zooms and
// cross-fades), or in full render mode carried by the background's scene cross-fade.
// Main thread only.
#pragma once
#include <cstdint>
#include <set>
#include <string>

constexpr int32_t kCharaSlotCount = 8;
constexpr int32_t kCharaCodeCount = 38;
constexpr int32_t kCharaPresetCount = 11;
constexpr int32_t kCharaTexture = 117;  // + 2 slot + buffer
constexpr int32_t kCharaObject = 889;   // + 2 slot + buffer

struct CharaSlot {
  uint16_t inUse;
  int16_t kind;        // 0 fade, 1 from the right, 2 from the left, 3 scene cross-fade, 6 feet, 7 middle
  uint16_t state;      // 0 idle, 1 entering, 2 leaving, 3 changing, 7/8/9 waiting for the scene cross-fade
  int16_t number;
  uint32_t pose;
  uint16_t poseUnchanged;
  int16_t priority;
  uint16_t xIsFloat, xIsFloatPrev;
  int16_t preset, presetPrev;
  float xOffset, xOffsetPrev;
  uint8_t red, green, blue;
  uint8_t redPrev, greenPrev, bluePrev;
  uint16_t alpha, alphaPrev;
  int16_t width, height;
  int16_t widthPrev, heightPrev;
  uint16_t buffer;
  uint16_t counter;
  uint16_t frames;     // in 1/60 s
  uint16_t oldPending;
};
extern CharaSlot gCharaSlots[kCharaSlotCount];
extern const int32_t gCharaXPresets[kCharaPresetCount];
extern const char* const gTimeOfDayToneMaps[4];

// Every requested image name, and those that failed to load (nothing reads them).
struct UsedImageNames {
  std::set<std::string> used;
  std::set<std::string> missing;
};
extern UsedImageNames gUsedImageNames;

// x is a preset index, or the bits of an f32 offset when xIsFloat is set.
void SetChara(int32_t character, uint32_t pose, uint32_t x, int32_t xIsFloat, int32_t priority, int32_t kind,
              int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t frames);
void HideChara(int32_t character, int32_t kind, int32_t frames);
void HideAllCharas(int32_t kind, int32_t frames);
void SetCharaPosX(int32_t character, float x);
bool IsCharaFading(int32_t character);
bool CharaExists(int32_t character);
int32_t FindCharaSlot(int32_t character);
int32_t FindFreeCharaSlot();
// which 1 the current, 2 the previous position.
float GetCharaPosX(int32_t width, int32_t slot, int32_t which);
void LoadCharaImage(int32_t slot, int32_t priorityBias, int32_t* width, int32_t* height, int32_t flip);
void ReleaseCharaSlot(int32_t slot, int32_t onlyOld);
void ReloadCharaImages(int32_t x, int32_t y, int32_t keep);
void CleanupCharaSlots();
void UpdateCharas();
// Writes the character block of the scene snapshot (the snapshot's first byte).
void SaveCharaState(uint8_t* snapshot);
// 1 when every slot in use is idle (nothing is fading or waiting).
int32_t AreCharasSettled();

// Forms nothing calls; they keep the current value of every field they do not name.
void SetCharaPose(int32_t character, uint32_t pose, int32_t frames);
void SetCharaX(int32_t character, uint32_t x, int32_t frames);
void SetCharaPriority(int32_t character, int32_t priority);
void SetCharaColor(int32_t character, int32_t red, int32_t green, int32_t blue, int32_t frames);
void SetCharaAlpha(int32_t character, int32_t alpha, int32_t frames);
