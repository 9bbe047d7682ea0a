// The backlog: entries pushed for every page and extended by appends, the voices reported by the
// voice player, and the view of message-window state 5. A row's text record is made again only
// when its entry or colour changes, so the view's frame allocates nothing.
#include "scene/backlog.h"

#include <algorithm>
#include <cstring>

#include "core/settings.h"
#include "core/util.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "graphics/text_window.h"
#include "menus/menus.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/window_calls.h"
#include "sound/frontend.h"

// Keeps the history of read pages and runs the screen that shows it. Entry 0 is the newest:
// PushBacklogLine shifts the older ones up by one, AppendBacklogText extends entry 0, and
// RememberLastVoice supplies the voice that both attach to it. The entries live in
// gMessageWindow.backlog, while gBacklog holds the count, the scroll position and the voice last
// reported. OpenBacklogView builds the objects and hit regions, BacklogViewFrame updates them and
// handles input, and CloseBacklogView releases them and returns the message window to its page
// wait.
BacklogState gBacklog{0, 0, {0, 0, 0, 0}, -1, 0, ""};

namespace {

constexpr BacklogVoice kNoVoice{-1, -1, -1, -1};
constexpr int32_t kRows = 4;

// What each row shows, so that its record is laid out again only when that changes.
struct RowCache {
  int32_t entry;      // -1 nothing laid out
  int32_t colorKey;   // class, or 10 for the hover colour
  int32_t framed;
};
RowCache gRows[kRows];
int32_t gDragging = 0;

// Volume is left out: the same line at another loudness still counts as the same voice.
bool SameVoice(const BacklogVoice& a, const BacklogVoice& b) {
  return a.speaker == b.speaker && a.number == b.number && a.character == b.character;
}

// Class 9 is the colour of an entry without a speaker key.
int32_t EntryClass(int32_t e) {
  const int32_t key = gMessageWindow.backlog.key[e];
  return key != -1 ? NameColorClass(key) : 9;
}

// The newest entry's layout decides for the whole view, whatever layout the older entries were
// pushed with.
bool Framed() { return gMessageWindow.backlog.layout[0] == 0; }
int32_t RowCount() { return Framed() ? std::min(gBacklog.count, kRows) : 1; }
// The highest scroll value: with 10 entries the framed view scrolls from 0 to 6, the single-row
// view from 0 to 9.
int32_t ScrollRange() { return std::max(gBacklog.count - (Framed() ? kRows : 1), 0); }
int32_t Shift() { return Framed() ? 0 : 196; }

// The cache knows a row by its entry number alone, so it must be dropped whenever entries shift:
// after a push, number 1 holds what was number 0. The -1 matches no entry and forces a new layout.
void ForgetRows() {
  for (RowCache& r : gRows) r = {-1, -1, 0};
}

void ShowEntryName(int32_t e, int32_t mode) {
  const BacklogEntries& b = gMessageWindow.backlog;
  SetSpeakerName(b.name[e], mode, b.key[e]);
}

void LayOutRow(int32_t row, int32_t entry, int32_t colorKey) {
  const BacklogEntries& b = gMessageWindow.backlog;
  const bool framed = Framed();
  const WindowColor& c = colorKey == 10 ? kHoverColor : kNameColors[colorKey];
  RowCache& cache = gRows[row];
  const int32_t record = kBacklogRowRecord + row, object = kBacklogRow + row;
  if (cache.entry != entry || cache.framed != static_cast<int32_t>(framed)) {
    // Entry 0 is the page being read: its text with the marks, cut at the current one.
    const char* text = entry == 0 ? gMessageWindow.pageText : b.text[entry];
    CreateTextWindow(kFontTexture, record, text, 28, framed ? 28 : 40, framed ? 4 : 15, 0, 14, 32, 40, 1, c.r, c.g,
                     c.b, kOutlineColor.r, kOutlineColor.g, kOutlineColor.b, 1);
    CreateTextWindowObject(object, record, kBacklogRowPriority, 1);
    SetObjectLayers(object, kWindowLayer);
    SetObjectBlendMode(object, 1);
    if (framed) {
      MoveObject(object, 276, static_cast<float>(32 + 160 * row));
    } else {
      MoveObject(object, 75, 26);
    }
    cache = {entry, colorKey, framed};
  } else if (cache.colorKey != colorKey) {
    // A mere colour change keeps the laid-out record, so moving the pointer on and off an icon
    // costs no new layout.
    SetTextWindowColors(record, c.r, c.g, c.b, -1, -1, -1);
    cache.colorKey = colorKey;
  }
  ShowObject(object, 1);
  // This stays outside the cache checks, so entry 0 follows the current stop marks without being
  // laid out again.
  if (entry == 0) {
    SetTextWindowBudget(object, 0);
    SetTextWindowStopMark(object, gMessageWindow.stopMarks);
  }
}

void MakeViewObject(int32_t object, int32_t texture, int32_t priority, float x, float y, float sx, float sy, float w,
                    float h) {
  CreateTextureObject(object, texture, priority, 1);
  SetObjectLayers(object, kWindowLayer);
  SetObjectBlendMode(object, 1);
  SetObjectRect(object, x, y, sx, sy, w, h);
}

// The louder BGM side, or without BGM the loudest playing sound-effect slot while sound and sound
// effects are on.
int32_t MeterLevel() {
  if (GetCurrentBgm() >= 0) return std::max(gWindowCalls.bgmLevel(0), gWindowCalls.bgmLevel(1));
  if (!gSettings.allSound || !gSettings.se) return 0;
  int32_t level = 0;
  for (const SeSlot& slot : gSeSlots) {
    if (slot.id != -1 && !slot.loadedOnly) level = std::max({level, slot.levelLeft, slot.levelRight});
  }
  return level;
}

}  // namespace

