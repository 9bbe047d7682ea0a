// The character slots: loading, entries, changes and exits, and their per-frame animation.
#include "scene/characters.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/report.h"
#include "graphics/api.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resource/loader.h"
#include "scene/game_content.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/stage_snapshot.h"
#include "scene/wait_auto.h"

// Keeps a fixed table of the characters on screen, each slot with two texture and object pairs so
// that a change can blend the old image into the new one. SetChara and HideChara record the target
// and choose a state, and UpdateCharas plays entries (1), exits (2) and changes (3) until the slot
// settles at 0 or is freed. States 7, 8 and 9 are the entry, exit and change that wait for the
// scene cross-fade: ReloadCharaImages settles 7 and 9, and CleanupCharaSlots frees 8 and the old
// images left over.
CharaSlot gCharaSlots[kCharaSlotCount];
// Pixels from the centred position, so preset 1 is the centre and preset 0 lies 288 to its left.
const int32_t gCharaXPresets[kCharaPresetCount] = {-288, 0, 288, -384, 384, -480, 480, -480, -160, 160, 480};
// Indexed by timeOfDay; 0 means no tone map.
const char* const gTimeOfDayToneMaps[4] = {nullptr, "evening.amp", "night.amp", "indoor.AMP"};
UsedImageNames gUsedImageNames;

namespace {

constexpr size_t kUsedImageNameLimit = 4096;

// Each slot owns two neighbouring numbers: slot 3, buffer 1 is the base plus 7. ObjectOf counts
// the same way, so texture and object stay paired.
int32_t TextureOf(int32_t slot, int32_t buffer) { return kCharaTexture + 2 * slot + (buffer & 1); }
int32_t ObjectOf(int32_t slot, int32_t buffer) { return kCharaObject + 2 * slot + (buffer & 1); }

bool ValidNumber(int32_t character) {
  if (character >= 0 && character < kCharaCodeCount) return true;
  DebugLog("character number out of range: %d\n", character);
  return false;
}

float PresetOffset(int32_t preset) {
  return preset >= 0 && preset < kCharaPresetCount ? static_cast<float>(gCharaXPresets[preset]) : 0.0f;
}

// A position as a number: the float offset, or the preset index.
float PositionValue(uint16_t isFloat, int16_t preset, float offset) {
  // For comparing places only: a preset gives its index here, not pixels. GetCharaPosX gives the
  // drawing position.
  return isFloat ? offset : static_cast<float>(preset);
}

// x travels as raw bits when it is a float; memcpy reads them back without breaking the aliasing
// rules.
float BitsToFloat(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void CopyToCharBuf(const char* name) {
  char from[300], to[300];
  int n1 = std::snprintf(from, sizeof from, "char\\%s", name);
  int n2 = std::snprintf(to, sizeof to, "char\\buf\\%s", name);
  // snprintf returns the length it needed, so 300 or more means a cut path, and the copy is
  // skipped.
  if (n1 <= 0 || n2 <= 0 || n1 >= static_cast<int>(sizeof from) || n2 >= static_cast<int>(sizeof to)) return;
  plat::CopyFile(from, to, true);
}

int32_t Alpha(float v) { return static_cast<int32_t>(v); }

}  // namespace

// Returns kCharaSlotCount when the character is not there, which is one past the table; compare
// before indexing.
int32_t FindCharaSlot(int32_t character) {
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    if (gCharaSlots[s].inUse && gCharaSlots[s].number == character) return s;
  }
  return kCharaSlotCount;
}

int32_t FindFreeCharaSlot() {
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    if (!gCharaSlots[s].inUse) return s;
  }
  return kCharaSlotCount;
}

bool CharaExists(int32_t character) { return FindCharaSlot(character) < kCharaSlotCount; }

// The waiting states 7, 8 and 9 count as fading too, although nothing moves in them yet.
bool IsCharaFading(int32_t character) {
  int32_t s = FindCharaSlot(character);
  return s < kCharaSlotCount && gCharaSlots[s].state != 0;
}

