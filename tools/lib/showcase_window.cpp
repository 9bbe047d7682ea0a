// The message-window scene of kv-showcase: the pages of the sample game fed to the window the way
// the text command does it, then a choice, each frame stepped the way the game mode does it.
#include "lib/showcase_window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "core/settings.h"
#include "graphics/anime.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "lib/native_files.h"
#include "lib/showcase_loop.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "platform/text.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "scene/input_state.h"
#include "scene/message_window.h"
#include "scene/system_save.h"

#ifndef KV_SAMPLE_GAME_DIR
// Runs a short conversation through the message window: pages read from a text file, then a
// choice, then a page that repeats the answer. RunWindowShowcase prepares folders, window and
// device, BuildWindowShowcase loads the pages and resets the window's state, and
// StepWindowShowcase is called once per frame. The WindowShowcase struct carries the progress
// between frames, and its phase only moves forward.
#define KV_SAMPLE_GAME_DIR "sample-game"
#endif

namespace kvtool {

namespace {

void ShowPage(WindowShowcase* s, int speaker, const std::string& text) {
  // A page that continues the last one skips all speaker and window handling; only the text behind
  // the plus sign is added.
  if (!text.empty() && text[0] == '+') {
    AppendMessageText(text.c_str() + 1, 2);
    return;
  }
  gMessageWindow.speakerId = -1;
  if (speaker < 0) SetSpeakerName("", 0, -1);
  // A closed window is opened whatever the speaker, an open one is called again only for a page
  // with a speaker, and an open one without a speaker just has its name emptied above.
  if (!gMessageWindow.open) {
    OpenMessageWindow(speaker, 1, 20);
  } else if (speaker >= 0) {
    OpenMessageWindow(speaker, 0, 0);
  }
  AddMessageText(text.c_str(), 2);
  (void)s;
}

}  // namespace

bool BuildWindowShowcase(WindowShowcase* scene, const std::string& pagesFile) {
  std::string text;
  if (!ReadTextFile(pagesFile, &text)) return false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '+') {
      // The plus sign stays in the text because ShowPage recognises the page by it; the -1 is not
      // looked at for such a page.
      scene->pages.emplace_back(-1, line);
      continue;
    }
    // The first bar ends the speaker number, so "3|abc" becomes speaker 3 with "abc", and later
    // bar bytes, which can be the second half of a Shift-JIS character, stay in the text.
    const size_t bar = line.find('|');
    if (bar == std::string::npos) continue;
    scene->pages.emplace_back(std::atoi(line.substr(0, bar).c_str()), line.substr(bar + 1));
  }
  if (scene->pages.empty()) return false;
  const char* const sheets[4] = {SJIS("本体80.tga"), SJIS("袋影80.tga"), SJIS("14pt本体.tga"), SJIS("14pt袋.tga")};
  for (int k = 0; k < 4; ++k) LoadImageTexture(452 + k, sheets[k], 0x805, 0, 0, nullptr, nullptr, 256, "fon", 256, 0);
  SettingsBlock& st = gSettings;
  st.winAlpha = 207, st.winAlphaVis = 134, st.winAlphaNovel = 134, st.winAlphaCommand = 134, st.winDisp = 1;
  ClearMessageState();
  ClearBacklog();
  gMessageWindow.speakerId = -1;
  LoadWindowSkin();
  InitMouse(1280, 720);
  SetMouseWindowSize(1280, 720);
  UpdateInputState(1);
  SetActiveHitGroup(0);
  // A black screen under everything.
  CreateShapeObject(0, 4, 0, 1);
  SetObjectDestRect(0, 0, 0, 1280, 720);
  SetObjectColor(0, 255, 0, 0, 0);
  SetObjectBlendMode(0, 0);
  return true;
}