// The result is the name colour class of the new entry, 9 when it has neither voice nor name.
int32_t PushBacklogLine(const char* text, int32_t noName) {
  BacklogEntries& b = gMessageWindow.backlog;
  // At most kBacklogSlots - 1 entries move, so once the slots are full the oldest entry is
  // overwritten.
  const int32_t moved = std::min(gBacklog.count, kBacklogSlots - 1);
  // The loop runs from the oldest entry down, as each copy overwrites the slot above; the other
  // direction would spread entry 0 over all of them.
  for (int32_t i = moved - 1; i >= 0; --i) {
    std::memcpy(b.text[i + 1], b.text[i], kBacklogTextSize);
    std::memcpy(b.name[i + 1], b.name[i], kBacklogNameSize);
    std::memcpy(b.voices[i + 1], b.voices[i], sizeof b.voices[i]);
    b.key[i + 1] = b.key[i];
    b.layout[i + 1] = b.layout[i];
  }
  CopyTextBounded(b.text[0], kBacklogTextSize, text ? text : "");
  CopyTextBounded(b.name[0], kBacklogNameSize, noName ? "" : gBacklog.name);
  b.layout[0] = gMessageWindow.panelMode ? 1 : 0;
  for (BacklogVoice& v : b.voices[0]) v = kNoVoice;
  b.key[0] = -1;
  int32_t cls = 9;
  // A reported voice decides the key ahead of the name. The window's speakerId counts only when
  // there is no voice or voices are switched off here, and a name is set.
  if (gBacklog.voiceKey != -1 && !gBacklog.voiceOff) {
    b.voices[0][0] = gBacklog.lastVoice;
    b.key[0] = gBacklog.voiceKey;
    cls = NameColorClass(gBacklog.voiceKey);
  } else if (gBacklog.name[0] != '\0') {
    b.key[0] = gMessageWindow.speakerId;
    cls = NameColorClass(gMessageWindow.speakerId);
  }
  gBacklog.count = std::min(gBacklog.count + 1, kBacklogMaxCount);
  ForgetRows();
  return cls;
}

