// The pattern interpreter: each frame a display's budget grows with its file's speed and its own,
// and its steps spend it (show a part for some ticks, loops, the end that repeats, stops or holds).
#include <cstring>

#include "core/report.h"
#include "graphics/anime.h"

namespace {

constexpr int32_t kTickCost = 100;
constexpr int32_t kDefaultRate = 60;

bool DeepLoopLogged = false;

const SpritePattern* PatternOf(const SpriteDisplay& d) {
  if (d.file >= kSpriteFileCount) return nullptr;
  const SpriteFile& f = gSpriteFiles[d.file];
  if (!f.inUse || d.pattern < 0 || d.pattern >= f.patternCount || !f.patterns[d.pattern].steps) return nullptr;
  return &f.patterns[d.pattern];
}

// The step at index, with anything past the pattern's end or an unknown opcode read as the end.
SpriteStep StepAt(const SpritePattern& p, int32_t index) {
  if (index < 0 || index > p.stepCount) return SpriteStep{kStepEnd, 0, 0, 0};
  SpriteStep s = p.steps[index];
  if (s.opcode > kStepLoopEnd) s.opcode = kStepEnd;
  return s;
}

// Where a loop end at index jumps back to: behind its own loop start (nested loops are passed
// over), or step 0 when it has none.
int32_t LoopBodyStart(const SpritePattern& p, int32_t index) {
  int32_t nested = 0;
  for (int32_t i = index - 1; i >= 0; --i) {
    const uint16_t op = StepAt(p, i).opcode;
    if (op == kStepLoopEnd) ++nested;
    if (op == kStepLoopStart) {
      if (nested == 0) return i + 1;
      --nested;
    }
  }
  return 0;
}

// How many steps a walk may take without spending time before it is taken for a pattern that
// cannot advance.
int32_t WalkLimit(const SpritePattern& p) { return 4 * (p.stepCount + 1) + 64; }

void OpenLoop(uint8_t* depth, uint8_t* counters, uint16_t argument) {
  if (*depth >= kSpriteLoopDepth) {
    if (!DeepLoopLogged) DebugLog("sprite pattern: loops nested deeper than %d are ignored\n", kSpriteLoopDepth);
    DeepLoopLogged = true;
    return;
  }
  // The counter holds the passes left + 1 (0 endless); it is a byte, so long loops are capped.
  counters[*depth] = argument == 0 ? 0 : static_cast<uint8_t>(argument >= 254 ? 255 : argument + 1);
  ++*depth;
}

// A loop end without a break: true when the walk jumps back into the body. The counter is
// decremented first and the loop is left when it reaches 1, so an argument n runs the body n times.
bool LoopAgain(uint8_t* depth, uint8_t* counters) {
  uint8_t& c = counters[*depth - 1];
  if (c == 0) return true;
  --c;
  if (c > 1) return true;
  c = 0;
  --*depth;
  return false;
}

}  // namespace

void UpdateAnimations(int32_t frameRate) {
  const int64_t rate = frameRate > 0 ? frameRate : kDefaultRate;
  for (int32_t i = 0; i < kSpriteDisplayCount; ++i) {
    SpriteDisplay& d = gSpriteDisplays[i];
    if (!d.inUse || d.playState == 0 || d.paused) continue;
    const SpritePattern* p = PatternOf(d);
    if (!p) continue;  // its file was freed under it
    int64_t budget = d.budget + static_cast<int64_t>(d.speed) * gSpriteFiles[d.file].speed / rate;
    if (budget > INT32_MAX) budget = INT32_MAX;
    if (budget < INT32_MIN) budget = INT32_MIN;
    d.budget = static_cast<int32_t>(budget);
    StepAnimationPattern(i);
    if (d.option) {
      SpritePosition pos{};
      pos.tick = d.tick;
      pos.step = d.step;
      pos.loopDepth = d.loopDepth;
      std::memcpy(pos.loopCounters, d.loopCounters, sizeof pos.loopCounters);
      d.nextStep = PeekNextPart(*p, &pos);
    }
  }
}

void StepAnimationPattern(int32_t display) {
  if (display < 0 || display >= kSpriteDisplayCount) return;
  SpriteDisplay& d = gSpriteDisplays[display];
  const SpritePattern* p = PatternOf(d);
  if (!p) return;
  int32_t idle = 0;
  const int32_t limit = WalkLimit(*p);
  while (d.budget > 0) {
    if (++idle > limit) {
      d.budget = 0;  // nothing in this pattern spends time: the frame ends here
      break;
    }
    const SpriteStep s = StepAt(*p, d.step);
    switch (s.opcode) {
      case kStepShow: {
        ++d.tick;
        if (d.tick > s.duration) {
          ++d.step;
          d.tick = 0;
          break;
        }
        if (d.tick == 1 && s.marker != 0) d.marker = s.marker;
        if (d.loopExit == 1 && d.tick + 1 > s.duration && StepAt(*p, d.step + 1).opcode == kStepLoopEnd) {
          d.loopExit = 2;
        }
        d.budget -= kTickCost;
        idle = 0;
        break;
      }
      case kStepLoopStart:
        OpenLoop(&d.loopDepth, d.loopCounters, s.argument);
        ++d.step;
        break;
      case kStepLoopEnd:
        if (d.loopDepth == 0) {
          ++d.step;
        } else if (d.breakLoop) {
          d.breakLoop = 0;
          d.loopCounters[d.loopDepth - 1] = 0;
          --d.loopDepth;
          ++d.step;
        } else if (LoopAgain(&d.loopDepth, d.loopCounters)) {
          d.step = LoopBodyStart(*p, d.step);
        } else {
          ++d.step;
        }
        break;
      default: {  // the end
        if (d.step == 0) {
          d.budget -= kTickCost;  // an empty pattern still uses time
          idle = 0;
        }
        if (d.playsLeft == 1) {
          if (d.hold) {
            int32_t back = d.step;
            while (back >= 0 && StepAt(*p, back).opcode != kStepShow) --back;
            if (back >= 0) d.step = back;
            d.tick = 0;
          }
          d.playState = 0;
          d.budget = 0;
          return;
        }
        if (d.playsLeft >= 2) --d.playsLeft;
        d.step = 0;
        d.tick = 0;
        d.loopDepth = 0;
        break;
      }
    }
  }
}

int32_t PeekNextPart(const SpritePattern& pattern, SpritePosition* pos) {
  const int32_t start = pos->step;
  const int32_t limit = WalkLimit(pattern);
  for (int32_t walked = 0; walked <= limit; ++walked) {
    const SpriteStep s = StepAt(pattern, pos->step);
    switch (s.opcode) {
      case kStepShow:
        if (pos->tick == 0) return pos->step;
        pos->tick = 0;  // the rest of a part under way is run off
        ++pos->step;
        break;
      case kStepLoopStart:
        OpenLoop(&pos->loopDepth, pos->loopCounters, s.argument);
        ++pos->step;
        break;
      case kStepLoopEnd:
        if (pos->loopDepth != 0 && LoopAgain(&pos->loopDepth, pos->loopCounters)) {
          pos->step = LoopBodyStart(pattern, pos->step);
        } else {
          ++pos->step;
        }
        break;
      default:
        if (pos->step == 0) return 0;
        pos->step = 0;
        pos->tick = 0;
        break;
    }
  }
  return start;
}

void SetAnimationGlobal(int32_t value) {
  static int32_t stored;
  stored = value;
  (void)stored;
}

void AnimationNoOp() {}
