// The main file loader: every game file except sounds and movies is read whole through LoadFile.
//
// A loaded buffer comes from the heap (std::malloc), holds the data and one extra zero byte after
// it that is not counted in the size, and belongs to the caller, who frees it with FreeFileBuffer.
#pragma once
#include <cstdint>

// The size of the file found first in the fixed lookup order, with *out set to a new buffer; 0 with
// nothing stored when the file is found nowhere or is empty (the warnings have then been shown).
uint32_t LoadFile(const char* folder, const char* name, uint8_t** out);
// Nonzero when LoadFile's places (in their own order) hold the file.
int32_t ResourceFileExists(const char* folder, const char* name);
void FreeFileBuffer(void* buffer);
