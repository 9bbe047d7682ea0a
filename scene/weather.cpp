// Weather: start, stop and targets, the per-frame step of every kind, and the snapshot block.
#include "scene/weather.h"

#include <cmath>
#include <cstring>

#include "core/report.h"
#include "core/util.h"
#include "graphics/anime.h"
#include "graphics/device.h"
#include "graphics/object.h"
#include "graphics/texture.h"
#include "platform/text.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/stage_snapshot.h"

using namespace snap;  // the snapshot's little-endian field access

WeatherBlock gWeather{};

using namespace snap;

namespace {

constexpr int32_t kKeep = -1000;
constexpr int32_t kPriorities[3] = {4148, 4153, 4163};
constexpr uint32_t kWeatherLayerMask = 2;
constexpr int32_t kSheetOption = 1;  // image option kind 1

int32_t Rand(int32_t n) { return n > 0 ? Random15() % n : 0; }
float S(int32_t p) { return static_cast<float>(SineEntry(p & 255)); }

// The wobble of a particle's age: s(phase) x phase / 4096 x spread / 100 and its cosine twin.
float Wobble(int32_t phase, int32_t spread) {
  return S(phase) * static_cast<float>(phase) / 4096.0f * static_cast<float>(spread) / 100.0f;
}
float WobbleY(int32_t phase, int32_t spread) {
  return S(phase + 64) * static_cast<float>(phase) / 4096.0f * static_cast<float>(spread) / 100.0f;
}

// Truncation toward zero that stays a float (positions far off the screen or not a number stay
// what they are instead of leaving the int range).
float Whole(float v) { return std::trunc(v); }
// Truncation into an int, held within its range (0 for not a number).
int32_t TruncI(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483520;
  if (v <= -2147483520.0f) return -2147483520;
  return static_cast<int32_t>(v);
}

int32_t FrontPriority() { return kPriorities[gWeather.prioritySetting]; }

float Toward(float value, float target) {
  if (value < target) return value + 1.0f > target ? target : value + 1.0f;
  if (value > target) return value - 1.0f < target ? target : value - 1.0f;
  return value;
}

void Activate(WeatherParticle& p) {
  if (!p.active) ++gWeather.liveCount;
  p.active = 1;
}

// Ends particle i; 1 when it died (its index is not below the target count).
bool DiesOnExit(int32_t i) {
  if (i < gWeather.targetCount) return false;
  WeatherParticle& p = gWeather.particles[i];
  if (p.active) --gWeather.liveCount;
  p.active = 0;
  return true;
}

int32_t FirstFreeBelowTarget() {
  for (int32_t i = 0; i < gWeather.targetCount && i < kWeatherParticleCount; ++i) {
    if (!gWeather.particles[i].active) return i;
  }
  return -1;
}

// Pre-fill with 4/5 of the target at once (the flag is then cleared), else one particle at the
// spawn rhythm; spawn(i, prefill).
template <typename Spawn>
void SpawnByRhythm(Spawn spawn) {
  WeatherBlock& w = gWeather;
  if (w.prefill) {
    w.prefill = 0;
    const int32_t n = w.targetCount * 4 / 5;
    for (int32_t i = 0; i < n; ++i) spawn(i, 1);
  }
  if (w.liveCount < w.targetCount && w.frameCounter % GetWeatherSpawnInterval(w.targetCount) == 0) {
    const int32_t i = FirstFreeBelowTarget();
    if (i >= 0) spawn(i, 0);
  }
}

// ---- Objects ---------------------------------------------------------------------------------

void ReleaseParticleObjects() {
  for (int32_t n = kWeatherObject; n < kWeatherSecondObject + kWeatherParticleCount; ++n) {
    if (gObjects[n].InUse) ReleaseObject(n);
  }
}

void ApplyTone(int32_t object) {
  int32_t r = 128, g = 128, b = 128;
  GetCurrentColorTone(&r, &g, &b);
  SetObjectTone(object, r, g, b);
}

// One particle object: texture, priority, blend, the cell at (x, y) of w x h, mask and filter;
// target -1 the screen, else render target 261 + target in full render mode.
void MakeObject(int32_t object, int32_t texture, int32_t priority, int32_t blend, float x, float y, float w, float h,
                float sourceX, float sourceY, float sourceW, float sourceH, int32_t target) {
  CreateTextureObject(object, texture, priority, 1);
  SetObjectBlendMode(object, blend);
  SetObjectLayers(object, kWeatherLayerMask);
  SetObjectFilter(object, 2);
  SetObjectSourceRect(object, sourceX, sourceY, sourceW, sourceH);
  SetObjectDestRect(object, x, y, w, h);
  if (target >= 0 && IsFullRenderMode()) SetObjectTargetTexture(object, kBgTargetTexture + target);
}

int32_t CurrentBuffer() { return gStageViewState.currentBuffer & 1; }
bool InScene() { return gWeather.layer == 0; }
bool Simple() { return IsFullRenderMode() == 0; }

// Kinds 1 and 3 inside the scene: the first copy into the other buffer's target, the second into
// the current one's. drawSecond: whether the second copy exists this frame. Returns the objects
// made through make(object, target, first).
template <typename Make>
void SceneCopies(int32_t i, bool dropSecond, Make make) {
  const int32_t b = CurrentBuffer();
  if (InScene()) {
    make(kWeatherObject + i, 1 - b, true);
    if (Simple()) {
      ApplyTone(kWeatherObject + i);
      return;  // one copy on the screen
    }
    if (!dropSecond) make(kWeatherSecondObject + i, b, false);
  } else {
    make(kWeatherObject + i, -1, true);
    ApplyTone(kWeatherObject + i);
  }
}

// ---- Kind 1, petals --------------------------------------------------------------------------

void SpawnPetal(int32_t i, bool top) {
  WeatherParticle& p = gWeather.particles[i];
  p = WeatherParticle{};
  p.depth = static_cast<int16_t>(Rand(20) == 0 ? 0 : 1 + Rand(2));
  p.a = static_cast<float>(Rand(1280));
  p.b = top ? static_cast<float>(-40 - Rand(100)) : static_cast<float>(Rand(720));
  if (p.depth == 0) {
    p.d = p.e = 8.0f;
  } else {
    const int32_t range = (3 - p.depth) * 100;
    p.d = (static_cast<float>(Rand(range)) / 100.0f + 1.0f) * 0.5f;
    p.e = (static_cast<float>(Rand(range)) / 100.0f + 1.0f) * 0.5f;
  }
  p.scale = 256;
  p.phase = Random15() & 255;
  Activate(p);
}

void UpdatePetals() {
  WeatherBlock& w = gWeather;
  if (w.prefill) {
    w.prefill = 0;
    const int32_t n = w.targetCount * 4 / 5;
    for (int32_t i = 0; i < n; ++i) SpawnPetal(i, false);
  }
  if (w.liveCount < w.targetCount && w.frameCounter % GetWeatherSpawnInterval(w.targetCount) == 0) {
    const int32_t i = FirstFreeBelowTarget();
    if (i >= 0) SpawnPetal(i, true);
  }
  const bool transition = IsBgTransitionBusy() != 0;
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = w.particles[i];
    if (!p.active) continue;
    p.a += p.d * w.driftX / 10.0f + S(p.phase + 64) * p.d / 4096.0f;
    p.b += p.e * w.speedY / 10.0f;
    bool out = false;
    if (p.b > 720.0f) out = true, p.b -= 752.0f;
    if (p.a >= 1280.0f) out = true, p.a -= 1312.0f;
    else if (p.a < -32.0f) out = true, p.a += 1312.0f;
    if (out && DiesOnExit(i)) continue;
    static constexpr int32_t kCell[3] = {128, 32, 16};
    static constexpr int32_t kDiv[3] = {4, 3, 2};
    const int32_t depth = p.depth >= 0 && p.depth <= 2 ? p.depth : 2;
    const int32_t size = kCell[depth];
    const int32_t f = (p.phase / kDiv[depth]) % 24;
    const float sx = static_cast<float>(f % 12 * size), sy = static_cast<float>(f / 12 * size);
    const float x = Whole(p.a), y = Whole(p.b);
    const float fs = static_cast<float>(size);
    const int32_t priority = InScene() ? (depth % 3 == 2 ? 1 : 10) : kWeatherFrontPriority;
    SceneCopies(i, transition, [&](int32_t object, int32_t target, bool) {
      MakeObject(object, kWeatherTexture + depth, priority, 1, x, y, fs, fs, sx, sy, fs, fs, target);
    });
    ++p.phase;
  }
}