// Free slots are skipped, so an empty table counts as settled.
int32_t AreCharasSettled() {
  for (const CharaSlot& c : gCharaSlots) {
    if (c.inUse && c.state != 0) return 0;
  }
  return 1;
}

// which 1 is the current place, 2 the one before the last change. The width is passed in because
// the old and new images may differ in size. An image 600 wide is centred at 340, and preset 0
// puts it at 52.
float GetCharaPosX(int32_t width, int32_t slot, int32_t which) {
  if (which != 1 && which != 2) {
    WarningBox(nullptr, SJIS("C のX座標予約に、１、２番以外はありません[%d]（プログラムバグ）"), which);
    return 0.0f;
  }
  if (slot < 0 || slot >= kCharaSlotCount) return 0.0f;
  const CharaSlot& c = gCharaSlots[slot];
  float centred = static_cast<float>((1280 - width) / 2);
  if (which == 1) return centred + (c.xIsFloat ? c.xOffset : PresetOffset(c.preset));
  return centred + (c.xIsFloatPrev ? c.xOffsetPrev : PresetOffset(c.presetPrev));
}

// With flip the new image goes into the other buffer and the old one stays for blending. The sizes
// come back as 0 when no image could be loaded, and the callers store them as they are.
void LoadCharaImage(int32_t slot, int32_t priorityBias, int32_t* width, int32_t* height, int32_t flip) {
  CharaSlot& c = gCharaSlots[slot];
  if (flip) c.buffer = static_cast<uint16_t>(1 - c.buffer);
  gFrameResetRequest = 1;
  *width = *height = 0;
  const char* prefix = GetCharaCodePrefix(c.number);
  if (prefix[0] == 0) {
    DebugLog("no image prefix for character %d\n", c.number);
    return;
  }
  char name[64];
  // Pose 12 gives the prefix followed by 000012.tga.
  std::snprintf(name, sizeof name, "%s%06u.tga", prefix, c.pose);
  const StageViewState& v = gStageViewState;
  const char* toneMap = nullptr;
  // The background's own tone map wins if its file exists; otherwise the time of day chooses, and
  // a value outside 0..3 means none.
  if (v.bgToneMap[0] && ResourceFileExists(GetGraphicsFolder(), v.bgToneMap)) {
    toneMap = v.bgToneMap;
  } else if (v.timeOfDay >= 0 && v.timeOfDay <= 3) {
    toneMap = gTimeOfDayToneMaps[v.timeOfDay];
  }
  CopyToCharBuf(name);
  int32_t tex = TextureOf(slot, c.buffer);
  int32_t ok = LoadImageTexture(tex, name, 0x802, 0, 0, toneMap, v.charaToneCurve[0] ? v.charaToneCurve : nullptr,
                                v.charaFilterLevel, "char", 128, 0);
  // Bounded, so that a stream of made-up pose numbers cannot grow them without end.
  if (gUsedImageNames.used.size() < kUsedImageNameLimit) gUsedImageNames.used.insert(name);
  if (!ok) {
    // A failed name is entered in both sets, as used holds every name tried up to the limit.
    if (gUsedImageNames.missing.size() < kUsedImageNameLimit) gUsedImageNames.missing.insert(name);
    return;
  }
  int32_t w = 0, h = 0;
  GetTextureImageSize(tex, &w, &h);
  *width = w;
  *height = h;
  int32_t obj = ObjectOf(slot, c.buffer);
  // The bias lasts only until the next UpdateCharas, which sets the priority again without it.
  CreateTextureObject(obj, tex, c.priority + priorityBias + 2, 1);
  // Images stand on the bottom edge: one 600 high starts at y 120.
  SetObjectRect(obj, GetCharaPosX(w, slot, 1), static_cast<float>(720 - h), 0.0f, 0.0f, static_cast<float>(w),
                static_cast<float>(h));
  SetObjectLayers(obj, kStageLayer);
  SetObjectTone(obj, c.red, c.green, c.blue);
  SetObjectAlpha(obj, c.alpha);
  SetObjectFilter(obj, 0);
  if (IsFullRenderMode()) {
    int32_t bg = v.currentBuffer & 1;
    // The character is drawn into the target of the current background, or into the other one for
    // kind 3.
    SetObjectTargetTexture(obj, kBgTargetTexture + (c.kind == 3 ? 1 - bg : bg));
  }
}

