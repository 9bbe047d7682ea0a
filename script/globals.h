// Script globals: the table of 1024 named variables declared by "Global.vrb", read and written by
// name, and the hooks of the maker's developer module (never loaded on this system, so every hook
// answers as when the module is absent). Main thread only.
#pragma once
#include <cstdint>

// The developer module's dialog over the globals; 0 without the module.
int32_t OpenGlobalDialog();
int32_t CloseGlobalDialog();
int32_t IsGlobalDialog();
