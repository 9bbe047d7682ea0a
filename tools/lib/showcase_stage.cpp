// The showcase's stage scene, driven step by step with the stage updaters in the game step's order.
#include "lib/showcase_stage.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/settings.h"
#include "graphics/api.h"
#include "lib/showcase_loop.h"
#include "lib/stage_device.h"
#include "platform/clock.h"
#include "platform/testhooks.h"
#include "platform/window.h"
#include "scene/calendar.h"
#include "scene/characters.h"
#include "scene/game.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"

namespace kvtool {
namespace {

// Plays a scripted tour of stage effects, frame by frame. RunStageShowcase turns the list from
// Script into a StageScene whose step function starts the next entry once its hold count and the
// stage state allow it. RunStageScene does the rest: options, game folder, window, device, frame
// loop and clean-up. Within a frame the script runs before the updaters, so an effect started
// there is updated before that same frame is drawn.
uint32_t Bits(float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

// Only a timed quake counts as busy. The script depends on that: the endless spin is ended by a
// later step that itself waits for an idle stage.
bool StageIdle() {
  return !IsBgTransitionBusy() && !IsBgTweenActive() && AreCharasSettled() && !IsTimedQuakeRunning() &&
         !IsColorToneActive() && !IsCalendarActive();
}

// Shows background n with a transition, characters kept.
void Bg(int n, int transition, int frames, int softness = 0) {
  ShowBackground(n, transition, 1, 0, frames, softness, 0, 0, 1.0f, 1.0f, 0.0f, 0);
}

// The scene, one step after another; each starts when the stage has settled and `hold` frames passed.
struct Step {
  // Counted from the frame the previous step ran, busy frames included, so it is a minimum
  // distance and not a pause after settling. A hold of 10 is met on the 11th frame after that
  // step.
  int hold;
  std::function<void()> run;
};

std::vector<Step> Script() {
  std::vector<Step> s;
  s.push_back({10, [] { Bg(10, 1, 40); }});
  s.push_back({20, [] {
                 SetChara(0, 1, 0, 0, 10, 0, 128, 128, 128, 255, 30);
                 SetChara(1, 1, 2, 0, 12, 1, 128, 128, 128, 255, 40);
               }});
  for (int t : {11, 12, 13, 14, 16, 17, 18, 19, 24}) {
    // The step runs after the loop has ended, so t is captured by value; its parity picks the
    // picture: 13 shows 11, 14 shows 10.
    s.push_back({30, [t] { Bg(t % 2 ? 11 : 10, t, 50); }});
  }
  for (int softness = 0; softness < 4; ++softness) {
    // Softness 3 gives picture 10 with transition 128 + 1 + 0 = 129, the one softness 0 had.
    s.push_back({30, [softness] { Bg(softness % 2 ? 10 : 11, 128 + 1 + softness % 3, 80, softness); }});
  }
  s.push_back({20, [] { Bg(11, 128 + 2 + 0x800, 80, 1); }});  // a mirrored radial mask
  // The panorama: a pan taken over by the next show, a zoom and a rotation.
  s.push_back({20, [] { Bg(20, 1, 30); }});
  s.push_back({10, [] { StartBgPan(-320, 0, 120, 3); }});
  // An empty step still waits for an idle stage and then restarts the count, so the next step's 10
  // frames begin there and not at the start of the pan.
  s.push_back({0, [] {}});
  s.push_back({10, [] {
                 StartBgPan(320, 0, 160, 3);
                 StartBgZoom(1.3f, 1.3f, 640, 360, 160, 4);
               }});
  // Waiting for an idle stage would let the 160-frame pan and zoom finish; the negative hold lands
  // this show in the middle of them.
  s.push_back({-60, [] {
                 ShowBackground(20, 1, 1, 0, 40, 0, 10000, 10000, 10000.0f, 10000.0f, 10000.0f, 0);
               }});
  s.push_back({10, [] {
                 StartBgRotate(8.0f, 640, 360, 60, 2);
                 StartBgZoom(1.0f, 1.0f, 640, 360, 60, 2);
               }});
  s.push_back({20, [] { StartBgRotate(0.0f, 640, 360, 40, 1); }});
  s.push_back({20, [] { Bg(10, 1, 30); }});
  // Each character kind: changes of pose and place, then exits.
  for (int kind : {0, 1, 2, 6, 7}) {
    s.push_back({20, [kind] {
                   static int pose = 1;
                   // One static serves all five steps, so the poses go 2, 1, 2, 1, 2. Five being
                   // odd, the next round starts with 1 and gives each kind its other pose.
                   pose = 3 - pose;
                   SetChara(0, static_cast<uint32_t>(pose), static_cast<uint32_t>(kind % 2 ? 3 : 0), 0, 10, kind, 128,
                            128, 128, 255, 40);
                 }});
  }
  // This argument is unsigned, so the float travels as its raw bits: -100.0f is passed as
  // 0xC2C80000.
  s.push_back({20, [] { SetChara(1, 2, Bits(-100.0f), 1, 12, 6, 160, 128, 110, 255, 40); }});
  s.push_back({20, [] { HideChara(0, 7, 40); }});
  s.push_back({10, [] { HideChara(1, 2, 40); }});
  // Each quake shape for one second, the window and the scene together.
  const int shapes[][3] = {{0, 12, 16}, {1, 6, 0}, {2, 8, 0}, {9, 6, 0}, {12, 2, 0}, {13, 6, 12}, {14, 3, 0}, {15, 8, 180}};
  for (const auto& q : shapes) {
    int shape = q[0], a = q[1], sp = q[2];
    // The row {13, 6, 12} becomes StartQuake(0x20D, 6, 60, 5, 12).
    s.push_back({10, [shape, a, sp] { StartQuake(0x200 | shape, a, 60, shape % 8, sp); }});
  }
  s.push_back({10, [] { StartQuake(12, 40, 0, 1, 4096); }});  // an endless spin, stopped below
  s.push_back({90, [] {
                 StopQuake();
                 StartColorTone(1, 60, 60, 200, 120, 80);
               }});
  s.push_back({20, [] { ShowCalendar(2010, 9, 7, -1, 1); }});
  s.push_back({20, [] { ShowBackground(1, 1, 0, 1, 40, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0); }});
  s.push_back({40, [] { ShowBackground(1, 129, 0, 2, 60, 2, 0, 0, 1.0f, 1.0f, 0.0f, 0); }});
  s.push_back({40, [] { ShowBackground(-10, 1, 0, 0, 40, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0); }});
  return s;
}

}  // namespace

bool WantsStageShowcase(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--stage")) return true;
  }
  return false;
}

int RunStageScene(int argc, char** argv, const StageScene& scene) {
  long frames = -1;
  bool simple = false;
  std::string png, game = ShowcaseGameFolder();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], scene.option)) continue;
    if (TakeShowcaseFrameOption(argc, argv, &i, &frames, &png)) continue;
    if (!std::strcmp(argv[i], "--simple")) {
      simple = true;
    } else if (!std::strcmp(argv[i], "--game") && i + 1 < argc) {
      game = argv[++i];
    } else {
      std::fprintf(stderr, "usage: kv-showcase %s [--simple] [--game DIR] [--frames N] [--png out.png]\n",
                   scene.option);
      return 2;
    }
  }
  std::error_code ec;
  std::filesystem::current_path(game, ec);
  if (ec) {
    std::fprintf(stderr, "kv-showcase: no game folder %s (build the sample game first)\n", game.c_str());
    return 1;
  }
  int result = 1;
  plat::LoadTestHooksFromEnvironment();
  if (!plat::InitWindowSystem()) return 1;
  plat::WindowHandle window = OpenShowcaseWindow("KvShowcase", scene.title, ShowcaseWindowProc);
  // The && keeps the device from being asked for without a window; CloseShowcaseWindow is later
  // told which of the two exist.
  const bool device =
      window && CreateGraphicsDevice(window, 1280, 720, 1280, 720, 0, nullptr, 1, 1, simple ? 0 : 1) == 1;
  if (device) {
    SetGraphicsFolder("gcn");
    PrepareStageDevice();
    SetStageFilterLevel(256, 0);
    ResetColorTone();
    SetBgViewCentre(640, 360);
    gGameMode = 4;
    result = 0;
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
      if (!PumpShowcaseMessages()) break;
      scene.step(frames < 0);
      UpdateCalendar();
      UpdateQuake();
      UpdateBgView();
      UpdateColorTone();
      UpdateCharas();
      if (scene.more) scene.more();
      // The first argument is true on the loop's first frame and after anything has set
      // gFirstFrame; clearing the flag below limits that to one frame.
      RenderFrame(frame == 0 || gFirstFrame, 0, 1);
      gFirstFrame = 0;
      PresentFrame(1280, 720);
      plat::SleepMs(5);
    }
    // Taken before the scene's end function and the closing of the window; a failed capture turns
    // the exit code into 1.
    if (!png.empty() && !plat::CaptureLastFrame(png)) result = 1;
    if (scene.end) scene.end();
  }
  CloseShowcaseWindow(window, device);
  return result;
}

int RunStageShowcase(int argc, char** argv) {
  std::vector<Step> script = Script();
  size_t next = 0;
  int held = 0;
  StageScene scene;
  scene.option = "--stage";
  scene.title = "kv-showcase stage";
  scene.step = [&](bool endless) {
    // A negative hold starts the step that many frames after the last one, busy or not.
    if (next < script.size()) {
      const Step& st = script[next];
      bool due = st.hold < 0 ? held >= -st.hold : (StageIdle() && held >= st.hold);
      if (due) {
        st.run();
        ++next;
        held = 0;
      } else {
        ++held;
      }
    } else if (endless && StageIdle() && held++ > 120) {
      // The count rises only on idle frames here, so the 122nd idle frame after the last step
      // starts the script over.
      next = 0;  // round again
      held = 0;
    }
  };
  return RunStageScene(argc, argv, scene);
}

}  // namespace kvtool
