// kv-showcase's message-window scene on the sample game in a headless window, clicked through
// with the fake input: every page is typed and waited on, Space hides the window and a click shows
// it again, and a click on the second row picks it.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/settings.h"
#include "graphics/api.h"
#include "lib/showcase_window.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/system_save.h"
#include "support/fake_input.h"
#include "support/headless_device_window.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

// Drives the window showcase on a copy of the sample game, frame by frame: set the fake input,
// step the scene, note the window state, then render. Mouse clicks follow a fixed twelve-frame
// beat, and one Space press is slipped between two of them. After the scene ends, the choice, the
// remembered variable and the backlog are checked, and the window is stepped until it closes.
TEST(ShowcaseWindow, PagesHideAndAChoiceRunThroughToTheEnd) {
  namespace fs = std::filesystem;
  ScopedEnv headless("KV_HEADLESS", "1");
  TempDir dir;
  fs::copy(fs::path(KV_BINARY_DIR) / "sample-game", dir.path(), fs::copy_options::recursive);
  ScopedCurrentDir cwd(dir.path());
  SetSysSavePath(dir.path().c_str());
  HeadlessDeviceWindow device;
  ASSERT_NO_FATAL_FAILURE(device.Open("KvShowcaseWindowTest", "window"));
  const plat::WindowHandle window = device.window();
  SetGraphicsFolder("gcn");
  {
    ScopedFakeInput fake;
    kvtool::WindowShowcase scene;
    ASSERT_TRUE(kvtool::BuildWindowShowcase(&scene, "window_pages.txt"));
    EXPECT_EQ(scene.pages.size(), 5u);
    fake->cursor = {640, 300};
    bool hidden = false, shownAgain = false;
    int space = -1;
    // The frame cap keeps a stuck scene from looping forever; the phase check after the loop then
    // fails.
    for (int frame = 0; frame < 4000 && scene.phase != 3; ++frame) {
      if (frame % 12 == 0) fake->Press(plat::VK_LBUTTON);
      if (frame % 12 == 2) fake->Release(plat::VK_LBUTTON);
      // Space goes down only while a page waits and the mouse button is up: pressed at beat 4 to
      // 8, it is released by beat 10, before the next click starts a new beat. The space < 0 test
      // makes it a single press.
      if (scene.next == 3 && space < 0 && gMessageWindow.state == kWindowPageWait && frame % 12 >= 4 && frame % 12 <= 8) {
        fake->Press(plat::VK_SPACE);
        space = frame;
      }
      if (frame == space + 2) fake->Release(plat::VK_SPACE);
      kvtool::StepWindowShowcase(&scene, window);
      if (gMessageWindow.state == kWindowHidden) hidden = true;
      if (hidden && gMessageWindow.state == kWindowPageWait) shownAgain = true;
      ASSERT_EQ(RenderFrame(1, 0, 0), 1);
    }
    EXPECT_EQ(scene.phase, 3);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(scene.choice, 1) << "the row under the pointer";
    EXPECT_EQ(GetSystemVariable(909), 2u) << "script 2005, choice 1 remembers in 909";
    EXPECT_EQ(gBacklog.count, 6) << "four pages, the pick and the answer";
    for (int i = 0; i < 120 && gMessageWindow.open; ++i) kvtool::StepWindowShowcase(&scene, window);
    EXPECT_EQ(gMessageWindow.open, 0);
  }
  CloseChoices();
  device.Close();
}

}  // namespace
}  // namespace kvtest
