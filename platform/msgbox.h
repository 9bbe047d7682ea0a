// Message boxes (MessageBox): OK or Yes/No with an icon, modal over the game window.
//
// While a box is open the layer shows the last presented frame with the box drawn on top (Dear
// ImGui, a Japanese font found with fontconfig) and pumps events in a nested loop; the program's
// frame tick never runs meanwhile. Before the window is on screen, SDL's own message box is used;
// headless, the safe answer is taken at once (IDOK for OK boxes, IDNO for Yes/No, IDCANCEL where
// there is a Cancel button). The keys are a desktop box's: Y and N choose はい(Y) and いいえ(N),
// Escape answers No or Cancel (an OK box: OK), Tab and the arrow keys move the focus (the first
// button has it at the start), Return and Space press the focused button. An end request by
// signal (signals.h) closes an open box with the safe answer.
// Caption and text are bytes in the given code page. Results: IDOK 1, IDYES 6, IDNO 7.
// Scripted answers (testhooks.h) replace the interaction in tests and headless runs; every box
// shown is logged there. Main thread only.
#pragma once
#include <cstdint>
#include "platform/menu.h"
#include "platform/window.h"

namespace plat {

constexpr uint32_t MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_YESNO = 0x0004,
                   MB_ICONERROR = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONWARNING = 0x0030,
                   MB_ICONINFORMATION = 0x0040, MB_SETFOREGROUND = 0x00010000;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags,
               CodePage codePage = CodePage::kCp932);

}  // namespace plat
