// Drawable objects: 2048 numbered records saying what to draw (kind, texture), where (corners,
// origin, scale, rotation, mirroring), how (blend, sampling, colours, shader, render target) and
// when (in use, visible, priority, layer mask). The frame renderer draws them in priority order.
//
// Screens and stage roles own fixed object numbers: they create an object into a number (which
// first releases what it held) and change it every frame through the setters. The public setters
// check their object number, corner, colour group and shader slot (a bad one is logged and the call
// does nothing) and forward to the unchecked *Impl. Positions, sizes and angles are floats in
// logical pixels and degrees. Main thread only, except where a caller says otherwise.
#pragma once
#include <cstdint>

constexpr int32_t kObjectCount = 2048;
constexpr int32_t kColorGroupCount = 8;

// Object kinds.
constexpr int8_t kObjQuad = 0, kObjSprite = 1, kObjQuad2 = 2, kObjGrid = 3, kObjStored = 4, kObjFrame = 6,
                 kObjString = 7, kObjNumber = 8, kObjTextTexture = 9, kObjTextWindow = 11;
// Texture values below zero.
constexpr int16_t kTexNone = -1, kTexClear = -2, kTexFilledCircle = -3, kTexCircleOutline = -4;

struct GraphicsObject {
  uint8_t InUse;
  uint8_t Visible;
  int16_t Priority;      // lower first (underneath); below 30000
  uint32_t LayerMask;    // drawn only when it shares a bit with the visible layers
  int32_t NumberValue;   // kind 8: the value shown
  int16_t DigitCount;    // kind 8: 0 all digits; n > 0 at most n right-aligned; n < 0 exactly -n
  int16_t DigitSpacing;  // kind 8: extra space between digit cells
  char* Text;            // kind 7: heap copy of the string
  int8_t Kind;
  uint8_t VertexCount;   // shapes: 1 to 4; circles: segments; 4 for textured kinds
  uint8_t ShaderOn;
  int32_t ShaderSlot;
  float ShaderConst0[4];
  float ShaderConst1[4];
  int32_t BlendMode;     // 0 none, 1 alpha, 2 to 11 further modes
  int32_t FilterMode;    // 0 point, 1 linear, 2 best; kind 3: the grid step
  uint32_t MirrorBits;   // bit 0 horizontal, bit 1 vertical, about the origin
  int16_t TargetTexture; // -1 the screen; else drawn into that render-target slot
  int16_t Texture;       // slot; kind 1: the sprite display; -1 polygon, -2 clear, -3 disc, -4 ring
  int16_t SecondTexture; // two-texture path with a pixel shader; -1 none
  int16_t SecondTextureLevel;
  int16_t TextWindow;    // kind 11: the text-window record
  int8_t ColorGroup;     // 0..7 into gGlobalColor
  uint32_t AddColor[4];       // per corner (0 TL, 1 TR, 2 BL, 3 BR): 0xAARRGGBB added
  uint32_t MultiplyColor[4];  // per corner: 0xAARRGGBB multiplied
  float Rotation;
  float OriginX, OriginY;
  float ScaleX, ScaleY;
  float CornerX[4], CornerY[4];
  float Z;
  float Rhw[4];
  float SourceLeft, SourceRight, SourceTop, SourceBottom;
  float MaskLeft, MaskRight, MaskTop, MaskBottom;  // the second source rectangle (read by nothing)
  int32_t SourceMode;    // 0 the source rectangle, 1 the free source quad
  float FreeU[4], FreeV[4];
};

// Red, green and blue levels (128 neutral) and the mode: 0 scale, 1 shift, other values off.
struct GlobalColor {
  uint8_t red, green, blue, mode;
};

extern GraphicsObject gObjects[kObjectCount];
extern GlobalColor gGlobalColor[kColorGroupCount];

// Creators (each releases the object first; 1, or 0 for a bad number).
int32_t CreateTextureObject(int32_t object, int32_t slot, int32_t priority, int32_t visible);
int32_t CreateFrameObject(int32_t object, int32_t slot, int32_t priority, int32_t visible);
int32_t CreateShapeObject(int32_t object, int32_t vertexCount, int32_t priority, int32_t visible);
int32_t CreateEllipseObject(int32_t object, int32_t segments, int32_t filled, int32_t priority, int32_t visible);
int32_t CreateGridObject(int32_t object, int32_t step, int32_t priority, int32_t visible);
int32_t CreateTextTextureObject(int32_t object, int32_t slot, int32_t priority, int32_t visible);
int32_t CreateTextWindowObject(int32_t object, int32_t record, int32_t priority, int32_t visible);
int32_t CreateStringObject(int32_t object, int32_t slot, int32_t priority, int32_t visible, const char* text);
int32_t CreateNumberObject(int32_t object, int32_t slot, int32_t priority, int32_t visible, int32_t value,
                           int32_t digitCount, int32_t digitSpacing);
