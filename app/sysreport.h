// Processor, operating-system and device reports (placeholders until the reports are built). The
// figures they measure, gCpuMhz and the version class, are in core/system_figures.h.
#pragma once
#include <cstdint>

#include "core/system_figures.h"

// Identifies the processor, measures its clock into gCpuMhz and writes the report lines.
void ReportCpuInfo();
