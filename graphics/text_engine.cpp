// The tag walk and layout that both text renderers share.
#include "graphics/text_engine.h"

#include <algorithm>
#include <climits>
#include <iterator>

// Walks Shift-JIS text with embedded tags and works out where each character goes, leaving the
// drawing to a sink. Run reads the bytes and sends tags to OpenTag and CloseTag, which save and
// restore style on a stack, and characters to Draw, which checks the line limit, calls the sink,
// advances the position and wraps. Draw looks ahead with NextDrawableChar, so that function has to
// skip tags by the same rules as Run. The character timer and the warning flags are globals that
// outlive a single engine.
const uint8_t gTextPalette[16][4] = {
    {255, 255, 255, 0}, {192, 192, 192, 0}, {80, 80, 80, 0}, {0, 0, 0, 0},     {0, 0, 255, 0},   {0, 255, 0, 0},
    {255, 0, 0, 0},     {0, 255, 255, 0},   {255, 255, 0, 0}, {255, 0, 255, 0}, {0, 128, 255, 0}, {128, 255, 0, 0},
    {255, 0, 128, 0},   {0, 255, 128, 0},   {255, 128, 0, 0}, {128, 0, 255, 0}};

const int32_t gCharSpeedTable[11] = {100, 80, 60, 40, 20, 10, 6, 4, 2, 1, 0};

const uint16_t gNoBreakChars[18] = {0x8142, 0x8141, 0x8148, 0x8149, 0x8140, 0x816A, 0x8176, 0x8178, 0x82E1,
                                    0x82E3, 0x82E5, 0x82C1, 0xF044, 0xF043, 0xF042, 0xF041, 0xF045, 0xF040};

int32_t gCharTimerRemainder = 0;
int32_t gTextTagWarningShown = 0;
int32_t gTextLineWarningShown = 0;
int32_t gTextureTagWarningShown = 0;

// Costs are in tenths of a step, and the part below one step is carried to the next call. Three
// calls with cost 4 return 0, 0 and 1, leaving 2. Cost -1 clears the carry and -2 reads it.
int32_t AdvanceCharTimer(int32_t cost) {
  if (cost == -1) {
    gCharTimerRemainder = 0;
    return 0;
  }
  if (cost == -2) return gCharTimerRemainder;
  int32_t sum = gCharTimerRemainder + cost % 10;
  gCharTimerRemainder = sum % 10;
  return cost / 10 + sum / 10;
}

int32_t ParseTagNumber(const char** cursor, int32_t maxDigits, int32_t* value) {
  const char* p = *cursor;
  int64_t v = 0;
  int32_t n = 0;
  while (*p >= '0' && *p <= '9' && (maxDigits <= 0 || n < maxDigits)) {
    // The sum is formed in 64 bits and capped at INT32_MAX, so long digit runs cannot overflow.
    v = std::min<int64_t>(v * 10 + (*p - '0'), INT32_MAX);
    ++p, ++n;
  }
  // One colon after a number is consumed as a separator. Without digits the cursor stays put and
  // the value is 0. With a limit of 3, "255128064" splits into 255, 128 and 64 over three calls.
  if (n > 0 && *p == ':') ++p;
  *cursor = p;
  *value = static_cast<int32_t>(v);
  return n;
}

namespace {

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(uint8_t c) { return static_cast<char>(c >= 'a' ? c - 32 : c); }
// Bytes outside these ranges are taken as the first half of a two-byte character.
bool IsSingleByte(uint8_t c) { return c < 0x80 || (c >= 0xB1 && c <= 0xDD); }
bool IsNoBreak(uint16_t code) {
  return std::find(std::begin(gNoBreakChars), std::end(gNoBreakChars), code) != std::end(gNoBreakChars);
}
// How many numbers a tag takes.
int32_t TagArguments(char kind) {
  switch (kind) {
    case 'B':
    case 'K': return 3;
    case 'C':
    case 'D':
    case 'F':
    case 'S':
    case 'W': return 1;
    default: return 0;
  }
}
// The byte an escape draws literally, or 0.
uint8_t EscapedLiteral(uint8_t c) {
  switch (c) {
    case '<':
    case '>':
    case '\\':
    case '^':
    case '|':
    case '~': return c;
    default: return 0;
  }
}
// A substitute drawn in place of a byte.
uint8_t Substitute(uint8_t c) { return c == '^' ? ' ' : c == '`' ? '\'' : c == '~' ? ',' : c; }

}  // namespace

