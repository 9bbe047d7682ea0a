// Warning box, general message box and debugger output.
#include <cstdio>
#include <string>

#include "core/report.h"
#include "core/util.h"
#include "platform/debug.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/thread.h"

// Turns printf-style reports into bounded text and sends it to a message box or to the debugger
// output. The variadic functions format through FormatReportText into a local buffer; the boxes
// then meet in ShowBox, which falls back to the stored owner window. WarningBox goes through
// DebugLog instead when it is called off the main thread.
DebugHookFn gDebugHook = NoOpDebugHook;

namespace {
constexpr uint32_t kReportSize = 512;  // 511 bytes of text and the terminator
plat::WindowHandle gMessageBoxOwner = nullptr;
int32_t gStartupFlag = 0;
}  // namespace

void SetMessageBoxOwner(plat::WindowHandle window) { gMessageBoxOwner = window; }
plat::WindowHandle GetMessageBoxOwner() { return gMessageBoxOwner; }
void SetStartupFlag(int32_t value) { gStartupFlag = value; }
int32_t GetStartupFlag() { return gStartupFlag; }

void NoOpDebugHook(const char*, ...) {}

// Formatted whole first, so that the cut sees the real trail byte of a pair standing at the limit.
void FormatReportText(char* out, uint32_t size, const char* format, va_list args) {
  // vsnprintf uses up the va_list it is given, so the measuring pass runs on a copy and args is
  // still unread for the second pass.
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  // A formatting error (negative) and an empty result (0) both give an empty string; with size 0,
  // out is not touched.
  if (n <= 0) {
    if (size) out[0] = 0;
    return;
  }
  // n leaves out the terminator: a 600-byte text needs 601 bytes here, and a 512-byte out then
  // receives at most 511 of them.
  std::string full(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(full.data(), full.size(), format, args);
  CopyTextBounded(out, size, full.c_str());
}

namespace {
// A null owner means the default one; if that is unset too, the box gets a null owner.
int ShowBox(plat::WindowHandle owner, uint32_t flags, plat::CodePage codePage, const char* caption, const char* text) {
  return plat::MessageBox(owner ? owner : gMessageBoxOwner, text, caption, flags | plat::MB_SETFOREGROUND, codePage);
}
}  // namespace

int ShowMessageBox(plat::WindowHandle owner, uint32_t flags, const char* caption, const char* format, ...) {
  char text[kReportSize];
  va_list args;
  va_start(args, format);
  FormatReportText(text, sizeof text, format, args);
  va_end(args);
  return ShowBox(owner, flags, plat::CodePage::kCp932, caption, text);
}

int ShowMessageBoxInCodePage(plat::WindowHandle owner, uint32_t flags, plat::CodePage codePage, const char* caption,
                             const char* format, ...) {
  char text[kReportSize];
  va_list args;
  va_start(args, format);
  FormatReportText(text, sizeof text, format, args);
  va_end(args);
  return ShowBox(owner, flags, codePage, caption, text);
}

void WarningBox(plat::WindowHandle owner, const char* format, ...) {
  char text[kReportSize];
  va_list args;
  va_start(args, format);
  FormatReportText(text, sizeof text, format, args);
  va_end(args);
  if (!plat::IsMainThread()) {
    // The finished text goes in as a %s argument, so a '%' inside it is not read as a format
    // again.
    DebugLog("%s: %s\n", SJIS("警告"), text);
    return;
  }
  ShowBox(owner, plat::MB_OK, plat::CodePage::kCp932, SJIS("警告"), text);
}

void DebugLog(const char* format, ...) {
  char text[kReportSize];
  va_list args;
  va_start(args, format);
  FormatReportText(text, sizeof text, format, args);
  va_end(args);
  plat::DebugOutput(text);
}

// The system's texts for the error codes this program meets.
void LogWin32Error(uint32_t errorCode) {
  const char* text = nullptr;
  switch (errorCode) {
    case 0: text = "The operation completed successfully."; break;
    case 2: text = "The system cannot find the file specified."; break;
    case 3: text = "The system cannot find the path specified."; break;
    case 5: text = "Access is denied."; break;
    case 183: text = "Cannot create a file when that file already exists."; break;
    case 234: text = "More data is available."; break;
    default: break;
  }
  // Codes outside the table are logged by number: 87 gives "err:error 87".
  if (text) {
    DebugLog("err:%s\n", text);
  } else {
    DebugLog("err:error %u\n", errorCode);
  }
}
