// The message window's block, its build and release, pages and appends, the name plate, panel
// mode, the parts shown and hidden together, the layout that follows the quake, the speaker table
// and the window's block of the scene snapshot.
#include "scene/message_window.h"
#include "scene/window_calls.h"

#include <cstring>

#include "core/report.h"
#include "core/settings.h"
#include "core/util.h"
#include "graphics/anime.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "graphics/text_window.h"
#include "scene/choices.h"
#include "scene/game_content.h"
#include "scene/stage.h"
#include "scene/system_save.h"
#include "scene/wait_auto.h"

// Keeps one message window as state in gMessageWindow plus numbered graphics objects, and turns
// each call into changes of both. Opening builds the frame, buttons, bar and cursors, a text call
// fills pageText and lays it out as a text record, and closing either starts the shutting state or
// releases the objects at once. Names alternate between two plates chosen by plateIndex. The
// snapshot holds plain values rather than objects, so a restore replays the close, panel, name,
// open and text calls, then puts the saved progress back over what those calls reset.
MessageWindowBlock gMessageWindow{};
MessageWindowSide gWindowSide{};

// Indexed by the class from NameColorClass and read through ClassColor, which falls back to entry
// 9.
const WindowColor kNameColors[10] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                                     {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                                     {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255},
                                     {255, 255, 255, 255}};

