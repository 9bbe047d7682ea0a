// The flat object interface: each public function checks its numbers and forwards to its Impl.
#include "core/report.h"
#include "graphics/object.h"
#include "graphics/shader.h"

namespace {

// Returns true for a bad number, so a caller can leave straight from its guard. The Impls index
// gObjects with no check of their own, which makes this the one barrier before the array: 0 to
// 2047 pass, while -1 and 2048 are logged under the caller's name and refused.
bool BadObject(int32_t object, const char* caller) {
  if (object >= 0 && object < kObjectCount) return false;
  DebugLog("%s: object %d out of range\n", caller, object);
  return true;
}
// Keeps corner within 0 to 3, because the per-corner arrays have four entries and RuleCorner
// writes MultiplyColor[corner] directly.
bool BadCorner(int32_t corner, const char* caller) {
  if (corner >= 0 && corner < 4) return false;
  DebugLog("%s: corner %d out of range\n", caller, corner);
  return true;
}
// Accepts 0 to 7, the entries of gGlobalColor.
bool BadGroup(int32_t group, const char* caller) {
  if (group >= 0 && group < kColorGroupCount) return false;
  DebugLog("%s: colour group %d out of range\n", caller, group);
  return true;
}
// Accepts 0 to 15. The limit is written out here, so it has to change together with the number of
// shader slots.
bool BadShaderSlot(int32_t slot, const char* caller) {
  if (slot >= 0 && slot < 16) return false;
  DebugLog("%s: shader slot %d out of range\n", caller, slot);
  return true;
}
// Texture slots that a creator reads its size from.
bool BadSlot(int32_t slot, const char* caller) {
  // Refuses negative values too, so kTexNone and the other special textures cannot reach a creator
  // that needs a real slot. The setters that take a texture slot do not use this check.
  if (slot >= 0 && slot < 1024) return false;
  DebugLog("%s: texture slot %d out of range\n", caller, slot);
  return true;
}

}  // namespace

int32_t CreateTextureObject(int32_t object, int32_t slot, int32_t priority, int32_t visible) {
  // The object is tested first and || stops there, so a call logs at most one bad number. A
  // refused call returns before the Impl runs, so the object keeps what it held instead of being
  // released.
  if (BadObject(object, "CreateTextureObject") || BadSlot(slot, "CreateTextureObject")) return 0;
  return CreateTextureObjectImpl(object, slot, priority, visible);
}

int32_t CreateFrameObject(int32_t object, int32_t slot, int32_t priority, int32_t visible) {
  if (BadObject(object, "CreateFrameObject") || BadSlot(slot, "CreateFrameObject")) return 0;
  return CreateFrameObjectImpl(object, slot, priority, visible);
}

// vertexCount goes on unchecked; callers keep it within the 1 to 4 that the record allows for
// shapes.
int32_t CreateShapeObject(int32_t object, int32_t vertexCount, int32_t priority, int32_t visible) {
  if (BadObject(object, "CreateShapeObject")) return 0;
  return CreateShapeObjectImpl(object, vertexCount, priority, visible);
}

int32_t CreateEllipseObject(int32_t object, int32_t segments, int32_t filled, int32_t priority, int32_t visible) {
  if (BadObject(object, "CreateEllipseObject")) return 0;
  return CreateEllipseObjectImpl(object, segments, filled, priority, visible);
}

// For this kind the record keeps the grid step in FilterMode, the field that holds the sampling
// mode for other kinds.
int32_t CreateGridObject(int32_t object, int32_t step, int32_t priority, int32_t visible) {
  if (BadObject(object, "CreateGridObject")) return 0;
  return CreateGridObjectImpl(object, step, priority, visible);
}

int32_t CreateTextTextureObject(int32_t object, int32_t slot, int32_t priority, int32_t visible) {
  if (BadObject(object, "CreateTextTextureObject") || BadSlot(slot, "CreateTextTextureObject")) return 0;
  return CreateTextTextureObjectImpl(object, slot, priority, visible);
}

int32_t CreateTextWindowObject(int32_t object, int32_t record, int32_t priority, int32_t visible) {
  // The record must be 0 to 127. A bad record returns 0 without a log line, while a bad object
  // number is logged by BadObject.
  if (BadObject(object, "CreateTextWindowObject") || (record < 0 || record >= 128)) return 0;
  return CreateTextWindowObjectImpl(object, record, priority, visible);
}