void ReleaseCharaSlot(int32_t slot, int32_t onlyOld) {
  if (slot < 0 || slot >= kCharaSlotCount) return;
  CharaSlot& c = gCharaSlots[slot];
  // The buffer not in use holds the old image. With onlyOld the slot and its current image stay.
  int32_t other = 1 - c.buffer;
  ReleaseObject(ObjectOf(slot, other));
  FreeTexture(TextureOf(slot, other));
  if (onlyOld) return;
  ReleaseObject(ObjectOf(slot, c.buffer));
  FreeTexture(TextureOf(slot, c.buffer));
  c = CharaSlot{};
}

// A character without a slot gets an entry, one already in a slot gets a change. x holds the bits
// of a float offset when xIsFloat is set, else a preset index.
void SetChara(int32_t character, uint32_t pose, uint32_t x, int32_t xIsFloat, int32_t priority, int32_t kind,
              int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t frames) {
  if (!ValidNumber(character)) return;
  // x is unsigned, so a negative preset arrives as a huge number and is refused here too.
  if (!xIsFloat && x >= static_cast<uint32_t>(kCharaPresetCount)) {
    DebugLog("character position preset out of range: %d\n", static_cast<int32_t>(x));
    return;
  }
  const bool full = IsFullRenderMode() != 0;
  int32_t s = FindCharaSlot(character);
  if (s == kCharaSlotCount) {
    // Kinds -1 and -2 ask for an immediate change; for a new character they become a one-frame
    // plain entry.
    if (kind == -1 || kind == -2) kind = 0, frames = 1;
    s = FindFreeCharaSlot();
    if (s == kCharaSlotCount) {
      WarningBox(nullptr, "%s", SJIS("これ以上、キャラクターを登録出来ません"));
      return;
    }
    CharaSlot& c = gCharaSlots[s];
    c = CharaSlot{};
    c.inUse = 1;
    c.state = 1;
    c.kind = static_cast<int16_t>(kind);
    if (kind == 3) {
      if (full) {
        // In full render mode a kind 3 entry waits for the scene cross-fade. Without it the entry
        // becomes a plain 30-frame fade.
        c.state = 7;
      } else {
        c.kind = 0;
        frames = 30;
      }
    }
    c.number = static_cast<int16_t>(character);
    c.pose = pose;
    c.priority = static_cast<int16_t>(priority);
    // The previous values start equal to the current ones, so a later blend has a valid starting
    // point.
    c.xIsFloat = c.xIsFloatPrev = static_cast<uint16_t>(xIsFloat ? 1 : 0);
    if (xIsFloat) {
      c.xOffset = c.xOffsetPrev = BitsToFloat(x);
    } else {
      c.preset = c.presetPrev = static_cast<int16_t>(x);
    }
    c.red = c.redPrev = static_cast<uint8_t>(red);
    c.green = c.greenPrev = static_cast<uint8_t>(green);
    c.blue = c.bluePrev = static_cast<uint8_t>(blue);
    c.alpha = c.alphaPrev = static_cast<uint16_t>(alpha);
    c.buffer = 0;
    c.counter = 0;
    c.frames = static_cast<uint16_t>(frames);
    // No image is loaded yet; ReloadCharaImages does that when it meets state 7.
    if (c.state == 7) {
      ShowObject(ObjectOf(s, 0), 0);
      return;
    }
    int32_t w = 0, h = 0;
    LoadCharaImage(s, 0, &w, &h, 0);
    c.width = c.widthPrev = static_cast<int16_t>(w);
    c.height = c.heightPrev = static_cast<int16_t>(h);
    return;
  }
  CharaSlot& c = gCharaSlots[s];
  bool samePlace;
  if (c.xIsFloat && xIsFloat) {
    samePlace = c.xOffset == BitsToFloat(x);
  } else if (!c.xIsFloat && !xIsFloat) {
    samePlace = c.preset == static_cast<int32_t>(x);
  } else if (c.xIsFloat) {
    samePlace = c.xOffset == static_cast<float>(x);
  } else {
    samePlace = static_cast<float>(c.preset) == BitsToFloat(x);
  }
  // A repeated request returns here, so it does not restart an animation under way. kind and
  // frames are not compared.
  if (samePlace && c.priority == priority && c.red == red && c.green == green && c.blue == blue &&
      c.alpha == alpha && c.pose == pose)
    return;
  if (!full) {
    c.state = 3;
    c.kind = 0;
    // Outside full render mode a new pose is not blended but asks for 0 frames.
    if (pose != c.pose) frames = 0;
  } else if (kind == 0 || kind == 3) {
    // The change waits for ReloadCharaImages, which loads the new image and settles the slot.
    c.state = 9;
    c.kind = 3;
  } else if (kind == -1 || kind == -2) {
    c.state = 3;
    c.kind = 0;
    frames = 1;
  } else {
    c.state = 3;
    c.kind = static_cast<int16_t>(kind);
  }
  c.priority = static_cast<int16_t>(priority);
  // The old place must be saved before the new one is written, or the slide would start at its own
  // target. The colours and alpha below follow the same rule.
  c.xIsFloatPrev = c.xIsFloat;
  c.presetPrev = c.preset;
  c.xOffsetPrev = c.xOffset;
  c.xIsFloat = static_cast<uint16_t>(xIsFloat ? 1 : 0);
  if (xIsFloat) {
    c.xOffset = BitsToFloat(x);
  } else {
    c.preset = static_cast<int16_t>(x);
  }
  c.redPrev = c.red, c.greenPrev = c.green, c.bluePrev = c.blue, c.alphaPrev = c.alpha;
  c.red = static_cast<uint8_t>(red);
  c.green = static_cast<uint8_t>(green);
  c.blue = static_cast<uint8_t>(blue);
  c.alpha = static_cast<uint16_t>(alpha);
  c.counter = 0;
  c.frames = static_cast<uint16_t>(frames);
  if (pose == c.pose) {
    // The same image goes on, so neither buffer nor sizes change; UpdateCharas then does not
    // cross-fade two images while sliding.
    c.poseUnchanged = 1;
    return;
  }
  c.pose = pose;
  c.poseUnchanged = 0;
  // State 9 loads its image when the scene cross-fade starts (ReloadCharaImages), sizes and all.
  if (c.state == 9) return;
  int32_t w = 0, h = 0;
  // The flip keeps the old image in the other buffer. Its sizes move to widthPrev and heightPrev,
  // which UpdateCharas needs to place it.
  LoadCharaImage(s, 0, &w, &h, 1);
  c.widthPrev = c.width, c.heightPrev = c.height;
  c.width = static_cast<int16_t>(w), c.height = static_cast<int16_t>(h);
}

