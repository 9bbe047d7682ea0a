// Shift-JIS text helpers: character tests, bounded cuts, the tokenizers and case-folding compares.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util.h"
#include "platform/window.h"

namespace {

constexpr uint32_t kTokenSize = 1024;  // the tokenizers' output buffers (1,023 bytes of text)

uint8_t Byte(const char* p) { return static_cast<uint8_t>(*p); }

uint8_t FoldAscii(uint8_t c) { return (c >= 0x41 && c <= 0x5A) ? static_cast<uint8_t>(c + 0x20) : c; }
uint8_t UpperAscii(uint8_t c) { return (c >= 0x61 && c <= 0x7A) ? static_cast<uint8_t>(c - 0x20) : c; }

// Bytes of the character at p for the code-page walk: 2 for a lead byte with a trail, else 1.
uint32_t CharLength(const char* p) { return (IsCp932LeadByte(Byte(p)) && p[1] != 0) ? 2 : 1; }

// Formats into a fixed buffer; a text that does not fit ends at the last whole character.
void FormatCut(char* out, uint32_t size, const char* format, va_list args) {
  std::vsnprintf(out, size, format, args);
  out[CharBoundaryPrefix(out, size - 1)] = 0;
}

}  // namespace

int IsSjisLeadByte(const char* p) {
  const uint8_t c = Byte(p);
  return ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA) || c == 0xF0) ? 1 : 0;
}

int IsCp932LeadByte(uint8_t c) { return ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 1 : 0; }

int IsSjisPairAt(const char* p) {
  const uint8_t a = Byte(p);
  if (a <= 0x80) return 0;
  const uint8_t b = Byte(p + 1);
  return (b > 0x3F && (a < 0xA0 || a > 0xDF)) ? 1 : 0;
}

uint32_t CharBoundaryPrefix(const char* text, uint32_t maxBytes) {
  uint32_t i = 0;
  while (i < maxBytes && text[i] != 0) {
    const uint32_t n = CharLength(text + i);
    if (i + n > maxBytes) break;
    i += n;
  }
  return i;
}

char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy != nullptr) std::memcpy(copy, text, n);
  return copy;
}

