// Placeholder system reports: nothing is identified or measured yet.
#include "app/sysreport.h"

#include <cstring>

int32_t gCpuMhz = 0;

void ReportCpuInfo() {}

void QueryOsVersion(OsVersionRecord* out) {
  if (out) std::memset(out, 0, sizeof *out);
}

int32_t GetOsClass() { return 0; }
