// Placeholder system reports: nothing is identified or measured yet.
#include "app/sysreport.h"

void ReportCpuInfo() {}
