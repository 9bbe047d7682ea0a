// Desktop events become the program's messages with the parameters it reads; the accelerator,
// the maximise button, the quit message and the key state.
#include <functional>
#include <string>

#include "platform/window.h"
#include "tests/platform/window_fixture.h"

namespace {

using kvtest::HighWord;
using kvtest::LowWord;
using kvtest::ReceivedMessages;
using plat::Message;

// The test compares message and wParam for each row, but skips x or y when it holds kAny.
struct Expect {
  uint32_t message;
  uintptr_t wParam;
  int x, y;  // lParam's low and high words
};

// One table row: push queues the desktop events through the fixture, and expected lists the
// messages they must give, in order and with none extra. The rows share one window and run from
// top to bottom, so state carries over: "focus lost" works because "focus gained" ran just before
// it.
struct TranslationCase {
  const char* name;
  std::function<void(kvtest::HeadlessWindowTest*)> push;
  std::vector<Expect> expected;
};

using WindowMessages = kvtest::HeadlessWindowTest;
// Lies far outside what a 16-bit word can hold, signed or unsigned, so it can't be mistaken for a
// real coordinate or flag word.
constexpr int kAny = -100000;  // a parameter word the program does not read

// Only the messages the window procedure reads; moves of the pointer are left out.
std::vector<Message> Relevant(const std::vector<Message>& all) {
  std::vector<Message> out;
  for (const Message& m : all) {
    // WM_CHAR is dropped along with the moves, so a key press counts as its WM_KEYDOWN and
    // WM_KEYUP whether or not a character message comes with them. The order of the rest is kept,
    // since the tests index into the result.
    if (m.message != plat::WM_MOUSEMOVE && m.message != plat::WM_CHAR) out.push_back(m);
  }
  return out;
}

TEST_F(WindowMessages, EachDesktopEventGivesItsMessage) {
  plat::WindowHandle w = MakeWindow(640, 360);
  ASSERT_NE(w, nullptr);
  // Empties the queue of what making the window left there, so that the first row is compared with
  // its own messages alone.
  Drain();
  const std::vector<TranslationCase> cases = {
      {"close", [](auto* t) { t->PushWindowEvent(SDL_WINDOWEVENT_CLOSE); },
       {{plat::WM_CLOSE, 0, 0, 0}}},
      {"minimise then restore",
       [](auto* t) {
         auto* f = t;
         f->PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
         f->PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
       },
       {{plat::WM_SIZE, plat::SIZE_MINIMIZED, 0, 0}, {plat::WM_SIZE, plat::SIZE_RESTORED, 640, 360}}},
      {"maximise button", [](auto* t) { t->PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED); },
       {{plat::WM_SYSCOMMAND, plat::SC_MAXIMIZE, 0, 0}}},
      {"focus gained",
       [](auto* t) { t->PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); },
       {{plat::WM_ACTIVATEAPP, 1, 0, 0}, {plat::WM_ACTIVATE, 1, 0, 0}, {plat::WM_SETFOCUS, 0, 0, 0}}},
      {"focus lost", [](auto* t) { t->PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); },
       {{plat::WM_ACTIVATE, 0, 0, 0}, {plat::WM_ACTIVATEAPP, 0, 0, 0}, {plat::WM_KILLFOCUS, 0, 0, 0}}},
      {"moved", [](auto* t) { t->PushWindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50); },
       {{plat::WM_MOVE, 0, 100, 50}}},
      {"display change", [](auto* t) {
         // The event is zeroed and says only that a display was connected. The depth of 32 and the
         // size 1920 by 1080 in the expected message therefore have to come from the platform
         // layer, not from the event.
         SDL_Event e{};
         e.type = SDL_DISPLAYEVENT;
         e.display.event = SDL_DISPLAYEVENT_CONNECTED;
         SDL_PushEvent(&e);
         (void)t;
       },
       {{plat::WM_DISPLAYCHANGE, 32, 1920, 1080}}},
      {"key down and up",
       [](auto* t) {
         auto* f = t;
         // SDLK_a is the lower-case character code, while the message carries the virtual key,
         // which equals the capital 'A'. The low word of lParam is the repeat count, 1 for a
         // single press.
         f->PushKey(SDLK_a, true);
         f->PushKey(SDLK_a, false);
       },
       {{plat::WM_KEYDOWN, 'A', 1, kAny}, {plat::WM_KEYUP, 'A', 1, kAny}}},
      {"buttons in client coordinates",
       [](auto* t) {
         auto* f = t;
         // wParam holds the buttons still down after the event: 0x01 for the left one, 0x02 for
         // the right one, and 0 on each release because no other button is held.
         f->PushButton(SDL_BUTTON_LEFT, true, 10, 30);
         f->PushButton(SDL_BUTTON_LEFT, false, 11, 31);
         f->PushButton(SDL_BUTTON_RIGHT, true, 12, 32);
         f->PushButton(SDL_BUTTON_RIGHT, false, 12, 32);
       },
       {{plat::WM_LBUTTONDOWN, 0x01, 10, 30},
        {plat::WM_LBUTTONUP, 0, 11, 31},
        {plat::WM_RBUTTONDOWN, 0x02, 12, 32},
        {plat::WM_RBUTTONUP, 0, 12, 32}}},
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.push(this);
    std::vector<Message> got = Relevant(Drain());
    // A fatal check, because the loop below indexes both lists with the same i and would read past
    // the shorter one.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].window, w);
      EXPECT_EQ(got[i].message, c.expected[i].message) << i;
      EXPECT_EQ(got[i].wParam, c.expected[i].wParam) << i;
      if (c.expected[i].x != kAny) {
        EXPECT_EQ(LowWord(got[i].lParam), c.expected[i].x) << i;
      }
      if (c.expected[i].y != kAny) {
        EXPECT_EQ(HighWord(got[i].lParam), c.expected[i].y) << i;
      }
    }
  }
}

