// The model of menu 104 and the initial check and enable states of its items.
#include "app/menu_bar.h"

#include <initializer_list>

#include "app/shell.h"
#include "core/settings.h"
#include "platform/text.h"

namespace {

using plat::MenuHandle;

void Item(MenuHandle menu, uint32_t id, const char* label) { plat::AppendMenu(menu, plat::MF_STRING, id, label); }
void Separator(MenuHandle menu) { plat::AppendMenu(menu, plat::MF_SEPARATOR, 0, nullptr); }
// With MF_POPUP the id argument carries the submenu's handle, hence the cast. extra adds further
// flags and is used for the help menu alone.
void Popup(MenuHandle menu, MenuHandle sub, const char* label, uint32_t extra = 0) {
  plat::AppendMenu(menu, plat::MF_POPUP | extra, reinterpret_cast<uintptr_t>(sub), label);
}

// Describes a plain command item only; separators and nested pop-ups are appended by hand in
// BuildMainMenu.
struct MenuItem {
  uint32_t id;
  const char* label;
};
// A new pop-up of plain items, appended to menu under label once it holds them.
void PopupOf(MenuHandle menu, const char* label, std::initializer_list<MenuItem> items) {
  MenuHandle sub = plat::CreateMenu();
  for (const MenuItem& item : items) Item(sub, item.id, item.label);
  Popup(menu, sub, label);
}

}  // namespace

void CheckMenuCommand(MenuHandle menu, uint32_t id, bool on) {
  // MF_BYCOMMAND searches the submenus too, so callers can pass the bar itself and reach an item
  // at any depth.
  plat::CheckMenuItem(menu, id, plat::MF_BYCOMMAND | (on ? plat::MF_CHECKED : plat::MF_UNCHECKED));
}

void EnableMenuCommand(MenuHandle menu, uint32_t id, bool on) {
  // Greying stops a choice from the menu only. A WM_COMMAND sent directly, as Alt+Enter does,
  // still reaches OnMenuCommand.
  plat::EnableMenuItem(menu, id, plat::MF_BYCOMMAND | (on ? plat::MF_ENABLED : plat::MF_GRAYED));
}

uint32_t SizeCommandOfWidth(int32_t width) {
  // The fallback guarantees one valid size command for any width: 1100, for example, gives
  // kCmdWindow1280.
  return width == 800 ? kCmdWindow800 : (width == 1024 ? kCmdWindow1024 : kCmdWindow1280);
}

// Items show in the order they are appended, and each pop-up is filled before it is attached to
// its parent. No marks are set here; SetInitialMenuStates adds them once the window owns the bar.
MenuHandle BuildMainMenu() {
  MenuHandle bar = plat::CreateMenu();

  MenuHandle screen = plat::CreateMenu();
  Item(screen, kCmdFullScreen, SJIS("フルスクリーン"));
  // The sizes in the labels must agree with the width and height that OnMenuCommand passes for the
  // same ids.
  PopupOf(screen, SJIS("ウィンドウモード"),
          {{kCmdWindow1280, SJIS("1280x720 (推奨)")},
           {kCmdWindow1024, SJIS("1024x576")},
           {kCmdWindow800, SJIS("800x450")}});
  Popup(bar, screen, SJIS("画面設定"));

  MenuHandle options = plat::CreateMenu();
  Item(options, kCmdSoundDialog, SJIS("サウンドの管理"));
  PopupOf(options, SJIS("ページ毎に音声停止"),
          {{kCmdPageVoiceStop, SJIS("停止する")},
           {kCmdPageVoiceKeep, SJIS("停止しない")}});
  Separator(options);
  PopupOf(options, SJIS("画面エフェクト速度"),
          {{kCmdEffectInstant, SJIS("瞬間表示")},
           {kCmdEffectNormal, SJIS("通常表示")}});
  Separator(options);
  PopupOf(options, SJIS("文章表示速度"),
          {{kCmdTextInstant, SJIS("瞬間")},
           {kCmdTextFast, SJIS("高速")},
           {kCmdTextNormal, SJIS("普通")},
           {kCmdTextSmooth, SJIS("なめらか")}});
  PopupOf(options, SJIS("テキストスキップ"), {{kCmdSkipAll, SJIS("全て")}, {kCmdSkipReadOnly, SJIS("既読のみ")}});
  Separator(options);
  PopupOf(options, SJIS("はい／いいえ確認"), {{kCmdConfirmOn, SJIS("確認有り")}, {kCmdConfirmOff, SJIS("確認無し")}});
  PopupOf(options, SJIS("マウス右クリック動作"),
          {{kCmdRightClickHide, SJIS("ウインドウ消去")},
           {kCmdRightClickSettings, SJIS("オプション画面")},
           {kCmdRightClickSave, SJIS("セーブ画面")}});
  Separator(options);
  // Built by hand because its entries are pop-ups themselves, which PopupOf cannot hold. Its label
  // tells the player that these choices need a restart.
  MenuHandle d3d = plat::CreateMenu();
  PopupOf(d3d, SJIS("垂直同期"),
          {{kCmdVsyncOn, SJIS("同期（常に固定速度、GPU負荷小）")},
           {kCmdVsyncOff, SJIS("非同期（Skipは高速だがGPU負荷大）")}});
  PopupOf(d3d, SJIS("テクスチャの補間"),
          {{kCmdScaleLinear, SJIS("線形補補間のみ（軽い）")},
           {kCmdScaleBest, SJIS("可能な最高品質（重い）")}});
  PopupOf(d3d, SJIS("レンダリングターゲットの使用"),
          {{kCmdRenderTargetOn, SJIS("使用する（通常）")},
           {kCmdRenderTargetOff, SJIS("使用しない（簡易モード）")}});
  Popup(options, d3d, SJIS("D3D描画方法(要再起動)"));
  Popup(bar, options, SJIS("環境設定"));

  PopupOf(bar, SJIS("システム"), {{kCmdBackToTitle, SJIS("タイトルへ戻る")}, {kCmdQuit, SJIS("終了")}});

  MenuHandle help = plat::CreateMenu();
  Item(help, kCmdVersion, SJIS("バージョン情報"));
  Item(help, kCmdEnvironment, SJIS("環境情報"));
  Separator(help);
  Item(help, kCmdHomePage, SJIS("VeskHPに行く （オンライン必須）"));
  Popup(bar, help, SJIS("ヘルプ"), plat::MF_HELP);
  return bar;
}

