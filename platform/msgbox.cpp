// Message boxes: scripted answers first, then the box drawn over the game window, SDL's own box
// before the window exists, and in a headless run the safe answer.
#include "platform/msgbox.h"

#include <cstdio>

#include "platform/text.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

std::string ToUtf8(const char* bytes, CodePage codePage) {
  std::string_view v = bytes ? std::string_view(bytes) : std::string_view();
  return codePage == CodePage::kCp936 ? Cp936ToUtf8(v) : Cp932ToUtf8(v);
}

// SDL's box, for the time before the game window shows (and when the overlay cannot start).
int ShowSdlBox(const std::string& caption, const std::string& text, uint32_t flags) {
  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  uint32_t type = flags & 0x0Fu;
  if (type == MB_YESNO) {
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "はい(Y)"};
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "いいえ(N)"};
  } else if (type == MB_OKCANCEL) {
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "キャンセル"};
  } else {
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                        IDOK, "OK"};
  }
  Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
  if ((flags & 0xF0u) == MB_ICONERROR) kind = SDL_MESSAGEBOX_ERROR;
  if ((flags & 0xF0u) == MB_ICONWARNING) kind = SDL_MESSAGEBOX_WARNING;
  SDL_MessageBoxData data{};
  data.flags = kind;
  data.window = (gWs.sdl && gWs.real && gWs.real->visible) ? gWs.sdl : nullptr;
  data.title = caption.c_str();
  data.message = text.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0) return DefaultAnswerFor(flags);
  return pressed;
}

}  // namespace

int DefaultAnswerFor(uint32_t flags) {
  switch (flags & 0x0Fu) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;  // the safe answer to a question
    case 2: return 3;            // abort
    default: return IDCANCEL;    // OK/Cancel, Yes/No/Cancel, Retry/Cancel
  }
}

int MessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t flags, CodePage codePage) {
  std::string captionUtf8 = ToUtf8(caption, codePage);
  std::string textUtf8 = ToUtf8(text, codePage);
  int answer = 0;
  if (TakeScriptedAnswer(flags, &answer)) {
    LogMessageBox(captionUtf8, textUtf8, flags, answer);
    return answer;
  }
  bool headless = IsHeadless();
  if (headless && !InteractiveBoxesInHeadless()) {
    answer = DefaultAnswerFor(flags);
    std::fprintf(stderr, "message box [%s] %s -> %d\n", captionUtf8.c_str(), textUtf8.c_str(), answer);
    LogMessageBox(captionUtf8, textUtf8, flags, answer);
    return answer;
  }
  if ((flags & MB_SETFOREGROUND) && gWs.real) SetForegroundWindow(LiveWindow(owner) ? owner : gWs.real);
  // The box shows in the game window once it is on screen; before that, SDL's own box.
  if (gWs.real && gWs.real->visible) answer = RunMessageBoxOverlay(captionUtf8, textUtf8, flags);
  if (answer == 0) answer = headless ? DefaultAnswerFor(flags) : ShowSdlBox(captionUtf8, textUtf8, flags);
  LogMessageBox(captionUtf8, textUtf8, flags, answer);
  return answer;
}

}  // namespace plat
