// Overlay layers: the three opens, release and queries, the setters, the per-frame fade, the
// restore of a saved record, the opening movie, and the snapshot block.
#include "scene/overlay_layers.h"

#include <cstdio>
#include <cstring>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/anime.h"
#include "graphics/api.h"
#include "graphics/movie.h"
#include "resource/loader.h"
#include "scene/characters.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/stage_snapshot.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"
#include "sound/frontend.h"

using namespace snap;  // the snapshot's little-endian field access

// One record per layer, beside the texture, sprite file and object slots of the same index. The
// setters change objects and record together, because the snapshot is written from the records
// alone.
OverlayLayer gOverlayLayers[kOverlayLayerCount]{};

using namespace snap;

namespace {

constexpr uint32_t kLayerMask = 2;

// Returns true when the caller must give up, so each entry point can test and leave in one line.
bool BadLayer(int32_t i, const char* caller) {
  if (i >= 0 && i < kOverlayLayerCount) return false;
  DebugLog("%s: layer %d is not 0-31\n", caller, i);
  return true;
}

// Fits a name into a field of size bytes (null fits as empty).
bool Fits(const char* text, size_t size) { return text == nullptr || std::strlen(text) < size; }

// Clears the whole field first, since EncodeOverlayLayer copies all of its bytes, not just the
// name. Longer text is cut to leave a terminator: a field of 8 keeps at most 7 characters.
void CopyName(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  if (text) std::memcpy(field, text, std::strlen(text) < size ? std::strlen(text) : size - 1);
}

// A zero-terminated name inside its field, relative and without a way up.
bool PlainName(const char* field, size_t size, bool mayBeEmpty) {
  // Fields decoded from a snapshot are raw bytes, so a terminator inside the field has to be found
  // before any string function may read them.
  const void* end = std::memchr(field, 0, size);
  if (end == nullptr) return false;
  const size_t n = static_cast<const char*>(end) - field;
  if (n == 0) return mayBeEmpty;
  // Refuses names starting at the root and names with a drive or stream colon.
  if (field[0] == '/' || field[0] == '\\' || std::memchr(field, ':', n) != nullptr) return false;
  // Two dots in a row are refused anywhere, so "a..b" fails as well as "..\a". The bound k + 1 < n
  // keeps the pair inside the name.
  for (size_t k = 0; k + 1 < n; ++k) {
    if (field[k] == '.' && field[k + 1] == '.') return false;
  }
  for (size_t k = 0; k < n; ++k) {
    // The unsigned cast matters: bytes from 0x80 up, as in multi-byte names, would be negative in
    // a signed char and be refused as control characters.
    if (static_cast<uint8_t>(field[k]) < 0x20) return false;
  }
  return true;
}

int32_t First(int32_t i) { return kOverlayObject + i; }
int32_t Second(int32_t i) { return kOverlaySecondObject + i; }

// Applies f(object) to the first copy and, for a layer in the scene, to the second (each when it
// exists: a movie layer has one copy although it is not single).
template <typename F>
void Each(int32_t i, F f) {
  if (gObjects[First(i)].InUse) f(First(i));
  if (!gOverlayLayers[i].single && gObjects[Second(i)].InUse) f(Second(i));
}

// The in-scene copies: plain priority, the first into the current buffer, the second into the other.
void PlaceInScene(int32_t object, int32_t priority, int32_t otherBuffer) {
  // In full render mode the background has two target textures. With currentBuffer 1 the first
  // copy goes to target 1 and the second to target 0, so the layer is present in either buffer.
  SetObjectPriority(object, priority);
  if (IsFullRenderMode()) {
    const int32_t b = gStageViewState.currentBuffer & 1;
    SetObjectTargetTexture(object, kBgTargetTexture + (otherBuffer ? 1 - b : b));
  }
}

void Finish(int32_t object) {
  SetObjectFilter(object, 2);
  SetObjectLayers(object, kLayerMask);
}

// A sprite object starts without colour and scale: it takes the record's (neutral tone, alpha
// 255, scale 1), or it would not show.
void FinishSprite(int32_t object) {
  Finish(object);
  SetObjectColor(object, 255, 128, 128, 128);
  SetObjectScale(object, 1.0f);
}

// The limits are the record's field sizes including the terminator: 31 characters for a name or
// tone, 7 for a folder. The openers call this before releasing anything, so a refused call leaves
// the old layer as it was.
bool RefuseNames(const char* caller, const char* name, const char* toneName, const char* folder) {
  if (Fits(name, 32) && Fits(toneName, 32) && Fits(folder, 8)) return false;
  DebugLog("%s: a name is too long [%s]\n", caller, name ? name : "");
  return true;
}

// The folder is resolved when the layer opens, so the record names the actual folder and a restore
// does not depend on the graphics folder set at that time.
const char* FolderOrGraphics(const char* folder) { return folder && folder[0] ? folder : GetGraphicsFolder(); }

}  // namespace

