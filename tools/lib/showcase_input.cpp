// The input scene of kv-showcase: regions, the overlay, the input words and the skip and auto
// answers, updated once a frame the way the application step does it.
#include "lib/showcase_input.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/settings.h"
#include "graphics/api.h"
#include "graphics/input.h"
#include "graphics/object.h"
#include "lib/image_showcase.h"
#include "lib/showcase_loop.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "scene/input_state.h"
#include "scene/wait_auto.h"

namespace kvtool {

namespace {

constexpr int kCellW = 16, kCellH = 32;
constexpr int kWordLabel = 100, kWordNumber = kInputShowcaseWordObject;
constexpr int kAnswerLabel = 180, kAnswerNumber = kInputShowcaseAnswerObject;
constexpr int kAnswerCount = 5;  // hovered, skipping, skip active, auto due, active group

const char* const kWordNames[kInputWordCount] = {
    "dec", "drep", "can", "rsv", "skip", "tog", "hide", "up", "down", "left", "rght", "end", "home", "whup",
    "whdn", "d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "x", "y"};
const char* const kAnswerNames[kAnswerCount] = {"hover", "skipping", "active", "auto", "group"};

void Label(int object, const char* text, float x, float y) {
  CreateStringObject(object, 3, 20, 1, text);
  SetObjectRect(object, x, y, 0, 0, kCellW, kCellH);
  SetObjectTone(object, 200, 220, 255);
}

void Number(int object, float x, float y) {
  CreateNumberObject(object, 4, 20, 1, 0, 0, 0);
  SetObjectRect(object, x, y, 0, 0, kCellW, kCellH);
}

}  // namespace

bool BuildInputShowcase() {
  auto load = [](int slot, const char* name) {
    return LoadImageTexture(slot, name, 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1) == 1;
  };
  if (!load(3, "ascii.tga") || !load(4, "digits.tga")) return false;
  // A black screen under everything: the frame is drawn afresh each time.
  CreateShapeObject(0, 4, 0, 1);
  SetObjectDestRect(0, 0, 0, 1280, 720);
  SetObjectColor(0, 255, 0, 0, 0);
  SetObjectBlendMode(0, 0);
  // Skip all text, so that Ctrl shows skipping here, where no line has been read.
  gSettings.skipAll = 1;
  InitMouse(1280, 720);
  SetMouseWindowSize(1280, 720);
  UpdateInputState(1);
  // Group 0: a grid of eight buttons; group 1: a row of overlapping ones (the lower index wins).
  for (int i = 0; i < 8; ++i) SetHitRegion(0, i, 60 + (i % 4) * 150, 60 + (i / 4) * 110, 130, 90, 1);
  for (int i = 0; i < 6; ++i) SetHitRegion(1, i, 700 + i * 80, 80 + (i % 2) * 40, 120, 120, i == 5 ? 2 : 1);
  SetActiveHitGroup(0);
  for (int w = 0; w < kInputWordCount; ++w) {
    const float x = 40.0f + static_cast<float>(w % 9) * 140.0f, y = 330.0f + static_cast<float>(w / 9) * 80.0f;
    Label(kWordLabel + w, kWordNames[w], x, y);
    Number(kWordNumber + w, x, y + kCellH);
  }
  for (int a = 0; a < kAnswerCount; ++a) {
    const float x = 40.0f + static_cast<float>(a) * 240.0f;
    Label(kAnswerLabel + a, kAnswerNames[a], x, 600);
    Number(kAnswerNumber + a, x + 150.0f, 600);
  }
  return true;
}

void StepInputShowcase(plat::WindowHandle window) {
  UpdateMouse(window, 1);
  UpdateInput(1);
  UpdateInputState(0);
  if (gKeyState.trigger[kKeyTab] != 0) SetActiveHitGroup(1 - GetActiveHitGroup());
  ShowHitRegionOverlay(1);
  for (int w = 0; w < kInputWordCount; ++w) SetObjectNumber(kWordNumber + w, gInputState[w]);
  const int hovered = GetHoveredRegion(-1);
  ShowObject(kAnswerNumber, hovered >= 0 ? 1 : 0);  // numbers show no sign: none is shown as nothing
  SetObjectNumber(kAnswerNumber, hovered);
  SetObjectNumber(kAnswerNumber + 1, IsSkipping());
  SetObjectNumber(kAnswerNumber + 2, IsSkipActive());
  SetObjectNumber(kAnswerNumber + 3, AutoAdvanceDue(1));
  SetObjectNumber(kAnswerNumber + 4, GetActiveHitGroup());
}

int RunInputShowcase(int argc, char** argv) {
  long frames = -1;
  std::string png;
  for (int i = 1; i < argc; ++i) {
    if (TakeShowcaseFrameOption(argc, argv, &i, &frames, &png)) continue;
    std::fprintf(stderr, "usage: kv-showcase --input [--frames N] [--png out.png]\n");
    return 2;
  }
  const std::string folder = MakeShowcaseRunFolder();
  if (folder.empty()) return 1;
  std::filesystem::current_path(folder);
  if (!WriteShowcaseFiles(folder + "/gcn")) return 1;

  int result = 1;
  plat::LoadTestHooksFromEnvironment();
  if (plat::InitWindowSystem()) {
    plat::WindowHandle window = OpenShowcaseWindow("KvShowcaseInput", "kv-showcase: input", ShowcaseInputWindowProc);
    const bool device = window && CreateGraphicsDevice(window, 1280, 720, 1280, 720, 0, nullptr, 1, 1, 1) == 1;
    if (device) {
      SetGraphicsFolder("gcn");
      plat::SetFocus(window);
      if (BuildInputShowcase()) {
        result = 0;
        RunShowcaseFrames(frames, 16, [window](long) { StepInputShowcase(window); });
        // The words of the last frame, for scripted runs.
        std::printf("input words:");
        for (int w = 0; w < kInputWordCount; ++w) std::printf(" %d", gInputState[w]);
        std::printf("\nhovered %d group %d\n", GetHoveredRegion(-1), GetActiveHitGroup());
        if (!png.empty() && !plat::CaptureLastFrame(png)) result = 1;
      }
    }
    CloseShowcaseWindow(window, device);
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  return result;
}

}  // namespace kvtool
