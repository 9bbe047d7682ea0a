// Finding a system font that shows Japanese through fontconfig (fonts-noto-cjk provides one).
#include "platform/fontfind.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace plat {

namespace {

// Characters the font must have: hiragana, a kanji of the menus, and a character that only the
// simplified Chinese texts use.
constexpr FcChar32 kRequired[] = {0x3042, 0x753B, 0x6E38};

bool HasRequired(FcPattern* font) {
  FcCharSet* set = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set) return false;
  for (FcChar32 c : kRequired) {
    if (!FcCharSetHasChar(set, c)) return false;
  }
  return true;
}

// The file and face of a matched font; false when the match names no file.
bool TakeFontFile(FcPattern* match, std::string* path, int* faceIndex) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  if (path) *path = reinterpret_cast<const char*>(file);
  if (faceIndex) *faceIndex = index;
  return true;
}

}  // namespace

bool FindJapaneseFont(std::string* path, int* faceIndex) {
  // A private configuration, released at once: the shared one would stay allocated to the end.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  bool found = false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK JP"));
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcCharSet* need = FcCharSetCreate();
  for (FcChar32 c : kRequired) FcCharSetAddChar(need, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, need);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match && HasRequired(match)) found = TakeFontFile(match, path, faceIndex);
  if (match) FcPatternDestroy(match);
  FcCharSetDestroy(need);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

bool FindFontFamily(const char* family, unsigned int character, std::string* path, int* faceIndex) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config || !family) {
    if (config) FcConfigDestroy(config);
    return false;
  }
  bool found = false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* name = nullptr;
  FcCharSet* set = nullptr;
  // fontconfig always answers with something: only the family asked for counts.
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name &&
      std::string(reinterpret_cast<const char*>(name)) == family &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &set) == FcResultMatch && set && FcCharSetHasChar(set, character)) {
    found = TakeFontFile(match, path, faceIndex);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

}  // namespace plat
