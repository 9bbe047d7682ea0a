// The processor clock and the operating-system version class that the setting defaults read.
// The reports that measure and show them are the shell's (app/sysreport.h).
#pragma once
#include <cstdint>

extern int32_t gCpuMhz;  // the measured processor clock; 0 until measured

struct OsVersionRecord {
  uint32_t size, major, minor, build, platform;
  char servicePack[128];
};

void QueryOsVersion(OsVersionRecord* out);
// The version class of the running system (0 when unknown).
int32_t GetOsClass();
