// The message box drawn with Dear ImGui over the last frame, and its modal loop.
#include <imgui.h>

#include <array>
#include <string>

#include "platform/msgbox.h"
#include "platform/overlay_imgui.h"
#include "platform/signals.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

constexpr float kButtonWidth = 96.0f;
constexpr float kTextWrapWidth = 560.0f;
constexpr float kIconSize = 32.0f;
// A headless box (drawn only for tests of the box) gives up waiting after this many idle frames.
constexpr int kHeadlessIdleFrames = 300;

struct Buttons {
  std::array<int, 3> ids{};
  int count = 0;
  int escapeAnswer = 0;  // 0: Escape does nothing
};

Buttons ButtonsFor(uint32_t flags) {
  switch (flags & 0x0Fu) {
    case MB_OKCANCEL: return Buttons{{IDOK, IDCANCEL, 0}, 2, IDCANCEL};
    case 2: return Buttons{{3, 4, 5}, 3, 0};  // abort, retry, ignore
    case 3: return Buttons{{IDYES, IDNO, IDCANCEL}, 3, IDCANCEL};
    case MB_YESNO: return Buttons{{IDYES, IDNO, 0}, 2, IDNO};
    case 5: return Buttons{{4, IDCANCEL, 0}, 2, IDCANCEL};  // retry, cancel
    default: return Buttons{{IDOK, 0, 0}, 1, IDOK};
  }
}

const char* ButtonLabel(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "キャンセル";
    case 3: return "中止(A)";
    case 4: return "再試行(R)";
    case 5: return "無視(I)";
    case IDYES: return "はい(Y)";
    case IDNO: return "いいえ(N)";
    default: return "?";
  }
}

void DrawIcon(uint32_t flags) {
  uint32_t kind = flags & 0xF0u;
  ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kIconSize, kIconSize));
  if (kind == 0) return;
  ImU32 colour = IM_COL32(40, 100, 210, 255);
  const char* glyph = "i";
  if (kind == MB_ICONERROR) {
    colour = IM_COL32(200, 40, 40, 255);
    glyph = "x";
  } else if (kind == MB_ICONQUESTION) {
    glyph = "?";
  } else if (kind == MB_ICONWARNING) {
    colour = IM_COL32(230, 170, 20, 255);
    glyph = "!";
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImVec2 centre(pos.x + kIconSize * 0.5f, pos.y + kIconSize * 0.5f);
  draw->AddCircleFilled(centre, kIconSize * 0.5f, colour);
  ImVec2 size = ImGui::CalcTextSize(glyph);
  draw->AddText(ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), IM_COL32_WHITE, glyph);
}