// Finds the next character that would be drawn, without changing any layout state. A line break
// counts as character 10, and 0 means the text ends first. colorDigits must be the value the
// engine uses, or colour arguments would be mistaken for text.
uint16_t NextDrawableChar(const char* text, int32_t colorDigits) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    uint8_t c = *p;
    if (c == '<') {
      if (!IsLetter(p[1])) {
        if (p[1] == 0) return 0;
        p += 2;
        continue;
      }
      char kind = Upper(p[1]);
      const char* q = reinterpret_cast<const char*>(p + 2);
      int32_t v = 0;
      for (int32_t i = TagArguments(kind); i > 0; --i) ParseTagNumber(&q, kind == 'B' ? colorDigits : 0, &v);
      p = reinterpret_cast<const uint8_t*>(q);
      continue;
    }
    if (c == '>' || c == '|') {
      ++p;
      continue;
    }
    if (c == '\\') {
      if (p[1] == 0) return 0;
      if (uint8_t lit = EscapedLiteral(p[1])) return lit;
      if (p[1] == 'n') return 10;
      p += 2;
      continue;
    }
    if (IsSingleByte(c)) return Substitute(c);
    if (p[1] == 0) return 0;
    return static_cast<uint16_t>(c << 8 | p[1]);
  }
  return 0;
}

TextEngine::TextEngine(const TextLayoutParams& p, int32_t r, int32_t g, int32_t b)
    : P(p),
      X(p.StartX),
      Y(p.StartY),
      Size(p.FontSize),
      LineHeight(p.FontSize),
      PrevLineEnd(p.StartX),
      BodyR(r),
      BodyG(g),
      BodyB(b),
      OutlineR(r),
      OutlineG(g),
      OutlineB(b),
      Cost(kDefaultCharCost),
      Emphasis(false),
      RubyStartX(p.StartX) {}

// The line just finished sets the distance downwards, including any larger font used in it; the
// new line then starts from the current size. The wrapped flag lets Run swallow a newline that
// directly follows an automatic wrap.
void TextEngine::Break(bool wrapped) {
  PrevLineEnd = X;
  Y += LineHeight + P.LineSpacing;
  X = P.StartX;
  LineHeight = Size;
  justWrapped_ = wrapped;
  hanging_ = false;
}

void TextEngine::OpenTag(char kind, const char** p) {
  // The caller must have checked that the stack has room. Each opened tag gets an entry, even one
  // without effect, so that every ">" matches its own tag.
  Entry& e = stack_[depth_++];
  e = Entry{kind, 0, 0, 0, 0};
  int32_t v[3] = {0, 0, 0};
  int32_t n = TagArguments(kind);
  // Arguments are read even when the tag is switched off, as they would otherwise appear as text.
  for (int32_t i = 0; i < n; ++i) ParseTagNumber(p, kind == 'B' ? P.ColorDigits : 0, &v[i]);
  switch (kind) {
    case 'A':
      e.A = Emphasis;
      Emphasis = true;
      break;
    case 'B':
      e.A = BodyR, e.B = BodyG, e.C = BodyB;
      if (P.ColorTags) BodyR = v[0] & 0xFF, BodyG = v[1] & 0xFF, BodyB = v[2] & 0xFF;
      break;
    case 'C':
      e.A = BodyR, e.B = BodyG, e.C = BodyB;
      // An index past the palette leaves the colour as it is.
      if (P.ColorTags && v[0] < 16) {
        // Palette entries are stored blue, green, red: index 4 holds 0, 0, 255 and gives pure red.
        BodyR = gTextPalette[v[0]][2], BodyG = gTextPalette[v[0]][1], BodyB = gTextPalette[v[0]][0];
      }
      break;
    case 'F':
      e.X = Size;
      Size = v[0];
      // A larger font raises the current line, while a smaller one leaves it as tall as it is.
      LineHeight = std::max(LineHeight, Size);
      break;
    case 'K':
      e.A = OutlineR, e.B = OutlineG, e.C = OutlineB;
      if (P.OutlineTags) OutlineR = v[0] & 0xFF, OutlineG = v[1] & 0xFF, OutlineB = v[2] & 0xFF;
      break;
    case 'R':
      e.X = RubyStartX;
      RubyStartX = X;
      break;
    case 'S':
      e.A = Cost;
      // A speed outside 0 to 10 keeps the current cost.
      if (v[0] >= 0 && v[0] <= 10) Cost = gCharSpeedTable[v[0]];
      break;
    case 'W': e.A = v[0]; break;
    default: break;  // D and any other letter: the number (if any) is dropped
  }
}

void TextEngine::CloseTag(TextEngineSink& sink) {
  if (depth_ == 0) {
    sink.TagBalance(*this, true);
    return;
  }
  const Entry& e = stack_[--depth_];
  switch (e.Kind) {
    case 'A': Emphasis = e.A != 0; break;
    case 'B':
    case 'C': BodyR = e.A, BodyG = e.B, BodyB = e.C; break;
    case 'K': OutlineR = e.A, OutlineG = e.B, OutlineB = e.C; break;
    case 'F':
      Size = e.X;
      // If nothing has moved the position on this line yet, the closed font leaves no trace in its
      // height; otherwise the line keeps its tallest size.
      LineHeight = X == P.StartX ? Size : std::max(LineHeight, Size);
      break;
    case 'R': RubyStartX = e.X; break;
    case 'S': Cost = e.A; break;
    default: break;
  }
}

