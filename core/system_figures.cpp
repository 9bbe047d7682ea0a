// The processor and system figures (placeholders until the reports are built: no clock is
// measured and the system class is unknown).
#include "core/system_figures.h"

#include <cstring>

int32_t gCpuMhz = 0;

void QueryOsVersion(OsVersionRecord* out) {
  if (out) std::memset(out, 0, sizeof *out);
}

int32_t GetOsClass() { return 0; }
