// The keypad follows NumLock: digits with it on, the cursor block's keys with it off, and a key
// held across a NumLock change is let go of under the code it was pressed with.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/window.h"
#include "platform/window_fixture.h"

namespace {

using WindowKeypad = kvtest::HeadlessWindowTest;

bool Down(int vk) { return (static_cast<uint16_t>(plat::GetAsyncKeyState(vk)) & 0x8000u) != 0; }

TEST_F(WindowKeypad, KeysFollowNumLock) {
  ASSERT_NE(MakeWindow(320, 180), nullptr);
  struct Row {
    SDL_Keycode key;
    int on, off;
  } const rows[] = {{SDLK_KP_0, 0x60, plat::VK_INSERT}, {SDLK_KP_1, 0x61, plat::VK_END},
                    {SDLK_KP_2, 0x62, plat::VK_DOWN},   {SDLK_KP_3, 0x63, plat::VK_NEXT},
                    {SDLK_KP_4, 0x64, plat::VK_LEFT},   {SDLK_KP_5, 0x65, 0x0C},
                    {SDLK_KP_6, 0x66, plat::VK_RIGHT},  {SDLK_KP_7, 0x67, plat::VK_HOME},
                    {SDLK_KP_8, 0x68, plat::VK_UP},     {SDLK_KP_9, 0x69, plat::VK_PRIOR},
                    {SDLK_KP_PERIOD, 0x6E, plat::VK_DELETE}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.on);
    PushKey(r.key, true, KMOD_NUM);
    Drain();
    EXPECT_TRUE(Down(r.on));
    EXPECT_FALSE(Down(r.off));
    PushKey(r.key, false, KMOD_NUM);
    PushKey(r.key, true, KMOD_NONE);
    Drain();
    EXPECT_FALSE(Down(r.on));
    EXPECT_TRUE(Down(r.off));
    PushKey(r.key, false, KMOD_NONE);
    Drain();
    EXPECT_FALSE(Down(r.off));
  }
  // Enter and the operators do not depend on it.
  PushKey(SDLK_KP_ENTER, true, KMOD_NONE);
  Drain();
  EXPECT_TRUE(Down(plat::VK_RETURN));
}

TEST_F(WindowKeypad, NumLockChangedWhileHeld) {
  ASSERT_NE(MakeWindow(320, 180), nullptr);
  PushKey(SDLK_KP_8, true, KMOD_NUM);
  Drain();
  ASSERT_TRUE(Down(0x68));
  PushKey(SDLK_KP_8, false, KMOD_NONE);  // NumLock went off in between
  Drain();
  EXPECT_FALSE(Down(0x68));
  EXPECT_FALSE(Down(plat::VK_UP));
}

}  // namespace