TEST_F(WindowMessages, WheelDeltaIsSignedInTheHighWord) {
  ASSERT_NE(MakeWindow(320, 180), nullptr);
  Drain();
  // The wheel event carries no position of its own here, so the pointer is placed first. Its move
  // message is filtered out by Relevant, which leaves the two wheel messages.
  PushMotion(5, 6);
  PushWheel(1);
  PushWheel(-2);
  std::vector<Message> got = Relevant(Drain());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, plat::WM_MOUSEWHEEL);
  // One notch is 120, so the steps 1 and -2 become 120 and -240. The delta is in the upper half of
  // wParam, and HighWord has to read it as signed for the second to come out negative.
  EXPECT_EQ(HighWord(static_cast<intptr_t>(got[0].wParam)), 120);
  EXPECT_EQ(HighWord(static_cast<intptr_t>(got[1].wParam)), -240);
  // The cursor in screen coordinates: window (40, 30) plus the point.
  EXPECT_EQ(LowWord(got[1].lParam), 45);
  EXPECT_EQ(HighWord(got[1].lParam), 36);
}

TEST_F(WindowMessages, AltEnterSendsCommand40037AndTranslates) {
  plat::WindowHandle w = MakeWindow(320, 180);
  ASSERT_NE(w, nullptr);
  plat::AcceleratorTable* table = plat::LoadAccelerators(101);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(plat::LoadAccelerators(103), nullptr);
  Drain();
  // The record already holds what the window was sent while it was made. Clearing it lets the size
  // check below count the accelerator's command alone.
  ReceivedMessages().clear();
  PushKey(SDLK_LALT, true, KMOD_LALT);
  PushKey(SDLK_RETURN, true, KMOD_LALT);
  PushKey(SDLK_RETURN, false, KMOD_LALT);
  PushKey(SDLK_LALT, false);
  int translated = 0;
  // The drained messages are only offered to the accelerator table and never dispatched. Of the
  // four key events just the Enter press with Alt held matches, and TranslateAccelerator sends the
  // command straight to the window procedure, which is why it turns up in ReceivedMessages and not
  // in the queue.
  for (const Message& m : Drain()) {
    if (plat::TranslateAccelerator(w, table, &m)) {
      ++translated;
      EXPECT_EQ(m.message, plat::WM_SYSKEYDOWN);
      EXPECT_EQ(m.wParam, static_cast<uintptr_t>(plat::VK_RETURN));
    }
  }
  EXPECT_EQ(translated, 1);
  ASSERT_EQ(ReceivedMessages().size(), 1u);
  EXPECT_EQ(ReceivedMessages()[0].message, plat::WM_COMMAND);
  // The low word is the command id. The mask leaves out the high word, which tells where a command
  // came from.
  EXPECT_EQ(ReceivedMessages()[0].wParam & 0xFFFFu, 40037u);

  // Enter without Alt is no accelerator.
  ReceivedMessages().clear();
  PushKey(SDLK_RETURN, true);
  PushKey(SDLK_RETURN, false);
  for (const Message& m : Drain()) EXPECT_FALSE(plat::TranslateAccelerator(w, table, &m));
  EXPECT_TRUE(ReceivedMessages().empty());
}

