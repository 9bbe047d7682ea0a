// Sprite displays: creation, the restart rule of a new animation, and the operations by display
// and by object number.
#include "graphics/anime.h"

#include <cstdio>
#include <cstring>

#include "core/report.h"
#include "graphics/object.h"
#include "platform/text.h"

// Keeps the table of sprite displays and edits the playback state in each record; nothing here
// advances or draws a pattern. Calls by object number look up the display through DisplayOf and
// forward to the call by display number, which does the checking and the change. A display must
// first be taken with CreateSpriteDisplay, and its record stays in use until it is zeroed. Setters
// mostly store values for the per-frame stepping to act on, so their effect shows at a later step.
SpriteDisplay gSpriteDisplays[kSpriteDisplayCount];

namespace {

// The range tests come first, so a bad number never indexes the table.
bool FileLoaded(int32_t file) { return file >= 0 && file < kSpriteFileCount && gSpriteFiles[file].inUse; }

// The two display checks every operation makes, with its operation number (none for 0).
SpriteDisplay* CheckedDisplay(int32_t display, int32_t operation) {
  // Twelve bytes hold any positive int32 (ten digits) and the terminator. Operation 3 on display
  // 300 logs "3[300]" after the message.
  char suffix[12] = "";
  if (operation > 0) std::snprintf(suffix, sizeof suffix, "%d", operation);
  if (display < 0 || display >= kSpriteDisplayCount) {
    DebugLog(SJIS("スプライト制御バッファの指定に誤りがあります%s[%d]\n"), suffix, display);
    return nullptr;
  }
  if (!gSpriteDisplays[display].inUse) {
    DebugLog(SJIS("存在しないスプライト制御バッファが指定されました%s[%d]\n"), suffix, display);
    return nullptr;
  }
  return &gSpriteDisplays[display];
}

// The file goes first because the pattern limit is read from its slot: a patternCount of 5 accepts
// 0 to 4.
bool CheckFileAndPattern(int32_t file, int32_t pattern, const char* suffix) {
  if (!FileLoaded(file)) {
    DebugLog(SJIS("存在しないスプライト領域が指定されました[%d]\n"), file);
    return false;
  }
  if (pattern < 0 || pattern >= gSpriteFiles[file].patternCount) {
    DebugLog(SJIS("指定されたスプライトパターンは存在しません%s[%d]\n"), suffix, pattern);
    return false;
  }
  return true;
}

// The display an object of kind 1 holds, or -1.
int32_t DisplayOf(int32_t object) {
  if (object < 0 || object >= kObjectCount) return -1;
  const GraphicsObject& o = gObjects[object];
  if (!o.InUse || o.Kind != kObjSprite) return -1;
  // For a sprite object the Texture field carries a display number. It is not range-checked here;
  // the display calls do that.
  return o.Texture;
}

}  // namespace

int32_t CreateSpriteDisplay(int32_t file, int32_t pattern, int32_t playState, int32_t hold, int32_t playsLeft,
                            int32_t option) {
  // Takes the lowest free slot; the index reaches kSpriteDisplayCount only when all are in use.
  int32_t display = 0;
  while (display < kSpriteDisplayCount && gSpriteDisplays[display].inUse) ++display;
  if (display == kSpriteDisplayCount) {
    DebugLog(SJIS("スプライトの表示数が飽和しました[max=%d]\n"), kSpriteDisplayCount);
    return -1;
  }
  // A failure here costs no slot, since inUse is set only at the end.
  if (!CheckFileAndPattern(file, pattern, "")) return -1;
  SpriteDisplay& d = gSpriteDisplays[display];
  // Clears the position, loop counters and marker left by the slot's previous user.
  std::memset(&d, 0, sizeof d);
  d.file = static_cast<uint16_t>(file);
  d.pattern = pattern;
  d.playState = playState;
  d.hold = hold;
  d.playsLeft = playsLeft;
  d.option = option;
  d.speed = 100;
  d.inUse = 1;
  return display;
}

