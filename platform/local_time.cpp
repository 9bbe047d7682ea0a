// The local date and time through localtime_r, with the milliseconds of the real-time clock.
#include "platform/local_time.h"

#include <ctime>

namespace plat {
namespace {
bool gOverridden = false;
SystemTime gOverride{};
}  // namespace

SystemTime LocalSystemTime() {
  if (gOverridden) return gOverride;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  SystemTime t{};
  // tm_year counts from 1900 and tm_mon from 0, so March 2024 arrives as 124 and 2 and is stored
  // as 2024 and 3.
  t.year = static_cast<uint16_t>(local.tm_year + 1900);
  t.month = static_cast<uint16_t>(local.tm_mon + 1);
  t.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t.day = static_cast<uint16_t>(local.tm_mday);
  t.hour = static_cast<uint16_t>(local.tm_hour);
  t.minute = static_cast<uint16_t>(local.tm_min);
  // A leap second can arrive as 60; it is held at 59.
  t.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // The division cuts instead of rounding, so 999,999,999 ns gives 999 and never 1000.
  t.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return t;
}

void SetLocalTimeOverride(const SystemTime* fixed) {
  gOverridden = fixed != nullptr;
  if (fixed) gOverride = *fixed;
}

}  // namespace plat