void StepWindowShowcase(WindowShowcase* s, plat::WindowHandle window) {
  UpdateMouse(window, 1);
  UpdateInput(1);
  UpdateInputState(0);
  HandleWindowButtons();
  MessageWindowFrame();
  ChoiceFrame();
  UpdateAnimations(60);
  // A closed window is ready only for the very first page, which opens it; after that each page
  // waits until the one before is done.
  const bool ready = !gMessageWindow.open ? s->next == 0 : IsPageDone() == 1;
  if (s->phase == 0 && ready) {
    if (s->next < s->pages.size()) {
      ShowPage(s, s->pages[s->next].first, s->pages[s->next].second);
      ++s->next;
    } else {
      AddChoice(SJIS("川沿いの道"), 10, 0, 0);
      AddChoice(SJIS("丘の上の道"), 10, 0, 0);
      AddChoice(SJIS("閉ざされた門"), 10, 1, 1);  // forced, and its condition never holds
      ShowChoices(1, 2005);
      s->phase = 1;
    }
  } else if (s->phase == 1 && !IsChoiceShown()) {
    s->choice = GetChoiceResult();
    std::string answer = SJIS("選んだ道：");
    // Read after the choice has gone from the screen; the text is appended to the fixed phrase to
    // make the answer page.
    answer += gMessageWindow.backlog.text[0];
    AddMessageText(answer.c_str(), 2);
    s->phase = 2;
  } else if (s->phase == 2 && IsPageDone()) {
    CloseMessageWindow(1, 20);
    // No branch handles phase 3, so from here on only the input, window and animation updates go
    // on.
    s->phase = 3;
  }
}

int RunWindowShowcase(int argc, char** argv) {
  long frames = -1;
  std::string png, game = KV_SAMPLE_GAME_DIR;
  for (int i = 1; i < argc; ++i) {
    if (TakeShowcaseFrameOption(argc, argv, &i, &frames, &png)) continue;
    if (!std::strcmp(argv[i], "--game") && i + 1 < argc) {
      game = argv[++i];
    } else {
      std::fprintf(stderr, "usage: kv-showcase --window [--game DIR] [--frames N] [--png out.png]\n");
      return 2;
    }
  }
  std::error_code error;
  std::filesystem::current_path(game, error);
  if (error) {
    std::fprintf(stderr, "kv-showcase: no sample game at %s (build kv_sample_game)\n", game.c_str());
    return 1;
  }
  // The choice writes the system save: into a folder of the run's own.
  const std::string saves = MakeShowcaseRunFolder();
  // Every return before this point leaves no folder behind; after it, all paths run down to the
  // removal at the end.
  if (saves.empty()) return 1;
  SetSysSavePath(saves.c_str());
  int result = 1;
  plat::LoadTestHooksFromEnvironment();
  if (plat::InitWindowSystem()) {
    plat::WindowHandle window =
        OpenShowcaseWindow("KvShowcaseWindow", "kv-showcase: message window", ShowcaseInputWindowProc);
    const bool device = window && CreateGraphicsDevice(window, 1280, 720, 1280, 720, 0, nullptr, 1, 1, 1) == 1;
    if (device) {
      SetGraphicsFolder("gcn");
      plat::SetFocus(window);
      WindowShowcase scene;
      if (BuildWindowShowcase(&scene, "window_pages.txt")) {
        result = 0;
        RunShowcaseFrames(frames, 16, [&scene, window](long) { StepWindowShowcase(&scene, window); });
        // The choice still reads -1 when the frames ran out before one was picked.
        std::printf("window state %d page %zu of %zu choice %d backlog %d\n", gMessageWindow.state, scene.next,
                    scene.pages.size(), scene.choice, gBacklog.count);
        if (!png.empty() && !plat::CaptureLastFrame(png)) result = 1;
      }
      // Also reached when the pages could not be read, and done while the device still exists.
      CloseChoices();
    }
    CloseShowcaseWindow(window, device);
  }
  // Passing the error code keeps a failed removal from throwing, and the result stays as it was.
  std::filesystem::remove_all(saves, error);
  return result;
}

}  // namespace kvtool
