// Processor, operating-system and device reports (placeholders until the reports are built: no
// clock is measured and the system class is unknown).
#pragma once
#include <cstdint>

extern int32_t gCpuMhz;  // the measured processor clock; 0 until measured

struct OsVersionRecord {
  uint32_t size, major, minor, build, platform;
  char servicePack[128];
};

// Identifies the processor, measures its clock into gCpuMhz and writes the report lines.
void ReportCpuInfo();
void QueryOsVersion(OsVersionRecord* out);
// The version class of the running system (0 when unknown).
int32_t GetOsClass();