TEST_F(WindowMessages, MaximiseButtonDoesNotMaximise) {
  plat::WindowHandle w = MakeWindow(640, 360);
  ASSERT_NE(w, nullptr);
  plat::Rect before{};
  plat::GetWindowRect(w, &before);
  Drain();
  // The desktop maximises and grows the window; the game window keeps its size.
  PushWindowEvent(SDL_WINDOWEVENT_MAXIMIZED);
  // This growth must give no WM_SIZE: the filtered list below is expected to hold the system
  // command and nothing else.
  PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080);
  std::vector<Message> got = Relevant(Drain());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, plat::WM_SYSCOMMAND);
  EXPECT_EQ(got[0].wParam, plat::SC_MAXIMIZE);
  // Unhandled by the program, it still does not maximise.
  EXPECT_EQ(plat::DefWindowProc(w, got[0].message, got[0].wParam, got[0].lParam), 0);
  plat::Rect after{};
  plat::GetWindowRect(w, &after);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // The size is also asked of SDL, since GetWindowRect could report the old size while the real
  // desktop window had stayed enlarged.
  int sw = 0, sh = 0;
  SDL_GetWindowSize(Sdl(), &sw, &sh);
  EXPECT_EQ(sw, 640);
  EXPECT_EQ(sh, 360);
  EXPECT_EQ(SDL_GetWindowFlags(Sdl()) & SDL_WINDOW_MAXIMIZED, 0u);
}

