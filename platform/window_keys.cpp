// Virtual-key codes: SDL keys mapped to the program's key numbers, and the key state that
// GetAsyncKeyState and GetKeyboardState report.
#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// Translates keys in both directions, by arithmetic for letters, digits and F1 to F12 and by the
// first match in a table for the rest, and tracks which keys are held. SetKeyDown feeds presses
// and releases into gKeys, and IsKeyDown, GetAsyncKeyState and GetKeyboardState read them back
// under the same key numbers. Number 0 stands for no key: an unmapped SDL key yields it, and the
// state functions ignore it or report it as up.
struct KeyMapping {
  SDL_Keycode sdl;
  int vk;
};

// Keys other than letters, digits and function keys (those are computed).
constexpr KeyMapping kKeyMap[] = {
    {SDLK_BACKSPACE, VK_BACK},    {SDLK_TAB, VK_TAB},          {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},   {SDLK_ESCAPE, VK_ESCAPE},    {SDLK_SPACE, VK_SPACE},
    {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},    {SDLK_END, VK_END},
    {SDLK_HOME, VK_HOME},         {SDLK_LEFT, VK_LEFT},        {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},       {SDLK_DOWN, VK_DOWN},        {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},     {SDLK_LSHIFT, 0xA0},         {SDLK_RSHIFT, 0xA1},
    {SDLK_LCTRL, 0xA2},           {SDLK_RCTRL, 0xA3},          {SDLK_LALT, 0xA4},
    {SDLK_RALT, 0xA5},            {SDLK_PAUSE, 0x13},          {SDLK_CAPSLOCK, 0x14},
    {SDLK_PRINTSCREEN, 0x2C},     {SDLK_LGUI, 0x5B},           {SDLK_RGUI, 0x5C},
    {SDLK_APPLICATION, 0x5D},     {SDLK_KP_0, 0x60},           {SDLK_KP_1, 0x61},
    {SDLK_KP_2, 0x62},            {SDLK_KP_3, 0x63},           {SDLK_KP_4, 0x64},
    {SDLK_KP_5, 0x65},            {SDLK_KP_6, 0x66},           {SDLK_KP_7, 0x67},
    {SDLK_KP_8, 0x68},            {SDLK_KP_9, 0x69},           {SDLK_KP_MULTIPLY, 0x6A},
    {SDLK_KP_PLUS, 0x6B},         {SDLK_KP_MINUS, 0x6D},       {SDLK_KP_PERIOD, 0x6E},
    {SDLK_KP_DIVIDE, 0x6F},       {SDLK_NUMLOCKCLEAR, 0x90},   {SDLK_SCROLLLOCK, 0x91},
    {SDLK_SEMICOLON, 0xBA},       {SDLK_EQUALS, 0xBB},         {SDLK_COMMA, 0xBC},
    {SDLK_MINUS, 0xBD},           {SDLK_PERIOD, 0xBE},         {SDLK_SLASH, 0xBF},
    {SDLK_BACKQUOTE, 0xC0},       {SDLK_LEFTBRACKET, 0xDB},    {SDLK_BACKSLASH, 0xDC},
    {SDLK_RIGHTBRACKET, 0xDD},    {SDLK_QUOTE, 0xDE},
};

// Searched ahead of kKeyMap while NumLock is off, because kKeyMap lists these same keys under
// their digit codes.
constexpr KeyMapping kKeypadWithoutNumLock[] = {
    {SDLK_KP_0, VK_INSERT}, {SDLK_KP_1, VK_END},   {SDLK_KP_2, VK_DOWN}, {SDLK_KP_3, VK_NEXT},
    {SDLK_KP_4, VK_LEFT},   {SDLK_KP_5, 0x0C},     {SDLK_KP_6, VK_RIGHT}, {SDLK_KP_7, VK_HOME},
    {SDLK_KP_8, VK_UP},     {SDLK_KP_9, VK_PRIOR}, {SDLK_KP_PERIOD, VK_DELETE},
};

constexpr int kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
              kVkLMenu = 0xA4, kVkRMenu = 0xA5;

