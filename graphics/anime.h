// Sprite files and sprite displays: animated pictures made of parts (cells cut from the file's
// textures) and patterns (small programs of timed steps). A loaded file lives in one of 512 file
// slots; a running instance is one of 256 displays, each held by an object of kind 1, which plays
// one pattern of one file. Once a frame UpdateAnimations advances every playing display; the frame
// renderer draws each sprite object through DrawSpriteDisplay. Main thread only.
//
// Every public operation checks its slot, display, file and object numbers (a bad one is logged
// and the call does nothing). Messages of the display operations go to the debug log; the three
// of file loading are warning boxes.
#pragma once
#include <cstdint>

struct GraphicsObject;

inline constexpr int32_t kSpriteFileCount = 512;
inline constexpr int32_t kSpriteDisplayCount = 256;
inline constexpr int32_t kSpriteMaxTextures = 32;
inline constexpr int32_t kSpriteLoopDepth = 16;

// Step opcodes.
inline constexpr uint16_t kStepEnd = 0, kStepShow = 1, kStepLoopStart = 2, kStepLoopEnd = 3;

struct SpriteCell {
  uint8_t draw;
  uint8_t texture;
  uint32_t mirror;
  int32_t alphaHint;
  int16_t sourceX, sourceY, width, height;
  int16_t destX, destY;
};

struct SpritePart {
  uint32_t flags;
  uint16_t blendKind;
  uint32_t mirror;
  int32_t cellCount;
  SpriteCell* cells;  // owned
};

struct SpriteStep {
  uint16_t opcode;
  uint16_t argument;
  uint16_t duration;
  int16_t marker;
};

struct SpritePattern {
  uint32_t header;
  int32_t stepCount;  // M: the pattern holds M + 1 steps, the last the end step
  SpriteStep* steps;  // owned
};

// AnimeStruct.
struct SpriteFile {
  uint8_t inUse;
  uint8_t headerRest[3];
  int32_t speed;  // pattern ticks a second at 100 % display speed
  int32_t partCount;
  int32_t patternCount;
  int32_t textureCount;
  SpritePart* parts;        // owned
  SpritePattern* patterns;  // owned
  int16_t textures[kSpriteMaxTextures];  // texture slots 512..1023, or -1
};

// AnimeControl.
struct SpriteDisplay {
  uint8_t inUse;
  uint16_t file;
  int32_t pattern;
  uint8_t loopDepth;
  uint8_t loopCounters[kSpriteLoopDepth];
  int32_t tick;
  int32_t step;
  int32_t budget;      // 100 units are one tick
  int16_t breakLoop;   // 1: leave the innermost loop at its next loop end
  int16_t loopExit;    // 0 none, 1 requested, 2 the loop end is about to be reached
  int16_t marker;      // the last non-zero step marker met
  int32_t nextStep;    // where the next part starts (only while the option is on)
  int32_t option;      // non-zero: look ahead and cross-fade into the next part
  int32_t playState;   // 0 stopped, 1 playing
  int32_t hold;        // non-zero: a finished pattern keeps showing its last part
  int32_t playsLeft;   // 0 forever, 1 once more, n plays
  int32_t speed;       // percent
  int32_t paused;
  int32_t clip[4];
};

extern SpriteFile gSpriteFiles[kSpriteFileCount];
extern SpriteDisplay gSpriteDisplays[kSpriteDisplayCount];

// Files. The six texture options go unchanged to the texture loaders for every texture of the
// file; archive null or empty means the graphics folder.
int32_t LoadSpriteFile(int32_t slot, const char* name, uint32_t flags, int32_t half, int32_t mipmaps,
                       const char* toneCurve, const char* toneCurve2, int32_t level, const char* archive);
int32_t LoadSpriteFileImpl(int32_t slot, const char* name, uint32_t flags, int32_t half, int32_t mipmaps,
                           const char* toneCurve, const char* toneCurve2, int32_t level, const char* archive);
// The file read from memory (the loader's step 3 on): 1, or 0 with the format warning.
int32_t LoadSpriteFileFromMemory(int32_t slot, const char* name, const uint8_t* data, uint32_t size, uint32_t flags,
                                 int32_t half, int32_t mipmaps, const char* toneCurve, const char* toneCurve2,
                                 int32_t level, const char* archive);