// ---- Kind 2, rising sparks -------------------------------------------------------------------

void SpawnSpark(int32_t i) {
  WeatherParticle& p = gWeather.particles[i];
  p = WeatherParticle{};
  p.depth = static_cast<int16_t>(Rand(6));
  p.a = static_cast<float>(Rand(1280));
  p.b = static_cast<float>(720 + Rand(100));
  const int32_t range = (6 - p.depth) * 100;
  p.d = (static_cast<float>(Rand(range)) / 100.0f + 1.0f) * 0.5f;
  p.e = (static_cast<float>(Rand(range)) / 100.0f + 1.0f) * 0.5f;
  p.scale = 256;
  p.phase = Random15() & 255;
  Activate(p);
}

void UpdateSparks() {
  WeatherBlock& w = gWeather;
  if (w.liveCount < w.targetCount && w.frameCounter % 5 == 0) {
    const int32_t i = FirstFreeBelowTarget();
    if (i >= 0) SpawnSpark(i);
  }
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = w.particles[i];
    if (!p.active) continue;
    p.a += p.d * w.driftX / 10.0f + S(p.phase + 64) * p.d / 4096.0f;
    p.b -= p.e * w.speedY / 10.0f;
    bool out = false;
    if (p.b < -32.0f) out = true, p.b += 752.0f;
    if (p.a >= 1280.0f) out = true, p.a -= 1312.0f;
    else if (p.a < -32.0f) out = true, p.a += 1312.0f;
    if (out && DiesOnExit(i)) continue;
    const float size = p.depth <= 2 ? 16.0f : 8.0f;
    static constexpr int32_t kPeriod[3] = {23, 20, 17};
    static constexpr float kCellX[3] = {32.0f, 32.0f, 0.0f}, kCellY[3] = {32.0f, 0.0f, 0.0f};
    const int32_t band = (p.depth % 3 + 3) % 3;
    const int32_t c = PingPong(p.phase, kPeriod[band]) * 64 / kPeriod[band];
    const int32_t object = kWeatherObject + i;
    MakeObject(object, kWeatherTexture, FrontPriority(), 3, Whole(p.a),
               Whole(p.b), size, size, kCellX[band], kCellY[band], 32.0f, 32.0f,
               -1);
    SetObjectColor(object, 255, c + 128, c + 64, c + 64);
    ++p.phase;
  }
}

