// The message window's frame: the skip key, the panel fade, the name plate's slide, the states
// (typing, opening, shutting, page wait, page done, backlog, hidden) and, after them, the bar.
// Nothing here allocates.
#include <algorithm>

#include "core/globals.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "scene/choices.h"
#include "scene/frame.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/stage.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"
#include "scene/window_calls.h"
#include "sound/frontend.h"

namespace {

// The button under the pointer in the window's click group, -1 none.
int32_t PointerButton() {
  // Another active hit group means the window's bar gets no pointer at all, and regions numbered
  // from kButtonCount up are not bar buttons, so both cases give -1.
  if (GetActiveHitGroup() != 0) return -1;
  const int32_t r = GetHoveredRegion(-1);
  return r >= 0 && r < kButtonCount ? r : -1;
}

// Advances the panel fade by one frame per call. A panelFadeTarget of 0 means fading in, any other
// value fading out. The text layer does not fade along: it is shown from the first step in and
// hidden from the first step out.
void PanelFadeStep() {
  MessageWindowBlock& w = gMessageWindow;
  if (!w.panelFadeOn) return;
  const int32_t full = gSettings.winAlphaNovel;
  const int32_t frames = WaitFramesScaled(w.panelFadeFrames);
  ++w.panelFadeCounter;
  const bool in = w.panelFadeTarget == 0;
  ShowObject(kTextLayer, in ? 1 : 0);
  // A scaled length of 0 ends the fade at once, which also keeps the division below from ever
  // seeing zero.
  if (frames <= 0 || w.panelFadeCounter >= frames) {
    SetObjectAlpha(kWindowPanel, in ? full : 0);
    w.panelFadeOn = 0;
    return;
  }
  // With full 200, 20 frames and counter 5, part is 50: fading in sets 50, fading out sets 150.
  const int32_t part = full * w.panelFadeCounter / frames;
  SetObjectAlpha(kWindowPanel, in ? part : full - part);
}

// Keeps the plate's position as a step count in plateSlide, from 0 (gone) to n (in place), moving
// one step per frame. While the window opens the target stays 0, so the plate slides in only
// afterwards.
void NamePlateStep() {
  MessageWindowBlock& w = gMessageWindow;
  int32_t n = WaitFramesScaled(10);
  // With no frames to spend the slide jumps to its target; n still has to be non-zero for the
  // divisions further down, so it goes back to 10.
  const bool jump = n <= 0;
  if (jump) n = 10;
  const int32_t target = w.nameShown && w.state != kWindowOpening ? n : 0;
  if (jump) {
    w.plateSlide = target;
  } else if (w.plateSlide < target) {
    ++w.plateSlide;
  } else if (w.plateSlide > target) {
    --w.plateSlide;
  }
  // The old name has to stay until the plate has slid out completely, or the plate would go blank
  // on its way.
  if (!w.nameShown && w.plateSlide == 0) w.speakerName[0] = '\0';
  // The slide count above still advances while the window is hidden; only the objects are left
  // alone.
  if (w.state == kWindowHidden) return;
  // The two plates cross-fade: plateIndex picks the one coming in, and the XOR with 1 gives its
  // partner.
  const int32_t current = kNamePlate + w.plateIndex, other = kNamePlate + (w.plateIndex ^ 1);
  if (w.panelMode) {
    ShowObject(current, 0);
    ShowObject(other, 0);
    return;
  }
  // The offset shrinks with the square of the remaining way. With n 10 and plateSlide 5, t is 0.5
  // and d is 8: the current plate stands at 266 with alpha 127, the other at 282 with alpha 128.
  // At plateSlide 10 both stand at 274 and only the current one is visible.
  const float t = static_cast<float>(n - w.plateSlide) / static_cast<float>(n);
  float d = 32.0f * t * t;
  if (w.nameChanged) d = -d;
  const float qx = static_cast<float>(gQuakeOutput.windowX), qy = static_cast<float>(gQuakeOutput.windowY);
  const int32_t alpha = 255 * w.plateSlide / n;
  ShowObject(current, 1);
  MoveObject(current, 274 - d + qx, 508 + qy);
  SetObjectAlpha(current, alpha);
  MoveObject(other, 274 + d + qx, 508 + qy);
  SetObjectAlpha(other, 255 - alpha);
}

void HideIndicatorsAndCursors() {
  for (int32_t o : {kWindowRead, kWindowAuto, kWindowSkip, kWindowAutoPulse, kWindowSkipPulse}) ShowObject(o, 0);
  HideCursors();
}

// Sets every part to the share p / frames of its own full alpha; frames must not be 0. The
// products come before the division because integer p / frames alone would be 0 until the end.
void SetWindowAlphas(int32_t p, int32_t frames) {
  const int32_t command = gSettings.winAlphaCommand;
  for (int32_t b = 0; b < kButtonCount; ++b) SetObjectAlpha(kWindowButton + b, command * p / frames);
  SetObjectAlpha(kWindowFrame, WindowFrameAlpha() * p / frames);
  SetObjectAlpha(kWindowOverlay, 255 * p / frames);
  SetObjectAlpha(kTextLayer, 255 * p / frames);
}

void ScaleWindow(float scale) {
  for (int32_t o : {kWindowFrame, kWindowOverlay, kTextLayer, kNamePlate, kNamePlate + 1}) {
    SetObjectOrigin(o, 640, 600);
    SetObjectScale(o, scale);
  }
}

// Serves both opening and shutting. The counter runs upwards in both; shutting only reads it
// backwards through p, so the same alpha code fades the window in or out.
void AnimationStep() {
  MessageWindowBlock& w = gMessageWindow;
  const bool opening = w.state == kWindowOpening;
  ++w.animCounter;
  const int32_t frames = WaitFramesScaled(w.animFrames);
  HideIndicatorsAndCursors();
  if (frames <= 0 || w.animCounter >= frames) {
    if (!opening) {
      // ReleaseShutWindow takes over from here, so nothing of the window's state is touched after
      // it.
      ReleaseShutWindow();
      return;
    }
    // The last step sets exact full values instead of relying on the curve, then hands the window
    // to TypingStep from the next frame.
    SetWindowAlphas(1, 1);
    if (w.zoom) ScaleWindow(1.0f);
    w.state = kWindowTyping;
    w.animCounter = 0;
    w.animFrames = 0;
    return;
  }
  const int32_t p = opening ? w.animCounter : frames - w.animCounter;
  SetWindowAlphas(p, frames);
  if (!w.zoom) return;
  if (!opening) {
    // While shutting, p falls, so the scale grows from about 1.0 towards 1.05; halfway it is
    // 1.025.
    ScaleWindow(1.05f - 0.05f * static_cast<float>(p) / static_cast<float>(frames));
    return;
  }
  // A parabola with its top at two thirds of the time, scaled to reach 1 at the end. With f 30, a
  // is 20: at m 20, e is 400 / 300 and the scale about 1.017; towards m 30, e returns to 1 and the
  // scale to 1.0. The window so overshoots slightly and settles.
  const double f = frames, a = 2.0 * f / 3.0, m = std::min<double>(w.animCounter, f);
  const double e = (a * a - (m - a) * (m - a)) / (a * a - (f - a) * (f - a));
  ScaleWindow(static_cast<float>(0.95 + 0.05 * e));
}

// Feeds the text layer a growing character budget until it reports the stop mark reached. The
// budget is left non-zero on purpose: PageWaitStep recognises its first frame by it.
void TypingStep() {
  MessageWindowBlock& w = gMessageWindow;
  HideCursors();
  w.budget += AutoCharInterval();
  SetTextWindowBudget(kTextLayer, w.budget);
  if (SetTextWindowStopMark(kTextLayer, w.stopMarks)) w.state = kWindowPageWait;
}

void IndicatorStep() {
  SetObjectAlpha(kWindowFrame, WindowFrameAlpha());
  ShowObject(kWindowRead, IsMessageRead() == 1 ? 1 : 0);
  // Both pulses take their phase from the global step count, so auto and skip beat together
  // whenever they were switched on.
  const int32_t pulse = 256 * PingPong(gFramePacing.totalSteps, 60) / 60;
  ShowObject(kWindowAuto, gUserAuto ? 1 : 0);
  ShowObject(kWindowAutoPulse, gUserAuto ? 1 : 0);
  if (gUserAuto) SetObjectAlpha(kWindowAutoPulse, pulse);
  ShowObject(kWindowSkip, gUserSkip ? 1 : 0);
  ShowObject(kWindowSkipPulse, gUserSkip ? 1 : 0);
  if (gUserSkip) SetObjectAlpha(kWindowSkipPulse, pulse);
}

void EnterPageDone() {
  gMessageWindow.state = kWindowPageDone;
  HideCursors();
  DebugLog("nest\n");
  gFrameResetRequest = 1;
}

// Runs in a fixed order: settle the first frame of the wait, draw the cursor, decide whether to go
// on, refresh the indicators, and only then look at the backlog and hide inputs.
void PageWaitStep(int32_t button) {
  MessageWindowBlock& w = gMessageWindow;
  MessageWindowSide& side = gWindowSide;
  SettingsBlock& s = gSettings;
  const int32_t adv = AutoAdvanceDue(0);
  // Only the first frame after typing has a budget left. Moving the stop mark on once and clearing
  // the budget prepares the next stretch of text; coming back from the hidden state finds 0 and
  // does not count again.
  if (w.budget != 0) {
    ++w.stopMarks;
    w.budget = 0;
    gFrameResetRequest = 1;
  }
  SetTextWindowBudget(kTextLayer, 0);
  SetTextWindowStopMark(kTextLayer, w.stopMarks);
  // The layer's answer is a frame old; the marks of the page say at once where the wait is.
  const bool pageEnd = w.stopMarks > side.pageMarks;
  // The cursor asks the reader to act, so it is left out when auto mode advances the text or a
  // choice is up.
  if (!gUserAuto && !gScriptAutoMode && !IsChoiceShown()) {
    const int32_t shown = pageEnd ? kCursorPageEnd : kCursorMark;
    int32_t ex = 0, ey = 0;
    GetTextWindowEndPosition(kTextLayer, &ex, &ey);
    const float cx = w.panelMode ? 97.0f : 296.0f, cy = w.panelMode ? 44.0f : 554.0f;
    // HideCursors puts the fade back to 0, so a cursor that returns fades in anew over 30 frames;
    // at 15 its alpha is 127.
    side.cursorFade = std::min(side.cursorFade + 1, 30);
    ShowObject(shown, 1);
    ShowObject(shown == kCursorPageEnd ? kCursorMark : kCursorPageEnd, 0);
    MoveObject(shown, ex + cx + gQuakeOutput.windowX, ey + cy + gQuakeOutput.windowY);
    SetObjectAlpha(shown, 255 * side.cursorFade / 30);
  } else {
    HideCursors();
  }
  const bool decide = gInputState[kInputDecide] != 0;
  const bool overButton = button >= 0;
  const bool skipping = IsSkipping() != 0;
  // With the pointer on a button and no auto or skip running, nothing in this block may advance
  // the text: the click belongs to the button.
  if (!(overButton && !gUserAuto && !gScriptAutoMode && !skipping)) {
    // An unfinished voice holds the text back in both auto modes. In user auto a decide press or
    // skipping breaks the hold; in script auto that works only for a message already read.
    bool hold = false;
    if (gUserAuto && !gWindowCalls.isVoiceDone(0, 0, 0) && !decide && !skipping) hold = true;
    if (gScriptAutoMode && !gWindowCalls.isVoiceDone(0, 0, 0) &&
        !((decide || gInputState[kInputSkipHeld] || gUserSkip) && IsMessageRead())) {
      hold = true;
    }
    const bool triggers = (adv && (!overButton || gScriptAutoMode)) || skipping ||
                          (gScriptAutoMode && s.scriptAutoCounter >= s.scriptAutoInterval) ||
                          (gUserAuto && s.autoCounter >= s.autoMax) || gInputState[kInputWheelDown];
    if (pageEnd) {
      // Text mode 1 passes a page end by itself, needing neither a trigger nor the end of the
      // voice.
      if ((!hold || w.textMode == 1) && (triggers || w.textMode == 1)) {
        if (s.autoCounter >= s.autoMax) s.autoCounter = 0;
        if (s.pageVoice && !gScriptAutoMode && w.textMode == 2) {
          gWindowCalls.stopVoice(0, 0);
        } else if (!skipping) {
          gWindowCalls.restoreSecondVoice();
        }
        // A faded-in choice keeps the state at page wait. PageDoneStep returns here for such a
        // choice, so without this test the two states could alternate.
        if (!(IsChoiceFadedIn())) {
          s.scriptAutoCounter = 0;
          EnterPageDone();
        }
      }
    } else if (!hold && triggers) {
      if (s.autoCounter >= s.autoMax) s.autoCounter = 0;
      w.state = kWindowTyping;
    }
  }
  IndicatorStep();
  // If the text has just moved on, backlog and hide are ignored for this frame; they would
  // overwrite the new state.
  if (w.state != kWindowPageWait) return;
  if ((gInputState[kInputWheelUp] || (decide && button == kButtonBacklog)) && gBacklog.count >= 2 &&
      !gScriptAutoMode) {
    gWindowCalls.playSe[1]();
    OpenBacklogView();
    return;
  }
  if (((decide && button == kButtonHide) || gInputState[kInputHide]) && !gScriptAutoMode && !gUserSkip) {
    gWindowCalls.playSe[1]();
    ShowMessageWindowParts(0);
    w.state = kWindowHidden;
    return;
  }
  if (IsChoiceShown()) HideCursors();
}

// Stays here frame after frame until a choice has faded in, which sends the window back to page
// wait, or until code outside this step changes the state.
void PageDoneStep() {
  MessageWindowBlock& w = gMessageWindow;
  HideCursors();
  ResetSpeakerColor();
  SetObjectAlpha(kWindowFrame, WindowFrameAlpha());
  if (IsChoiceFadedIn()) w.state = kWindowPageWait;
}

void HiddenStep() {
  if (gInputState[kInputDecide] || gInputState[kInputCancel] || gInputState[kInputHide]) {
    ShowMessageWindowParts(1);
    gWindowCalls.playSe[2]();
    gFrameResetRequest = 1;
    gMessageWindow.state = kWindowPageWait;
  }
}

}  // namespace