// Replaces whatever the layer held with a picture: loads the texture through the chosen tone
// curves, creates one object in front or two in the scene, then rebuilds the record from scratch.
// For tone modes 0 and 1 the passed level is replaced by the stage's own.
void OpenOverlayImage(int32_t i, const char* name, int32_t priority, int32_t loadFlags, int32_t toneMode,
                      const char* toneName, int32_t level, const char* folder, int32_t single) {
  if (BadLayer(i, "OpenOverlayImage") || RefuseNames("OpenOverlayImage", name, toneName, folder)) return;
  if (name == nullptr) name = "";
  // 1. "v" and "h" pictures count as seen (the seen table checks the number).
  if (name[0] == 'v' || name[0] == 'V') SetSeenFlag(0, ParseInt(name + 1), 1);
  if (name[0] == 'h' || name[0] == 'H') SetSeenFlag(1, ParseInt(name + 1), 1);
  // 2-4.
  ReleaseOverlayLayer(i);
  const StageViewState& s = gStageViewState;
  const char* curve = nullptr;
  const char* curve2 = nullptr;
  // Mode 0 tones the layer like the background, mode 1 like the characters, and any other mode
  // uses the caller's curve, or none for an empty name.
  if (toneMode == 0) {
    curve = s.bgToneCurve[0] ? s.bgToneCurve : nullptr;
    level = s.bgFilterLevel;
  } else if (toneMode == 1) {
    // The stage's own tone map is used only if its file exists; otherwise the time of day selects
    // one. Outside 0 to 3 there is no first curve.
    if (s.bgToneMap[0] && ResourceFileExists(GetGraphicsFolder(), s.bgToneMap)) curve = s.bgToneMap;
    else if (s.timeOfDay >= 0 && s.timeOfDay <= 3) curve = gTimeOfDayToneMaps[s.timeOfDay];
    curve2 = s.charaToneCurve[0] ? s.charaToneCurve : nullptr;
    level = s.charaFilterLevel;
  } else {
    curve = toneName && toneName[0] ? toneName : nullptr;
  }
  const int32_t texture = kOverlayTexture + i;
  LoadImageTexture(texture, name, static_cast<uint32_t>(loadFlags), 0, 0, curve, curve2, level, folder, 256, 0);
  // 5. Objects.
  CreateTextureObject(First(i), texture, priority + kOverlayFrontBase, 1);
  Finish(First(i));
  if (single == 0) {
    PlaceInScene(First(i), priority, 0);
    CreateTextureObject(Second(i), texture, priority, 1);
    Finish(Second(i));
    PlaceInScene(Second(i), priority, 1);
  }
  // 6-7.
  gFrameResetRequest = 1;
  int32_t w = 0, h = 0;
  GetTextureImageSize(texture, &w, &h);
  OverlayLayer& r = gOverlayLayers[i];
  r = OverlayLayer{};
  CopyName(r.fileName, sizeof r.fileName, name);
  r.toneMode = toneMode;
  CopyName(r.toneName, sizeof r.toneName, toneName);
  CopyName(r.folder, sizeof r.folder, FolderOrGraphics(folder));
  r.alpha = 255;
  // This is the level after the mode's replacement, so the record shows what was really applied. A
  // restore in mode 0 or 1 reads the stage's level again.
  r.filterLevel = static_cast<int16_t>(level);
  r.priority = static_cast<uint8_t>(priority);
  r.single = single ? 1 : 0;
  r.red = r.green = r.blue = 128;
  r.active = r.visible = 1;
  r.kind = 0;
  r.blendMode = 1;
  r.loadFlags = loadFlags;
  // Has to follow the record's setup: Each reads single to find the second copy, and the setter
  // writes position and size into the record, which the clearing above would wipe.
  SetOverlayLayerRect(i, 0, 0, 0, 0, w, h);
  r.scale = 1.0f;
}

