// Small helpers of the script machine: heap strings, float truncation, fixed fields, warnings.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/report.h"
#include "core/util.h"
#include "platform/text.h"
#include "script/vm_private.h"

// Copies text to the malloc heap or into fixed arrays, with null text taken as empty, and scans
// Shift-JIS text. Heap copies are the caller's to free and are null when malloc fails. Both
// scanners step over a double-byte character whole, so a trail byte is never read as a character
// or delimiter of its own.
char* DupBytes(const char* bytes, size_t n) {
  char* s = static_cast<char*>(std::malloc(n + 1));
  if (!s) return nullptr;
  if (n) std::memcpy(s, bytes, n);
  s[n] = '\0';
  return s;
}

char* DupString(const char* text) {
  if (!text) text = "";
  return DupBytes(text, std::strlen(text));
}

int32_t TruncToInt(float f) {
  // Negated so that NaN, which fails both comparisons, also lands here; converting it would be
  // undefined.
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(f);
}

bool CopyField(char* out, size_t outSize, const char* text) {
  if (!text) text = "";
  size_t n = std::strlen(text);
  bool whole = n < outSize;
  if (!whole) n = outSize - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  return whole;
}

void WarnDamagedFile(const char* name) {
  WarningBox(nullptr, SJIS("[%s] ファイルが壊れています"), name);
}

namespace {
bool LeadAt(const char* p, bool fullLeadSet) {
  return fullLeadSet ? IsCp932LeadByte(static_cast<uint8_t>(*p)) != 0 : IsSjisLeadByte(p) != 0;
}
}  // namespace

size_t SjisTextLength(const char* data, size_t size, bool fullLeadSet) {
  size_t i = 0;
  while (i < size && data[i] != '\0') {
    if (LeadAt(data + i, fullLeadSet)) {
      // A lead byte without its trail byte is left out of the length.
      if (i + 1 >= size || data[i + 1] == '\0') break;
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

size_t SjisRunEnd(const char* text, size_t len, size_t pos, const char* delims, bool fullLeadSet) {
  while (pos < len && !std::strchr(delims, text[pos])) {
    pos += LeadAt(text + pos, fullLeadSet) ? 2 : 1;
  }
  // A two-byte step from a lead byte in the last place passes len.
  return pos < len ? pos : len;
}