void AppendBacklogText(const char* text, int32_t* slot) {
  BacklogEntries& b = gMessageWindow.backlog;
  char* out = b.text[0];
  const uint32_t used = static_cast<uint32_t>(std::strlen(out));
  // A full text takes nothing more, but the voice below is still recorded.
  if (used + 1 < kBacklogTextSize) CopyTextBounded(out + used, kBacklogTextSize - used, text ? text : "");
  if (gBacklog.voiceOff || gBacklog.voiceKey == -1 || slot == nullptr) return;
  int32_t s = std::clamp(*slot, 0, kBacklogVoices - 1);
  BacklogVoice* voices = b.voices[0];
  // *slot carries the position from one append to the next. Starting at an empty slot 0, voice A
  // goes into slot 0, a repeat of A changes nothing, and a different voice B goes into slot 1.
  // Once the last slot is taken, further voices are dropped.
  if (voices[s].number == -1 && voices[s].character == -1) {
    voices[s] = gBacklog.lastVoice;
    if (b.key[0] == -1) b.key[0] = gBacklog.lastVoice.character;
  } else if (!SameVoice(voices[s], gBacklog.lastVoice) && s < kBacklogVoices - 1) {
    voices[++s] = gBacklog.lastVoice;
  }
  *slot = s;
}

// Both fields are set together: lastVoice is what gets stored with an entry, and a voiceKey other
// than -1 tells that there is one to store.
void RememberLastVoice(int32_t speaker, int32_t number, int32_t character, int32_t volume) {
  gBacklog.lastVoice = {speaker, number, character, volume};
  gBacklog.voiceKey = character;
}

void SetBacklogVoiceOff(int32_t on) { gBacklog.voiceOff = on; }

// The current name and the voiceOff switch are not entries and keep their values.
void ClearBacklog() {
  BacklogEntries& b = gMessageWindow.backlog;
  for (int32_t i = 0; i < kBacklogSlots; ++i) {
    b.text[i][0] = '\0';
    b.name[i][0] = '\0';
    b.key[i] = -1;
    b.layout[i] = 0;
    for (BacklogVoice& v : b.voices[i]) v = kNoVoice;
  }
  gBacklog.count = 0;
  gBacklog.scroll = 0;
  gBacklog.lastVoice = {0, 0, 0, 0};
  gBacklog.voiceKey = -1;
  ForgetRows();
}

int32_t GetBacklogVoiceKey() { return gBacklog.voiceKey; }
void SetBacklogVoiceKey(int32_t key) { gBacklog.voiceKey = key; }