// ---- Kind 3, flakes --------------------------------------------------------------------------

void UpdateFlakes() {
  WeatherBlock& w = gWeather;
  SpawnByRhythm([](int32_t i, int32_t prefill) { SpawnWeatherParticleKind3(i, prefill); });
  const bool variants = (w.variantFlags & 0x800) != 0;
  const bool dropSecond = IsBgTransitionBusy() != 0 && gStageViewState.keepCharas == 0;
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = w.particles[i];
    if (!p.active) continue;
    const int32_t depth = p.depth;
    float dx = p.d * w.driftX / 10.0f + w.speedY * S(p.phase + 64) * p.d / 4096.0f / 40.0f;
    if (variants) dx += (p.f - 640.0f) / (5120.0f / static_cast<float>(257 - depth));
    p.a += dx;
    p.b += p.e * w.speedY / 10.0f;
    const float right = static_cast<float>((896 - depth) * 2);
    const float left = static_cast<float>(depth * 4 - 1024);
    bool respawn = false, out = false;
    if (p.b > 720.0f) out = respawn = true;
    if (p.a >= right) {
      out = true;
      if (variants) respawn = true;
      else p.a -= right;
    } else if (p.a < left) {
      out = true;
      if (variants) respawn = true;
      else p.a += right;
    }
    if (out && DiesOnExit(i)) continue;
    if (respawn) SpawnWeatherParticleKind3(i, 0);
    const int32_t d = p.depth;
    int32_t alpha = d <= 16 ? 32 : (d <= 240 ? 128 : (256 - d) * 8 + 32);
    if (variants) alpha = 192;
    const float x = Whole(p.a + Wobble(p.phase, w.spread));
    const float y = Whole(p.b + WobbleY(p.phase, w.spread));
    const float size = static_cast<float>(d > 240 && !variants ? (257 - d) * 4 : (257 - d) * 2);
    float cx = 0.0f, cy = 32.0f;
    if (variants && p.variant >= 1) {
      cx = static_cast<float>((p.variant - 1) % 2 * 32);
      cy = static_cast<float>(((p.variant - 1) / 2 + 2) * 32);
    }
    const int32_t priority = InScene() ? (d < 241 ? 10 : 1) : kWeatherFrontPriority;
    SceneCopies(i, dropSecond, [&](int32_t object, int32_t target, bool) {
      MakeObject(object, kWeatherTexture, priority, 1, x, y, size, size, cx, cy, 32.0f, 32.0f, target);
      SetObjectAlpha(object, alpha);
    });
    ++p.phase;
  }
}

