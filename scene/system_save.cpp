// The system save "Sys.sav" and the read-flag bookkeeping of the current script.
#include "scene/system_save.h"

void SetSysSavePath(const char* folder) { (void)folder; }
void LoadReadFlags(int32_t copy) { (void)copy; }
void LoadSeenFlags(int32_t copy) { (void)copy; }
void LoadSystemVariables(int32_t copy) { (void)copy; }
void SaveReadFlags() {}
void SaveSystemVariables() {}
uint32_t GetSystemVariable(int32_t n) {
  (void)n;
  return 0;
}
void SetSystemVariable(int32_t n, uint32_t value) {
  (void)n;
  (void)value;
}
void SetSystemVariableSaved(int32_t n, uint32_t value) {
  (void)n;
  (void)value;
}
void SetCurrentScript(const char* name) { (void)name; }