// The key that chooses a button directly, as its label shows ("はい(Y)"), or none.
SDL_Scancode AccessKey(int id) {
  switch (id) {
    case IDYES: return SDL_SCANCODE_Y;
    case IDNO: return SDL_SCANCODE_N;
    case 3: return SDL_SCANCODE_A;
    case 4: return SDL_SCANCODE_R;
    case 5: return SDL_SCANCODE_I;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

// The keys of a desktop box: a button's letter chooses it, Escape answers No or Cancel, Tab and
// the arrows move the focus, Return and Space press the focused button. 0 while none is chosen.
int KeyboardAnswer(const Buttons& buttons, int* focus) {
  for (int i = 0; i < buttons.count; ++i) {
    SDL_Scancode key = AccessKey(buttons.ids[i]);
    if (key != SDL_SCANCODE_UNKNOWN && OverlayKeyPressed(key)) return buttons.ids[i];
  }
  if (buttons.escapeAnswer != 0 && OverlayKeyPressed(SDL_SCANCODE_ESCAPE)) return buttons.escapeAnswer;
  const bool back = OverlayKeyPressed(SDL_SCANCODE_LEFT) || OverlayKeyPressed(SDL_SCANCODE_UP) ||
                    (OverlayKeyPressed(SDL_SCANCODE_TAB) && ImGui::GetIO().KeyShift);
  const bool forward = OverlayKeyPressed(SDL_SCANCODE_RIGHT) || OverlayKeyPressed(SDL_SCANCODE_DOWN) ||
                       (OverlayKeyPressed(SDL_SCANCODE_TAB) && !ImGui::GetIO().KeyShift);
  if (back) *focus = (*focus + buttons.count - 1) % buttons.count;
  if (forward) *focus = (*focus + 1) % buttons.count;
  if (OverlayKeyPressed(SDL_SCANCODE_RETURN) || OverlayKeyPressed(SDL_SCANCODE_KP_ENTER) ||
      OverlayKeyPressed(SDL_SCANCODE_SPACE)) {
    return buttons.ids[*focus];
  }
  return 0;
}

// One frame of the box; returns the answer once a button is chosen. focus is the button that
// Return presses (the first at the start), drawn highlighted.
int DrawBox(const std::string& caption, const std::string& text, uint32_t flags, int* focus) {
  Buttons buttons = ButtonsFor(flags);
  ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  std::string title = caption + "###kv-message-box";
  if (!ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
  int answer = 0;
  if (ImGui::BeginPopupModal(title.c_str(), nullptr,
                             ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings)) {
    DrawIcon(flags);
    ImGui::SameLine();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + kTextWrapWidth);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::Spacing();
    const ImGuiStyle& style = ImGui::GetStyle();
    float rowWidth = buttons.count * kButtonWidth + (buttons.count - 1) * style.ItemSpacing.x;
    float start = (ImGui::GetWindowContentRegionMax().x - rowWidth) * 0.5f;
    if (start > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(start);
    for (int i = 0; i < buttons.count; ++i) {
      if (i > 0) ImGui::SameLine();
      const bool focused = i == *focus;
      if (focused) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonHovered));
      if (ImGui::Button(ButtonLabel(buttons.ids[i]), ImVec2(kButtonWidth, 0.0f))) answer = buttons.ids[i];
      if (focused) ImGui::PopStyleColor();
    }
    if (answer == 0) answer = KeyboardAnswer(buttons, focus);
    if (answer != 0) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  return answer;
}

}  // namespace

int RunMessageBoxOverlay(const std::string& caption, const std::string& text, uint32_t flags) {
  if (!gWs.real || !gWs.sdl || !OverlayReady()) return 0;
  if (gWs.real->minimised) SDL_RestoreWindow(gWs.sdl);
  OverlayRequireText(caption);
  OverlayRequireText(text);
  for (int id : {IDOK, IDCANCEL, 3, 4, 5, IDYES, IDNO}) OverlayRequireText(ButtonLabel(id));
  OverlaySetInteractive(true);
  int answer = 0, idle = 0, focus = 0;
  for (;;) {
    DeliverDueScriptedInput();
    PumpSdlEvents(PumpMode::kModal);
    if (!gWs.sdl) break;
    // An end request by signal takes the safe answer: the program then quits by its own path.
    if (QuitSignalPending()) {
      answer = DefaultAnswerFor(flags);
      break;
    }
    bool drawn = false;
    RepaintWindow([&] {
      // The windowed bar stays in its place under the box (the box holds the input).
      if (gWs.real && MenuBarHeightOf(gWs.real) > 0) DrawMenuBarOverlay(gWs.real->menu);
      answer = DrawBox(caption, text, flags, &focus);
      drawn = true;
    }, true);
    if (!drawn || answer != 0) break;
    NextPresentedFrame();  // the box's frame is shown: scripted input timed after it falls due
    if (SDL_WaitEventTimeout(nullptr, 16)) {
      idle = 0;
    } else if (IsHeadless() && ++idle > kHeadlessIdleFrames) {
      answer = DefaultAnswerFor(flags);
      break;
    }
  }
  OverlayCloseMenus();
  OverlaySetInteractive(false);
  return answer;
}

}  // namespace plat