// ---- Kinds 4-6, swirls and the burst ---------------------------------------------------------

int32_t ClampI(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The one object of kinds 4-6: at the priority setting in front, inside the scene priority 10
// into the current buffer's target (the other one's while a transition runs).
void MakeSwirlObject(int32_t i, float x, float y, float size, int32_t alpha) {
  const int32_t object = kWeatherObject + i;
  int32_t priority = FrontPriority(), target = -1;
  if (InScene()) {
    priority = 10;
    target = IsBgTransitionBusy() ? 1 - CurrentBuffer() : CurrentBuffer();
  }
  MakeObject(object, kWeatherTexture, priority, 1, x, y, size, size, 0.0f, 32.0f, 32.0f, 32.0f, target);
  SetObjectAlpha(object, ClampI(alpha, 0, 255));
  if (Simple() || !InScene()) ApplyTone(object);
}

void UpdateSwirls(bool inward) {
  WeatherBlock& w = gWeather;
  SpawnByRhythm([inward](int32_t i, int32_t prefill) { SpawnWeatherParticleKind4(i, prefill, inward ? 1 : 0); });
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = w.particles[i];
    if (!p.active) continue;
    p.d = p.d < 360.0f ? p.d + 0.2f : 0.0f;
    const float step = (p.b + 100.0f + w.speedY) / 400.0f;
    bool out = false;
    if (!inward) {
      p.b += step;
      out = p.b >= 1400.0f;
    } else {
      p.b -= step;
      out = p.b <= 100.0f;
    }
    if (out) {
      if (DiesOnExit(i)) continue;
      SpawnWeatherParticleKind4(i, 0, inward ? 1 : 0);
    }
    const float angle = p.a + std::sin(p.d / 3.141592f) / (p.b * 0.5f + 1.0f);
    const float x = Whole(Whole(std::cos(angle) * p.b * p.c + 640.0f) + Wobble(p.phase, w.spread));
    const float y = Whole(Whole(std::sin(angle) * p.b * p.c + 360.0f) + WobbleY(p.phase, w.spread));
    const float r = p.b;
    int32_t alpha;
    if (r < 450.0f) alpha = TruncI((r - 200.0f) * 0.5f);
    else if (r < 1300.0f) alpha = ClampI(TruncI(125.0f - (r - 450.0f) * 0.25f), 32, 255);
    else alpha = TruncI(32.0f - (r - 1300.0f) * 32.0f / 100.0f);
    const float size = static_cast<float>(5 - p.depth) * r / 100.0f / std::fabs(p.c) * 0.5f;
    MakeSwirlObject(i, x, y, size, alpha);
    ++p.phase;
  }
}

void SpawnBurst(int32_t i, int32_t prefill) {
  SpawnWeatherParticleKind4(i, 0, 0);
  if (!prefill) return;
  WeatherParticle& p = gWeather.particles[i];
  p.phase = Rand(360);
  for (int32_t k = 0; k < p.phase; ++k) {
    p.g += gWeather.speedY * static_cast<float>(p.depth + 2) / 1000.0f / 10.0f;
    p.f += p.g;
  }
}

