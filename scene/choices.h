// The choice menu (placeholders until the choices are built).
#pragma once
#include <cstdint>

// The choices' block of the scene snapshot, and its restore.
void SaveChoiceState(uint8_t* snapshot);
void RestoreChoicesV2(const uint8_t* snapshot);
