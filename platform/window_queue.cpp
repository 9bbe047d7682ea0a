// The message queue of the main thread: peek, get, post, send, translate, dispatch, the default
// window procedure and the accelerator table.
#include <cstring>

#include "platform/window.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

// Posted messages wait in a fixed ring; PostMessage fails when it is full, as on the desktop.
constexpr size_t kQueueCapacity = 1024;
std::array<Message, kQueueCapacity> gQueue;
size_t gQueueHead = 0, gQueueCount = 0;
bool gQuitPending = false;
int gQuitCode = 0;

Message& QueueAt(size_t i) { return gQueue[(gQueueHead + i) % kQueueCapacity]; }

void RemoveAt(size_t index) {
  for (size_t i = index; i + 1 < gQueueCount; ++i) QueueAt(i) = QueueAt(i + 1);
  --gQueueCount;
}

bool Matches(const Message& m, WindowHandle window, uint32_t filterMin, uint32_t filterMax) {
  if (window && m.window != window) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

struct Accelerator {
  uint8_t flags;  // kAccelVirtKey | kAccelAlt ...
  uint16_t key;
  uint16_t command;
};
constexpr uint8_t kAccelVirtKey = 0x01, kAccelShift = 0x04, kAccelControl = 0x08, kAccelAlt = 0x10;

}  // namespace

struct AcceleratorTable {
  std::array<Accelerator, 1> entries;
};

namespace {
// Table 101: Alt+Enter gives command 40037.
AcceleratorTable gTable101{{{{kAccelVirtKey | kAccelAlt, static_cast<uint16_t>(VK_RETURN), 40037}}}};
}  // namespace

void QueueMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Mouse moves are merged, as the desktop keeps only the latest.
  if (message == WM_MOUSEMOVE && gQueueCount > 0) {
    Message& last = QueueAt(gQueueCount - 1);
    if (last.message == WM_MOUSEMOVE && last.window == window) {
      last.wParam = wParam;
      last.lParam = lParam;
      return;
    }
  }
  if (gQueueCount == kQueueCapacity) return;
  QueueAt(gQueueCount++) = Message{window, message, wParam, lParam};
}

void DropMessagesFor(WindowHandle window) {
  for (size_t i = 0; i < gQueueCount;) {
    if (QueueAt(i).window == window) {
      RemoveAt(i);
    } else {
      ++i;
    }
  }
}

void ClearMessageQueue() {
  gQueueHead = gQueueCount = 0;
  gQuitPending = false;
  gQuitCode = 0;
}

bool PeekMessage(Message* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax, uint32_t remove) {
  PumpInput();
  for (size_t i = 0; i < gQueueCount; ++i) {
    if (!Matches(QueueAt(i), window, filterMin, filterMax)) continue;
    if (msg) *msg = QueueAt(i);
    if (remove & PM_REMOVE) RemoveAt(i);
    return true;
  }
  // The quit message comes once the posted messages are taken.
  bool quitInRange = (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
  if (gQuitPending && quitInRange) {
    if (msg) *msg = Message{nullptr, WM_QUIT, static_cast<uintptr_t>(gQuitCode), 0};
    if (remove & PM_REMOVE) gQuitPending = false;
    return true;
  }
  return false;
}

int GetMessage(Message* msg, WindowHandle window, uint32_t filterMin, uint32_t filterMax) {
  Message local{};
  for (;;) {
    if (PeekMessage(&local, window, filterMin, filterMax, PM_REMOVE)) break;
    // Commands of a second start arrive by socket, so the wait is short rather than endless.
    if (gWs.sdlVideo) {
      SDL_WaitEventTimeout(nullptr, 5);
    } else {
      SDL_Delay(5);
    }
  }
  if (msg) *msg = local;
  return local.message == WM_QUIT ? 0 : 1;
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (window && !LiveWindow(window)) return false;
  if (gQueueCount == kQueueCapacity) return false;
  QueueMessage(window, message, wParam, lParam);
  return true;
}

void PostQuitMessage(int exitCode) {
  gQuitPending = true;
  gQuitCode = exitCode;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Window* w = LiveWindow(window);
  if (!w || !w->proc) return 0;
  return w->proc(w, message, wParam, lParam);
}

bool TranslateMessage(const Message* msg) {
  if (!msg) return false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  // Character messages for the keys that type plain ASCII.
  int vk = static_cast<int>(msg->wParam);
  int ch = 0;
  bool shift = IsKeyDown(VK_SHIFT);
  if (vk >= 'A' && vk <= 'Z') {
    ch = shift ? vk : vk - 'A' + 'a';
  } else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE ||
             vk == VK_BACK || vk == VK_TAB) {
    ch = vk;
  }
  if (ch != 0 && msg->message == WM_KEYDOWN && !IsKeyDown(VK_CONTROL)) {
    QueueMessage(msg->window, WM_CHAR, static_cast<uintptr_t>(ch), msg->lParam);
  }
  return true;
}

intptr_t DispatchMessage(const Message* msg) {
  if (!msg) return 0;
  return SendMessage(msg->window, msg->message, msg->wParam, msg->lParam);
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)lParam;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == static_cast<uintptr_t>(VK_F4)) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0u) {
        case SC_CLOSE:
          SendMessage(window, WM_CLOSE, 0, 0);
          return 0;
        case SC_MINIMIZE:
          ShowWindow(window, SW_MINIMIZE);
          return 0;
        case SC_RESTORE:
          ShowWindow(window, SW_RESTORE);
          return 0;
        default:
          // SC_MAXIMIZE: the game window never maximises. SC_KEYMENU: no keyboard menu mode.
          // SC_SCREENSAVE, SC_MONITORPOWER: the screen saver stays off while the game runs.
          return 0;
      }
    default:
      return 0;
  }
}

AcceleratorTable* LoadAccelerators(int resource) { return resource == 101 ? &gTable101 : nullptr; }

bool TranslateAccelerator(WindowHandle window, AcceleratorTable* table, const Message* msg) {
  if (!table || !msg || !LiveWindow(window)) return false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
  // A held key repeats its key-down; the command fires on the first press only, so that holding
  // Alt+Enter does not switch the display back and forth.
  if (msg->lParam & (intptr_t{1} << 30)) return false;
  bool alt = (msg->lParam & (intptr_t{1} << 29)) != 0 || IsKeyDown(VK_MENU);
  bool shift = IsKeyDown(VK_SHIFT), control = IsKeyDown(VK_CONTROL);
  for (const Accelerator& a : table->entries) {
    if (!(a.flags & kAccelVirtKey) || msg->wParam != a.key) continue;
    if (((a.flags & kAccelAlt) != 0) != alt) continue;
    if (((a.flags & kAccelShift) != 0) != shift) continue;
    if (((a.flags & kAccelControl) != 0) != control) continue;
    // High word 1: the command came from an accelerator.
    SendMessage(window, WM_COMMAND, (uintptr_t{1} << 16) | a.command, 0);
    return true;
  }
  return false;
}

}  // namespace plat
