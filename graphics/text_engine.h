// The tagged-text engine shared by the text windows and the text textures: one walk over Shift-JIS
// text with inline tags (A B C D F K R S W on a 15-deep stack), escapes and substitutes, and one
// layout (spacing, wrap with hanging no-break characters, line feeds, line limit). What a character
// becomes (a glyph-sheet cell, or glyph pixels in a texture) is the renderer's step behind it.
//
// Every multi-byte step stops at the terminator: an incomplete last character is dropped. The text
// is never written. Main thread only.
#pragma once
#include <cstdint>

// Colours of the tag "C", stored B, G, R, 0.
extern const uint8_t gTextPalette[16][4];
// Per-character cost of the tag "S" (tenths of a budget unit), n = 0..10.
extern const int32_t gCharSpeedTable[11];
constexpr int32_t kDefaultCharCost = 10;
// No-break characters (lead byte high), in the order they are tested.
extern const uint16_t gNoBreakChars[18];
constexpr int32_t kTagStackDepth = 15;

// The carried tenths of AdvanceCharTimer.
extern int32_t gCharTimerRemainder;
// -1 resets the remainder (0); -2 returns it; a cost c in tenths returns the whole units it adds.
int32_t AdvanceCharTimer(int32_t cost);

// Warning flags, set once per run: the text windows' tag balance and line overflow, and the text
// textures' tag balance.
extern int32_t gTextTagWarningShown;
extern int32_t gTextLineWarningShown;
extern int32_t gTextureTagWarningShown;

// Reads a decimal number at *cursor (at most maxDigits digits; 0 unlimited) into *value, saturating
// at INT32_MAX; moves past the digits and one ':' after them. Returns the digits read.
int32_t ParseTagNumber(const char** cursor, int32_t maxDigits, int32_t* value);

// Where the text goes and how big it is.
struct TextLayoutParams {
  int32_t StartX, StartY;
  int32_t CharsPerLine, Lines;
  int32_t CharSpacing, LineSpacing;
  int32_t FontSize;
  int32_t RubyOn;
  int32_t ColorDigits;  // at most this many digits a "B" value (0 unlimited)
  bool ColorTags;       // "B" and "C" change the body colour
  bool OutlineTags;     // "K" changes the outline colour
};

class TextEngine;

// The renderer's side. Positions are the engine's at the call (before the character advances).
class TextEngineSink {
 public:
  // Before every token: false stops the walk (the window's budget and pauses).
  virtual bool Continue(TextEngine& e) = 0;
  // One character: code is a byte value (< 0x100) or a double-byte code with the lead byte high.
  virtual void Character(TextEngine& e, uint16_t code, bool doubleByte) = 0;
  // Ruby over the base laid out since the R tag opened: bytes and characters of the ruby text.
  virtual void Ruby(TextEngine& e, const char* ruby, int32_t bytes, int32_t characters) = 0;
  // A "\k" mark; true stops the walk after it.
  virtual bool ClickMark(TextEngine& e) = 0;
  // A "W" tag's pause.
  virtual void Pause(TextEngine& e, int32_t units) = 0;
  // The next character would lie below the last line; the walk stops.
  virtual void LineLimit(TextEngine& e) = 0;
  // The 16th open tag (dropped).
  virtual void TooManyTags(TextEngine& e) = 0;
  // A ">" with nothing open, or the end with tags open.
  virtual void TagBalance(TextEngine& e, bool tooManyClosings) = 0;

 protected:
  ~TextEngineSink() = default;
};

enum class TextEnd { kText, kStopped, kClickMark, kLineLimit };

class TextEngine {
 public:
  TextEngine(const TextLayoutParams& p, int32_t r, int32_t g, int32_t b);
  // Walks the text from its start; how it ended.
  TextEnd Run(const char* text, TextEngineSink& sink);

  const TextLayoutParams& P;
  int64_t X, Y;
  int64_t Size;        // the current size in pixels
  int64_t LineHeight;
  int64_t PrevLineEnd;  // where the last broken line ended
  int32_t BodyR, BodyG, BodyB;
  int32_t OutlineR, OutlineG, OutlineB;
  int32_t Cost;
  bool Emphasis;
  int64_t RubyStartX;  // where the innermost R tag opened

 private:
  struct Entry {
    char Kind;
    int32_t A, B, C;
    int64_t X;
  };
  void OpenTag(char kind, const char** p);
  void CloseTag(TextEngineSink& sink);
  bool Draw(TextEngineSink& sink, uint16_t code, bool doubleByte, const char* next);
  void Break(bool wrapped);
  bool InRuby() const { return depth_ > 0 && stack_[depth_ - 1].Kind == 'R'; }

  Entry stack_[kTagStackDepth];
  int32_t depth_ = 0;
  bool hanging_ = false;
  bool justWrapped_ = false;
};

// The next drawable character after p, past tags, closings and "\k" (0 at the end); lead byte high.
uint16_t NextDrawableChar(const char* p, int32_t colorDigits);
