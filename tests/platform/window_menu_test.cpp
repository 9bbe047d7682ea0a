// The retained menu model: items found by id through the sub-menus, check and grey states with
// their previous values, label changes, insertion and deletion, labels kept byte-exact.
#include <gtest/gtest.h>

#include <string>

#include "platform/menu.h"
#include "platform/text.h"

namespace {

using namespace plat;

// A bar shaped like the game's: a top menu with an item and a sub-menu, a separator, and a
// right-justified help menu.
struct TestBar {
  MenuHandle bar = CreateMenu();
  MenuHandle screen = CreateMenu();
  MenuHandle sizes = CreateMenu();
  MenuHandle help = CreateMenu();
  TestBar() {
    AppendMenu(sizes, MF_STRING, 40004, SJIS("1280x720 (推奨)"));
    AppendMenu(sizes, MF_STRING, 40059, "1024x576");
    AppendMenu(screen, MF_STRING, 40002, SJIS("フルスクリーン"));
    AppendMenu(screen, MF_SEPARATOR, 0, nullptr);
    AppendMenu(screen, MF_POPUP, reinterpret_cast<uintptr_t>(sizes), SJIS("ウィンドウモード"));
    AppendMenu(help, MF_STRING, 40025, SJIS("バージョン情報"));
    AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(screen), SJIS("画面設定"));
    AppendMenu(bar, MF_POPUP | MF_HELP, reinterpret_cast<uintptr_t>(help), SJIS("ヘルプ"));
  }
  ~TestBar() { DestroyMenu(bar); }
};

TEST(WindowMenu, CheckAndEnableFindItemsInSubMenusAndReturnThePreviousState) {
  TestBar t;
  EXPECT_EQ(CheckMenuItem(t.bar, 40059, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(t.bar, 40059, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(t.bar, 40004, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(EnableMenuItem(t.bar, 40004, MF_GRAYED), MF_ENABLED);
  EXPECT_EQ(GetMenuState(t.bar, 40004, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(t.bar, 40004, MF_ENABLED), MF_GRAYED);
  EXPECT_EQ(GetMenuState(t.bar, 40004, MF_BYCOMMAND), MF_CHECKED);
  // Found from the sub-menu itself as well; unknown ids are reported.
  EXPECT_EQ(GetMenuState(t.sizes, 40004, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(t.bar, 49999, MF_CHECKED), kMenuItemNotFound);
  EXPECT_EQ(EnableMenuItem(t.bar, 49999, MF_GRAYED), kMenuItemNotFound);
  EXPECT_EQ(GetMenuState(t.bar, 49999, MF_BYCOMMAND), kMenuItemNotFound);
  // By position: the separator and the help flag show in the state.
  EXPECT_EQ(GetMenuState(t.screen, 1, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(t.bar, 1, MF_BYPOSITION) & (MF_POPUP | MF_HELP), MF_POPUP | MF_HELP);
  EXPECT_EQ(GetMenuState(t.bar, 7, MF_BYPOSITION), kMenuItemNotFound);
}

TEST(WindowMenu, LabelsAreKeptByteExactInTheirCodePage) {
  TestBar t;
  EXPECT_EQ(GetMenuLabel(t.bar, 40004), std::string(SJIS("1280x720 (推奨)")));
  EXPECT_EQ(GetMenuLabelAt(t.bar, 0), std::string(SJIS("画面設定")));
  // The end-of-game label is GBK; its bytes stay GBK.
  ASSERT_TRUE(AppendMenu(t.screen, MF_STRING | MF_GRAYED, 40068, SJIS("タイトルへ戻る")));
  ASSERT_TRUE(ModifyMenu(t.bar, 40068, MF_BYCOMMAND | MF_STRING, 40068, GBK("返回标题画面"), CodePage::kCp936));
  EXPECT_EQ(GetMenuLabel(t.bar, 40068), std::string(GBK("返回标题画面")));
  // The modified item takes the states given with it: enabled and unchecked.
  EXPECT_EQ(GetMenuState(t.bar, 40068, MF_BYCOMMAND), 0u);
  EXPECT_EQ(GetMenuLabel(t.bar, 49999), "");
  EXPECT_FALSE(ModifyMenu(t.bar, 49999, MF_STRING, 1, "x"));
}

TEST(WindowMenu, InsertDeleteAndWalk) {
  TestBar t;
  EXPECT_EQ(GetMenuItemCount(t.bar), 2);
  EXPECT_EQ(GetSubMenu(t.bar, 0), t.screen);
  EXPECT_EQ(GetSubMenu(t.screen, 0), nullptr);
  EXPECT_EQ(GetMenuItemID(t.screen, 0), 40002u);
  EXPECT_EQ(GetMenuItemID(t.screen, 2), kMenuItemNotFound);  // a sub-menu
  // Before an id (in whatever sub-menu it is) and by position, past the end appending.
  ASSERT_TRUE(InsertMenu(t.bar, 40059, MF_BYCOMMAND | MF_STRING, 40061, "800x450"));
  EXPECT_EQ(GetMenuItemID(t.sizes, 1), 40061u);
  EXPECT_EQ(GetMenuItemID(t.sizes, 2), 40059u);
  ASSERT_TRUE(InsertMenu(t.sizes, 99, MF_BYPOSITION | MF_STRING, 40062, "last"));
  EXPECT_EQ(GetMenuItemID(t.sizes, 3), 40062u);
  EXPECT_FALSE(InsertMenu(t.bar, 49999, MF_BYCOMMAND | MF_STRING, 1, "x"));
  ASSERT_TRUE(DeleteMenu(t.bar, 40061, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(t.sizes), 3);
  EXPECT_EQ(GetMenuState(t.bar, 40061, MF_BYCOMMAND), kMenuItemNotFound);
  // Deleting a sub-menu item destroys the sub-menu.
  ASSERT_TRUE(DeleteMenu(t.screen, 2, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(t.sizes), -1);
  EXPECT_EQ(CheckMenuItem(t.bar, 40004, MF_CHECKED), kMenuItemNotFound);
}

TEST(WindowMenu, DestroyedMenusAreHarmless) {
  MenuHandle m = CreateMenu();
  MenuHandle sub = CreateMenu();
  ASSERT_TRUE(AppendMenu(m, MF_POPUP, reinterpret_cast<uintptr_t>(sub), "sub"));
  DestroyMenu(m);
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_EQ(GetMenuItemCount(sub), -1);
  EXPECT_EQ(CheckMenuItem(m, 1, MF_CHECKED), kMenuItemNotFound);
  EXPECT_FALSE(AppendMenu(m, MF_STRING, 1, "x"));
  MenuHandle other = CreateMenu();
  EXPECT_FALSE(AppendMenu(other, MF_POPUP, reinterpret_cast<uintptr_t>(sub), "gone"));
  DestroyMenu(other);
  DestroyMenu(m);
  DestroyMenu(nullptr);
}

}  // namespace