// Only marks the exit. The slot stays in use, and FindCharaSlot still finds it, until UpdateCharas
// ends state 2 or CleanupCharaSlots frees state 8.
void HideChara(int32_t character, int32_t kind, int32_t frames) {
  int32_t s = FindCharaSlot(character);
  if (s == kCharaSlotCount) return;
  CharaSlot& c = gCharaSlots[s];
  if (!IsFullRenderMode()) {
    if (kind == 3) kind = 0;
    frames = 30;
    c.state = 2;
  } else {
    c.state = kind == 3 ? 8 : 2;
  }
  c.kind = static_cast<int16_t>(kind);
  c.counter = 0;
  c.frames = static_cast<uint16_t>(frames);
}

void HideAllCharas(int32_t kind, int32_t frames) {
  for (const CharaSlot& c : gCharaSlots) {
    if (c.inUse) HideChara(c.number, kind, frames);
  }
}

// Setting the previous place as well makes the character jump instead of slide; the next
// UpdateCharas moves the object.
void SetCharaPosX(int32_t character, float x) {
  int32_t s = FindCharaSlot(character);
  if (s == kCharaSlotCount) return;
  CharaSlot& c = gCharaSlots[s];
  c.xIsFloat = c.xIsFloatPrev = 1;
  c.xOffset = c.xOffsetPrev = x;
}