// 0 for a negative slot, else 1.
int32_t FreeSpriteFile(int32_t slot);
int32_t FreeSpriteFileImpl(int32_t slot);
int32_t GetSpritePatternCount(int32_t slot);
// The first free texture slot of 512..1023 loaded with the texture: the slot, -1 when every slot
// is taken, -2 when the texture could not be read (the slot is free again).
int32_t AllocSpriteTexture(const char* name, uint32_t flags, int32_t half, int32_t mipmaps, const char* toneCurve,
                           const char* toneCurve2, int32_t level, const char* folder);
// "bbm" names (any case) through the 8-bit loader, others through the image loader; 1 or -1.
int32_t LoadSpriteTexture(int32_t slot, const char* name, uint32_t flags, int32_t half, int32_t mipmaps,
                          const char* toneCurve, const char* toneCurve2, int32_t level, const char* folder);
void FreeSpriteTexture(int32_t slot);
// Releases all graphics (with the flag), frees every sprite file and clears every display.
void FreeAllSprites(int32_t releaseTarget);
// Hooks of this layer that nothing calls.
int32_t SpriteHookNoOp();
int32_t SpriteHookReady();
int32_t SpriteHookDone();

// Displays (implementations by display number).
int32_t CreateSpriteDisplay(int32_t file, int32_t pattern, int32_t playState, int32_t hold, int32_t playsLeft,
                            int32_t option);
int32_t ClearSpriteDisplay(int32_t display);
int32_t SetSpriteDisplaySpeed(int32_t display, int32_t speed);
int32_t SetSpriteDisplayAnimation(int32_t display, int32_t file, int32_t pattern, int32_t playState, int32_t hold,
                                  int32_t playsLeft, int32_t option);
int32_t SetSpriteDisplayPattern(int32_t display, int32_t pattern);
int32_t SetSpriteDisplayOption(int32_t display, int32_t option);
int32_t SetSpriteDisplayRepeat(int32_t display, int32_t hold, int32_t playsLeft);
int32_t BreakSpriteDisplayLoop(int32_t display);
int32_t RequestSpriteDisplayLoopExit(int32_t display);
int32_t GetSpriteDisplayLoopExitState(int32_t display);
int32_t* GetSpriteDisplayExtra(int32_t display);
int32_t IsSpriteDisplayPlaying(int32_t display);
int32_t GetSpriteDisplayPlayState(int32_t display);
int32_t SetSpriteDisplayPlayState(int32_t display, int32_t state);
int32_t SetSpriteDisplayPaused(int32_t display, int32_t paused);
int32_t TakeSpriteDisplayMarker(int32_t display);

// The same by object number (an object of kind 1 in use; else 0 or null).
int32_t SetSpriteSpeed(int32_t object, int32_t speed);
int32_t SetSpriteAnimation(int32_t object, int32_t file, int32_t pattern, int32_t playState, int32_t hold,
                           int32_t playsLeft, int32_t option);
int32_t SetSpritePattern(int32_t object, int32_t pattern);
int32_t SetSpriteOption(int32_t object, int32_t option);
int32_t SetSpriteRepeat(int32_t object, int32_t hold, int32_t playsLeft);
int32_t BreakSpriteLoop(int32_t object);
int32_t RequestSpriteLoopExit(int32_t object);
int32_t GetSpriteLoopExitState(int32_t object);
int32_t* GetSpriteExtra(int32_t object);
int32_t IsSpritePlaying(int32_t object);
int32_t GetSpritePlayState(int32_t object);
int32_t SetSpritePlayState(int32_t object, int32_t state);
int32_t TakeSpriteMarker(int32_t object);

// Patterns and drawing.
// Steps every playing display by one frame; a rate of 0 or less counts as 60.
void UpdateAnimations(int32_t frameRate);
void StepAnimationPattern(int32_t display);
// The position a look-ahead walks (copies of the display's).
struct SpritePosition {
  int32_t tick;
  int32_t step;
  uint8_t loopDepth;
  uint8_t loopCounters[kSpriteLoopDepth];
};
// Walks the copy, without time, to the step where the next part starts; that step's index.
int32_t PeekNextPart(const SpritePattern& pattern, SpritePosition* position);
void DrawSpriteDisplay(int32_t display, const GraphicsObject* object);
void DrawSpritePart(const SpritePart& part, int32_t display, const GraphicsObject* object);
void DrawSpriteCell(const SpriteCell& cell, const SpritePart& part, int32_t display, const GraphicsObject* object);
// A value nothing reads, and a routine that does nothing.
void SetAnimationGlobal(int32_t value);
void AnimationNoOp();