void OpenBacklogView() {
  ShowEntryName(0, 1);
  gBacklog.scroll = 0;
  gDragging = 0;
  ForgetRows();
  ShowObject(kWindowFrame, 0);
  for (int32_t b = 0; b < kButtonCount; ++b) ShowObject(kWindowButton + b, 0);
  ShowObject(kWindowBar, 0);
  ShowObject(kWindowTooltip, 0);
  ShowObject(kTextLayer, 0);
  CreateShapeObject(kBacklogShade, 4, kBacklogShadePriority, 1);
  SetObjectLayers(kBacklogShade, kWindowLayer);
  SetObjectBlendMode(kBacklogShade, 1);
  SetObjectDestRect(kBacklogShade, 0, 0, 1280, 720);
  SetObjectColor(kBacklogShade, 128, 0, 0, 0);
  MakeViewObject(kBacklogMeter, 278, 4198, 24, 688, 0, 0, 0, 8);
  const int32_t music = GetCurrentBgm() >= 0 ? FindMusicIndex(GetCurrentBgm()) : -1;
  // The titles lie in the texture as strips 16 pixels high in music order: index 3 takes the strip
  // at y 48.
  if (music >= 0) MakeViewObject(kBacklogMeterTitle, 279, 4198, 24, 696, 0, static_cast<float>(16 * music), 264, 16);
  const float x = static_cast<float>(1032 + Shift());
  MakeViewObject(kBacklogUp, 270, 4197, x, 32, 0, 0, 32, 48);
  MakeViewObject(kBacklogDown, 270, 4197, x, 624, 32, 0, 32, 48);
  MakeViewObject(kBacklogTrack, 270, 4197, x, 80, 0, 48, 32, 544);
  MakeViewObject(kBacklogThumb, 270, 4198, x + 8, 530, 64, 0, 64, 48);
  ResizeObject(kBacklogThumb, 16, 88);
  if (Framed()) {
    for (int32_t r = 0; r < kRows; ++r) {
      MakeViewObject(kBacklogIcon + r, 271, 4197, 236, static_cast<float>(32 + 160 * r), 0, 0, 28, 28);
      // Icons start hidden with their regions off; BacklogViewFrame turns on those whose entry has
      // a voice to play.
      ShowObject(kBacklogIcon + r, 0);
      SetHitRegion(kBacklogHitGroup, 15 + r, 236, 32 + 160 * r, 28, 28, 0);
    }
    MakeViewObject(kBacklogBackdrop, 273, 4194, 216, 0, 0, 0, 848, 672);
  } else {
    MakeViewObject(kBacklogBackdrop, 273, 4194, 20, 0, 0, 0, 1240, 672);
  }
  MakeViewObject(kBacklogBackdropTop, 272, 4194, 0, 0, 0, 0, 1280, 32);
  MakeViewObject(kBacklogBackdropBottom, 274, 4194, 0, 664, 0, 0, 1280, 56);
  MakeViewObject(kBacklogBack, 275, 4197, 1164, 688, 0, 0, 56, 24);
  SetHitRegion(kBacklogHitGroup, 11, static_cast<int32_t>(x), 32, 32, 48, 1);
  SetHitRegion(kBacklogHitGroup, 12, static_cast<int32_t>(x), 624, 32, 48, 1);
  // The region covers the thumb's whole travel: its top moves from 86 to 530, and 530 plus its
  // height of 88 is 618, the same as 86 + 532.
  SetHitRegion(kBacklogHitGroup, 13, 1040 + Shift(), 86, 16, 532, 1);
  SetHitRegion(kBacklogHitGroup, 14, 1164, 688, 56, 24, 1);
  SetActiveHitGroup(kBacklogHitGroup);
  gMessageWindow.state = kWindowBacklog;
}

void CloseBacklogView() {
  MessageWindowBlock& w = gMessageWindow;
  if (!w.panelMode && gSettings.winDisp) ShowObject(kWindowFrame, 1);
  w.state = kWindowPageWait;
  gBacklog.scroll = 0;
  ShowEntryName(0, 2);
  for (int32_t r = 0; r < kRows; ++r) ShowObject(kBacklogRow + r, 0);
  ShowObject(kTextLayer, 1);
  for (int32_t b = 0; b < kButtonCount; ++b) ShowObject(kWindowButton + b, 1);
  ShowObject(kWindowBar, 1);
  // This relies on consecutive ids. A view object that is not released by name below must have its
  // id in this range.
  for (int32_t o = kBacklogUp; o <= kBacklogBack; ++o) ReleaseObject(o);
  for (int32_t r = 0; r < kRows; ++r) ReleaseObject(kBacklogIcon + r);
  ReleaseObject(kBacklogShade);
  ReleaseObject(kBacklogMeter);
  ReleaseObject(kBacklogMeterTitle);
  ClearHitGroup(kBacklogHitGroup);
  SetActiveHitGroup(0);
  gDragging = 0;
}