// 0 when no sprite display is free (the object is released again).
int32_t CreateSpriteObject(int32_t object, int32_t spriteFile, int32_t pattern, int32_t playState, int32_t priority,
                           int32_t visible, int32_t repeat, int32_t repeatMode, int32_t option);
int32_t CreateKind4Object(int32_t object, int32_t slot, int32_t ignored, int32_t value, int32_t priority,
                          int32_t visible);
void ReleaseObject(int32_t object);

void ShowObject(int32_t object, int32_t visible);
void SetObjectPriority(int32_t object, int32_t priority);
void SetObjectLayers(int32_t object, uint32_t mask);
void SetObjectTexture(int32_t object, int32_t slot);
void SetObjectTargetTexture(int32_t object, int32_t slot);
void SetObjectTexturePair(int32_t object, int32_t secondSlot, int32_t level);
void MakeObjectTextureOpaque(int32_t object);
void SetObjectBlendMode(int32_t object, int32_t mode);
void SetObjectFilter(int32_t object, int32_t mode);
void SetObjectFlip(int32_t object, uint32_t bits);
void SetObjectColorGroup(int32_t object, int32_t group);
void SetObjectColorGroup2(int32_t object, int32_t group);
void SetObjectShader(int32_t object, float value, int32_t shaderSlot);
void SetObjectShaderConstants(int32_t object, int32_t shaderSlot, int32_t reg, float x, float y, float z, float w);
void SetObjectCorner(int32_t object, int32_t corner, float x, float y, float rhw);
void SetObjectCorners(int32_t object, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);
void SetObjectDestRect(int32_t object, float x, float y, float w, float h);
void SetObjectRect(int32_t object, float x, float y, float sourceX, float sourceY, float w, float h);
void SetObjectSourceRect(int32_t object, float x, float y, float w, float h);
void SetObjectMaskRect(int32_t object, float x, float y, float w, float h);
void SetObjectSourceCorners(int32_t object, float u0, float v0, float u1, float v1, float u2, float v2, float u3,
                            float v3);
void MoveObject(int32_t object, float x, float y);
void ResizeObject(int32_t object, float w, float h);
void ResizeObjectAndSource(int32_t object, float w, float h);
void MoveObjectSource(int32_t object, float x, float y);
void RotateObject(int32_t object, float centreX, float centreY, float radiusX, float radiusY, float angle);
void SetObjectOrigin(int32_t object, float x, float y);
void SetObjectRotation(int32_t object, float degrees);
void SetObjectScale(int32_t object, float s);
void SetObjectScaleXY(int32_t object, float sx, float sy);
void SetObjectColor(int32_t object, int32_t alpha, int32_t r, int32_t g, int32_t b);
void SetObjectCornerColor(int32_t object, int32_t corner, int32_t alpha, int32_t r, int32_t g, int32_t b);
void SetObjectBrightness(int32_t object, int32_t v);
void SetObjectTone(int32_t object, int32_t r, int32_t g, int32_t b);
void SetObjectAlpha(int32_t object, int32_t alpha);
void SetObjectRGB(int32_t object, int32_t r, int32_t g, int32_t b);
void SetObjectAddColor(int32_t object, int32_t r, int32_t g, int32_t b);
void SetObjectString(int32_t object, const char* text);
void SetObjectNumber(int32_t object, int32_t value);
void SetGlobalColor(int32_t r, int32_t g, int32_t b, int32_t mode);

// Text-window accessors: the record is the object's own for kind 11, else its texture slot's.
int32_t SetTextWindowStopMark(int32_t object, int32_t mark);  // the record's end-reached flag
int32_t SetTextWindowBudget(int32_t object, int32_t budget);  // the record's last draw result
int32_t GetTextWindowEndPosition(int32_t object, int32_t* x, int32_t* y);