// Gives the characters their images for the new scene. State 8 is passed over, so a leaving
// character gets no new image.
void ReloadCharaImages(int32_t, int32_t, int32_t keep) {
  if (!keep) return;
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    CharaSlot& c = gCharaSlots[s];
    if (!c.inUse) continue;
    int32_t w = 0, h = 0;
    if (c.state == 7) {
      // A counter equal to frames marks the animation as finished: from here the scene cross-fade
      // does the blending, not UpdateCharas.
      c.kind = 0, c.state = 0, c.counter = 30, c.frames = 30;
      LoadCharaImage(s, 0, &w, &h, 1);
      c.width = c.widthPrev = static_cast<int16_t>(w);
      c.height = c.heightPrev = static_cast<int16_t>(h);
      int32_t obj = ObjectOf(s, c.buffer);
      SetObjectAlpha(obj, c.alpha);
      ShowObject(obj, 1);
    } else if (c.state == 0) {
      c.xIsFloatPrev = c.xIsFloat, c.presetPrev = c.preset, c.xOffsetPrev = c.xOffset;
      // A settled character is loaded again as well, so that the new copy takes the tone map and
      // target now in force while the old copy stays as it was.
      LoadCharaImage(s, 0, &w, &h, 1);
      c.widthPrev = c.width, c.heightPrev = c.height;
      c.width = static_cast<int16_t>(w), c.height = static_cast<int16_t>(h);
      // Tells CleanupCharaSlots that the other buffer still holds an old image to free.
      c.oldPending = 1;
    } else if (c.state == 9) {
      c.kind = 0, c.state = 0, c.counter = 30, c.frames = 30;
      LoadCharaImage(s, 0, &w, &h, 1);
      // The loaded image's size becomes the current one (the change left the sizes alone).
      c.widthPrev = c.width, c.heightPrev = c.height;
      c.width = static_cast<int16_t>(w), c.height = static_cast<int16_t>(h);
      c.oldPending = 1;
    }
  }
}

void CleanupCharaSlots() {
  // Without keepCharas every character goes, whatever its state.
  if (gStageViewState.keepCharas == 0) {
    for (int32_t s = 0; s < kCharaSlotCount; ++s) {
      if (gCharaSlots[s].inUse) ReleaseCharaSlot(s, 0);
    }
    return;
  }
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    CharaSlot& c = gCharaSlots[s];
    if (!c.inUse) continue;
    if (c.state == 8) {
      ReleaseCharaSlot(s, 0);
    } else if (c.state == 0 && c.oldPending) {
      c.oldPending = 0;
      ReleaseCharaSlot(s, 1);
    }
  }
}