namespace {

void PutU8(uint8_t* s, uint32_t at, uint32_t v) { s[at] = static_cast<uint8_t>(v); }
// Low byte first, matching GetU16: 0x1234 is stored as 34 12.
void PutU16(uint8_t* s, uint32_t at, uint32_t v) {
  s[at] = static_cast<uint8_t>(v);
  s[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* s, uint32_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU16(const uint8_t* s, uint32_t at) { return s[at] | s[at + 1] << 8; }
uint32_t GetU32(const uint8_t* s, uint32_t at) {
  // The top byte is made unsigned before the shift, because as a signed int a byte of 0x80 or more
  // would be shifted into the sign bit.
  return s[at] | s[at + 1] << 8 | s[at + 2] << 16 | static_cast<uint32_t>(s[at + 3]) << 24;
}

// Click-wait marks ("\k") of a Shift-JIS text, never taking a trail byte for a backslash.
int32_t CountMarks(const char* text) {
  int32_t n = 0;
  for (const char* p = text; *p;) {
    // A Shift-JIS trail byte can be 0x5C, the code of the backslash, so both bytes are skipped
    // together. A lead byte with nothing after it falls to the single step, which keeps p from
    // passing the terminator.
    if (IsCp932LeadByte(static_cast<uint8_t>(*p)) && p[1]) {
      p += 2;
    } else if (p[0] == '\\' && p[1]) {
      // The pair is consumed whole whatever its letter is, so two backslashes followed by k count
      // as no mark.
      if (p[1] == 'k') ++n;
      p += 2;
    } else {
      ++p;
    }
  }
  return n;
}

// Appends text to out (size bytes with its terminator), cut at a character boundary.
void AppendBounded(char* out, uint32_t size, const char* text) {
  uint32_t used = static_cast<uint32_t>(std::strlen(out));
  // Full already: with size 1024, 1023 used bytes leave room for the terminator alone. Past this
  // test size - used is at least 2.
  if (used + 1 >= size) return;
  CopyTextBounded(out + used, size - used, text);
}

// The text's resting place before any quake offset. LayOutPage and LayoutMessageWindow both take
// it from here, so the text does not jump when a quake starts or ends.
void TextLayerPosition(float* x, float* y) {
  *x = gMessageWindow.panelMode ? 75.0f : 274.0f;
  *y = gMessageWindow.panelMode ? 26.0f : 536.0f;
}

// Releases everything but the text layer, its texture 295 and the dark panel.
// CloseMessageWindowNow takes the text layer and that texture, so a full release needs both calls.
void ReleaseWindowObjects() {
  // Objects 1037 to 1048 are consecutive: the frame, the overlay, the nine buttons and the bar.
  for (int32_t o = kWindowFrame; o <= kWindowBar; ++o) ReleaseObject(o);
  ReleaseObject(kWindowTooltip);
  ReleaseObject(kNamePlate);
  ReleaseObject(kNamePlate + 1);
  for (int32_t o : {kWindowRead, kWindowAuto, kWindowSkip, kWindowAutoPulse, kWindowSkipPulse}) ReleaseObject(o);
  ReleaseObject(kCursorPageEnd);
  ReleaseObject(kCursorMark);
  FreeTexture(296);
  for (int32_t b = 0; b < kButtonCount; ++b) DisableHitRegion(0, b);
}

// x, y is the place on the screen and sx, sy the corner of the piece inside the texture, both for
// a piece of w by h pixels.
void MakeTextureObject(int32_t object, int32_t texture, int32_t priority, float x, float y, float sx, float sy,
                       float w, float h) {
  CreateTextureObject(object, texture, priority, 0);
  SetObjectLayers(object, kWindowLayer);
  SetObjectBlendMode(object, 1);
  SetObjectRect(object, x, y, sx, sy, w, h);
}

const WindowColor& ClassColor(int32_t cls) { return kNameColors[cls >= 0 && cls < 10 ? cls : 9]; }

}  // namespace

// The result is a valid index into kNameColors for any id: 3 gives 3, 12 gives 6, 11 gives 7. Of
// the negative ids -1 alone has its own class, the others end in 7.
int32_t NameColorClass(int32_t id) {
  if (id >= 0 && id <= 5) return id;
  switch (id) {
    case 10: case 12: case 13: case 14: case 15: case 16: case 18: case 19: case 22: case 25: case 28:
    case 29: case 30: case 32: case 33: case 34: case 38: case 46: case 50: case 51: case 52: case 53:
    case 54: case 55: case 56: case 57: case 98:
      return 6;
    case 100:
      return 8;
    case -1:
      return 9;
    default:
      return 7;
  }
}

const char* GetSpeakerTableName(int32_t id) {
  if (id < 0 || id >= kSpeakerCount) return "";
  return GetGameContentValue("speakers", id);
}

const char* GetGroupSpeakerWord(int32_t n) {
  if (n < 1 || n > kGroupSpeakerCount) return "";
  return GetGameContentValue("group_speakers", n);
}

int32_t HasGroupSpeakerWord(const char* name) {
  if (name == nullptr) return 0;
  for (int32_t n = 1; n <= kGroupSpeakerCount; ++n) {
    const char* word = GetGroupSpeakerWord(n);
    size_t len = std::strlen(word);
    // An empty word, as from a missing content file, compares equal at every position and would
    // make any name a group speaker.
    if (len == 0) continue;
    for (const char* p = name; *p;) {
      if (std::strncmp(p, word, len) == 0) return 1;
      // Stepping by whole characters keeps a word from matching at the second byte of a two-byte
      // character.
      p += IsCp932LeadByte(static_cast<uint8_t>(*p)) && p[1] ? 2 : 1;
    }
  }
  return 0;
}

void ClearMessageState() {
  // After the fill the window counts as closed, in state kWindowTyping, with plate 0 and speaker
  // id 0 rather than -1. gWindowSide is not touched.
  std::memset(&gMessageWindow, 0, sizeof gMessageWindow);
  gBacklog.name[0] = '\0';
}

// Blends the two alpha settings over the 32 steps of kindFade. With winAlpha 200, winAlphaVis 100,
// kind 0 and a fade of 8 it gives 24 * 100 / 32 + 8 * 200 / 32 = 75 + 50 = 125.
int32_t WindowFrameAlpha() {
  auto of = [](int32_t kind) { return kind == 0 ? gSettings.winAlpha : gSettings.winAlphaVis; };
  int32_t now = of(gStageViewState.kind);
  int32_t c = gStageViewState.kindFade;
  if (c >= 32 || c < 0) return now;
  // The previous kind: a picture follows a background and the other way round.
  int32_t old = of(gStageViewState.kind == 0 ? 1 : 0);
  return (32 - c) * old / 32 + c * now / 32;
}

int32_t OpenMessageWindow(int32_t speaker, int32_t zoom, int32_t frames) {
  MessageWindowBlock& w = gMessageWindow;
  // Handled before the open test, so a window that is already open still changes its speaker. An
  // id outside the table is logged and the old speaker stays, but the window is opened all the
  // same.
  if (speaker != -1) {
    if (speaker < 0 || speaker >= kSpeakerCount) {
      DebugLog("OpenMessageWindow: speaker %d outside the table\n", speaker);
    } else {
      SetSpeakerName(GetSpeakerTableName(speaker), 0, speaker);
      w.speakerId = speaker;
    }
  }
  // An open window keeps its objects, state and animation; zoom and frames are ignored.
  if (w.open) return 1;
  // With winDisp off the frame and overlay are not made at all, which is why SetPanelMode and
  // ShowMessageWindowParts test the same setting before showing them.
  if (gSettings.winDisp) {
    MakeTextureObject(kWindowFrame, 264, 4173, 16, 496, 0, 0, 1248, 208);
    MakeTextureObject(kWindowOverlay, 263, 4174, 16, 496, 0, 0, 1248, 208);
    // With an animation the pieces start at alpha 0; with frames 0 they get their final alpha
    // here.
    SetObjectAlpha(kWindowFrame, frames ? 0 : WindowFrameAlpha());
    SetObjectAlpha(kWindowOverlay, frames ? 0 : 255);
    // In panel mode the frame is made but kept hidden, so that leaving panel mode has something to
    // show.
    ShowObject(kWindowFrame, w.panelMode ? 0 : 1);
    ShowObject(kWindowOverlay, w.panelMode ? 0 : 1);
  }
  for (int32_t o : {kCursorPageEnd, kCursorMark}) {
    CreateSpriteObject(o, o == kCursorPageEnd ? kCursorPageEndSprite : kCursorMarkSprite, 0, 1, 4175, 0, 1, 0, 0);
    SetObjectLayers(o, kWindowLayer);
    SetObjectBlendMode(o, 1);
    MoveObject(o, 912, 700);
    // A sprite object starts without colour or scale.
    SetObjectColor(o, 255, 128, 128, 128);
    SetObjectScale(o, 1.0f);
  }
  for (int32_t b = 0; b < kButtonCount; ++b) {
    MakeTextureObject(kWindowButton + b, 267, 4175, static_cast<float>(kButtonX[b]), kButtonY,
                      static_cast<float>(40 * b), 0, 40, 40);
    SetObjectAlpha(kWindowButton + b, frames ? 0 : gSettings.winAlphaCommand);
    ShowObject(kWindowButton + b, 1);
    // The region number equals the button number, so a hovered region can be used directly as a
    // button index.
    SetHitRegion(0, b, kButtonX[b], kButtonY, 40, 40, 1);
  }
  MakeTextureObject(kWindowBar, 268, 4174, 0, 672, 208, 104, 120, 48);
  // The source strip is 120 pixels wide and is stretched across the 1280-pixel screen.
  ResizeObject(kWindowBar, 1280, 48);
  ShowObject(kWindowBar, 1);
  MakeTextureObject(kWindowTooltip, 268, 4174, 1000, 664, 0, 0, 208, 16);
  const int32_t indicators[5] = {kWindowRead, kWindowAuto, kWindowSkip, kWindowAutoPulse, kWindowSkipPulse};
  const float ix[5] = {72, 112, 152, 112, 152}, sx[5] = {208, 248, 288, 328, 368};
  for (int i = 0; i < 5; ++i) MakeTextureObject(indicators[i], 268, 4175, ix[i], 680, sx[i], 64, 40, 40);
  for (int32_t o = kWindowFrame; o <= kWindowButton + 6; ++o) SetObjectOrigin(o, 640, 639);
  w.open = 1;
  // EnterTyping leaves this state alone, so text added right after opening does not cut the
  // animation short.
  w.state = kWindowOpening;
  w.zoom = zoom;
  w.animCounter = 0;
  w.animFrames = frames;
  gWindowSide.barHover = 0;
  return 1;
}

// With frames nonzero the objects and the open flag stay until ReleaseShutWindow runs; with frames
// 0 the same releases happen before returning. A second call while shutting restarts the counter.
int32_t CloseMessageWindow(int32_t zoom, int32_t frames) {
  MessageWindowBlock& w = gMessageWindow;
  if (!w.open) return 0;
  // Takes the name out of the backlog, drops the voice key and hides the text layer before the
  // shutting state begins.
  SetSpeakerName(nullptr, 0, -1);
  w.state = kWindowShutting;
  w.zoom = zoom;
  w.animCounter = 0;
  w.animFrames = frames;
  if (frames == 0) {
    ReleaseWindowObjects();
    CloseMessageWindowNow();
  }
  return 1;
}

// Clears the open flag but leaves the frame, buttons and cursors. The callers here run
// ReleaseWindowObjects first, and a caller that does not would leave those objects behind.
void CloseMessageWindowNow() {
  ReleaseObject(kTextLayer);
  FreeTexture(295);
  gMessageWindow.open = 0;
}

void ReleaseShutWindow() {
  ReleaseWindowObjects();
  CloseMessageWindowNow();
}

namespace {

// Builds the text layer for pageText, so the page must be copied in first. The record is filled
// before the object that draws it is made, and panelMode must already have its final value because
// the layout and the position depend on it.
void LayOutPage(int32_t cls) {
  MessageWindowBlock& w = gMessageWindow;
  const WindowColor& c = ClassColor(cls);
  CreateTextWindow(kFontTexture, kTextRecord, w.pageText, 28, w.panelMode ? 40 : 28, w.panelMode ? 15 : 4, 0, 14,
                   32, 40, 1, c.r, c.g, c.b, kOutlineColor.r, kOutlineColor.g, kOutlineColor.b, 1);
  CreateTextWindowObject(kTextLayer, kTextRecord, 4183, 1);
  SetObjectLayers(kTextLayer, kWindowLayer);
  SetObjectBlendMode(kTextLayer, 1);
  // cls comes from the backlog line just pushed, so the shown plate takes the same colour as the
  // text.
  if (w.nameShown) SetTextWindowColors(kPlateRecord + w.plateIndex, c.r, c.g, c.b, -1, -1, -1);
  float x, y;
  TextLayerPosition(&x, &y);
  MoveObject(kTextLayer, x, y);
  SetObjectOrigin(kTextLayer, 640, 624);
  SetObjectFilter(kTextLayer, 2);
}

// Restarts the reveal from nothing. Call it after pageText has changed, since it recounts the
// marks that ShowMessageWindowParts compares with stopMarks.
void EnterTyping(int32_t textMode) {
  MessageWindowBlock& w = gMessageWindow;
  // Opening and shutting run to their end first; the new text does not replace those states.
  if (w.state != kWindowOpening && w.state != kWindowShutting) w.state = kWindowTyping;
  w.textMode = textMode;
  w.budget = 0;
  gWindowSide.pageMarks = CountMarks(w.pageText);
}

}  // namespace

// Starts a new page: a new backlog entry, a new text object and no marks passed. Null text gives
// an empty page.
void AddMessageText(const char* text, int32_t textMode) {
  MessageWindowBlock& w = gMessageWindow;
  if (text == nullptr) text = "";
  int32_t cls = PushBacklogLine(text, 0);
  SetLineCounter(GetLineCounter() - 1);
  // The page is cut to 1023 bytes, while the backlog was handed the whole text above.
  CopyTextBounded(w.pageText, sizeof w.pageText, text);
  LayOutPage(cls);
  EnterTyping(textMode);
  w.stopMarks = 0;
  w.voiceSlot = 0;
  // Comes after LayOutPage, because the text layer these calls address is created there.
  SetTextWindowStopMark(kTextLayer, 0);
  SetTextWindowBudget(kTextLayer, 0);
}

// Continues the current page and the current backlog entry. The existing record gets the longer
// text, so its colours and the text object are not rebuilt, and stopMarks is kept where
// AddMessageText would zero it.
void AppendMessageText(const char* text, int32_t textMode) {
  MessageWindowBlock& w = gMessageWindow;
  if (text == nullptr) text = "";
  SetLineCounter(GetLineCounter() - 1);
  // The join becomes a click-wait mark: page A with B appended is A\kB, and pageMarks goes from 0
  // to 1. The backlog gets the new text without this mark.
  AppendBounded(w.pageText, sizeof w.pageText, "\\k");
  AppendBounded(w.pageText, sizeof w.pageText, text);
  AppendBacklogText(text, &w.voiceSlot);
  EnterTyping(textMode);
  SetTextWindowText(kTextRecord, w.pageText, -1, 0, 0, -1, 0, 0);
  SetTextWindowBudget(kTextLayer, 0);
  SetTextWindowStopMark(kTextLayer, w.stopMarks);
}

const char* GetMessagePageText() { return gMessageWindow.pageText; }

void StartWindowFade(int32_t frames, int32_t hide) {
  MessageWindowBlock& w = gMessageWindow;
  // Outside panel mode there is nothing to fade. Asking again for the current target is ignored,
  // so a running fade is not restarted from 0.
  if (!w.panelMode || hide == w.panelFadeTarget) return;
  w.panelFadeOn = 1;
  w.panelFadeTarget = hide;
  w.panelFadeCounter = 0;
  w.panelFadeFrames = frames;
}

int32_t IsWindowFading() { return gMessageWindow.panelMode && gMessageWindow.panelFadeOn ? 1 : 0; }

// Both branches leave the frame and the dark panel not shown together. Text already laid out keeps
// its old layout until the next page, so set the mode before adding text.
void SetPanelMode(int32_t on) {
  MessageWindowBlock& w = gMessageWindow;
  w.panelMode = on;
  if (on) {
    ShowObject(kWindowFrame, 0);
    ShowObject(kWindowOverlay, 0);
    CreateShapeObject(kWindowPanel, 4, 4172, 1);
    SetObjectLayers(kWindowPanel, kWindowLayer);
    SetObjectBlendMode(kWindowPanel, 1);
    SetObjectDestRect(kWindowPanel, 0, 0, 1280, 720);
    SetObjectColor(kWindowPanel, gSettings.winAlphaNovel, 0, 0, 0);
    // Marks the panel as faded in; otherwise a target of 1 left from an earlier use would make
    // StartWindowFade ignore a request to hide.
    w.panelFadeTarget = 0;
  } else {
    // A closed window, or one opened with winDisp off, has no frame to show.
    if (w.open && gSettings.winDisp) {
      ShowObject(kWindowFrame, 1);
      ShowObject(kWindowOverlay, 1);
    }
    ShowObject(kWindowPanel, 0);
  }
}

void SetWindowAutoHide(int32_t on) { gMessageWindow.autoHide = on; }
int32_t GetWindowAutoHide() { return gMessageWindow.autoHide; }
int32_t IsPageDone() { return gMessageWindow.state == kWindowPageDone ? 1 : 0; }
int32_t GetSpeakerId() { return gMessageWindow.speakerId; }

// Hides or shows the parts as one. Showing is not a plain switch-on: each part comes back only if
// the current mode, name, auto and skip flags call for it.
void ShowMessageWindowParts(int32_t show) {
  MessageWindowBlock& w = gMessageWindow;
  const int32_t v = show ? 1 : 0;
  ShowObject(kTextLayer, v);
  const bool frame = gSettings.winDisp && !w.panelMode;
  ShowObject(kWindowFrame, frame ? v : 0);
  ShowObject(kWindowOverlay, frame ? v : 0);
  for (int32_t b = 0; b < kButtonCount; ++b) ShowObject(kWindowButton + b, v);
  ShowObject(kWindowBar, v);
  // In panel mode the plate stays hidden even when a name is set.
  ShowObject(kNamePlate + w.plateIndex, w.nameShown && !w.panelMode ? v : 0);
  ShowObject(kWindowSkip, gUserSkip ? v : 0);
  ShowObject(kWindowSkipPulse, gUserSkip ? v : 0);
  ShowObject(kWindowAuto, gUserAuto ? v : 0);
  ShowObject(kWindowAutoPulse, gUserAuto ? v : 0);
  // With one mark in the page, stopMarks 1 still selects the mark cursor and 2 selects the
  // page-end cursor.
  const bool pageEnd = w.stopMarks > gWindowSide.pageMarks;
  const bool cursor = show && !gUserAuto && !gUserSkip && w.state == kWindowPageWait && !IsChoiceShown();
  ShowObject(kCursorPageEnd, cursor && pageEnd);
  ShowObject(kCursorMark, cursor && !pageEnd);
  ShowObject(kWindowRead, IsMessageRead() == 1 ? v : 0);
  ShowChoiceObjects(v);
  // Hiding removes the quick-save panel and the tooltip, but showing does not bring them back:
  // UpdateButtonBar does that from their fade counters.
  if (!show) {
    for (int32_t o = kQuickPanel; o < kQuickPanel + 5; ++o) ShowObject(o, 0);
    ShowObject(kWindowTooltip, 0);
  }
  if (w.panelMode) ShowObject(kWindowPanel, v);
}

void LayoutMessageWindow(int32_t force) {
  MessageWindowBlock& w = gMessageWindow;
  // Without a quake, a finished page or force the parts stay where they are, so a caller that
  // changed the layout has to pass force.
  if (!w.open || !(gStageViewState.quakeActive || w.state == kWindowPageDone || force)) return;
  const float dx = static_cast<float>(gQuakeOutput.windowX), dy = static_cast<float>(gQuakeOutput.windowY);
  float x, y;
  TextLayerPosition(&x, &y);
  MoveObject(kTextLayer, x + dx, y + dy);
  MoveObject(kWindowFrame, 16 + dx, 496 + dy);
  MoveObject(kWindowOverlay, 16 + dx, 496 + dy);
  int32_t ex = 0, ey = 0;
  GetTextWindowEndPosition(kTextLayer, &ex, &ey);
  // The text position plus 22 across and 18 down in both modes. In the framed window an end
  // position of 64, 40 without a quake puts the cursor at 360, 594.
  const float cx = w.panelMode ? 97.0f : 296.0f, cy = w.panelMode ? 44.0f : 554.0f;
  MoveObject(kCursorPageEnd, ex + cx + dx, ey + cy + dy);
  MoveObject(kCursorMark, ex + cx + dx, ey + cy + dy);
  for (int32_t o : {kTextLayer, kWindowFrame, kWindowOverlay, kCursorPageEnd, kCursorMark}) {
    // One common origin for all five objects, so that scaling and rotation move them as a single
    // piece.
    SetObjectOrigin(o, 640, 600);
    SetObjectScale(o, gQuakeOutput.windowScale);
    SetObjectRotation(o, gQuakeOutput.windowRotation);
  }
}

// Sets or removes the name and picks the plate that carries it. Mode 0 also records the name for
// the backlog; the other modes change the plate and leave the backlog name alone.
void SetSpeakerName(const char* name, int32_t mode, int32_t key) {
  MessageWindowBlock& w = gMessageWindow;
  // Happens on every path, so the page text stays hidden until later code shows or rebuilds the
  // layer.
  ShowObject(kTextLayer, 0);
  if (name == nullptr || name[0] == '\0') {
    if (mode == 0) {
      gBacklog.name[0] = '\0';
    } else {
      w.plateSlide = 0;
    }
    // Null drops the voice key as well, while an empty string keeps it.
    if (name == nullptr) gBacklog.voiceKey = -1;
    ShowObject(kNamePlate + (w.plateIndex ^ 1), 0);
    // speakerName is not cleared here, so the next name is still compared with the one just
    // removed.
    w.nameShown = 0;
    w.nameChanged = 0;
    return;
  }
  if (w.speakerName[0] != '\0') {
    const bool same = std::strcmp(w.speakerName, name) == 0;
    // A different name, or any name in mode 0, moves to the other plate: with plateIndex 0 it goes
    // to record 2 and object 1093, and the old plate 1092 is left intact. Repeating the same name
    // in another mode redraws the same plate.
    if (!(same && mode != 0)) {
      w.nameChanged = 1;
      w.plateIndex ^= 1;
    } else {
      w.nameChanged = 0;
    }
  } else {
    w.nameChanged = 0;
  }
  int32_t cls = key != -1 ? NameColorClass(key) : 9;
  // A group word overrides the class from the key and sets voice key 100, the id that
  // NameColorClass also maps to class 8.
  if (HasGroupSpeakerWord(name)) {
    cls = 8;
    gBacklog.voiceKey = 100;
  }
  CopyTextBounded(w.speakerName, sizeof w.speakerName, name);
  int32_t outline = 0;
  if (mode == 0) {
    CopyTextBounded(gBacklog.name, sizeof gBacklog.name, name);
    w.plateSlide = 0;
  } else {
    w.plateSlide = 10;
    outline = mode == 1 ? 1 : 0;
  }
  const WindowColor& c = ClassColor(cls);
  const int32_t record = kPlateRecord + w.plateIndex;
  CreateTextWindow(kFontTexture, record, w.speakerName, 28, 36, 1, 2, 0, 32, 40, outline, c.r, c.g, c.b,
                   kOutlineColor.r, kOutlineColor.g, kOutlineColor.b, 0);
  CreateTextWindowObject(kNamePlate + w.plateIndex, record, 4187, 0);
  SetObjectLayers(kNamePlate + w.plateIndex, kWindowLayer);
  SetObjectBlendMode(kNamePlate + w.plateIndex, 1);
  w.nameShown = 1;
}

// Despite its name, colorClass is a speaker id that NameColorClass still translates: 12 ends as
// class 6. It is stored without the range check of OpenMessageWindow.
void SetSpeakerNameById(const char* name, int32_t colorClass) {
  gMessageWindow.speakerId = colorClass;
  SetSpeakerName(name, 0, colorClass);
}

// Changes the voice key and no colour, and does so only while no speaker is set.
void ResetSpeakerColor() {
  if (gMessageWindow.speakerId < 0) gBacklog.voiceKey = -1;
}

// Writes just the fields named in window_snapshot and leaves the other bytes of the snapshot as
// they are.
void SaveMessageState(uint8_t* snapshot) {
  namespace L = window_snapshot;
  const MessageWindowBlock& w = gMessageWindow;
  PutU8(snapshot, L::kOpen, static_cast<uint32_t>(w.open));
  PutU8(snapshot, L::kColorKey, 0);
  PutU8(snapshot, L::kTextMode, static_cast<uint32_t>(w.textMode));
  PutU8(snapshot, L::kMarkCount, static_cast<uint32_t>(w.stopMarks));
  PutU16(snapshot, L::kBudget, static_cast<uint32_t>(w.budget));
  PutU16(snapshot, L::kLastMarked, static_cast<uint32_t>(GetLastMarkedMessage()));
  // The field is zeroed first because the copy takes the text without its terminator, and old
  // bytes of the buffer would otherwise follow a shorter text.
  std::memset(snapshot + L::kPageText, 0, kPageTextSize);
  std::memcpy(snapshot + L::kPageText, w.pageText, std::strlen(w.pageText));
  PutU16(snapshot, L::kNameShown, static_cast<uint32_t>(w.nameShown));
  std::memset(snapshot + L::kSpeakerName, 0, kSpeakerNameSize);
  std::memcpy(snapshot + L::kSpeakerName, w.speakerName, std::strlen(w.speakerName));
  PutU32(snapshot, L::kPanelMode, static_cast<uint32_t>(w.panelMode));
  // Lies outside the window's main range. A key of -1 is stored as 0xFFFFFFFF and reads back as
  // -1.
  PutU32(snapshot, L::kVoiceKey, static_cast<uint32_t>(gBacklog.voiceKey));
}

// Rebuilds the window from the saved values, or closes it when the snapshot has it closed. The
// backlog is emptied in both cases.
void RestoreMessageWindowV2(const uint8_t* snapshot) {
  namespace L = window_snapshot;
  MessageWindowBlock& w = gMessageWindow;
  if (snapshot[L::kOpen]) {
    char page[kPageTextSize], name[kSpeakerNameSize];
    std::memcpy(page, snapshot + L::kPageText, kPageTextSize);
    // The saved bytes may lack a terminator, so one is forced before strlen runs over the copy.
    page[kPageTextSize - 1] = '\0';
    std::memcpy(name, snapshot + L::kSpeakerName, kSpeakerNameSize);
    name[kSpeakerNameSize - 1] = '\0';
    // A cut at the terminator may have left half a character.
    page[CharBoundaryPrefix(page, static_cast<uint32_t>(std::strlen(page)))] = '\0';
    name[CharBoundaryPrefix(name, static_cast<uint32_t>(std::strlen(name)))] = '\0';
    const int32_t textMode = snapshot[L::kTextMode];
    const int32_t marks = snapshot[L::kMarkCount];
    const int32_t budget = static_cast<int32_t>(GetU16(snapshot, L::kBudget));
    const int32_t panel = static_cast<int32_t>(GetU32(snapshot, L::kPanelMode));
    const int32_t nameShown = static_cast<int32_t>(GetU16(snapshot, L::kNameShown));
    // OpenMessageWindow returns early for an open window, so the old one must be gone at once,
    // without frames.
    if (w.open) CloseMessageWindow(0, 0);
    // Before the open and text calls, which read panelMode to choose visibility, layout and
    // position.
    SetPanelMode(panel);
    ShowObject(kNamePlate, 0);
    ShowObject(kNamePlate + 1, 0);
    if (nameShown && !panel && name[0] != '\0') {
      SetSpeakerName(name, 0, snapshot[L::kColorKey]);
    } else {
      w.speakerName[0] = '\0';
      w.nameShown = 0;
      w.plateSlide = 0;
    }
    // Speaker -1 keeps the name set just above.
    OpenMessageWindow(-1, 0, 0);
    AddMessageText(page, textMode);
    // These three come after AddMessageText, which zeroes the budget and the marks and leaves the
    // state at opening. Setting page wait here skips the opening animation.
    w.budget = budget;
    w.stopMarks = marks;
    w.state = kWindowPageWait;
  } else if (w.open) {
    CloseMessageWindow(0, 0);
  }
  SetBacklogVoiceOff(0);
  // AddMessageText has pushed the restored page as a backlog line, so clearing must follow it. The
  // voice key comes last because closing or naming may have overwritten it.
  ClearBacklog();
  gBacklog.voiceKey = static_cast<int32_t>(GetU32(snapshot, L::kVoiceKey));
}