TEST_F(WindowMessages, DestroyThenQuitWithItsCode) {
  plat::WindowHandle w = MakeWindow(320, 180);
  ASSERT_NE(w, nullptr);
  // Left in the queue on purpose, to find out whether destroying the window discards what was
  // posted to it.
  ASSERT_TRUE(plat::PostMessage(w, plat::WM_TIMER, 1, 0));
  ReceivedMessages().clear();
  // The default close destroys the window; the program posts the quit message then.
  plat::SendMessage(w, plat::WM_CLOSE, 0, 0);
  // The handle is dead from here on, so it is taken out of the fixture's list of windows.
  made_.clear();
  EXPECT_FALSE(plat::IsWindow(w));
  // SendMessage calls the procedure directly, so no drain is needed. The close itself takes entry
  // 0, WM_DESTROY follows as entry 1, and further messages may come after it.
  ASSERT_GE(ReceivedMessages().size(), 2u);
  EXPECT_EQ(ReceivedMessages()[1].message, plat::WM_DESTROY);
  plat::PostQuitMessage(3);
  Message m{};
  // The destroyed window's posted timer message is gone; the quit message carries its code.
  EXPECT_EQ(plat::GetMessage(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, plat::WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(plat::PeekMessage(&m, nullptr, 0, 0, plat::PM_REMOVE));
}

TEST_F(WindowMessages, AsyncKeyStateReportsDownAndPressedSinceLastQuery) {
  ASSERT_NE(MakeWindow(320, 180), nullptr);
  PushKey(SDLK_SPACE, true);
  Drain();
  // The high bit means down now and the low bit means pressed since the last query. Asking clears
  // the low bit, so the same held key reads 0x8001 and then 0x8000. The cast stops the signed
  // result from comparing as a negative number.
  EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState(plat::VK_SPACE)), 0x8001u);
  EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState(plat::VK_SPACE)), 0x8000u);
  // Pressed and released between two queries: only the pressed bit.
  PushKey(SDLK_SPACE, false);
  // The key is still held from above, so it is released first. This second press is the one that
  // sets the low bit again.
  PushKey(SDLK_SPACE, true);
  PushKey(SDLK_SPACE, false);
  Drain();
  EXPECT_EQ(static_cast<uint16_t>(plat::GetAsyncKeyState(plat::VK_SPACE)), 0x0001u);
  EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_SPACE), 0);
  // Modifiers set their common key; buttons are keys too.
  PushKey(SDLK_RSHIFT, true);
  PushButton(SDL_BUTTON_LEFT, true, 50, 50);
  Drain();
  // One byte for each virtual key code, with 0x80 set while the key is down. Control was never
  // pressed and shows that the other keys are left alone.
  uint8_t keys[256];
  ASSERT_TRUE(plat::GetKeyboardState(keys));
  EXPECT_EQ(keys[plat::VK_SHIFT] & 0x80, 0x80);
  EXPECT_EQ(keys[plat::VK_LBUTTON] & 0x80, 0x80);
  EXPECT_EQ(keys[plat::VK_CONTROL] & 0x80, 0);
  // Losing the focus lets go of every key.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Drain();
  EXPECT_EQ(plat::GetAsyncKeyState(plat::VK_SHIFT) & 0x8000, 0);
}

TEST_F(WindowMessages, SetFocusTellsTheWindow) {
  plat::WindowHandle w = MakeWindow(320, 180);
  ASSERT_NE(w, nullptr);
  ReceivedMessages().clear();
  // SetFocus returns the window that had the focus before, null here as none had. WM_SETFOCUS is
  // sent during the call, so it is recorded without a drain.
  EXPECT_EQ(plat::SetFocus(w), nullptr);
  ASSERT_EQ(ReceivedMessages().size(), 1u);
  EXPECT_EQ(ReceivedMessages()[0].message, plat::WM_SETFOCUS);
  // Already focused: nothing more; the desktop's later focus event is not doubled.
  plat::SetFocus(w);
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  // The same desktop event gives three messages in the translation table, but there the window did
  // not have the focus yet.
  EXPECT_TRUE(Relevant(Drain()).empty());
}

}  // namespace

namespace {

TEST_F(WindowMessages, SystemMinimiseAndRestoreFollowTheDesktop) {
  plat::WindowHandle w = MakeWindow(320, 180);
  ASSERT_NE(w, nullptr);
  // The lists below are not filtered through Relevant, so anything left over from making the
  // window would upset their counts of one.
  Drain();
  // The default procedure carries out the system commands; the state comes back as WM_SIZE.
  plat::DefWindowProc(w, plat::WM_SYSCOMMAND, plat::SC_MINIMIZE, 0);
  // The drain picks up the state change that the default procedure asked the desktop for, and only
  // then is IsIconic checked.
  std::vector<plat::Message> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, plat::WM_SIZE);
  EXPECT_EQ(got[0].wParam, plat::SIZE_MINIMIZED);
  EXPECT_TRUE(plat::IsIconic(w));
  plat::DefWindowProc(w, plat::WM_SYSCOMMAND, plat::SC_RESTORE, 0);
  got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wParam, plat::SIZE_RESTORED);
  EXPECT_FALSE(plat::IsIconic(w));
  // The screen saver's requests change nothing.
  EXPECT_EQ(plat::DefWindowProc(w, plat::WM_SYSCOMMAND, plat::SC_SCREENSAVE, 0), 0);
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