// Steps each slot by one. n is the current image and o the old one; x1, y1 and x2, y2 are their
// places, which the branches may change before the moves at the end.
void UpdateCharas() {
  const bool full = IsFullRenderMode() != 0;
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    CharaSlot& c = gCharaSlots[s];
    if (!c.inUse) continue;
    const int32_t d = WaitFramesScaled(c.frames);
    const int32_t n = ObjectOf(s, c.buffer), o = ObjectOf(s, 1 - c.buffer);
    const float w = c.width, h = c.height, wp = c.widthPrev, hp = c.heightPrev;
    float x1 = GetCharaPosX(c.width, s, 1), y1 = 720.0f - h;
    float x2 = GetCharaPosX(c.widthPrev, s, 2), y2 = 720.0f - hp;
    if ((c.state == 1 || c.state == 2) && c.kind == 3) {
      // Kind 3 belongs to the scene cross-fade, so it is passed to the waiting states instead of
      // being counted here.
      c.state = c.state == 1 ? 7 : 8;
    } else if (c.state == 1 || c.state == 2) {
      ++c.counter;
      if (c.counter >= d) {
        if (c.state == 2) {
          ReleaseCharaSlot(s, 0);
          // The slot has just been reset, so the moves below must not run for it.
          continue;
        }
        // The last step before this one stops short of t = 1, so the final values are set
        // outright.
        SetObjectAlpha(n, c.alpha);
        SetObjectScale(n, 1.0f);
        SetObjectFilter(n, 0);
        c.state = 0;
      } else {
        float t = static_cast<float>(c.counter) / static_cast<float>(d);
        // An exit is the entry played backwards.
        if (c.state == 2) t = 1.0f - t;
        // Fast at first, then slowing: t = 0.5 gives e = 0.75.
        float e = 1.0f - (1.0f - t) * (1.0f - t);
        SetObjectAlpha(n, Alpha(c.alpha * t));
        switch (c.kind) {
          // Kind 1 comes in from the right edge, kind 2 from the left at -768. With a target of
          // 340 and e = 0.75 they stand at 575 and 63.
          case 1: x1 = x1 * e + 1280.0f * (1.0f - e); break;
          case 2: x1 = x1 * e - 768.0f * (1.0f - e); break;
          case 6:
            SetObjectOrigin(n, x1 + w / 2, 720.0f);
            // Kind 6 grows from 0.75 to full size, kind 7 shrinks from 1.5; an exit runs the other
            // way.
            SetObjectScale(n, 1.0f - 0.25f * (1.0f - t));
            SetObjectFilter(n, 2);
            break;
          case 7:
            SetObjectOrigin(n, x1 + w / 2, h / 2);
            SetObjectScale(n, 1.0f + 0.5f * (1.0f - t));
            SetObjectFilter(n, 2);
            break;
          default: break;
        }
      }
    } else if (c.state == 3) {
      ++c.counter;
      if (c.counter >= d) {
        MoveObject(n, x1, y1);
        SetObjectOrigin(n, x1 + w / 2, 720.0f);
        SetObjectAlpha(n, c.alpha);
        SetObjectTone(n, c.red, c.green, c.blue);
        SetObjectScale(n, 1.0f);
        SetObjectFilter(n, 0);
        c.state = 0;
        gFrameResetRequest = 1;
        // Every kind lets the old image go, so none leaves a faint copy behind.
        ReleaseObject(o);
        FreeTexture(kCharaTexture + 2 * s + (1 - c.buffer));
      } else {
        float t = static_cast<float>(c.counter) / static_cast<float>(d);
        if (c.kind == 0) {
          if (c.preset == c.presetPrev) {
            // In the same place both images stay strong in the middle, each at 0.75 of its alpha
            // for t = 0.5, so the character does not turn thin. In different places the fade is
            // linear, 0.5 each.
            SetObjectAlpha(n, Alpha(c.alpha * (1.0f - (1.0f - t) * (1.0f - t))));
            SetObjectAlpha(o, Alpha(c.alphaPrev * (1.0f - t * t)));
          } else {
            SetObjectAlpha(n, Alpha(c.alpha * t));
            SetObjectAlpha(o, Alpha(c.alphaPrev * (1.0f - t)));
          }
        } else if (c.kind == 6 || c.kind == 7) {
          float now = PositionValue(c.xIsFloat, c.preset, c.xOffset);
          float before = PositionValue(c.xIsFloatPrev, c.presetPrev, c.xOffsetPrev);
          if (now == before) {
            SetObjectAlpha(n, Alpha(c.alpha * (1.0f - (1.0f - t) * (1.0f - t))));
            SetObjectAlpha(o, Alpha(c.alphaPrev * (1.0f - t * t)));
            if (c.kind == 7) {
              // The old image shrinks to 0.75 for kind 7 and grows to 1.5 for kind 6.
              SetObjectOrigin(o, x2 + wp / 2, 720.0f);
              SetObjectScale(o, 1.0f - 0.25f * t);
            } else {
              SetObjectOrigin(o, x2 + wp / 2, hp / 2);
              SetObjectScale(o, 1.0f + 0.5f * t);
            }
          } else {
            // Both images travel the same way, each centred by its own width. From preset 1 to 2
            // an image 600 wide goes from 340 to 628 and is at 484 for t = 0.5.
            float xn = GetCharaPosX(c.width, s, 2) * (1.0f - t) + GetCharaPosX(c.width, s, 1) * t;
            float xo = GetCharaPosX(c.widthPrev, s, 2) * (1.0f - t) + GetCharaPosX(c.widthPrev, s, 1) * t;
            x1 = xn;
            x2 = xo;
            SetObjectAlpha(n, Alpha(c.alpha * t));
            SetObjectAlpha(o, Alpha(c.alphaPrev * (1.0f - t)));
            if (c.kind == 7) {
              SetObjectOrigin(o, xo + wp / 2, 720.0f);
              SetObjectScale(o, 1.0f - 0.25f * t);
              // The new image is scaled about the old image's moving centre, so the two stay
              // together while they change over.
              SetObjectOrigin(n, xo + wp / 2, hp / 2);
              SetObjectScale(n, 1.0f + 0.5f * (1.0f - t));
            } else {
              SetObjectOrigin(o, xo + wp / 2, hp / 2);
              SetObjectScale(o, 1.0f + 0.5f * t);
              SetObjectOrigin(n, xo + wp / 2, 720.0f);
              SetObjectScale(n, 1.0f - 0.25f * (1.0f - t));
            }
          }
          SetObjectFilter(n, 2);
          SetObjectFilter(o, 2);
        } else {
          // The remaining kinds slide from the old place to the new with the slowing curve.
          float e = 1.0f - (1.0f - t) * (1.0f - t);
          x1 = GetCharaPosX(c.width, s, 2) * (1.0f - e) + GetCharaPosX(c.width, s, 1) * e;
          x2 = GetCharaPosX(c.widthPrev, s, 2) * (1.0f - e) + GetCharaPosX(c.widthPrev, s, 1) * e;
          // With an unchanged pose no second image was loaded, so there is nothing to cross-fade;
          // the finishing step sets the alpha.
          if (!c.poseUnchanged) {
            SetObjectAlpha(n, Alpha(c.alpha * e));
            SetObjectAlpha(o, Alpha(c.alphaPrev * (1.0f - e)));
          }
          // The tone moves with the slide: red from 255 to 128 at e = 0.75 is 159.
          SetObjectTone(n, static_cast<int32_t>(c.redPrev * (1.0f - e) + c.red * e),
                        static_cast<int32_t>(c.greenPrev * (1.0f - e) + c.green * e),
                        static_cast<int32_t>(c.bluePrev * (1.0f - e) + c.blue * e));
        }
      }
    }
    // Settled characters are moved too, which is how SetCharaPosX takes effect.
    MoveObject(n, x1, y1);
    MoveObject(o, x2, y2);
    SetObjectPriority(n, c.priority + 2);
    // Outside full render mode the scene's current tone replaces the slot's own colour on each
    // call.
    if (!full) {
      int32_t r, g, b;
      GetCurrentColorTone(&r, &g, &b);
      SetObjectTone(n, r, g, b);
    }
  }
}

