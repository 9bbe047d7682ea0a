// The wall-clock date and time in the local time zone, in the field order the save files keep
// (GetLocalTime's SYSTEMTIME). Any thread.
#pragma once
#include <cstdint>

namespace plat {

struct SystemTime {
  uint16_t year;
  uint16_t month;      // 1..12
  uint16_t dayOfWeek;  // 0 Sunday .. 6 Saturday
  uint16_t day;        // 1..31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};

// GetLocalTime: now, in local time.
SystemTime LocalSystemTime();

// Tests fix the date a save records (the clock's milliseconds still come from the clock);
// nullptr returns to the real date.
void SetLocalTimeOverride(const SystemTime* fixed);

}  // namespace plat