void HideCursors() {
  ShowObject(kCursorPageEnd, 0);
  ShowObject(kCursorMark, 0);
  gWindowSide.cursorFade = 0;
}

void MessageWindowFrame() {
  MessageWindowBlock& w = gMessageWindow;
  MessageWindowSide& side = gWindowSide;
  // Taken before the keys are handled, so the button bar gets the skip state as it was when the
  // frame began.
  const int32_t skipAtStart = gUserSkip;
  if (gInputState[kInputSkipToggle]) {
    gUserSkip = gUserSkip ? 0 : 1;
  } else {
    // A decide press on a choice, which has regions from 16 up, picks the choice and leaves
    // skipping on; any other decide, cancel or hide press ends it.
    const bool overChoice = IsChoiceShown() && GetActiveHitGroup() == 0 && GetHoveredRegion(-1) >= 16;
    if ((gInputState[kInputDecide] && !overChoice) || gInputState[kInputCancel] || gInputState[kInputHide]) {
      gUserSkip = 0;
    }
  }
  // Comes before the open test, so a panel fade goes on even when the window is closed.
  PanelFadeStep();
  ShowObject(kWindowTooltip, 0);
  if (!w.open) {
    side.lastState = w.state;
    side.lastHovered = -1;
    return;
  }
  NamePlateStep();
  int32_t button = PointerButton();
  // lastState is stored after the step, so this sees a change away from typing made between two
  // frames, not the one TypingStep makes itself. The button is dropped for that frame.
  if (side.lastState == kWindowTyping && w.state != kWindowTyping) button = -1;
  switch (w.state) {
    case kWindowTyping:
      TypingStep();
      break;
    case kWindowOpening:
    case kWindowShutting:
      AnimationStep();
      break;
    case kWindowPageWait:
      PageWaitStep(button);
      break;
    case kWindowPageDone:
      PageDoneStep();
      break;
    case kWindowBacklog:
      BacklogViewFrame();
      break;
    case kWindowHidden:
      HiddenStep();
      break;
    default:
      break;
  }
  // open is read again because a step may have ended the window, as the shutting animation does
  // through ReleaseShutWindow.
  if (w.open) UpdateButtonBar(button, skipAtStart);
  side.lastState = w.state;
  side.lastHovered = button;
}