// Zeroing inUse is what frees the slot. A number out of range is ignored and still returns 1.
int32_t ClearSpriteDisplay(int32_t display) {
  if (display >= 0 && display < kSpriteDisplayCount) std::memset(&gSpriteDisplays[display], 0, sizeof(SpriteDisplay));
  return 1;
}

// Returns the stored speed, so setting 0 gives the same result as a rejected call. The value lasts
// until creation or SetSpriteDisplayAnimation puts back 100.
int32_t SetSpriteDisplaySpeed(int32_t display, int32_t speed) {
  if (speed < 0 || display < 0 || display >= kSpriteDisplayCount) return 0;
  gSpriteDisplays[display].speed = speed;
  return speed;
}

int32_t SetSpriteDisplayAnimation(int32_t display, int32_t file, int32_t pattern, int32_t playState, int32_t hold,
                                  int32_t playsLeft, int32_t option) {
  SpriteDisplay* d = CheckedDisplay(display, 0);
  if (!d || !CheckFileAndPattern(file, pattern, "")) return 0;
  // Must be read before the fields below are overwritten: a last play that has stopped.
  const bool finishedOnce = d->playsLeft == 1 && d->playState == 0;
  // Zeroing restarts from step 0 and also drops pause, marker and clip. Otherwise the position is
  // kept: a display playing file 3, pattern 2 that is given 3, 2 again with playsLeft 5 carries on
  // from its current step.
  if (d->file != file || d->pattern != pattern || playsLeft == 0 || finishedOnce) std::memset(d, 0, sizeof *d);
  d->pattern = pattern;
  d->playState = playState;
  d->file = static_cast<uint16_t>(file);
  d->option = option;
  d->inUse = 1;
  d->hold = hold;
  d->playsLeft = playsLeft;
  d->speed = 100;
  return 1;
}

int32_t SetSpriteDisplayPattern(int32_t display, int32_t pattern) {
  SpriteDisplay* d = CheckedDisplay(display, 1);
  if (!d) return 0;
  // The file is tested again because its slot may have been freed since the display was set up.
  if (pattern < 0 || !FileLoaded(d->file) || pattern >= gSpriteFiles[d->file].patternCount) {
    DebugLog(SJIS("指定されたスプライトパターンは存在しません1[%d]\n"), pattern);
    return 0;
  }
  // The same pattern is not rewound, and a stopped one stays stopped.
  if (d->pattern == pattern) return 1;
  d->pattern = pattern;
  // A new pattern plays from its first step; hold, playsLeft, speed, option and pause carry over.
  d->playState = 1;
  d->breakLoop = 0;
  d->loopExit = 0;
  d->tick = 0;
  d->step = 0;
  d->budget = 0;
  d->nextStep = 0;
  // Loop depth and counters describe the old pattern's loops and mean nothing in the new one.
  d->loopDepth = 0;
  std::memset(d->loopCounters, 0, sizeof d->loopCounters);
  return 1;
}

int32_t SetSpriteDisplayOption(int32_t display, int32_t option) {
  SpriteDisplay* d = CheckedDisplay(display, 2);
  if (!d) return 0;
  d->option = option;
  return 1;
}

// Leaves position and playState alone, so a stopped display does not start again through this.
int32_t SetSpriteDisplayRepeat(int32_t display, int32_t hold, int32_t playsLeft) {
  SpriteDisplay* d = CheckedDisplay(display, 3);
  if (!d) return 0;
  d->hold = hold;
  d->playsLeft = playsLeft;
  return 1;
}

int32_t BreakSpriteDisplayLoop(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 4);
  if (!d) return 0;
  d->breakLoop = 1;
  return 1;
}

// Only records the request; progress is read back with GetSpriteDisplayLoopExitState.
int32_t RequestSpriteDisplayLoopExit(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 5);
  if (!d) return 0;
  d->loopExit = 1;
  return 1;
}

int32_t GetSpriteDisplayLoopExitState(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 6);
  return d ? d->loopExit : 0;
}