struct KeyState {
  std::array<bool, 256> down{};
  // Set by a new press and cleared when GetAsyncKeyState reads it, so it outlasts the key's
  // release.
  std::array<bool, 256> pressedSinceQuery{};
  // Flips on each new press, for ordinary keys as well as lock keys.
  std::array<bool, 256> toggled{};
};
KeyState gKeys;

void SetOne(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  // Only a change from up to down counts, so repeated key-downs of a held key leave both flags
  // alone.
  if (down && !gKeys.down[vk]) {
    gKeys.pressedSinceQuery[vk] = true;
    gKeys.toggled[vk] = !gKeys.toggled[vk];
  }
  gKeys.down[vk] = down;
}

}  // namespace

// With NumLock off SDLK_KP_7 gives VK_HOME; with it on, the search falls through to kKeyMap and
// gives 0x67.
int SdlKeyToVirtualKey(SDL_Keycode key, uint16_t mod) {
  // The keypad gives digits only with NumLock on; off, its keys are the cursor block's, as the
  // desktop reports them (5 becomes VK_CLEAR).
  if ((mod & KMOD_NUM) == 0) {
    for (const KeyMapping& m : kKeypadWithoutNumLock) {
      if (m.sdl == key) return m.vk;
    }
  }
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
  for (const KeyMapping& m : kKeyMap) {
    if (m.sdl == key) return m.vk;
  }
  return 0;
}

SDL_Keycode VirtualKeyToSdlKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDLK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return SDLK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return SDLK_F1 + (vk - VK_F1);
  if (vk == VK_SHIFT) return SDLK_LSHIFT;
  if (vk == VK_CONTROL) return SDLK_LCTRL;
  if (vk == VK_MENU) return SDLK_LALT;
  // The first match wins, so table order matters: VK_RETURN gives SDLK_RETURN, listed before
  // SDLK_KP_ENTER.
  for (const KeyMapping& m : kKeyMap) {
    if (m.vk == vk) return m.sdl;
  }
  return SDLK_UNKNOWN;
}

// Left and right modifier keys also set their common key (VK_SHIFT, VK_CONTROL, VK_MENU).
void SetKeyDown(int vk, bool down) {
  // The side key must be stored first, as the common key is worked out from both sides below.
  SetOne(vk, down);
  // With both Shifts held, releasing the left one keeps VK_SHIFT down until the right one is
  // released too.
  if (vk == kVkLShift || vk == kVkRShift) SetOne(VK_SHIFT, gKeys.down[kVkLShift] || gKeys.down[kVkRShift]);
  if (vk == kVkLControl || vk == kVkRControl) {
    SetOne(VK_CONTROL, gKeys.down[kVkLControl] || gKeys.down[kVkRControl]);
  }
  if (vk == kVkLMenu || vk == kVkRMenu) SetOne(VK_MENU, gKeys.down[kVkLMenu] || gKeys.down[kVkRMenu]);
}

bool IsKeyDown(int vk) { return vk > 0 && vk < 256 && gKeys.down[vk]; }

// Releases every key but keeps the toggle and pressed-since-query flags.
void ClearKeyState() {
  for (int vk = 1; vk < 256; ++vk) gKeys.down[vk] = false;
}

// A key tapped between two calls returns 0x0001 once, then 0; a held key sets the top bit, which
// makes the result negative.
int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  uint16_t r = gKeys.down[virtualKey] ? 0x8000u : 0u;
  if (gKeys.pressedSinceQuery[virtualKey]) r |= 0x0001u;
  gKeys.pressedSinceQuery[virtualKey] = false;
  return static_cast<int16_t>(r);
}

// Needs room for 256 bytes, and leaves the pressed-since-query flags for GetAsyncKeyState to
// consume.
bool GetKeyboardState(uint8_t keys[256]) {
  if (!keys) return false;
  keys[0] = 0;
  for (int vk = 1; vk < 256; ++vk) {
    keys[vk] = static_cast<uint8_t>((gKeys.down[vk] ? 0x80 : 0) | (gKeys.toggled[vk] ? 0x01 : 0));
  }
  return true;
}

}  // namespace plat