// Only the two numbers are checked; the text pointer is handed on as given.
int32_t CreateStringObject(int32_t object, int32_t slot, int32_t priority, int32_t visible, const char* text) {
  if (BadObject(object, "CreateStringObject") || BadSlot(slot, "CreateStringObject")) return 0;
  return CreateStringObjectImpl(object, slot, priority, visible, text);
}

// The sign of digitCount carries meaning, so it must not be clamped here: 0 shows all digits, 3 at
// most three, and -3 exactly three.
int32_t CreateNumberObject(int32_t object, int32_t slot, int32_t priority, int32_t visible, int32_t value, int32_t digitCount, int32_t digitSpacing) {
  if (BadObject(object, "CreateNumberObject") || BadSlot(slot, "CreateNumberObject")) return 0;
  return CreateNumberObjectImpl(object, slot, priority, visible, value, digitCount, digitSpacing);
}

// A result of 0 has two meanings. For a bad object number nothing was touched; when no sprite
// display is free, the object's old content has already been released.
int32_t CreateSpriteObject(int32_t object, int32_t spriteFile, int32_t pattern, int32_t playState, int32_t priority, int32_t visible, int32_t repeat, int32_t repeatMode, int32_t option) {
  if (BadObject(object, "CreateSpriteObject")) return 0;
  return CreateSpriteObjectImpl(object, spriteFile, pattern, playState, priority, visible, repeat, repeatMode, option);
}

// The third argument is accepted and dropped, and the Impl has no place for it. Callers must still
// pass something there, or value and priority would move into the wrong positions.
int32_t CreateKind4Object(int32_t object, int32_t slot, int32_t, int32_t value, int32_t priority, int32_t visible) {
  if (BadObject(object, "CreateKind4Object")) return 0;
  return CreateKind4ObjectImpl(object, slot, value, priority, visible);
}

// Not needed before creating into the same number again, since each creator releases the object
// first.
void ReleaseObject(int32_t object) {
  if (BadObject(object, "ReleaseObject")) return;
  ReleaseObjectImpl(object);
}

void ShowObject(int32_t object, int32_t visible) {
  if (BadObject(object, "ShowObject")) return;
  ShowObjectImpl(object, visible);
}

// Callers keep the priority below 30000; it is not checked here, and the record holds it in 16
// bits.
void SetObjectPriority(int32_t object, int32_t priority) {
  if (BadObject(object, "SetObjectPriority")) return;
  SetObjectPriorityImpl(object, priority);
}

// A mask of 0 shares no bit with any set of visible layers, so it keeps the object from being
// drawn even while it is visible.
void SetObjectLayers(int32_t object, uint32_t mask) {
  if (BadObject(object, "SetObjectLayers")) return;
  SetObjectLayersImpl(object, mask);
}

// The slot is not range-checked, which lets the negative texture values for polygons, clears and
// circles through.
void SetObjectTexture(int32_t object, int32_t slot) {
  if (BadObject(object, "SetObjectTexture")) return;
  SetObjectTextureImpl(object, slot);
}

// The slot is passed on unchecked because -1 is a valid value here: it means the screen.
void SetObjectTargetTexture(int32_t object, int32_t slot) {
  if (BadObject(object, "SetObjectTargetTexture")) return;
  SetObjectTargetTextureImpl(object, slot);
}

// As with the target, -1 is a valid secondSlot and means no second texture.
void SetObjectTexturePair(int32_t object, int32_t secondSlot, int32_t level) {
  if (BadObject(object, "SetObjectTexturePair")) return;
  SetObjectTexturePairImpl(object, secondSlot, level);
}

void MakeObjectTextureOpaque(int32_t object) {
  if (BadObject(object, "MakeObjectTextureOpaque")) return;
  MakeObjectTextureOpaqueImpl(object);
}

void SetObjectBlendMode(int32_t object, int32_t mode) {
  if (BadObject(object, "SetObjectBlendMode")) return;
  SetObjectBlendModeImpl(object, mode);
}

void SetObjectFilter(int32_t object, int32_t mode) {
  if (BadObject(object, "SetObjectFilter")) return;
  SetObjectFilterImpl(object, mode);
}

