// Warning box, general message box and debugger output: how every subsystem reports problems.
//
// Texts are formatted once, printf-style, into a 512-byte buffer (at most 511 bytes, cut back to a
// character boundary so that a Shift-JIS pair is never split) and shown unchanged, so a '%' inside
// an inserted name is shown literally. Boxes are raised on the main thread only; a warning raised on
// another thread becomes a debug line. DebugLog may be called from any thread.
#pragma once
#include <cstdarg>
#include <cstdint>
#include "platform/menu.h"
#include "platform/window.h"

void SetMessageBoxOwner(plat::WindowHandle window);
plat::WindowHandle GetMessageBoxOwner();
void SetStartupFlag(int32_t value);
int32_t GetStartupFlag();

// The button pressed (plat::IDYES 6, plat::IDNO 7, plat::IDOK 1); owner null = the default owner.
int ShowMessageBox(plat::WindowHandle owner, uint32_t flags, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The same for a caption and text stored in another code page (the GBK quit question).
int ShowMessageBoxInCodePage(plat::WindowHandle owner, uint32_t flags, plat::CodePage codePage, const char* caption,
                             const char* format, ...) __attribute__((format(printf, 5, 6)));
// Formats into out (size bytes) the way the boxes do: cut back to a character boundary.
void FormatReportText(char* out, uint32_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// OK box captioned "警告".
void WarningBox(plat::WindowHandle owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWin32Error(uint32_t errorCode);

// The diagnostic hook of the archive and sound layers; it does nothing (NoOpDebugHook).
using DebugHookFn = void (*)(const char* format, ...);
extern DebugHookFn gDebugHook;
void NoOpDebugHook(const char* format, ...);