// Writes each field as its own column, 2 or 4 bytes per slot, in little-endian order. States,
// counters and previous values are not written, so the snapshot holds the targets and not the
// animation.
void SaveCharaState(uint8_t* snapshot) {
  uint8_t* p = snapshot + kSnapCharas;
  for (int32_t s = 0; s < kCharaSlotCount; ++s) {
    const CharaSlot& c = gCharaSlots[s];
    snap::PutLe16(p + kCharaColInUse + 2 * s, c.inUse);
    snap::PutLe16(p + kCharaColNumber + 2 * s, static_cast<uint16_t>(c.number));
    snap::PutLe32(p + kCharaColPose + 4 * s, c.pose);
    snap::PutLe16(p + kCharaColXIsFloat + 2 * s, c.xIsFloat);
    // Widened through int32_t first, so that a negative value keeps its sign in the 4 bytes.
    snap::PutLe32(p + kCharaColPreset + 4 * s, static_cast<uint32_t>(static_cast<int32_t>(c.preset)));
    snap::PutLeF32(p + kCharaColXOffset + 4 * s, c.xOffset);
    snap::PutLe32(p + kCharaColPriority + 4 * s, static_cast<uint32_t>(static_cast<int32_t>(c.priority)));
    // Red alone stands for the colour; green and blue are not written.
    snap::PutLe32(p + kCharaColGrey + 4 * s, c.red);
    snap::PutLe32(p + kCharaColAlpha + 4 * s, c.alpha);
  }
}