void BacklogViewFrame() {
  BacklogEntries& b = gMessageWindow.backlog;
  gUserSkip = 0;
  for (int32_t o : {kWindowRead, kWindowAuto, kWindowSkip, kWindowAutoPulse, kWindowSkipPulse}) ShowObject(o, 0);
  HideCursors();
  // The level is used directly as the bar's width in pixels, so it is held to the 264 pixels of
  // the title above which it sits.
  const int32_t level = std::clamp(MeterLevel(), 0, 264);
  SetObjectRect(kBacklogMeter, 24, 688, 0, 0, static_cast<float>(level), 8);

  const bool framed = Framed();
  const int32_t rows = RowCount();
  // No region has the number -1, so while another hit group is active none of the hover tests
  // below succeeds.
  const int32_t hovered = GetActiveHitGroup() == kBacklogHitGroup ? GetHoveredRegion(-1) : -1;
  const bool decide = gInputState[kInputDecide] != 0;
  for (int32_t r = 0; r < kRows; ++r) {
    if (r >= rows) {
      ShowObject(kBacklogRow + r, 0);
      if (framed) ShowObject(kBacklogIcon + r, 0);
      continue;
    }
    // The newest entry stands at the bottom. With 4 rows and scroll 0, row 0 shows entry 3 and row
    // 3 entry 0; with 10 entries and scroll 6, row 0 reaches entry 9, the oldest.
    const int32_t e = gBacklog.scroll + (rows - 1 - r);
    const bool iconHovered = framed && hovered == 15 + r;
    LayOutRow(r, e, iconHovered ? 10 : EntryClass(e));
    if (!framed) continue;
    // An entry can hold several voices; the icon stands for the first and plays that one.
    const BacklogVoice& v = b.voices[e][0];
    const bool icon = b.key[e] != -1 && v.number != -1;
    const bool muted = icon && gWindowCalls.isVoiceMuted(v.character);
    ShowObject(kBacklogIcon + r, icon ? 1 : 0);
    MoveObjectSource(kBacklogIcon + r, muted ? 28.0f : 0.0f, 0);
    SetHitRegionFlag(kBacklogHitGroup, 15 + r, icon && !muted ? 1 : 0);
    if (iconHovered && decide && icon && !muted) {
      gWindowCalls.playVoice(0, v.character, v.speaker, v.number, v.volume, 0, 1);
      gWindowCalls.playSe[1]();
    }
  }

  const int32_t range = ScrollRange();
  // A drag must begin with a press on the track, but then goes on while the button is held, even
  // when the pointer leaves the track.
  if (range > 0 && IsMouseButtonHeld(0) && (gDragging || (decide && hovered == 13))) {
    gDragging = 1;
    // 130 is the thumb's top position 86 plus half its height, so the thumb is centred on the
    // pointer.
    const int32_t c = std::clamp(gInputState[kInputPointerY] - 130, 0, 444);
    // The added half gives the oldest position some pixels of its own instead of just the topmost
    // one, and truncation still keeps the result within range. With range 10 and the pointer at y
    // 352, c is 222 and 10.5 * 222 / 444 = 5.25 gives scroll 5.
    gBacklog.scroll = static_cast<int32_t>((range + 0.5) * (444 - c) / 444);
  } else if (!IsMouseButtonHeld(0)) {
    gDragging = 0;
  }
  // The inverse of the drag: scroll 5 of 10 puts the top at 530 - 222 = 308, whose centre is 352
  // again. Without a range the thumb rests at the bottom, which also avoids a division by zero.
  const int32_t thumbY = range > 0 ? 530 - gBacklog.scroll * 444 / range : 530;
  MoveObject(kBacklogThumb, static_cast<float>(1040 + Shift()), static_cast<float>(thumbY));

  if (gInputState[kInputWheelUp] || (decide && hovered == 11)) {
    if (gBacklog.scroll < range) {
      ++gBacklog.scroll;
      gWindowCalls.playSe[4]();
      // Scrolling back shows the name of the entry that has just come in at the top row.
      ShowEntryName(std::min(gBacklog.scroll + rows - 1, gBacklog.count - 1), 1);
    }
  } else if (gInputState[kInputWheelDown] || (decide && hovered == 12)) {
    // Scrolling down past the newest entry leaves the view. The close resets scroll to 0, and the
    // return keeps a cancel in the same frame from closing a second time.
    if (--gBacklog.scroll < 0) {
      CloseBacklogView();
      return;
    }
  }
  if (gInputState[kInputCancel] || (decide && hovered == 14)) {
    gWindowCalls.playSe[2]();
    CloseBacklogView();
  }
}
