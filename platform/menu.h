// Menus: a retained model of the window's menu bar, drawn with Dear ImGui in the game window.
//
// A menu holds items (command id, CP932 label, checked, greyed), separators and pop-up sub-menus;
// a top-level item may be right-justified (the help menu). Labels stay CP932 in the model and are
// converted for drawing only (a label stored in CP936 is marked so). Opening a menu sends
// WM_MENUSELECT to the window; choosing an item posts WM_COMMAND with the item's id.
// The model of menu resource 104 is built by the shell (it owns the labels); the layer offers the
// operations below. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "platform/window.h"

namespace plat {

constexpr uint32_t MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_ENABLED = 0x0000,
                   MF_GRAYED = 0x0001, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000,
                   MF_CHECKED = 0x0008, MF_STRING = 0x0000, MF_SEPARATOR = 0x0800,
                   MF_POPUP = 0x0010, MF_HELP = 0x4000;
constexpr uint32_t kMenuItemNotFound = 0xFFFFFFFFu;

enum class CodePage { kCp932, kCp936 };

MenuHandle CreateMenu();
void DestroyMenu(MenuHandle menu);
// Appends an item (MF_STRING with an id), a separator (MF_SEPARATOR) or a sub-menu (MF_POPUP with
// the sub-menu as id); MF_HELP right-justifies a top-level item.
bool AppendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrSubMenu, const char* label,
                CodePage codePage = CodePage::kCp932);
// The previous state (MF_CHECKED / MF_GRAYED bits), or kMenuItemNotFound. Items are found by
// command id anywhere in the tree.
uint32_t CheckMenuItem(MenuHandle menu, uint32_t id, uint32_t flags);
uint32_t EnableMenuItem(MenuHandle menu, uint32_t id, uint32_t flags);
uint32_t GetMenuState(MenuHandle menu, uint32_t id, uint32_t flags);
bool ModifyMenu(MenuHandle menu, uint32_t id, uint32_t flags, uintptr_t newId, const char* label,
                CodePage codePage = CodePage::kCp932);
// Inserts before the item at a position (MF_BYPOSITION; past the end appends) or before the item
// with a command id, in whichever sub-menu that item is.
bool InsertMenu(MenuHandle menu, uint32_t position, uint32_t flags, uintptr_t newId, const char* label,
                CodePage codePage = CodePage::kCp932);
bool DeleteMenu(MenuHandle menu, uint32_t id, uint32_t flags);  // a sub-menu goes with its item
// The item's label in its stored bytes; empty when not found.
std::string GetMenuLabel(MenuHandle menu, uint32_t id);
std::string GetMenuLabelAt(MenuHandle menu, uint32_t position);
MenuHandle GetSubMenu(MenuHandle menu, int position);  // null unless a sub-menu item
int GetMenuItemCount(MenuHandle menu);                 // -1 for no menu
uint32_t GetMenuItemID(MenuHandle menu, int position); // kMenuItemNotFound for a sub-menu
// Registers the menu that CreateWindow attaches for a class's menu resource number (built anew for
// every window that takes the class menu). A window's menu is destroyed with the last window that
// has it attached.
void SetMenuResource(int resource, std::function<MenuHandle()> build);

}  // namespace plat