// Works like OpenOverlayImage but with a sprite file. The tone name goes straight to the loader,
// with no mode to choose from, and the record's rectangle stays zero because no image size is
// read.
void OpenOverlayAnimation(int32_t i, const char* name, int32_t priority, const char* toneName, int32_t level,
                          const char* folder, int32_t single) {
  if (BadLayer(i, "OpenOverlayAnimation") || RefuseNames("OpenOverlayAnimation", name, toneName, folder)) return;
  if (name == nullptr) name = "";
  ReleaseOverlayLayer(i);
  const int32_t file = kOverlaySpriteFile + i;
  LoadSpriteFile(file, name, 1, 0, 0, toneName && toneName[0] ? toneName : nullptr, nullptr, level, folder);
  CreateSpriteObject(First(i), file, 0, 1, priority + kOverlayFrontBase, 1, 0, 1, 0);
  FinishSprite(First(i));
  gFrameResetRequest = 1;
  if (single == 0) {
    PlaceInScene(First(i), priority, 0);
    // The second copy plays the same file, driven with the first.
    CreateSpriteObject(Second(i), file, 0, 1, priority, 1, 0, 1, 0);
    FinishSprite(Second(i));
    PlaceInScene(Second(i), priority, 1);
  }
  OverlayLayer& r = gOverlayLayers[i];
  r = OverlayLayer{};
  CopyName(r.fileName, sizeof r.fileName, name);
  r.toneMode = 0;
  CopyName(r.toneName, sizeof r.toneName, toneName);
  CopyName(r.folder, sizeof r.folder, FolderOrGraphics(folder));
  r.scale = 1.0f;
  r.alpha = 255;
  r.filterLevel = static_cast<int16_t>(level);
  r.blendMode = 1;
  r.single = single ? 1 : 0;
  r.loop = 1;
  r.loadFlags = 1;
  r.red = r.green = r.blue = 128;
  r.priority = static_cast<uint8_t>(priority);
  r.active = r.visible = 1;
  r.kind = 1;
}