void UpdateBurst() {
  WeatherBlock& w = gWeather;
  SpawnByRhythm(SpawnBurst);
  const float spread = static_cast<float>(w.spread);
  const float lowLimit = (-150.0f - spread) * 2.0f;
  const float rightLimit = spread * 2.0f + 1580.0f;
  const float bottomLimit = spread * 2.0f + 1020.0f;
  for (int32_t i = 0; i < kWeatherParticleCount; ++i) {
    WeatherParticle& p = w.particles[i];
    if (!p.active) continue;
    if (DiesOnExit(i)) continue;  // beyond a lowered target
    const float depthStep = static_cast<float>(p.depth + 2);
    p.d = p.d < 360.0f ? p.d + depthStep / 10.0f * w.driftX / 10.0f : 0.0f;
    const float degrees = WrapDegrees(p.e * static_cast<float>(p.phase) / 5.0f * w.driftX / 10.0f + p.d);
    const float a = degrees * 3.14159265f / 180.0f;
    const float reach = p.f * w.speedY * 0.5f;
    const float x = Whole(Whole(640.0f - std::cos(a) * reach) + Wobble(p.phase, w.spread));
    const float y = Whole(Whole(std::sin(a) * reach + 360.0f) + WobbleY(p.phase, w.spread));
    if (x < lowLimit || y < lowLimit || x >= rightLimit || y >= bottomLimit) {
      --w.liveCount;
      p.active = 0;
      continue;
    }
    p.g += depthStep / 1000.0f * w.speedY / 20.0f;
    p.f += p.g;
    const float v = p.f * w.speedY;
    const int32_t alpha = ClampI(TruncI(v < 450.0f ? v - 30.0f : 200.0f - (v - 450.0f) / 5.0f), 0, 200);
    const float size = static_cast<float>(5 - p.depth) * (p.f > 1.0f ? p.f : 1.0f) * 0.25f;
    MakeSwirlObject(i, x, y, size, alpha);
    ++p.phase;
  }
}

}  // namespace

// ---- Operations --------------------------------------------------------------------------------

void ClearWeather() {
  for (int32_t n = kWeatherObject; n < kWeatherSecondObject + kWeatherParticleCount; ++n) ReleaseObject(n);
  for (int32_t t = 0; t < 3; ++t) FreeTexture(kWeatherTexture + t);
  FreeSpriteFile(kWeatherSpriteFile);
  std::memset(&gWeather, 0, sizeof gWeather);
}

void StopWeather(int32_t immediate) {
  if (immediate == 0) {
    gWeather.targetCount = 0;
    gWeather.stopRequested = 1;
    return;
  }
  if (gWeather.layer == 2) {
    gWeather.layer = 0;
    return;
  }
  ClearWeather();
}

void StartWeather(int32_t startWord, int32_t driftX, int32_t speedY, int32_t spread, int32_t count,
                  int32_t prioritySetting, int32_t layer) {
  // A new start is clean, also over a weather that survives immediate stops.
  ClearWeather();
  WeatherBlock& w = gWeather;
  w.prefill = startWord & 0x100;
  w.kind = startWord & 0xff;
  w.active = 1;
  if (prioritySetting >= 0 && prioritySetting <= 2) {
    w.prioritySetting = prioritySetting;
  } else {
    DebugLog("weather priority setting %d is not 0-2\n", prioritySetting);
  }
  w.layer = layer;
  const char* folder = GetGraphicsFolder();
  if (w.kind == 0) {
    LoadSpriteFile(kWeatherSpriteFile, SJIS("雨640x360.ani"), kSheetOption, 0, 0, nullptr, nullptr, 256, folder);
    CreateSpriteObject(kWeatherObject, kWeatherSpriteFile, 0, 1, kWeatherFrontPriority, 1, 0, 0, 0);
    MoveObject(kWeatherObject, 640.0f, 360.0f);
    SetObjectScale(kWeatherObject, 2.0f);
    // A sprite object starts without colour: neutral, or the rain would not show.
    SetObjectColor(kWeatherObject, 255, 128, 128, 128);
    return;
  }
  if (w.kind == 1) {
    LoadImageTexture(kWeatherTexture, "sakura1_2.tga", kSheetOption, 0, 0, nullptr, nullptr, 256, folder, 256, 0);
    LoadImageTexture(kWeatherTexture + 1, "sakura2.tga", kSheetOption, 0, 0, nullptr, nullptr, 256, folder, 256, 0);
    LoadImageTexture(kWeatherTexture + 2, "sakura3.tga", kSheetOption, 0, 0, nullptr, nullptr, 256, folder, 256, 0);
  } else if (w.kind >= 2 && w.kind <= 6) {
    LoadImageTexture(kWeatherTexture, "weather.tga", kSheetOption, 0, 0, nullptr, nullptr, 256, folder, 256, 0);
    w.spread = spread;
  } else {
    return;
  }
  w.targetSpeedY = speedY;
  w.targetDriftX = driftX;
  w.targetCount = count < 0 ? 0 : (count > kWeatherParticleCount ? kWeatherParticleCount : count);
  w.driftX = static_cast<float>(driftX);
  w.speedY = static_cast<float>(speedY);
  w.liveCount = 0;
  w.variantFlags = startWord & 0xe00;
}

