// The command line: blank-separated tokens, token 2 the start script and token 4 its start label.
#include <cstring>

#include "app/shell.h"
#include "core/util.h"

namespace {

// Past the next blank, or to the end of the line.
const char* SkipToken(const char* p) {
  while (*p != 0 && *p != ' ') ++p;
  return *p == ' ' ? p + 1 : p;
}

// Copies a token up to the next blank into out, at most size - 1 bytes and never half of a
// two-byte character; the rest of an over-long token is skipped. With dotEnds, a '.' is stored as
// the terminator (the bytes after it are kept but not seen). Returns the position after the
// blank, or the end of the line.
const char* CopyToken(const char* p, char* out, uint32_t size, bool dotEnds) {
  uint32_t n = 0;
  bool full = false;
  while (*p != 0 && *p != ' ') {
    const uint32_t len = (IsCp932LeadByte(static_cast<uint8_t>(*p)) && p[1] != 0 && p[1] != ' ') ? 2 : 1;
    if (!full && n + len <= size - 1) {
      for (uint32_t k = 0; k < len; ++k) out[n + k] = (dotEnds && p[k] == '.') ? 0 : p[k];
      n += len;
    } else {
      full = true;
    }
    p += len;
  }
  out[n] = 0;
  return *p == ' ' ? p + 1 : p;
}

}  // namespace

void ParseCommandLine(const char* commandLine) {
  const char* p = commandLine ? commandLine : "";
  p = SkipToken(p);
  if (*p == 0) return;
  const char* afterName = CopyToken(p, gCurrentScriptName, sizeof gCurrentScriptName, true);
  if (afterName[-1] != ' ') return;  // the line ended inside token 2
  p = SkipToken(afterName);
  if (*p == 0) return;
  CopyToken(p, gStartLabel, sizeof gStartLabel, false);
}
