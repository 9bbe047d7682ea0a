// Finding a system font that shows Japanese (and the simplified Chinese of the GBK texts).
#pragma once
#include <string>

namespace plat {

// The file and face index of the best installed font for Japanese text that also has the
// characters of the Chinese texts, through fontconfig; false when none is installed.
bool FindJapaneseFont(std::string* path, int* faceIndex);
// The file and face index of an installed font of exactly that family (as fontconfig names it)
// that has the character; false when none is installed.
bool FindFontFamily(const char* family, unsigned int character, std::string* path, int* faceIndex);

}  // namespace plat
