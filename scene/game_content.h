// The game-content file "game_content.ini" in the game folder: the game's own names and words,
// in sections of numbered entries ("[characters]" then "0=prefix" lines), Shift-JIS.
//
// Read once, on first use. A missing or damaged file gives one warning and every value empty.
// Main thread only.
#pragma once
#include <cstdint>

constexpr int32_t kGameContentValueSize = 64;

// The entry's text, or "" when the section or the entry is missing. Never null.
const char* GetGameContentValue(const char* section, int32_t key);
// The image-name prefix of character number 0..37 ("" outside it).
const char* GetCharaCodePrefix(int32_t number);
// Forgets what was read, so the next look-up reads the file again (tests, a new game folder).
void ResetGameContent();