bool TextEngine::Draw(TextEngineSink& sink, uint16_t code, bool doubleByte, const char* next) {
  const int64_t fs = P.FontSize, cs = P.CharSpacing, ls = P.LineSpacing;
  // The last allowed line must still fit. With font and size 24, spacing 4 and 3 lines the limit
  // is 57, so the third line at 56 is drawn and a fourth at 84 is refused.
  if (Y - P.StartY >= (ls + fs) * P.Lines - Size - ls + 1) {
    sink.LineLimit(*this);
    return false;
  }
  sink.Character(*this, code, doubleByte);
  justWrapped_ = false;
  // Single-byte characters take half the width, with both halves rounded down: size 25 and spacing
  // 3 advance by 13 instead of 28.
  X += doubleByte ? Size + cs : cs / 2 + Size / 2;
  if (InRuby()) return true;  // a ruby base never breaks
  // True while another full-width character fits. With font and size 24, spacing 2 and 10
  // characters per line the limit is 235: nine characters end at 234 and leave room, ten end at
  // 260 and do not.
  if (X - P.StartX < (fs + cs) * P.CharsPerLine - Size - cs + 1) return true;
  uint16_t following = NextDrawableChar(next, P.ColorDigits);
  // A character that may not start a line is allowed to hang past the edge. The first pass notes
  // this, and the break follows after the hanging character has been drawn.
  if (hanging_) {
    if (following != 0x8140) Break(true);  // a full-width space keeps hanging
  } else if (following != 0 && IsNoBreak(following)) {
    hanging_ = true;
  } else {
    Break(true);
  }
  return true;
}

// The sink is asked before every step and can stop the walk. Unclosed tags are reported only when
// the text runs to its end, not after a stop, a click mark or a full page.
TextEnd TextEngine::Run(const char* text, TextEngineSink& sink) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  auto rest = [&](const uint8_t* q) { return reinterpret_cast<const char*>(q); };
  while (true) {
    if (!sink.Continue(*this)) return TextEnd::kStopped;
    uint8_t c = *p;
    if (c == 0) break;
    if (c == '<') {
      uint8_t n = p[1];
      if (n == 0) break;
      if (!IsLetter(n)) {
        p += 2;  // opens nothing; a later ">" closes the tag before it
        continue;
      }
      p += 2;
      if (depth_ >= kTagStackDepth) {
        sink.TooManyTags(*this);  // the letter is dropped; its arguments show as text
        continue;
      }
      const char* q = rest(p);
      OpenTag(Upper(n), &q);
      p = reinterpret_cast<const uint8_t*>(q);
      // The pause is announced when the tag opens; closing it changes nothing but the stack.
      if (stack_[depth_ - 1].Kind == 'W') sink.Pause(*this, stack_[depth_ - 1].A);
      continue;
    }
    if (c == '>') {
      ++p;
      CloseTag(sink);
      continue;
    }
    if (c == '\\') {
      uint8_t n = p[1];
      if (n == 0) break;
      p += 2;
      if (uint8_t lit = EscapedLiteral(n)) {
        if (!Draw(sink, lit, false, rest(p))) return TextEnd::kLineLimit;
      } else if (n == 'n') {
        Break(false);
      } else if (n == 'k') {
        if (sink.ClickMark(*this)) return TextEnd::kClickMark;
      }
      continue;
    }
    if (c == 10) {
      ++p;
      if (justWrapped_) {
        justWrapped_ = false;  // the wrap already started this line
      } else {
        Break(false);
      }
      continue;
    }
    if (c == '|') {
      ++p;
      if (!InRuby()) continue;
      // The ruby text runs to the closing ">" (or the end); a character cut by either is dropped.
      const uint8_t* start = p;
      int32_t characters = 0;
      // Characters are counted apart from bytes, since a pair is one character of two bytes.
      while (*p && *p != '>') {
        if (IsSingleByte(*p)) {
          ++p;
        } else if (p[1] == 0 || p[1] == '>') {
          break;
        } else {
          p += 2;
        }
        ++characters;
      }
      int32_t bytes = static_cast<int32_t>(p - start);
      // Bytes left over are skipped up to the ">", which stays unread so that the main loop closes
      // the ruby tag with it.
      if (P.RubyOn && characters > 0) sink.Ruby(*this, rest(start), bytes, characters);
      while (*p && *p != '>') ++p;
      continue;
    }
    if (IsSingleByte(c)) {
      ++p;
      if (!Draw(sink, Substitute(c), false, rest(p))) return TextEnd::kLineLimit;
      continue;
    }
    if (p[1] == 0) break;  // a lead byte at the end
    uint16_t code = static_cast<uint16_t>(c << 8 | p[1]);
    // Both bytes are consumed together, because the second half of a Shift-JIS pair can have the
    // value of a backslash or a bar and must not be read as one.
    p += 2;
    if (!Draw(sink, code, true, rest(p))) return TextEnd::kLineLimit;
  }
  if (depth_ > 0) sink.TagBalance(*this, false);
  return TextEnd::kText;
}
