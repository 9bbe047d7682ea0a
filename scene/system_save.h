// The system save "Sys.sav": read-message bits, the two seen tables and the 1024 system variables,
// kept in memory and written back in place; the current script and its last marked message.
// Main thread only.
#pragma once
#include <cstdint>

void SetSysSavePath(const char* folder);
// copy 0 reads into the live block; another value into a comparison copy.
void LoadReadFlags(int32_t copy);
void LoadSeenFlags(int32_t copy);
void LoadSystemVariables(int32_t copy);
void SaveReadFlags();
void SaveSystemVariables();
uint32_t GetSystemVariable(int32_t n);
void SetSystemVariable(int32_t n, uint32_t value);
void SetSystemVariableSaved(int32_t n, uint32_t value);
void SetCurrentScript(const char* name);
