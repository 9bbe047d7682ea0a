// General utilities shared by the subsystems: the Shift-JIS tokenizer, case-folding comparison,
// number parsing, packed bits, folds, start-up tables, and the helpers nothing calls.
#pragma once
#include <cstdint>

// Tokenizer over a Shift-JIS text; a non-null text starts a new walk. Returns a pointer to a
// static buffer valid until the next call, or null at the end. Main thread only.
const char* NextSjisToken(const char* text, const char* delimiters);
// Case-folding comparison of the sound archives' names (see its definition for the exact rule).
int CompareNoCase(const char* a, const char* b);
int32_t ParseInt(const char* text);
int IsSjisLeadByte(const char* p);
int32_t PingPong(int32_t value, int32_t n);
uint32_t CountBits(uint32_t value);
void InitMathTables();
// The program's one pseudo-random generator: the classic 15-bit sequence.
void SeedRandom(uint32_t start);
int32_t Random15();  // 0 .. 32767
int32_t RandomBelow(int32_t n);