// Creates only the first object, always at the front priority. The second slot stays unused, which
// is why Each checks that a copy exists before touching it.
void OpenOverlayMovie(int32_t i, const char* name, int32_t priority) {
  if (BadLayer(i, "OpenOverlayMovie") || RefuseNames("OpenOverlayMovie", name, nullptr, nullptr)) return;
  if (name == nullptr) name = "";
  ReleaseOverlayLayer(i);
  const int32_t texture = kOverlayTexture + i;
  CreateMovieTexture(texture, name);
  CreateTextureObject(First(i), texture, priority + kOverlayFrontBase, 1);
  Finish(First(i));
  gFrameResetRequest = 1;
  int32_t w = 0, h = 0;
  GetTextureImageSize(texture, &w, &h);
  // Source and destination both take the movie's full size. The object is set directly here, so
  // the matching record fields are filled by hand below.
  SetObjectRect(First(i), 0.0f, 0.0f, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
  OverlayLayer& r = gOverlayLayers[i];
  r = OverlayLayer{};
  CopyName(r.fileName, sizeof r.fileName, name);
  r.scale = 1.0f;
  r.filterLevel = 256;
  r.red = r.green = r.blue = 128;
  r.alpha = 255;
  r.priority = static_cast<uint8_t>(priority);
  r.width = r.sourceWidth = static_cast<int16_t>(w);
  r.height = r.sourceHeight = static_cast<int16_t>(h);
  r.active = r.visible = 1;
  r.kind = 2;
  r.blendMode = 1;
  r.loadFlags = 2;
  r.single = 0;  // one object all the same
}

// Frees the slots only for an active layer but clears the record in every case, so releasing twice
// is harmless. The openers and the restore rely on this to start from an empty layer.
void ReleaseOverlayLayer(int32_t i) {
  if (BadLayer(i, "ReleaseOverlayLayer")) return;
  OverlayLayer& r = gOverlayLayers[i];
  if (r.active) {
    // Only animations own a sprite file; the texture and both object slots are released for every
    // kind.
    if (r.kind == 1) FreeSpriteFile(kOverlaySpriteFile + i);
    FreeTexture(kOverlayTexture + i);
    ReleaseObject(First(i));
    ReleaseObject(Second(i));
  }
  r = OverlayLayer{};
}

void ReleaseAllOverlayLayers() {
  for (int32_t i = 0; i < kOverlayLayerCount; ++i) ReleaseOverlayLayer(i);
}

// An empty layer or a bad index counts as done, so a caller that waits for the movie cannot wait
// forever on a layer that is not there.
bool IsOverlayLayerDone(int32_t i) {
  if (BadLayer(i, "IsOverlayLayerDone")) return true;
  return !gOverlayLayers[i].active || GetMovieTextureState(kOverlayTexture + i) == 0;
}

// Asks the first copy only; PlayOverlayLayerAnim gives both copies the same animation.
bool IsOverlayLayerAnimDone(int32_t i) {
  if (BadLayer(i, "IsOverlayLayerAnimDone")) return true;
  return !gOverlayLayers[i].active || GetSpritePlayState(First(i)) == 0;
}

// Both copies get the same call in the same frame, so the two scene buffers show the same
// animation step.
void PlayOverlayLayerAnim(int32_t i, int32_t pattern, int32_t repeat, int32_t loop) {
  if (BadLayer(i, "PlayOverlayLayerAnim")) return;
  OverlayLayer& r = gOverlayLayers[i];
  SetSpriteAnimation(First(i), kOverlaySpriteFile + i, pattern, repeat, 1, loop, 0);
  if (!r.single && r.kind == 1) SetSpriteAnimation(Second(i), kOverlaySpriteFile + i, pattern, repeat, 1, loop, 0);
  r.animPattern = pattern;
  r.loop = static_cast<uint8_t>(loop);
}

void SetOverlayLayerVisible(int32_t i, int32_t visible) {
  if (BadLayer(i, "SetOverlayLayerVisible")) return;
  Each(i, [&](int32_t o) { ShowObject(o, visible); });
  gOverlayLayers[i].visible = visible ? 1 : 0;
}

void SetOverlayLayerPriority(int32_t i, int32_t value) {
  if (BadLayer(i, "SetOverlayLayerPriority")) return;
  // A layer in the scene keeps the plain value: value + 4149 inside a buffer would draw into the
  // render target after the screens were drawn, and never show.
  const int32_t priority = gOverlayLayers[i].single ? value + kOverlayFrontBase : value;
  Each(i, [&](int32_t o) { SetObjectPriority(o, priority); });
  gOverlayLayers[i].priority = static_cast<uint8_t>(value);
}

// The blend mode changes at once, even when the alpha takes time. With 0 frames the alpha is set
// directly and any running fade is cancelled; otherwise UpdateOverlayLayers carries the fade out.
void FadeOverlayLayer(int32_t i, int32_t blend, int32_t alpha, int32_t frames) {
  if (BadLayer(i, "FadeOverlayLayer")) return;
  OverlayLayer& r = gOverlayLayers[i];
  Each(i, [&](int32_t o) { SetObjectBlendMode(o, blend); });
  r.blendMode = blend;
  if (frames == 0) {
    Each(i, [&](int32_t o) { SetObjectAlpha(o, alpha); });
    r.alpha = static_cast<int16_t>(alpha);
    r.fadeFrames = 0;
    r.fadeCounter = 0;
    return;
  }
  // Starts from the alpha reached so far, so a new fade given in the middle of another continues
  // without a jump.
  r.fadeStart = r.alpha;
  r.fadeTarget = static_cast<int16_t>(alpha);
  r.fadeCounter = 0;
  r.fadeFrames = static_cast<int16_t>(frames);
}

void SetOverlayLayerDrawMode(int32_t i, int32_t mode) {
  if (BadLayer(i, "SetOverlayLayerDrawMode")) return;
  Each(i, [&](int32_t o) { SetObjectFlip(o, static_cast<uint32_t>(mode)); });
  gOverlayLayers[i].mirrorMode = mode;
}

void SetOverlayLayerColor(int32_t i, int32_t red, int32_t green, int32_t blue) {
  if (BadLayer(i, "SetOverlayLayerColor")) return;
  Each(i, [&](int32_t o) { SetObjectTone(o, red, green, blue); });
  OverlayLayer& r = gOverlayLayers[i];
  r.red = static_cast<uint8_t>(red);
  r.green = static_cast<uint8_t>(green);
  r.blue = static_cast<uint8_t>(blue);
}

void SetOverlayLayerPos(int32_t i, int32_t x, int32_t y) {
  if (BadLayer(i, "SetOverlayLayerPos")) return;
  Each(i, [&](int32_t o) { MoveObject(o, static_cast<float>(x), static_cast<float>(y)); });
  gOverlayLayers[i].x = static_cast<int16_t>(x);
  gOverlayLayers[i].y = static_cast<int16_t>(y);
}

// One width and height serve as both source and destination, so the picture is drawn unscaled and
// any size set earlier is lost.
void SetOverlayLayerRect(int32_t i, int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t width,
                         int32_t height) {
  if (BadLayer(i, "SetOverlayLayerRect")) return;
  Each(i, [&](int32_t o) {
    SetObjectRect(o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(sourceX),
                  static_cast<float>(sourceY), static_cast<float>(width), static_cast<float>(height));
  });
  OverlayLayer& r = gOverlayLayers[i];
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.sourceX = static_cast<int16_t>(sourceX);
  r.sourceY = static_cast<int16_t>(sourceY);
  r.width = r.sourceWidth = static_cast<int16_t>(width);
  r.height = r.sourceHeight = static_cast<int16_t>(height);
}

// Changes only where and how large the layer is drawn; the source part in the record stays, and
// the difference between the two sizes is what tells a restore to stretch.
void SetOverlayLayerSize(int32_t i, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (BadLayer(i, "SetOverlayLayerSize")) return;
  Each(i, [&](int32_t o) {
    SetObjectDestRect(o, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                      static_cast<float>(height));
  });
  OverlayLayer& r = gOverlayLayers[i];
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(width);
  r.height = static_cast<int16_t>(height);
}

// Scale and rotation share one origin on the object and one centre in the record, so the call made
// last decides the centre for both.
void SetOverlayLayerScale(int32_t i, int32_t centreX, int32_t centreY, float scale) {
  if (BadLayer(i, "SetOverlayLayerScale")) return;
  Each(i, [&](int32_t o) {
    SetObjectOrigin(o, static_cast<float>(centreX), static_cast<float>(centreY));
    SetObjectScale(o, scale);
  });
  OverlayLayer& r = gOverlayLayers[i];
  r.centreX = static_cast<int16_t>(centreX);
  r.centreY = static_cast<int16_t>(centreY);
  r.scale = scale;
}

void SetOverlayLayerRotation(int32_t i, int32_t centreX, int32_t centreY, int32_t angle) {
  if (BadLayer(i, "SetOverlayLayerRotation")) return;
  // A full turn is 4096 units: 1024 becomes 90 degrees. The record keeps degrees, not units.
  const float degrees = static_cast<float>(angle) * 360.0f / 4096.0f;
  Each(i, [&](int32_t o) {
    SetObjectOrigin(o, static_cast<float>(centreX), static_cast<float>(centreY));
    SetObjectRotation(o, degrees);
  });
  OverlayLayer& r = gOverlayLayers[i];
  r.centreX = static_cast<int16_t>(centreX);
  r.centreY = static_cast<int16_t>(centreY);
  r.rotation = degrees;
}

// Called once per frame: tones the active layers where the simple render mode needs it and moves
// each running fade by one step.
void UpdateOverlayLayers() {
  const bool simple = IsFullRenderMode() == 0;
  int32_t tr = 128, tg = 128, tb = 128;
  if (simple) GetCurrentColorTone(&tr, &tg, &tb);
  for (int32_t i = 0; i < kOverlayLayerCount; ++i) {
    OverlayLayer& r = gOverlayLayers[i];
    if (!r.active) continue;
    // Outside full render mode the layers take the current colour tone every frame. This goes to
    // the objects only; the record keeps the layer's own colour.
    if (simple) Each(i, [&](int32_t o) { SetObjectTone(o, tr, tg, tb); });
    if (r.fadeFrames == 0) continue;
    // Scaled anew each frame, so a change of speed affects a fade already running. If it comes to
    // 0, the comparison fails and the fade ends at once without a division by zero.
    const int32_t d = WaitFramesScaled(r.fadeFrames);
    const int32_t c = r.fadeCounter;
    if (c < d) {
      // Linear between start and target. From 255 to 55 with d 10, counter 5 gives (5 * 255 + 55 *
      // 5) / 10 = 155. Counter 0 gives the start value itself, so the exact target is set by the
      // branch below, one call after d steps.
      const int32_t alpha = ((d - c) * r.fadeStart + r.fadeTarget * c) / d;
      Each(i, [&](int32_t o) { SetObjectAlpha(o, alpha); });
      r.alpha = static_cast<int16_t>(alpha);
      ++r.fadeCounter;
    } else {
      Each(i, [&](int32_t o) { SetObjectAlpha(o, r.fadeTarget); });
      r.alpha = r.fadeTarget;
      r.fadeCounter = 0;
      r.fadeFrames = 0;
    }
  }
}

// Opens the layer again from its record and then replays the saved look through the normal
// setters, so objects and record end up in agreement. Whatever the layer held before is gone in
// every case but a bad index.
void RestoreOverlayLayer(int32_t i, const OverlayLayer& saved) {
  if (BadLayer(i, "RestoreOverlayLayer")) return;
  // Copy first: the record may be the layer's own, which the release clears.
  const OverlayLayer r = saved;
  if (!r.active) {
    ReleaseOverlayLayer(i);
    return;
  }
  // The tone name and folder may be empty, as they are optional, but a layer without a file name
  // cannot be opened.
  if (!PlainName(r.fileName, sizeof r.fileName, false) || !PlainName(r.toneName, sizeof r.toneName, true) ||
      !PlainName(r.folder, sizeof r.folder, true)) {
    DebugLog("overlay layer %d: the saved names are not plain names\n", i);
    ReleaseOverlayLayer(i);
    return;
  }
  if (r.kind == 0) {
    OpenOverlayImage(i, r.fileName, r.priority, r.loadFlags, r.toneMode, r.toneName, r.filterLevel, r.folder,
                     r.single);
  } else if (r.kind == 1) {
    OpenOverlayAnimation(i, r.fileName, r.priority, r.toneName, r.filterLevel, r.folder, r.single);
  } else {
    ReleaseOverlayLayer(i);  // movies are not restored
    return;
  }
  // Opening has reset the record to its defaults, so these calls read from the local copy r.
  SetOverlayLayerVisible(i, r.visible);
  // With 0 frames the saved alpha is set directly; a fade that was running at the save stays at
  // the value it had reached.
  FadeOverlayLayer(i, r.blendMode, r.alpha, 0);
  SetOverlayLayerDrawMode(i, r.mirrorMode);
  SetOverlayLayerColor(i, r.red, r.green, r.blue);
  // Must come before the size: the rectangle call makes the drawn size equal to the source size,
  // and only a layer that was stretched needs the second call to set it apart again.
  SetOverlayLayerRect(i, r.x, r.y, r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight);
  // A saved scale of 0 is passed over and the layer keeps the scale from opening, since 0 would
  // leave nothing to see.
  if (r.scale != 0.0f) SetOverlayLayerScale(i, r.centreX, r.centreY, r.scale);
  if (r.width != r.sourceWidth || r.height != r.sourceHeight) SetOverlayLayerSize(i, r.x, r.y, r.width, r.height);
}

// ---- The opening movie -----------------------------------------------------------------------

void PlayOpeningMovie(int32_t which) {
  static const char* const kOpenings[3] = {"mov\\QMV_OP_448_02M.avi", "mov\\QMV_OP_640_03M.avi",
                                           "mov\\QMV_OP_800_05M.avi"};
  static const char* const kEndings[3] = {"mov\\QMV_ED_448_02M.avi", "mov\\QMV_ED_640_03M.avi",
                                          "mov\\QMV_ED_800_05M.avi"};
  const int32_t level = gSettings.movLv;
  const char* name = nullptr;
  // The logo has one file for every quality. For the others a level outside 0 to 2 leaves no name,
  // and nothing is started.
  if (which == 1) name = "mov\\Logo.avi";
  else if (level >= 0 && level <= 2) name = which == 2 ? kEndings[level] : kOpenings[level];
  if (name == nullptr) return;
  // Borrows the texture and object of overlay layer 0 without filling its record, so the layer
  // functions do not know about the movie and the slot has to be free beforehand.
  const int32_t texture = kOverlayTexture, object = kOverlayObject;
  CreateMovieTexture(texture, name);
  CreateTextureObject(object, texture, 4148, 1);
  SetObjectFilter(object, 2);
  SetObjectDestRect(object, 0.0f, 0.0f, 800.0f, 600.0f);
  if (which != 1 && level == 2) SetObjectSourceRect(object, 0.0f, 0.0f, 800.0f, 600.0f);
  SetObjectLayers(object, kLayerMask);
  // Music is started here only for the opening, not for the logo or the ending.
  if (which != 1 && which != 2) PlayBgm(1, 0, 0, 255, 1, 0);
  // The frame rate stays overridden until IsOpeningMovieDone sees the end of the movie and clears
  // it.
  gFpsOverride = 30;
  gFrameResetRequest = 1;
}

// More than a query: once the movie is over it also lifts the frame rate override and frees the
// borrowed slot. It must therefore be polled until it returns 1.
int32_t IsOpeningMovieDone() {
  if (GetMovieTextureState(kOverlayTexture) != 0) return 0;
  gFpsOverride = 0;
  ReleaseObject(kOverlayObject);
  FreeTexture(kOverlayTexture);
  return 1;
}

// ---- Snapshot ----------------------------------------------------------------------------------

void EncodeOverlayLayer(const OverlayLayer& r, uint8_t* out) {
  // Clears the record first because the layout has unused bytes at 79, 93 and 111, which would
  // otherwise carry old memory into the snapshot.
  std::memset(out, 0, kSnapOverlayRecordSize);
  std::memcpy(out + 0, r.fileName, 32);
  PutLe32(out + 32, static_cast<uint32_t>(r.toneMode));
  std::memcpy(out + 36, r.toneName, 32);
  std::memcpy(out + 68, r.folder, 8);
  out[76] = r.active;
  out[77] = r.visible;
  out[78] = r.kind;
  PutLe32(out + 80, static_cast<uint32_t>(r.blendMode));
  PutLe32(out + 84, static_cast<uint32_t>(r.mirrorMode));
  PutLe16(out + 88, static_cast<uint16_t>(r.filterLevel));
  out[90] = r.red;
  out[91] = r.green;
  out[92] = r.blue;
  PutLe16(out + 94, static_cast<uint16_t>(r.alpha));
  PutLe16(out + 96, static_cast<uint16_t>(r.fadeTarget));
  PutLe16(out + 98, static_cast<uint16_t>(r.fadeStart));
  PutLe16(out + 100, static_cast<uint16_t>(r.fadeCounter));
  PutLe16(out + 102, static_cast<uint16_t>(r.fadeFrames));
  PutLe32(out + 104, static_cast<uint32_t>(r.animPattern));
  out[108] = r.loop;
  out[109] = r.priority;
  out[110] = r.single;
  PutLe32(out + 112, static_cast<uint32_t>(r.loadFlags));
  const int16_t shorts[8] = {r.x, r.y, r.width, r.height, r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight};
  // Eight values of two bytes from offset 116: k 2, the width, lands at 120. DecodeOverlayLayer
  // lists the same fields in the same order, and the two lists must change together.
  for (int32_t k = 0; k < 8; ++k) PutLe16(out + 116 + 2 * k, static_cast<uint16_t>(shorts[k]));
  PutLeF32(out + 132, r.scale);
  PutLeF32(out + 136, r.rotation);
  PutLe16(out + 140, static_cast<uint16_t>(r.centreX));
  PutLe16(out + 142, static_cast<uint16_t>(r.centreY));
}

// The exact reverse of EncodeOverlayLayer, offset by offset. It copies without checking, so the
// names may lack a terminator until RestoreOverlayLayer has tested them.
OverlayLayer DecodeOverlayLayer(const uint8_t* in) {
  OverlayLayer r{};
  std::memcpy(r.fileName, in + 0, 32);
  r.toneMode = GetLeI32(in + 32);
  std::memcpy(r.toneName, in + 36, 32);
  std::memcpy(r.folder, in + 68, 8);
  r.active = in[76];
  r.visible = in[77];
  r.kind = in[78];
  r.blendMode = GetLeI32(in + 80);
  r.mirrorMode = GetLeI32(in + 84);
  // The cast back to a signed type restores negative values: 0xFFFF becomes -1.
  r.filterLevel = static_cast<int16_t>(GetLe16(in + 88));
  r.red = in[90];
  r.green = in[91];
  r.blue = in[92];
  r.alpha = static_cast<int16_t>(GetLe16(in + 94));
  r.fadeTarget = static_cast<int16_t>(GetLe16(in + 96));
  r.fadeStart = static_cast<int16_t>(GetLe16(in + 98));
  r.fadeCounter = static_cast<int16_t>(GetLe16(in + 100));
  r.fadeFrames = static_cast<int16_t>(GetLe16(in + 102));
  r.animPattern = GetLeI32(in + 104);
  r.loop = in[108];
  r.priority = in[109];
  r.single = in[110];
  r.loadFlags = GetLeI32(in + 112);
  int16_t* shorts[8] = {&r.x, &r.y, &r.width, &r.height, &r.sourceX, &r.sourceY, &r.sourceWidth, &r.sourceHeight};
  for (int32_t k = 0; k < 8; ++k) *shorts[k] = static_cast<int16_t>(GetLe16(in + 116 + 2 * k));
  r.scale = GetLeF32(in + 132);
  r.rotation = GetLeF32(in + 136);
  r.centreX = static_cast<int16_t>(GetLe16(in + 140));
  r.centreY = static_cast<int16_t>(GetLe16(in + 142));
  return r;
}

void SaveOverlayLayers(uint8_t* snapshot) {
  for (int32_t i = 0; i < kOverlayLayerCount; ++i) {
    // Empty layers are written too. Their cleared records give an active byte of 0, which a
    // restore needs to tell that the layer must be empty.
    EncodeOverlayLayer(gOverlayLayers[i], snapshot + kSnapOverlayLayers + i * kSnapOverlayRecordSize);
  }
}

// Goes through every layer, so one that is open now but empty in the snapshot is released as well.
void RestoreOverlayLayers(const uint8_t* snapshot) {
  for (int32_t i = 0; i < kOverlayLayerCount; ++i) {
    RestoreOverlayLayer(i, DecodeOverlayLayer(snapshot + kSnapOverlayLayers + i * kSnapOverlayRecordSize));
  }
}