void SetWeatherSpeedX(int32_t value) {
  if (value != kKeep) gWeather.targetDriftX = value;
}
void SetWeatherSpeedY(int32_t value) {
  if (value != kKeep) gWeather.targetSpeedY = value;
}
void SetWeatherSpread(int32_t value) {
  if (value != kKeep) gWeather.spreadTarget = value;
}
void SetWeatherCount(int32_t value) {
  if (value == kKeep) return;
  gWeather.targetCount = value < 0 ? 0 : (value > 399 ? kWeatherParticleCount : value);
}
void SetWeatherPriority(int32_t value) {
  if (value == kKeep) return;
  if (value < 0 || value > 2) {
    DebugLog("weather priority setting %d is not 0-2\n", value);
    return;
  }
  gWeather.prioritySetting = value;
}
void SetWeatherLayer(int32_t value) {
  if (value != kKeep) gWeather.layer = value;
}

int32_t GetWeatherLayer() { return gWeather.layer; }

int32_t IsWeatherFinished() {
  if (!gWeather.stopRequested) return 0;
  for (const WeatherParticle& p : gWeather.particles) {
    if (p.active) return 0;
  }
  ClearWeather();
  return 1;
}

int32_t GetWeatherSpawnInterval(int32_t n) {
  const double root = std::sqrt(static_cast<double>(n > 0 ? n : 0));
  const int32_t v = static_cast<int32_t>(100.0 / (root > 1.0 ? root : 1.0));
  return v > 4 ? v : 4;
}

float WrapDegrees(float a) { return a - std::trunc(a / 360.0f) * 360.0f; }

void SpawnWeatherParticleKind3(int32_t index, int32_t prefill) {
  if (index < 0 || index >= kWeatherParticleCount) return;
  WeatherParticle& p = gWeather.particles[index];
  const uint32_t flags = static_cast<uint32_t>(gWeather.variantFlags);
  Activate(p);
  p.scale = 256;
  p.variant = 0;
  const int32_t r = Rand(32);
  int32_t band = r == 0 ? 0 : (r <= 2 ? 1 : 2);
  if (band == 0 && (flags & 0x200)) band = 1;
  if (band == 1 && (flags & 0x400)) band = 2;
  if (band == 0) {
    p.depth = static_cast<int16_t>(Rand(16));
    p.d = static_cast<float>(Rand(8) + 10);
    p.e = static_cast<float>(Rand(8) + 10);
  } else if (band == 1) {
    p.depth = static_cast<int16_t>(192 + Rand(48));
    p.d = static_cast<float>(Rand(4) + 5);
    p.e = static_cast<float>(Rand(4) + 5);
  } else if (!(flags & 0x800)) {
    p.depth = static_cast<int16_t>(248 + Rand(8));
    const int32_t range = (256 - p.depth) * 100;
    p.d = (static_cast<float>(Rand(range)) / 100.0f + 1.0f) * 0.5f;
    p.e = (static_cast<float>(Rand(range)) / 100.0f + 1.0f) * 0.5f;
  } else {
    p.variant = static_cast<int16_t>(1 + Rand(4));
    p.depth = static_cast<int16_t>(248 + Rand(8));
    p.d = static_cast<float>(1 + Rand(3));
    p.e = static_cast<float>(Rand(3) - 2 * p.depth + 513) * 0.5f;
  }
  const int32_t depth = p.depth;
  p.a = static_cast<float>(Rand((576 - depth) * 4) - (256 - depth) * 2);
  if (prefill) p.b = static_cast<float>(Rand((436 - depth) * 4) - (256 - depth) * 2);
  else p.b = static_cast<float>(-Rand(100) - (256 - depth) * 2);
  p.f = p.a;
  p.g = p.b;
  p.c = static_cast<float>(depth);
  p.phase = Random15() & 255;
}

