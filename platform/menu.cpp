// The retained menu model: menus of items, separators and sub-menus with check and grey states,
// found by command id anywhere in the tree or by position, and the menu resources of the classes.
#include "platform/menu.h"

#include <array>
#include <vector>

#include "platform/text.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// Keeps menus in a fixed pool, gMenus, and hands out the addresses of its slots as handles, so
// IsLiveMenu can check a handle by address before it is used. Items refer to sub-menus by such
// addresses, which makes the menus trees. Lookups and edits of single items go through FindItem,
// and new items are made by MakeItem. A second table maps resource numbers to functions that build
// a menu on request. The drawing code reads the model through MenuItemCount and MenuItemAt.
struct Item {
  uint32_t flags = 0;  // MF_* bits: string, separator, popup, checked, greyed, help
  uint32_t id = 0;
  Menu* sub = nullptr;
  std::string label;      // stored bytes in their code page
  std::string labelUtf8;  // for drawing
  CodePage codePage = CodePage::kCp932;
};

constexpr uint32_t kStateBits = MF_CHECKED | MF_GRAYED | MF_DISABLED;
constexpr int kMaxMenus = 128;
constexpr int kMaxMenuResources = 8;

}  // namespace

struct Menu {
  bool used = false;
  std::vector<Item> items;
};

namespace {

// A handle is good only until its menu is destroyed: CreateMenu reuses the slot, and the old
// address then names the new menu.
std::array<Menu, kMaxMenus> gMenus;

struct MenuResource {
  int resource = 0;
  std::function<MenuHandle()> build;
};
std::array<MenuResource, kMaxMenuResources> gMenuResources;

std::string ToUtf8(const std::string& bytes, CodePage codePage) {
  return codePage == CodePage::kCp936 ? Cp936ToUtf8(bytes) : Cp932ToUtf8(bytes);
}

// Sets both copies of the text together so that they cannot drift apart; a null label becomes an
// empty one.
void SetLabel(Item* item, const char* label, CodePage codePage) {
  item->label = label ? label : "";
  item->codePage = codePage;
  item->labelUtf8 = ToUtf8(item->label, codePage);
}

Item MakeItem(uint32_t flags, uintptr_t idOrSubMenu, const char* label, CodePage codePage) {
  Item item;
  // Lookup bits are dropped here, so ModifyMenu and InsertMenu can pass one flags word for both
  // finding and making: 0x0408 (by position, checked) is stored as 0x0008.
  item.flags = flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_HELP);
  if (flags & MF_SEPARATOR) {
    // A separator keeps no states, id or label, whatever the caller passed.
    item.flags = MF_SEPARATOR | (flags & MF_HELP);
    return item;
  }
  if (flags & MF_POPUP) {
    item.sub = reinterpret_cast<Menu*>(idOrSubMenu);
    if (!IsLiveMenu(item.sub)) item.sub = nullptr;
  } else {
    // Ids are cut to 16 bits on storing, while FindItem compares the full value: an item added as
    // 0x12345 is found as 0x2345.
    item.id = static_cast<uint32_t>(idOrSubMenu & 0xFFFFu);
  }
  SetLabel(&item, label, codePage);
  return item;
}

// Finds an item by command id (depth first through the sub-menus) or by position in `menu`.
Item* FindItem(Menu* menu, uint32_t idOrPosition, uint32_t flags, Menu** owner = nullptr, size_t* index = nullptr) {
  if (!IsLiveMenu(menu)) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (idOrPosition >= menu->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = idOrPosition;
    return &menu->items[idOrPosition];
  }
  // A sub-menu is searched before the items after it, and the first match wins when an id occurs
  // twice. Pop-ups and separators never match by id, only by position. The owner and index outputs
  // are written only on a match.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    Item& item = menu->items[i];
    if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == idOrPosition) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &item;
    }
    if ((item.flags & MF_POPUP) && item.sub && item.sub != menu) {
      if (Item* found = FindItem(item.sub, idOrPosition, flags, owner, index)) return found;
    }
  }
  return nullptr;
}

}  // namespace

bool IsLiveMenu(const Menu* menu) {
  // Only addresses are compared, so null or a foreign pointer gives false without being
  // dereferenced.
  for (const Menu& m : gMenus) {
    if (&m == menu) return m.used;
  }
  return false;
}

MenuHandle CreateMenu() {
  for (Menu& m : gMenus) {
    if (!m.used) {
      m.used = true;
      m.items.clear();
      return &m;
    }
  }
  return nullptr;
}

void DestroyMenu(MenuHandle menu) {
  if (!IsLiveMenu(menu)) return;
  // The slot is marked free and its items are moved out before the sub-menus are destroyed. A
  // sub-menu that leads back here then stops at the IsLiveMenu test, and the loop walks a list
  // nothing else can change.
  menu->used = false;
  std::vector<Item> items;
  items.swap(menu->items);
  for (Item& item : items) {
    if (item.sub) DestroyMenu(item.sub);
  }
}

void DestroyMenuIfUnused(Menu* menu) {
  if (!IsLiveMenu(menu)) return;
  for (const Window& w : gWindows) {
    // A window still marked used with this menu attached keeps it alive, so the caller must detach
    // it first.
    if (w.used && w.menu == menu) return;
  }
  DestroyMenu(menu);
}

bool AppendMenu(MenuHandle menu, uint32_t flags, uintptr_t idOrSubMenu, const char* label, CodePage codePage) {
  if (!IsLiveMenu(menu)) return false;
  // Refused here because MakeItem would turn a dead sub-menu into a pop-up item with none.
  if ((flags & MF_POPUP) && !IsLiveMenu(reinterpret_cast<Menu*>(idOrSubMenu))) return false;
  menu->items.push_back(MakeItem(flags, idOrSubMenu, label, codePage));
  return true;
}