void CopyTextBounded(char* out, uint32_t size, const char* text) {
  if (size == 0) return;
  const uint32_t n = text ? CharBoundaryPrefix(text, size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

// The string-table tokenizer. A delimiter is a token of its own; a lead byte takes its trail byte
// along untested, except at the very end of the text, where a lone lead byte is one byte. A field
// longer than 1,023 bytes is cut on a character boundary and the rest of it is skipped.
const char* NextSjisToken(const char* text, const char* delimiters) {
  static const char* cursor = nullptr;
  static char out[kTokenSize];
  std::memset(out, 0, sizeof out);
  if (text) cursor = text;
  if (!cursor || *cursor == 0) return nullptr;
  uint32_t len = 0;
  bool full = false;
  while (*cursor != 0) {
    const bool lead = IsSjisLeadByte(cursor) && cursor[1] != 0;
    const uint32_t n = lead ? 2 : 1;
    if (delimiters && std::strchr(delimiters, *cursor)) {
      if (len == 0 && !full) {
        std::memcpy(out, cursor, n);
        cursor += n;
      }
      return out;
    }
    if (!full && len + n <= kTokenSize - 1) {
      std::memcpy(out + len, cursor, n);
      len += n;
    } else {
      full = true;
    }
    cursor += n;
  }
  return (len > 0) ? out : nullptr;
}

// Byte-wise tokenizer: leading delimiters are skipped; the delimiter that ends a token is skipped
// and reported through outDelimiter (0 at the end of the text).
const char* NextToken(const char* text, const char* delimiters, char* outDelimiter) {
  static const char* cursor = nullptr;
  static char out[kTokenSize];
  std::memset(out, 0, sizeof out);
  if (outDelimiter) *outDelimiter = 0;
  if (text) cursor = text;
  if (!cursor) return nullptr;
  auto isDelimiter = [&](char c) { return c != 0 && delimiters && std::strchr(delimiters, c); };
  while (isDelimiter(*cursor)) ++cursor;
  if (*cursor == 0) return nullptr;
  uint32_t len = 0;
  while (*cursor != 0 && !isDelimiter(*cursor)) {
    if (len < kTokenSize - 1) out[len++] = *cursor;
    ++cursor;
  }
  out[CharBoundaryPrefix(out, len)] = 0;
  if (*cursor != 0) {
    if (outDelimiter) *outDelimiter = *cursor;
    ++cursor;
  }
  return out;
}

int32_t ReadUntil(char* out, uint32_t outSize, const char* text, int32_t stop) {
  static const char* cursor = nullptr;
  if (text) cursor = text;
  uint32_t count = 0, written = 0;
  if (cursor) {
    const uint8_t hi = static_cast<uint8_t>((stop >> 8) & 0xFF), lo = static_cast<uint8_t>(stop & 0xFF);
    while (*cursor != 0) {
      if (stop < 256 ? Byte(cursor) == static_cast<uint8_t>(stop)
                     : (Byte(cursor) == hi && Byte(cursor + 1) == lo)) {
        break;
      }
      const uint32_t n = CharLength(cursor);
      if (out && written + n < outSize) {
        std::memcpy(out + written, cursor, n);
        written += n;
      }
      count += n;
      cursor += n;
    }
  }
  if (out && outSize) out[written] = 0;
  return static_cast<int32_t>(count);
}

// Sound-archive name order: lengths first, then bytes with A-Z folded to a-z (also inside two-byte
// characters, as the archives were written that way).
int CompareNoCase(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  const size_t la = std::strlen(a), lb = std::strlen(b);
  const size_t n = la < lb ? la : lb;
  for (size_t i = 0; i < n; ++i) {
    const int ca = FoldAscii(static_cast<uint8_t>(a[i])), cb = FoldAscii(static_cast<uint8_t>(b[i]));
    if (ca != cb) return ca - cb;
  }
  return static_cast<int>(la) - static_cast<int>(lb);
}

int32_t GetFolderWithSeparator(const char* path, char* out, uint32_t outSize) {
  int64_t last = -1;
  for (uint32_t i = 0; path[i] != 0; i += CharLength(path + i)) {
    if (i > 0 && path[i] == '\\') last = i;
  }
  if (last < 0 || outSize == 0) return 0;
  uint32_t n = static_cast<uint32_t>(last) + 1;
  if (n > outSize - 1) n = CharBoundaryPrefix(path, outSize - 1);
  std::memcpy(out, path, n);
  out[n] = 0;
  return 1;
}

int32_t StartsWithNoCase(const char* text, const char* prefix) {
  for (size_t i = 0; prefix[i] != 0; ++i) {
    const int d = FoldAscii(static_cast<uint8_t>(text[i])) - FoldAscii(static_cast<uint8_t>(prefix[i]));
    if (d != 0) return d;
  }
  return 0;
}

int32_t ContainsNoCase(const char* text, const char* pattern) {
  if (*pattern == 0) return 1;
  for (const char* p = text; *p != 0; ++p) {
    if (StartsWithNoCase(p, pattern) == 0) return 1;
  }
  return 0;
}

void ToUpperCopy(char* out, uint32_t outSize, const char* text) {
  if (outSize == 0) return;
  const uint32_t n = CharBoundaryPrefix(text, outSize - 1);
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<char>(UpperAscii(static_cast<uint8_t>(text[i])));
  out[n] = 0;
}

void ToLowerCopy(char* out, uint32_t outSize, const char* text) {
  if (outSize == 0) return;
  const uint32_t n = CharBoundaryPrefix(text, outSize - 1);
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<char>(FoldAscii(static_cast<uint8_t>(text[i])));
  out[n] = 0;
}

int32_t CompareUpperCase(const char* a, const char* b) {
  char ua[kTokenSize], ub[kTokenSize];
  ToUpperCopy(ua, sizeof ua, a);
  ToUpperCopy(ub, sizeof ub, b);
  const int d = std::strcmp(ua, ub);
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

const char* BlankString(int32_t n) {
  static char out[16];
  if (n < 0) n = 0;
  if (n > 15) n = 15;
  std::memset(out, ' ', static_cast<size_t>(n));
  out[n] = 0;
  return out;
}

void SetWindowTextF(plat::WindowHandle window, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  FormatCut(text, sizeof text, format, args);
  va_end(args);
  plat::SetWindowText(window, text);
}

void AppendLineToText(char* text, uint32_t textSize, const char* format, ...) {
  char line[260];
  va_list args;
  va_start(args, format);
  FormatCut(line, sizeof line, format, args);
  va_end(args);
  const size_t used = std::strlen(text);
  if (used + 1 >= textSize) return;
  char* end = text + used;
  const uint32_t room = textSize - static_cast<uint32_t>(used);
  CopyTextBounded(end, room, line);
  const size_t after = std::strlen(end);
  if (used + after + 2 < textSize) std::memcpy(end + after, "\r\n", 3);
}

// Splits a formatted path into drive ("X:"), folder (up to the last separator), name and extension
// (from the last '.' of the name), and joins drive + folder and name + extension.
void BuildPathRecord(PathRecord* record, PathRecord* out, const char* format, ...) {
  char path[1024];
  va_list args;
  va_start(args, format);
  FormatCut(path, sizeof path, format, args);
  va_end(args);
  std::memset(record, 0, sizeof *record);
  const char* p = path;
  if (p[0] != 0 && p[1] == ':') {
    record->drive[0] = p[0];
    record->drive[1] = ':';
    p += 2;
  }
  size_t folderEnd = 0;
  for (size_t i = 0; p[i] != 0; i += CharLength(p + i)) {
    if (p[i] == '\\' || p[i] == '/') folderEnd = i + 1;
  }
  const char* name = p + folderEnd;
  const char* dot = nullptr;
  for (const char* q = name; *q != 0; q += CharLength(q)) {
    if (*q == '.') dot = q;
  }
  const size_t nameLen = dot ? static_cast<size_t>(dot - name) : std::strlen(name);
  auto copyPart = [](char* target, size_t size, const char* from, size_t len) {
    if (len > size - 1) len = CharBoundaryPrefix(from, static_cast<uint32_t>(size - 1));
    std::memcpy(target, from, len);
    target[len] = 0;
  };
  copyPart(record->folder, sizeof record->folder, p, folderEnd);
  copyPart(record->name, sizeof record->name, name, nameLen);
  if (dot) copyPart(record->ext, sizeof record->ext, dot, std::strlen(dot));
  auto join = [](char* target, uint32_t size, const char* a, const char* b) {
    CopyTextBounded(target, size, a);
    const uint32_t used = static_cast<uint32_t>(std::strlen(target));
    CopyTextBounded(target + used, size - used, b);
  };
  join(record->directory, sizeof record->directory, record->drive, record->folder);
  join(record->fileName, sizeof record->fileName, record->name, record->ext);
  if (out) *out = *record;
}
