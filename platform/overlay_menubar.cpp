// The menu bar drawn with Dear ImGui: labels, check marks, greyed items, separators, sub-menus
// and the right-justified help menu; and the modal loop that runs while a menu is open.
#include <imgui.h>

#include <string>

#include "platform/overlay_imgui.h"
#include "platform/signals.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

constexpr uintptr_t kMfHilite = 0x0080;
// A headless run has nobody to close a menu: it closes after this many frames without input.
constexpr int kHeadlessIdleFrames = 120;

// "&File" shows as "File" ("&&" is a literal '&'); text after a tab is the shortcut column.
void SplitLabel(const std::string& raw, std::string* label, std::string* shortcut) {
  label->clear();
  shortcut->clear();
  std::string* out = label;
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\t' && out == label) {
      out = shortcut;
      continue;
    }
    if (c == '&') {
      if (i + 1 < raw.size() && raw[i + 1] == '&') {
        out->push_back('&');
        ++i;
      }
      continue;
    }
    out->push_back(c);
  }
  OverlayRequireText(*label);
  OverlayRequireText(*shortcut);
}

bool Enabled(uint32_t flags) { return (flags & (MF_GRAYED | MF_DISABLED)) == 0; }

void DrawItems(Menu* menu, MenuBarResult* result) {
  int count = MenuItemCount(menu);
  std::string label, shortcut;
  for (int i = 0; i < count; ++i) {
    MenuItemView item = MenuItemAt(menu, i);
    ImGui::PushID(i);
    if (item.flags & MF_SEPARATOR) {
      ImGui::Separator();
    } else {
      SplitLabel(*item.labelUtf8, &label, &shortcut);
      if (item.flags & MF_POPUP) {
        if (item.sub && ImGui::BeginMenu(label.c_str(), Enabled(item.flags))) {
          DrawItems(item.sub, result);
          ImGui::EndMenu();
        }
      } else if (ImGui::MenuItem(label.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(),
                                 (item.flags & MF_CHECKED) != 0, Enabled(item.flags))) {
        result->chosenId = item.id;
      }
    }
    ImGui::PopID();
  }
}

float TopLevelWidth(const std::string& label) {
  const ImGuiStyle& style = ImGui::GetStyle();
  return ImGui::CalcTextSize(label.c_str(), nullptr, true).x + style.ItemSpacing.x * 2.0f;
}

}  // namespace

void RequireMenuBarText(const Menu* menu) {
  if (!IsLiveMenu(menu)) return;
  int count = MenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MenuItemView item = MenuItemAt(menu, i);
    if (item.flags & MF_SEPARATOR) continue;
    // '&' and the tab are plain ASCII: the raw label needs the same glyphs as the shown one.
    if (item.labelUtf8) OverlayRequireText(*item.labelUtf8);
    if ((item.flags & MF_POPUP) && item.sub) RequireMenuBarText(item.sub);
  }
}

MenuBarResult DrawMenuBarOverlay(Menu* menu) {
  MenuBarResult result;
  if (!IsLiveMenu(menu) || !ImGui::BeginMainMenuBar()) return result;
  int count = MenuItemCount(menu);
  int helpFrom = count;
  for (int i = 0; i < count; ++i) {
    if (MenuItemAt(menu, i).flags & MF_HELP) {
      helpFrom = i;
      break;
    }
  }
  std::string label, shortcut;
  for (int i = 0; i < count; ++i) {
    MenuItemView item = MenuItemAt(menu, i);
    if (i == helpFrom) {
      // The help menu and what follows it sit at the right end of the bar.
      float width = 0.0f;
      for (int k = i; k < count; ++k) {
        MenuItemView rest = MenuItemAt(menu, k);
        if (rest.flags & MF_SEPARATOR) continue;
        SplitLabel(*rest.labelUtf8, &label, &shortcut);
        width += TopLevelWidth(label);
      }
      float x = ImGui::GetWindowWidth() - width;
      if (x > ImGui::GetCursorPosX()) ImGui::SetCursorPosX(x);
    }
    if (item.flags & MF_SEPARATOR) continue;
    ImGui::PushID(i);
    SplitLabel(*item.labelUtf8, &label, &shortcut);
    if (item.flags & MF_POPUP) {
      if (item.sub && ImGui::BeginMenu(label.c_str(), Enabled(item.flags))) {
        result.openIndex = i;
        DrawItems(item.sub, &result);
        ImGui::EndMenu();
      }
    } else if (ImGui::MenuItem(label.c_str(), nullptr, (item.flags & MF_CHECKED) != 0, Enabled(item.flags))) {
      result.chosenId = item.id;
    }
    ImGui::PopID();
  }
  ImGui::EndMainMenuBar();
  return result;
}

void RunMenuLoop(Window* target) {
  Menu* menu = target ? target->menu : nullptr;
  if (!IsLiveMenu(menu) || !gWs.sdl || !OverlayReady()) return;
  OverlaySetInteractive(true);
  int lastOpen = -1, frames = 0, idle = 0;
  for (;;) {
    bool escape = PumpSdlEvents(PumpMode::kModal);
    if (!LiveWindow(target) || !gWs.sdl || !IsLiveMenu(target->menu)) break;
    MenuBarResult r;
    bool drawn = false;
    RepaintWindow([&] {
      r = DrawMenuBarOverlay(menu);
      drawn = true;
    }, true);
    if (!drawn) break;
    if (r.openIndex >= 0 && r.openIndex != lastOpen) {
      // A menu opened: the program clears its input, as the desktop's menu loop would make it.
      SendMessage(target, WM_MENUSELECT, (static_cast<uintptr_t>(MF_POPUP | kMfHilite) << 16) |
                  static_cast<uintptr_t>(r.openIndex), reinterpret_cast<intptr_t>(menu));
    }
    lastOpen = r.openIndex;
    if (r.chosenId != 0) {
      PostMessage(target, WM_COMMAND, r.chosenId, 0);
      break;
    }
    // An end request by signal closes the menu: the program quits by its own path.
    if (escape || QuitSignalPending() || (++frames >= 3 && r.openIndex < 0)) break;
    if (!IsHeadless() && !gWs.focus) break;  // another program took the focus
    if (SDL_WaitEventTimeout(nullptr, 16)) {
      idle = 0;
    } else if (IsHeadless() && ++idle > kHeadlessIdleFrames) {
      break;
    }
  }
  OverlayCloseMenus();
  OverlaySetInteractive(false);
  // The menu closed.
  if (LiveWindow(target)) SendMessage(target, WM_MENUSELECT, 0xFFFF0000u, 0);
}

}  // namespace plat