// The pointer leads into the display table itself, so writes take effect directly and a restart or
// clear zeroes the four values.
int32_t* GetSpriteDisplayExtra(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 7);
  return d ? d->clip : nullptr;
}

// An endless display (playsLeft 0) reports 0 even while its playState is 1, so a wait on this does
// not hang on it.
int32_t IsSpriteDisplayPlaying(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 8);
  return d && d->playState == 1 && d->playsLeft != 0 ? 1 : 0;
}

int32_t GetSpriteDisplayPlayState(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 9);
  return d ? d->playState : 0;
}

// Keeps tick and step, so stopping and starting again does not rewind.
int32_t SetSpriteDisplayPlayState(int32_t display, int32_t state) {
  SpriteDisplay* d = CheckedDisplay(display, 10);
  if (!d) return 0;
  d->playState = state;
  return 1;
}

// Separate from playState: a paused display can still report that it is playing.
int32_t SetSpriteDisplayPaused(int32_t display, int32_t paused) {
  SpriteDisplay* d = CheckedDisplay(display, 10);
  if (!d) return 0;
  d->paused = paused;
  return 1;
}

// Reading consumes the marker: a second call gives 0 until another is stored.
int32_t TakeSpriteDisplayMarker(int32_t display) {
  SpriteDisplay* d = CheckedDisplay(display, 11);
  if (!d) return 0;
  const int32_t marker = d->marker;
  d->marker = 0;
  return marker;
}

// Declares a local and returns, so it has to be the whole body of a function with a parameter
// named object.
#define KV_BY_OBJECT(call) \
  const int32_t display = DisplayOf(object); \
  if (display < 0) return 0; \
  return call

int32_t SetSpriteSpeed(int32_t object, int32_t speed) { KV_BY_OBJECT(SetSpriteDisplaySpeed(display, speed)); }
int32_t SetSpriteAnimation(int32_t object, int32_t file, int32_t pattern, int32_t playState, int32_t hold,
                           int32_t playsLeft, int32_t option) {
  KV_BY_OBJECT(SetSpriteDisplayAnimation(display, file, pattern, playState, hold, playsLeft, option));
}
int32_t SetSpritePattern(int32_t object, int32_t pattern) { KV_BY_OBJECT(SetSpriteDisplayPattern(display, pattern)); }
int32_t SetSpriteOption(int32_t object, int32_t option) { KV_BY_OBJECT(SetSpriteDisplayOption(display, option)); }
int32_t SetSpriteRepeat(int32_t object, int32_t hold, int32_t playsLeft) {
  KV_BY_OBJECT(SetSpriteDisplayRepeat(display, hold, playsLeft));
}
int32_t BreakSpriteLoop(int32_t object) { KV_BY_OBJECT(BreakSpriteDisplayLoop(display)); }
int32_t RequestSpriteLoopExit(int32_t object) { KV_BY_OBJECT(RequestSpriteDisplayLoopExit(display)); }
int32_t GetSpriteLoopExitState(int32_t object) { KV_BY_OBJECT(GetSpriteDisplayLoopExitState(display)); }
int32_t* GetSpriteExtra(int32_t object) {
  const int32_t display = DisplayOf(object);
  return display < 0 ? nullptr : GetSpriteDisplayExtra(display);
}
// An object without a sprite gives 0, the same answer as a finished animation.
int32_t IsSpritePlaying(int32_t object) { KV_BY_OBJECT(IsSpriteDisplayPlaying(display)); }
int32_t GetSpritePlayState(int32_t object) { KV_BY_OBJECT(GetSpriteDisplayPlayState(display)); }
int32_t SetSpritePlayState(int32_t object, int32_t state) { KV_BY_OBJECT(SetSpriteDisplayPlayState(display, state)); }
int32_t TakeSpriteMarker(int32_t object) { KV_BY_OBJECT(TakeSpriteDisplayMarker(display)); }

#undef KV_BY_OBJECT