// Implementations (no checks).
int32_t CreateTextureObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible);
int32_t CreateFrameObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible);
int32_t CreateShapeObjectImpl(int32_t object, int32_t vertexCount, int32_t priority, int32_t visible);
int32_t CreateEllipseObjectImpl(int32_t object, int32_t segments, int32_t filled, int32_t priority, int32_t visible);
int32_t CreateGridObjectImpl(int32_t object, int32_t step, int32_t priority, int32_t visible);
int32_t CreateTextTextureObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible);
int32_t CreateTextWindowObjectImpl(int32_t object, int32_t record, int32_t priority, int32_t visible);
int32_t CreateStringObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible, const char* text);
int32_t CreateNumberObjectImpl(int32_t object, int32_t slot, int32_t priority, int32_t visible, int32_t value,
                               int32_t digitCount, int32_t digitSpacing);
int32_t CreateSpriteObjectImpl(int32_t object, int32_t spriteFile, int32_t pattern, int32_t playState,
                               int32_t priority, int32_t visible, int32_t repeat, int32_t repeatMode, int32_t option);
int32_t CreateKind4ObjectImpl(int32_t object, int32_t slot, int32_t value, int32_t priority, int32_t visible);
void ReleaseObjectImpl(int32_t object);
void ShowObjectImpl(int32_t object, int32_t visible);
void SetObjectPriorityImpl(int32_t object, int32_t priority);
void SetObjectLayersImpl(int32_t object, uint32_t mask);
void SetObjectTextureImpl(int32_t object, int32_t slot);
void SetObjectTargetTextureImpl(int32_t object, int32_t slot);
void SetObjectTexturePairImpl(int32_t object, int32_t secondSlot, int32_t level);
void MakeObjectTextureOpaqueImpl(int32_t object);
void SetObjectBlendModeImpl(int32_t object, int32_t mode);
void SetObjectFilterImpl(int32_t object, int32_t mode);
void SetObjectFlipImpl(int32_t object, uint32_t bits);
void SetObjectColorGroupImpl(int32_t object, int32_t group);
void SetObjectShaderImpl(int32_t object, float value, int32_t shaderSlot);
void SetObjectShaderConstantsImpl(int32_t object, int32_t shaderSlot, int32_t reg, float x, float y, float z, float w);
void SetObjectCornerImpl(int32_t object, int32_t corner, float x, float y, float rhw);
void SetObjectCornersImpl(int32_t object, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                          float y3);
void SetObjectDestRectImpl(int32_t object, float x, float y, float w, float h);
void SetObjectRectImpl(int32_t object, float x, float y, float sourceX, float sourceY, float w, float h);
void SetObjectSourceRectImpl(int32_t object, float x, float y, float w, float h);
void SetObjectMaskRectImpl(int32_t object, float x, float y, float w, float h);
void SetObjectSourceCornersImpl(int32_t object, float u0, float v0, float u1, float v1, float u2, float v2, float u3,
                                float v3);
void MoveObjectImpl(int32_t object, float x, float y);
void ResizeObjectImpl(int32_t object, float w, float h);
void ResizeObjectAndSourceImpl(int32_t object, float w, float h);
void MoveObjectSourceImpl(int32_t object, float x, float y);
void RotateObjectImpl(int32_t object, float centreX, float centreY, float radiusX, float radiusY, float angle);
void SetObjectOriginImpl(int32_t object, float x, float y);
void SetObjectRotationImpl(int32_t object, float degrees);
void SetObjectScaleImpl(int32_t object, float sx, float sy);
void SetObjectColorImpl(int32_t object, int32_t alpha, int32_t r, int32_t g, int32_t b);
void SetObjectCornerColorImpl(int32_t object, int32_t corner, int32_t alpha, int32_t r, int32_t g, int32_t b);
void SetObjectBrightnessImpl(int32_t object, int32_t v);
void SetObjectToneImpl(int32_t object, int32_t r, int32_t g, int32_t b);
void SetObjectAlphaImpl(int32_t object, int32_t alpha);
void SetObjectRGBImpl(int32_t object, int32_t r, int32_t g, int32_t b);
void SetObjectAddColorImpl(int32_t object, int32_t r, int32_t g, int32_t b);
void SetObjectStringImpl(int32_t object, const char* text);
void SetObjectNumberImpl(int32_t object, int32_t value);
void SetGlobalColorImpl(int32_t r, int32_t g, int32_t b, int32_t mode);
int32_t SetTextWindowStopMarkImpl(int32_t object, int32_t mark);
int32_t SetTextWindowBudgetImpl(int32_t object, int32_t budget);
int32_t GetTextWindowEndPositionImpl(int32_t object, int32_t* x, int32_t* y);

// Releases all 2048 objects (ReleaseAllGraphics calls it with the rest of the graphics).
void ReleaseAllObjects();
