// kv-showcase's input scene in a headless window, driven through the fake input: the words and the
// hovered region become the numbers on screen, and the overlay shows both groups.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "graphics/object.h"
#include "lib/image_showcase.h"
#include "lib/showcase_input.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "scene/input_state.h"
#include "support/fake_input.h"
#include "support/headless_device_window.h"
#include "support/testsupport.h"

namespace kvtest {
namespace {

TEST(ShowcaseInput, WordsAndHoverBecomeNumbers) {
  ScopedEnv headless("KV_HEADLESS", "1");
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  HeadlessDeviceWindow device;
  ASSERT_NO_FATAL_FAILURE(device.Open("KvShowcaseInputTest", "input"));
  const plat::WindowHandle window = device.window();
  ASSERT_TRUE(kvtool::WriteShowcaseFiles(dir / "gcn"));
  SetGraphicsFolder("gcn");
  {
    ScopedFakeInput fake;
    ASSERT_TRUE(kvtool::BuildInputShowcase());
    fake->cursor = {100, 100};  // over region 0 of group 0
    fake->Press(plat::VK_RETURN);
    fake->Press(plat::VK_CONTROL);
    kvtool::StepInputShowcase(window);
    const int words = kvtool::kInputShowcaseWordObject, answers = kvtool::kInputShowcaseAnswerObject;
    EXPECT_EQ(gObjects[words + kInputDecide].NumberValue, 1);
    EXPECT_EQ(gObjects[words + kInputSkipHeld].NumberValue, 0);  // decide clears it
    EXPECT_EQ(gObjects[words + kInputPointerX].NumberValue, 100);
    EXPECT_EQ(gObjects[answers].NumberValue, 0);
    EXPECT_EQ(gObjects[answers].Visible, 1);
    kvtool::StepInputShowcase(window);
    EXPECT_EQ(gObjects[words + kInputDecide].NumberValue, 0);
    EXPECT_EQ(gObjects[words + kInputSkipHeld].NumberValue, 1);
    EXPECT_EQ(gObjects[answers + 1].NumberValue, 1);  // skipping: the scene skips all text
    // Both groups are under the overlay: 8 + 6 regions from object 2046 down.
    EXPECT_EQ(gObjects[2046 - 13].InUse, 1);
    EXPECT_EQ(gObjects[2046 - 14].InUse, 0);
    fake->cursor = {5, 700};
    kvtool::StepInputShowcase(window);
    EXPECT_EQ(gObjects[answers].Visible, 0);  // nothing hovered
    EXPECT_EQ(RenderFrame(1, 0, 0), 1);
    ShowHitRegionOverlay(-1);
  }
  ResetSettings();
  device.Close();
}

}  // namespace
}  // namespace kvtest