// This only greys and never enables, so callers enable the items first and call it last. Either
// dimension is enough to rule a size out: a 1024x600 screen loses 1280x720 but keeps 1024x576 and
// 800x450.
void GreyOversizedWindowItems(MenuHandle menu) {
  const int32_t w = plat::GetSystemMetrics(plat::SM_CXSCREEN), h = plat::GetSystemMetrics(plat::SM_CYSCREEN);
  if (w < 1280 || h < 720) EnableMenuCommand(menu, kCmdWindow1280, false);
  if (w < 1024 || h < 576) EnableMenuCommand(menu, kCmdWindow1024, false);
  if (w < 800 || h < 450) EnableMenuCommand(menu, kCmdWindow800, false);
}

// Needs gMainMenu, the loaded settings and the window mode and width to be in place, which is why
// CreateMainWindow calls it after GetMenu.
void SetInitialMenuStates() {
  MenuHandle m = gMainMenu;
  const SettingsBlock& s = gSettings;
  const uint32_t current = SizeCommandOfWidth(gWindowWidth);
  EnableMenuCommand(m, kCmdFullScreen, gWindowMode != 0);
  for (uint32_t id : {kCmdWindow1280, kCmdWindow1024, kCmdWindow800}) {
    // In a window the current size is greyed, as choosing it again would change nothing. In full
    // screen all sizes stay open because each of them leads back to a window; the check still
    // shows the remembered one.
    EnableMenuCommand(m, id, !(gWindowMode != 0 && id == current));
    CheckMenuCommand(m, id, id == current);
  }
  // Must follow the loop, which would otherwise enable sizes the screen cannot hold.
  GreyOversizedWindowItems(m);
  CheckMenuCommand(m, kCmdConfirmOn, s.yesNo != 0);
  CheckMenuCommand(m, kCmdConfirmOff, s.yesNo == 0);
  // The three tests are for exact values, so a stored value outside 0 to 2 leaves the whole group
  // unchecked.
  CheckMenuCommand(m, kCmdRightClickHide, s.rClick == 0);
  CheckMenuCommand(m, kCmdRightClickSettings, s.rClick == 1);
  CheckMenuCommand(m, kCmdRightClickSave, s.rClick == 2);
  CheckMenuCommand(m, kCmdPageVoiceStop, s.pageVoice != 0);
  CheckMenuCommand(m, kCmdPageVoiceKeep, s.pageVoice == 0);
  CheckMenuCommand(m, kCmdAdultVoiceOff, s.eroVoice == 0);
  CheckMenuCommand(m, kCmdAdultVoiceOn, s.eroVoice != 0);
  // Comparing floats for equality works because OnMenuCommand stores exactly these constants, and
  // 0, 0.5, 1 and 2 have exact binary forms. A speed such as 0.7 from elsewhere would check no
  // item of its group.
  CheckMenuCommand(m, kCmdEffectInstant, s.effectSpeed == 0.0f);
  CheckMenuCommand(m, kCmdEffectNormal, s.effectSpeed == 1.0f);
  CheckMenuCommand(m, kCmdSkipReadOnly, s.skipAll == 0);
  CheckMenuCommand(m, kCmdSkipAll, s.skipAll != 0);
  CheckMenuCommand(m, kCmdTextInstant, s.textSpeed == 0.0f);
  CheckMenuCommand(m, kCmdTextFast, s.textSpeed == 0.5f);
  CheckMenuCommand(m, kCmdTextNormal, s.textSpeed == 1.0f);
  CheckMenuCommand(m, kCmdTextSmooth, s.textSpeed == 2.0f);
  CheckMenuCommand(m, kCmdMovieLevel1, s.movLv == 1);
  CheckMenuCommand(m, kCmdMovieLevel2, s.movLv == 2);
  CheckMenuCommand(m, kCmdAutoOff, s.userAuto == 0);
  CheckMenuCommand(m, kCmdAutoOn, s.userAuto == 1);
  CheckMenuCommand(m, kCmdVsyncOff, s.vsync == 0);
  CheckMenuCommand(m, kCmdVsyncOn, s.vsync == 1);
  CheckMenuCommand(m, kCmdStretchOff, s.strechRect == 0);
  CheckMenuCommand(m, kCmdStretchOn, s.strechRect == 1);
  // Unlike its neighbours this choice is held in a global of its own, not in the settings block.
  CheckMenuCommand(m, kCmdScaleLinear, gScaleLimit == 0);
  CheckMenuCommand(m, kCmdScaleBest, gScaleLimit == 1);
  CheckMenuCommand(m, kCmdRenderTargetOn, s.renderTarget == 1);
  CheckMenuCommand(m, kCmdRenderTargetOff, s.renderTarget == 0);
  CheckMenuCommand(m, kCmdMenuBarByAlt, s.menu != 0);
  // Starts greyed whatever the settings say.
  EnableMenuCommand(m, kCmdBackToTitle, false);
}
