// The calendar: a short full-screen date display (backdrop fade, sweeping lines, month, day and
// weekday, fade-out) whose fields head gStageViewState (scene/stage.h). Main thread only.
#pragma once
#include <cstdint>

// weekday -1 computes it from the date; show 0 only stores the date.
void ShowCalendar(int32_t year, int32_t month, int32_t day, int32_t weekday, int32_t show);
int32_t IsCalendarActive();
void UpdateCalendar();
// 0 Sunday .. 6 Saturday.
int32_t CalendarWeekday(int32_t year, int32_t month, int32_t day);