// The bits combine: 1 mirrors horizontally, 2 vertically and 3 both ways.
void SetObjectFlip(int32_t object, uint32_t bits) {
  if (BadObject(object, "SetObjectFlip")) return;
  SetObjectFlipImpl(object, bits);
}

void SetObjectColorGroup(int32_t object, int32_t group) {
  if (BadObject(object, "SetObjectColorGroup") || BadGroup(group, "SetObjectColorGroup")) return;
  SetObjectColorGroupImpl(object, group);
}

// Uses the same Impl as SetObjectColorGroup, so both set the same state; only the name in the log
// differs.
void SetObjectColorGroup2(int32_t object, int32_t group) {
  if (BadObject(object, "SetObjectColorGroup2") || BadGroup(group, "SetObjectColorGroup2")) return;
  SetObjectColorGroupImpl(object, group);
}

void SetObjectShader(int32_t object, float value, int32_t shaderSlot) {
  if (BadObject(object, "SetObjectShader") || BadShaderSlot(shaderSlot, "SetObjectShader")) return;
  SetObjectShaderImpl(object, value, shaderSlot);
}

// reg is handed on as given; only the object and the shader slot are checked.
void SetObjectShaderConstants(int32_t object, int32_t shaderSlot, int32_t reg, float x, float y, float z, float w) {
  if (BadObject(object, "SetObjectShaderConstants") || BadShaderSlot(shaderSlot, "SetObjectShaderConstants")) return;
  SetObjectShaderConstantsImpl(object, shaderSlot, reg, x, y, z, w);
}

void SetObjectCorner(int32_t object, int32_t corner, float x, float y, float rhw) {
  if (BadObject(object, "SetObjectCorner") || BadCorner(corner, "SetObjectCorner")) return;
  SetObjectCornerImpl(object, corner, x, y, rhw);
}

// Corners go top left, top right, bottom left, bottom right, not round the edge. A 100 by 50
// rectangle at (10, 20) is (10, 20), (110, 20), (10, 70), (110, 70); swapping the last two would
// cross its sides.
void SetObjectCorners(int32_t object, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
  if (BadObject(object, "SetObjectCorners")) return;
  SetObjectCornersImpl(object, x0, y0, x1, y1, x2, y2, x3, y3);
}

void SetObjectDestRect(int32_t object, float x, float y, float w, float h) {
  if (BadObject(object, "SetObjectDestRect")) return;
  SetObjectDestRectImpl(object, x, y, w, h);
}

void SetObjectRect(int32_t object, float x, float y, float sourceX, float sourceY, float w, float h) {
  if (BadObject(object, "SetObjectRect")) return;
  SetObjectRectImpl(object, x, y, sourceX, sourceY, w, h);
}

void SetObjectSourceRect(int32_t object, float x, float y, float w, float h) {
  if (BadObject(object, "SetObjectSourceRect")) return;
  SetObjectSourceRectImpl(object, x, y, w, h);
}

void SetObjectMaskRect(int32_t object, float x, float y, float w, float h) {
  if (BadObject(object, "SetObjectMaskRect")) return;
  SetObjectMaskRectImpl(object, x, y, w, h);
}

void SetObjectSourceCorners(int32_t object, float u0, float v0, float u1, float v1, float u2, float v2, float u3, float v3) {
  if (BadObject(object, "SetObjectSourceCorners")) return;
  SetObjectSourceCornersImpl(object, u0, v0, u1, v1, u2, v2, u3, v3);
}

void MoveObject(int32_t object, float x, float y) {
  if (BadObject(object, "MoveObject")) return;
  MoveObjectImpl(object, x, y);
}

void ResizeObject(int32_t object, float w, float h) {
  if (BadObject(object, "ResizeObject")) return;
  ResizeObjectImpl(object, w, h);
}

void ResizeObjectAndSource(int32_t object, float w, float h) {
  if (BadObject(object, "ResizeObjectAndSource")) return;
  ResizeObjectAndSourceImpl(object, w, h);
}

void MoveObjectSource(int32_t object, float x, float y) {
  if (BadObject(object, "MoveObjectSource")) return;
  MoveObjectSourceImpl(object, x, y);
}

void RotateObject(int32_t object, float centreX, float centreY, float radiusX, float radiusY, float angle) {
  if (BadObject(object, "RotateObject")) return;
  RotateObjectImpl(object, centreX, centreY, radiusX, radiusY, angle);
}