void SpawnWeatherParticle(int32_t index, int32_t prefill) {
  if (index < 0 || index >= kWeatherParticleCount) return;
  WeatherParticle& p = gWeather.particles[index];
  Activate(p);
  p.scale = 256;
  p.variant = 0;
  p.depth = static_cast<int16_t>(Rand(16));
  p.d = static_cast<float>(Rand(8) + 10);
  p.e = static_cast<float>(Rand(8) + 10);
  const int32_t depth = p.depth;
  p.a = static_cast<float>(Rand((576 - depth) * 4) - (256 - depth) * 2);
  if (prefill) p.b = static_cast<float>(Rand((436 - depth) * 4) - (256 - depth) * 2);
  else p.b = static_cast<float>(-Rand(100) - (256 - depth) * 2);
  p.f = p.a;
  p.g = p.b;
  p.c = static_cast<float>(depth);
  p.phase = Random15() & 255;
}

void SpawnWeatherParticleKind4(int32_t index, int32_t prefill, int32_t inward) {
  if (index < 0 || index >= kWeatherParticleCount) return;
  WeatherParticle& p = gWeather.particles[index];
  Activate(p);
  p.scale = 256;
  p.variant = 0;
  p.depth = static_cast<int16_t>(Rand(4));
  p.a = static_cast<float>(Rand(360)) / 3.141592f;
  if (prefill) p.b = static_cast<float>(Rand(1300) + 100);
  else p.b = static_cast<float>(Rand(100) + (inward ? 1300 : 100));
  if (prefill) {
    p.phase = Rand(360);
    p.f = static_cast<float>(Rand(360));
  } else {
    p.phase = 0;
    p.f = 1.0f;
    p.g = 0.0f;
  }
  float spin = static_cast<float>(Rand(30)) / 10.0f - 1.0f;
  if (spin >= 0.0f && spin < 0.4f) spin = 0.4f;
  else if (spin < 0.0f && spin > -0.4f) spin = -0.4f;
  p.c = spin;
  p.d = static_cast<float>(Rand(360));
  p.e = (static_cast<float>(Rand((4 - p.depth) * 100)) / 100.0f + 1.0f) * 0.5f;
}

void UpdateWeather() {
  WeatherBlock& w = gWeather;
  if (!w.active) return;
  w.driftX = Toward(w.driftX, static_cast<float>(w.targetDriftX));
  w.speedY = Toward(w.speedY, static_cast<float>(w.targetSpeedY));
  if (w.spread < w.spreadTarget) ++w.spread;
  ++w.frameCounter;
  if (w.kind < 1 || w.kind > 6) return;  // the rain plays on its own
  ReleaseParticleObjects();
  switch (w.kind) {
    case 1: UpdatePetals(); break;
    case 2: UpdateSparks(); break;
    case 3: UpdateFlakes(); break;
    case 4: UpdateSwirls(false); break;
    case 5: UpdateSwirls(true); break;
    default: UpdateBurst(); break;
  }
}

// ---- Snapshot ----------------------------------------------------------------------------------

void SaveWeatherState(uint8_t* snapshot) {
  uint8_t* p = snapshot + kSnapWeather;
  const WeatherBlock& w = gWeather;
  PutLe32(p + 0, static_cast<uint32_t>(w.active));
  PutLe32(p + 4, static_cast<uint32_t>(w.kind | w.variantFlags));
  PutLe32(p + 8, static_cast<uint32_t>(w.targetDriftX));
  PutLe32(p + 12, static_cast<uint32_t>(w.targetSpeedY));
  PutLe32(p + 16, static_cast<uint32_t>(w.targetCount));
  PutLe32(p + 20, static_cast<uint32_t>(w.layer));
  PutLe32(p + 24, static_cast<uint32_t>(w.spread));
}

void RestoreWeatherState(const uint8_t* snapshot) {
  const uint8_t* p = snapshot + kSnapWeather;
  if (GetLeI32(p) == 0) {
    ClearWeather();
    return;
  }
  const int32_t kind = GetLeI32(p + 4) & 0xeff;
  StartWeather(kind | 0x100, GetLeI32(p + 8), GetLeI32(p + 12), GetLeI32(p + 24), GetLeI32(p + 16), 2,
               GetLeI32(p + 20));
}