uint32_t CheckMenuItem(MenuHandle menu, uint32_t id, uint32_t flags) {
  Item* item = FindItem(menu, id, flags);
  if (!item) return kMenuItemNotFound;
  uint32_t old = item->flags & MF_CHECKED;
  // Other bits stay: with an item at 0x0009, flags of 0x0400 return 0x0008 and leave 0x0001.
  item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return old;
}

uint32_t EnableMenuItem(MenuHandle menu, uint32_t id, uint32_t flags) {
  Item* item = FindItem(menu, id, flags);
  if (!item) return kMenuItemNotFound;
  uint32_t old = item->flags & (MF_GRAYED | MF_DISABLED);
  // MF_ENABLED is zero, so passing it clears both bits.
  item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return old;
}

uint32_t GetMenuState(MenuHandle menu, uint32_t id, uint32_t flags) {
  Item* item = FindItem(menu, id, flags);
  if (!item) return kMenuItemNotFound;
  return item->flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_HELP);
}

bool ModifyMenu(MenuHandle menu, uint32_t id, uint32_t flags, uintptr_t newId, const char* label, CodePage codePage) {
  Item* item = FindItem(menu, id, flags);
  if (!item) return false;
  if ((flags & MF_POPUP) && !IsLiveMenu(reinterpret_cast<Menu*>(newId))) return false;
  // The item is replaced as given, its states included.
  *item = MakeItem(flags, newId, label, codePage);
  return true;
}

bool InsertMenu(MenuHandle menu, uint32_t position, uint32_t flags, uintptr_t newId, const char* label,
                CodePage codePage) {
  if (!IsLiveMenu(menu)) return false;
  if ((flags & MF_POPUP) && !IsLiveMenu(reinterpret_cast<Menu*>(newId))) return false;
  Menu* target = menu;
  // Used as it stands when a position lies past the end: with three items, position 1 gives index
  // 1 and position 5 gives 3. By command id, FindItem overwrites both target and index, and target
  // may be a nested sub-menu.
  size_t index = menu->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end appends, as 0xFFFFFFFF does on the desktop.
    if (position < menu->items.size()) index = position;
  } else if (!FindItem(menu, position, flags, &target, &index)) {
    return false;
  }
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index),
                       MakeItem(flags, newId, label, codePage));
  return true;
}

bool DeleteMenu(MenuHandle menu, uint32_t id, uint32_t flags) {
  Menu* owner = nullptr;
  size_t index = 0;
  if (!FindItem(menu, id, flags, &owner, &index)) return false;
  // Read before the erase, which destroys the item holding the pointer.
  Menu* sub = owner->items[index].sub;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub) DestroyMenu(sub);
  return true;
}

std::string GetMenuLabel(MenuHandle menu, uint32_t id) {
  // By command id, so the label of a pop-up item can be had only through GetMenuLabelAt.
  Item* item = FindItem(menu, id, MF_BYCOMMAND);
  return item ? item->label : std::string();
}

std::string GetMenuLabelAt(MenuHandle menu, uint32_t position) {
  Item* item = FindItem(menu, position, MF_BYPOSITION);
  return item ? item->label : std::string();
}

MenuHandle GetSubMenu(MenuHandle menu, int position) {
  if (position < 0) return nullptr;
  Item* item = FindItem(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  return item && (item->flags & MF_POPUP) ? item->sub : nullptr;
}

int GetMenuItemCount(MenuHandle menu) { return IsLiveMenu(menu) ? static_cast<int>(menu->items.size()) : -1; }

uint32_t GetMenuItemID(MenuHandle menu, int position) {
  if (position < 0) return kMenuItemNotFound;
  Item* item = FindItem(menu, static_cast<uint32_t>(position), MF_BYPOSITION);
  if (!item || (item->flags & MF_POPUP)) return kMenuItemNotFound;
  // A separator answers 0, unlike a pop-up or a bad position, which answer kMenuItemNotFound.
  return item->flags & MF_SEPARATOR ? 0 : item->id;
}

void SetMenuResource(int resource, std::function<MenuHandle()> build) {
  // An existing entry is replaced first, so a number has one builder at most. An empty function
  // passed here frees the entry, as a slot without a builder counts as free.
  for (MenuResource& r : gMenuResources) {
    if (r.build && r.resource == resource) {
      r.build = std::move(build);
      return;
    }
  }
  for (MenuResource& r : gMenuResources) {
    if (!r.build) {
      r.resource = resource;
      r.build = std::move(build);
      return;
    }
  }
}

MenuHandle BuildMenuResource(int resource) {
  for (MenuResource& r : gMenuResources) {
    // The builder runs on every call; nothing is cached.
    if (r.build && r.resource == resource) return r.build();
  }
  return nullptr;
}

// Gives 0 for a dead menu, where GetMenuItemCount gives -1, so drawing loops simply do nothing.
int MenuItemCount(const Menu* menu) { return IsLiveMenu(menu) ? static_cast<int>(menu->items.size()) : 0; }

// Nothing is checked: the menu must be live and the position below MenuItemCount. The view points
// at the item's own label, so it must not be kept across a change to the menu.
MenuItemView MenuItemAt(const Menu* menu, int position) {
  const Item& item = menu->items[static_cast<size_t>(position)];
  return MenuItemView{item.flags, item.id, item.sub, &item.labelUtf8};
}

}  // namespace plat
