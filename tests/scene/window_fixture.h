// Test fixture of the message window, the backlog and the choices: the real headless device and
// text layer, input words set by the test on top of a fake mouse, the window's calls answered by
// stand-ins the test steers, and a game-content file in the game folder.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "graphics/draw_fixture.h"
#include "graphics/input.h"
#include "graphics/text_window.h"
#include "platform/text.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "scene/game_content.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/stage.h"
#include "scene/system_save.h"
#include "scene/window_calls.h"
#include "support/fake_input.h"

namespace kvtest {

// What the stand-ins were asked, and how they answer.
struct CallLog {
  int se[5] = {};
  int se8905 = 0;
  int stopVoice = 0;
  int restoreVoice = 0;
  std::vector<std::vector<int32_t>> voices;  // playVoice arguments
  int32_t voiceDone = 1;
  int32_t mutedCharacter = -1;
  int32_t writeResult = 0;
  int writes = 0;
  std::vector<std::pair<int32_t, int32_t>> menus;  // openSaveLoadMenu
  std::vector<int32_t> quick, config;
};
inline CallLog gCalls;

class WindowTest : public GraphicsTest {
 protected:
  void BeforeDevice() override {
    WriteText(dir_ / "game_content.ini",
              plat::Utf8ToCp932("[speakers]\n0=Aoi\n1=\n2=Ren\n3=Mio\n[group_speakers]\n1=Crowd\n2=Both\n3=A\n"));
  }

  void SetUp() override {
    GraphicsTest::SetUp();
    ResetSettings();
    SettingsBlock& s = gSettings;
    s.winAlpha = 207, s.winAlphaVis = 134, s.winAlphaNovel = 134, s.winAlphaCommand = 134, s.winDisp = 1;
    s.yesNo = 1;
    ResetGameContent();
    ClearMessageState();
    ClearBacklog();
    gChoiceMenu = ChoiceMenu{};
    gChoiceSide = ChoiceSide{-1, 0, {}, {}};
    gWindowSide = MessageWindowSide{};
    gWindowSide.lastHovered = -1;
    gMessageWindow.speakerId = -1;
    gStageViewState.kind = 0;
    gStageViewState.kindFade = 32;
    ClearAllHitGroups();
    SetActiveHitGroup(0);
    std::memset(gSystemVariables, 0, sizeof gSystemVariables);
    SetSysSavePath(dir_.path().c_str());
    gCalls = CallLog{};
    WindowCalls& c = gWindowCalls;
    c.playSe[0] = [] { ++gCalls.se[0]; };
    c.playSe[1] = [] { ++gCalls.se[1]; };
    c.playSe[2] = [] { ++gCalls.se[2]; };
    c.playSe[3] = [] { ++gCalls.se[3]; };
    c.playSe[4] = [] { ++gCalls.se[4]; };
    c.playSe8905 = [] { ++gCalls.se8905; };
    c.playVoice = [](int32_t ch, int32_t chr, int32_t sp, int32_t n, int32_t v, int32_t l, int32_t nr) {
      gCalls.voices.push_back({ch, chr, sp, n, v, l, nr});
    };
    c.stopVoice = [](int32_t, int32_t) { ++gCalls.stopVoice; };
    c.restoreSecondVoice = [] { ++gCalls.restoreVoice; };
    c.isVoiceDone = [](int32_t, int32_t, int32_t) { return gCalls.voiceDone; };
    c.isVoiceMuted = [](int32_t chr) { return chr == gCalls.mutedCharacter ? 1 : 0; };
    c.bgmLevel = [](int32_t) { return 0; };
    c.writeSaveSlot = [](int32_t) {
      ++gCalls.writes;
      return gCalls.writeResult;
    };
    c.openSaveLoadMenu = [](int32_t k, int32_t cap) { gCalls.menus.push_back({k, cap}); };
    c.openQuickSaveLoad = [](int32_t k) { gCalls.quick.push_back(k); };
    c.openConfigScreen = [](int32_t k) { gCalls.config.push_back(k); };
  }

  void TearDown() override {
    CloseChoices();
    if (gMessageWindow.open) CloseMessageWindow(0, 0);
    ResetWindowCalls();
    ResetSettings();
    ResetGameContent();
    GraphicsTest::TearDown();
  }

  // One frame: the fake mouse and keys become the input words, the test's words are put on top,
  // then the window's and the choices' frames run and the frame is drawn.
  void Step(std::initializer_list<InputWord> words = {}) {
    ScopedFakeInput::Frame();
    UpdateInputState(0);
    for (InputWord w : words) gInputState[w] = 1;
    MessageWindowFrame();
    ChoiceFrame();
    Render();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Frames without input until the window reaches the state; false after the limit.
  bool RunTo(int32_t state, int limit = 200) {
    for (int i = 0; i < limit && gMessageWindow.state != state; ++i) Step();
    return gMessageWindow.state == state;
  }
  void Point(int32_t x, int32_t y) { input_->cursor = {x, y}; }

  // A window opened at once with a page.
  void OpenPage(const char* text, int32_t mode, int32_t speaker = -1) {
    OpenMessageWindow(speaker, 0, 0);
    AddMessageText(text, mode);
  }

  ScopedFakeInput input_;
};

}  // namespace kvtest
