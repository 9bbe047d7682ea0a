// The calendar's date display, phase by phase.
#include "scene/calendar.h"

#include "core/globals.h"
#include "graphics/api.h"
#include "scene/stage.h"
#include "scene/wait_auto.h"
#include "script/globals.h"

namespace {

// Shows a date as a short full-screen animation and keeps that date in gStageViewState.
// ShowCalendar stores the date and, when asked to show it, loads the textures, builds the hidden
// objects and sets phase 0. UpdateCalendar then moves one step per call through fade-in, line
// sweep, hold, fade-out and freeing, until calendarActive falls to 0. calendarCounter times the
// current phase, calendarSweep moves the lines, and calendarFrames runs on through the phases to
// drift the date sideways.
constexpr int32_t kBackdropTexture = 405, kDigitTexture = 407, kWeekdayTexture = 408;
constexpr int32_t kBackdrop = 1338, kLineV = 1345, kLineH = 1346, kFirstDate = 1348, kLastDate = 1353;
constexpr int32_t kDatePriority = 4194;

// Cells are 40 wide, so 7 gives 280. Anything but 0 to 9 gives the cell at 400, which also fills
// the unused place of a one-digit month or day.
int32_t DigitCell(int32_t digit) { return digit >= 0 && digit <= 9 ? 40 * digit : 400; }

// The cell starts at 0, 0; UpdateCalendar places it on each step.
void MakeCell(int32_t object, int32_t texture, float sx, float w, float h) {
  CreateTextureObject(object, texture, kDatePriority, 0);
  SetObjectLayers(object, kStageLayer);
  SetObjectRect(object, 0.0f, 0.0f, sx, 0.0f, w, h);
}

void MakeLine(int32_t object) {
  CreateShapeObject(object, 4, kDatePriority, 0);
  SetObjectLayers(object, kStageLayer);
  SetObjectColor(object, 128, 21, 37, 83);
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

// January and February count as months 13 and 14 of the year before. 1 January 2000 becomes month
// 13 of 1999: 1999 + 499 - 19 + 4 + 35 + 1 = 2519, and 2519 % 7 = 6, Saturday. The sums are 64-bit
// so that extreme years cannot overflow.
int32_t CalendarWeekday(int32_t year, int32_t month, int32_t day) {
  int64_t m = month, y = year;
  if (m == 1 || m == 2) m += 12, y -= 1;
  int64_t w = (y + y / 4 - y / 100 + y / 400 + (13 * m + 8) / 5 + day) % 7;
  // In C++ the remainder of a negative sum is negative or 0, so it is moved up into 0..6.
  return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

void ShowCalendar(int32_t year, int32_t month, int32_t day, int32_t weekday, int32_t show) {
  StageViewState& s = gStageViewState;
  if (weekday == -1) weekday = CalendarWeekday(year, month, day);
  s.calendarYear = year;
  s.calendarMonth = month;
  s.calendarDay = day;
  s.calendarWeekday = weekday;
  if (!show) return;
  LoadImageTexture(kBackdropTexture, GetGlobalInt("FLG_00") == 2 ? "calender_01.tga" : "calender_00.tga", 2, 0, 0,
                   nullptr, nullptr, 256, nullptr, 256, 0);
  LoadImageTexture(kDigitTexture, "calender_10.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0);
  LoadImageTexture(kWeekdayTexture, "calender_11.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0);
  CreateTextureObject(kBackdrop, kBackdropTexture, 4193, 0);
  SetObjectLayers(kBackdrop, kStageLayer);
  SetObjectRect(kBackdrop, 0.0f, 0.0f, 0.0f, 0.0f, 1280.0f, 720.0f);
  MakeLine(kLineV);
  SetObjectDestRect(kLineV, 167.0f, 0.0f, 1.0f, 0.0f);
  MakeLine(kLineH);
  SetObjectDestRect(kLineH, 0.0f, 235.0f, 0.0f, 1.0f);
  MakeCell(1348, kDigitTexture, static_cast<float>(month < 10 ? 400 : DigitCell(month / 10 % 10)), 40.0f, 48.0f);
  // The double remainder keeps the digit in 0..9 even for a negative month: -3 gives 7.
  MakeCell(1349, kDigitTexture, static_cast<float>(DigitCell(((month % 10) + 10) % 10)), 40.0f, 48.0f);
  MakeCell(1350, kDigitTexture, 440.0f, 32.0f, 48.0f);
  // A one-digit day sits in the left cell, while a one-digit month sits in the right one. Day 5
  // gives cells 200 and 400, day 23 gives 80 and 120.
  MakeCell(1351, kDigitTexture, static_cast<float>(DigitCell(day < 10 ? day : day / 10 % 10)), 40.0f, 48.0f);
  MakeCell(1352, kDigitTexture, static_cast<float>(day < 10 ? 400 : DigitCell(day % 10)), 40.0f, 48.0f);
  CreateTextureObject(1353, kWeekdayTexture, kDatePriority, 0);
  SetObjectLayers(1353, kStageLayer);
  SetObjectRect(1353, 0.0f, 0.0f, static_cast<float>(104 * (weekday >= 0 && weekday <= 6 ? weekday : 0)), 0.0f,
                104.0f, 32.0f);
  s.calendarActive = 1;
  s.calendarPhase = 0;
  s.calendarCounter = s.calendarFrames = s.calendarSweep = 0;
  s.calendarHold = 60;
}

int32_t IsCalendarActive() { return gStageViewState.calendarActive; }

void UpdateCalendar() {
  StageViewState& s = gStageViewState;
  if (!s.calendarActive) return;
  int32_t f = WaitFramesSkipThird(s.calendarHold);
  if (f < 2) f = 2;  // a frame rate too low for a whole phase still shows each one
  // f is at least 2 here, so h is at least 1 and the divisions below never divide by zero.
  const int32_t h = f / 2;
  if (s.calendarPhase == 0) {
    for (int32_t o = kFirstDate; o <= kLastDate; ++o) ShowObject(o, 1);
    s.calendarPhase = 1;
  }
  switch (s.calendarPhase) {
    case 1:
      if (s.calendarCounter < h) {
        ShowObject(kBackdrop, 1);
        // With h = 30 the alpha runs 0, 8, 17 up to 247; the branch below sets the full 255.
        SetObjectAlpha(kBackdrop, Clamp255(s.calendarCounter * 256 / h));
      } else {
        SetObjectAlpha(kBackdrop, 255);
        s.calendarPhase = 2;
        // The increments at the end still run in this call, so the next phase begins at 1, not 0.
        s.calendarCounter = s.calendarSweep = 0;
      }
      break;
    case 2:
      if (s.calendarCounter < h) {
        ShowObject(kLineV, 1);
        ShowObject(kLineH, 1);
        // Both lines grow at the same speed, so the vertical one passes the 720 edge well before
        // the horizontal one reaches 1280.
        float l = static_cast<float>(s.calendarSweep * 1280 / h);
        SetObjectDestRect(kLineV, 167.0f, 0.0f, 1.0f, l);
        SetObjectDestRect(kLineH, 0.0f, 235.0f, l, 1.0f);
      } else {
        SetObjectDestRect(kLineV, 167.0f, 0.0f, 1.0f, 720.0f);
        SetObjectDestRect(kLineH, 0.0f, 235.0f, 1280.0f, 1.0f);
        s.calendarPhase = 3;
        s.calendarCounter = 0;
        gFrameResetRequest = 1;
      }
      break;
    case 3:
      if (s.calendarCounter >= f) {
        s.calendarPhase = 4;
        s.calendarCounter = s.calendarSweep = 0;
      }
      break;
    case 4:
      if (s.calendarCounter < f) {
        // The lines now leave by moving their start. The divisor is h while the phase lasts f, so
        // they are gone about halfway through.
        float l = static_cast<float>(s.calendarSweep * 1280 / h);
        SetObjectDestRect(kLineV, 167.0f, l, 1.0f, 720.0f);
        SetObjectDestRect(kLineH, l, 235.0f, 1280.0f, 1.0f);
        SetObjectAlpha(kBackdrop, Clamp255(256 - s.calendarCounter * 256 / f));
        // The factor 512 fades the date twice as fast as the backdrop; Clamp255 holds it at 0 for
        // the second half.
        for (int32_t o = kFirstDate; o <= kLastDate; ++o) SetObjectAlpha(o, Clamp255(256 - s.calendarCounter * 512 / f));
      } else {
        s.calendarPhase = 5;
        s.calendarCounter = 0;
        for (int32_t o = kBackdrop; o <= kLineH; ++o) ReleaseObject(o);
        for (int32_t o = kFirstDate; o <= kLastDate; ++o) ReleaseObject(o);
        gFrameResetRequest = 1;
      }
      break;
    case 5:
      s.calendarActive = 0;
      // The textures go one call after the objects that draw from them.
      for (int32_t t = kBackdropTexture; t <= kWeekdayTexture; ++t) FreeTexture(t);
      for (int32_t o = kBackdrop; o <= 1347; ++o) ReleaseObject(o);
      return;
    default: break;
  }
  // The date drifts left by one pixel every two calls.
  const float c = static_cast<float>(s.calendarFrames / 2);
  static const float kX[6] = {276, 316, 356, 388, 428, 476};
  for (int32_t i = 0; i < 6; ++i) MoveObject(kFirstDate + i, kX[i] - c, i == 5 ? 192.0f : 176.0f);
  ++s.calendarFrames;
  ++s.calendarSweep;
  ++s.calendarCounter;
}