void SetObjectOrigin(int32_t object, float x, float y) {
  if (BadObject(object, "SetObjectOrigin")) return;
  SetObjectOriginImpl(object, x, y);
}

void SetObjectRotation(int32_t object, float degrees) {
  if (BadObject(object, "SetObjectRotation")) return;
  SetObjectRotationImpl(object, degrees);
}

// Passes s for both axes to the Impl that SetObjectScaleXY uses, so there is no separate uniform
// factor that multiplies with the other two.
void SetObjectScale(int32_t object, float s) {
  if (BadObject(object, "SetObjectScale")) return;
  SetObjectScaleImpl(object, s, s);
}

void SetObjectScaleXY(int32_t object, float sx, float sy) {
  if (BadObject(object, "SetObjectScaleXY")) return;
  SetObjectScaleImpl(object, sx, sy);
}

// Alpha comes before the colour channels. On a textured object 128 is the neutral level of a
// channel, not 255; RuleCorner has the details.
void SetObjectColor(int32_t object, int32_t alpha, int32_t r, int32_t g, int32_t b) {
  if (BadObject(object, "SetObjectColor")) return;
  SetObjectColorImpl(object, alpha, r, g, b);
}

void SetObjectCornerColor(int32_t object, int32_t corner, int32_t alpha, int32_t r, int32_t g, int32_t b) {
  if (BadObject(object, "SetObjectCornerColor") || BadCorner(corner, "SetObjectCornerColor")) return;
  SetObjectCornerColorImpl(object, corner, alpha, r, g, b);
}

// Takes no alpha: the Impl reads back each corner's alpha and keeps it.
void SetObjectBrightness(int32_t object, int32_t v) {
  if (BadObject(object, "SetObjectBrightness")) return;
  SetObjectBrightnessImpl(object, v);
}

void SetObjectTone(int32_t object, int32_t r, int32_t g, int32_t b) {
  if (BadObject(object, "SetObjectTone")) return;
  SetObjectToneImpl(object, r, g, b);
}

void SetObjectAlpha(int32_t object, int32_t alpha) {
  if (BadObject(object, "SetObjectAlpha")) return;
  SetObjectAlphaImpl(object, alpha);
}

// Unlike SetObjectTone, this sets the multiplier directly, so 255 is the neutral level here.
void SetObjectRGB(int32_t object, int32_t r, int32_t g, int32_t b) {
  if (BadObject(object, "SetObjectRGB")) return;
  SetObjectRGBImpl(object, r, g, b);
}

void SetObjectAddColor(int32_t object, int32_t r, int32_t g, int32_t b) {
  if (BadObject(object, "SetObjectAddColor")) return;
  SetObjectAddColorImpl(object, r, g, b);
}

void SetObjectString(int32_t object, const char* text) {
  if (BadObject(object, "SetObjectString")) return;
  SetObjectStringImpl(object, text);
}

void SetObjectNumber(int32_t object, int32_t value) {
  if (BadObject(object, "SetObjectNumber")) return;
  SetObjectNumberImpl(object, value);
}

// Has no object number to check. The Impl clamps the channels and writes group 0 only, so objects
// in groups 1 to 7 are not reached through this call.
void SetGlobalColor(int32_t r, int32_t g, int32_t b, int32_t mode) {
  SetGlobalColorImpl(r, g, b, mode);
}

// 0 is not proof of failure: it comes back for a bad object number, for an object that names no
// text-window record, and when the flag itself is 0.
int32_t SetTextWindowStopMark(int32_t object, int32_t mark) {
  if (BadObject(object, "SetTextWindowStopMark")) return 0;
  return SetTextWindowStopMarkImpl(object, mark);
}

int32_t SetTextWindowBudget(int32_t object, int32_t budget) {
  if (BadObject(object, "SetTextWindowBudget")) return 0;
  return SetTextWindowBudgetImpl(object, budget);
}

// Returns 0 only for a bad object number, and then leaves *x and *y untouched. Otherwise the
// result is 1, even if the object names no record, in which case the position is (0, 0).
int32_t GetTextWindowEndPosition(int32_t object, int32_t* x, int32_t* y) {
  if (BadObject(object, "GetTextWindowEndPosition")) return 0;
  return GetTextWindowEndPositionImpl(object, x, y);
}