// The unused forms: a field passed as -1 keeps the character's current value.
namespace {
// Fills in the kept values and passes the whole set to SetChara. The pose is 64-bit so that -1 can
// stand beside the full range of uint32_t.
void ChangeChara(int32_t character, int64_t pose, int32_t preset, int32_t priority, int32_t kind, int32_t r, int32_t g,
                 int32_t b, int32_t alpha, int32_t frames) {
  int32_t s = FindCharaSlot(character);
  if (s == kCharaSlotCount) {
    DebugLog("character %d is not shown\n", character);
    return;
  }
  const CharaSlot& c = gCharaSlots[s];
  uint32_t x = 0;
  int32_t isFloat = 0;
  if (preset >= 0) {
    x = static_cast<uint32_t>(preset);
  } else if (c.xIsFloat) {
    // A kept float offset is passed on as its bits, the form SetChara expects with xIsFloat.
    std::memcpy(&x, &c.xOffset, 4);
    isFloat = 1;
  } else {
    x = static_cast<uint32_t>(c.preset);
  }
  SetChara(character, pose >= 0 ? static_cast<uint32_t>(pose) : c.pose, x, isFloat,
           priority >= 0 ? priority : c.priority, kind, r >= 0 ? r : c.red, g >= 0 ? g : c.green,
           b >= 0 ? b : c.blue, alpha >= 0 ? alpha : c.alpha, frames);
}
}  // namespace

// Kind 0 means that in full render mode the new pose waits for the scene cross-fade.
void SetCharaPose(int32_t character, uint32_t pose, int32_t frames) {
  ChangeChara(character, pose, -1, -1, 0, -1, -1, -1, -1, frames);
}
// x is a preset index; kind 1 makes the character slide there.
void SetCharaX(int32_t character, uint32_t x, int32_t frames) {
  ChangeChara(character, -1, static_cast<int32_t>(x), -1, 1, -1, -1, -1, -1, frames);
}
void SetCharaPriority(int32_t character, int32_t priority) {
  ChangeChara(character, -1, -1, priority, 1, -1, -1, -1, -1, -1);
}
// A channel given as -1 keeps its value, so one colour can be changed alone.
void SetCharaColor(int32_t character, int32_t red, int32_t green, int32_t blue, int32_t frames) {
  ChangeChara(character, -1, -1, -1, 1, red, green, blue, -1, frames);
}
// Giving the alpha it already has does nothing, since SetChara returns when no value differs.
void SetCharaAlpha(int32_t character, int32_t alpha, int32_t frames) {
  ChangeChara(character, -1, -1, -1, 1, -1, -1, -1, alpha, frames);
}
