// The showcase's weather and layer scene, driven frame by frame with the stage updaters, the
// weather, the animations and the layers in the game step's order.
#include "lib/showcase_weather.h"

#include <cstring>
#include <functional>
#include <vector>

#include "lib/showcase_stage.h"
#include "graphics/anime.h"
#include "graphics/api.h"
#include "scene/overlay_layers.h"
#include "scene/stage.h"
#include "scene/weather.h"

namespace kvtool {
namespace {

void Bg(int n, int transition, int frames) { ShowBackground(n, transition, 1, 0, frames, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0); }

// One step of the scene: it runs `frames` frames after the one before it.
struct Step {
  int frames;
  std::function<void()> run;
};

std::vector<Step> Script() {
  std::vector<Step> s;
  s.push_back({1, [] { Bg(10, 1, 30); }});
  // Every kind: rain, petals, sparks and flakes in front; swirls and the burst inside the scene.
  s.push_back({40, [] { StartWeather(0, 0, 0, 0, 0, 0, 1); }});
  s.push_back({150, [] { StartWeather(1 | 0x100, 2, 12, 0, 120, 0, 1); }});
  s.push_back({200, [] { StartWeather(2, 1, 20, 0, 150, 2, 0); }});
  s.push_back({200, [] { StartWeather(3 | 0x100, 3, 30, 20, 300, 1, 1); }});
  s.push_back({100, [] { SetWeatherSpread(60); }});
  s.push_back({100, [] { StartWeather(3 | 0x100 | 0x800, 0, 25, 10, 200, 1, 1); }});
  s.push_back({180, [] { StartWeather(4 | 0x100, 0, 20, 10, 200, 1, 0); }});
  s.push_back({180, [] { StartWeather(5 | 0x100, 0, 20, 10, 200, 1, 0); }});
  s.push_back({180, [] { StartWeather(6 | 0x100, 10, 20, 0, 200, 1, 0); }});
  s.push_back({200, [] { StopWeather(0); }});
  // A transition that carries an in-scene weather and an animation layer into the next picture.
  s.push_back({60, [] {
                 StartWeather(3 | 0x100, 1, 25, 10, 250, 0, 0);
                 OpenOverlayAnimation(2, "ov_anim.ani", 20, "", 256, nullptr, 0);
                 SetOverlayLayerPos(2, 900, 200);
               }});
  s.push_back({90, [] { Bg(11, 12, 90); }});
  s.push_back({150, [] { Bg(10, 1, 60); }});
  s.push_back({120, [] { PlayOverlayLayerAnim(2, 1, 1, 1); }});  // the held pattern
  // Layer fades and transforms.
  s.push_back({90, [] {
                 StopWeather(1);
                 ReleaseOverlayLayer(2);
                 OpenOverlayImage(0, "v000123.tga", 2, 2, 2, "", 256, nullptr, 1);
                 SetOverlayLayerPos(0, 400, 225);
                 FadeOverlayLayer(0, 1, 0, 0);
                 FadeOverlayLayer(0, 1, 255, 60);
               }});
  s.push_back({80, [] { SetOverlayLayerRotation(0, 640, 360, 512); }});
  s.push_back({40, [] { SetOverlayLayerScale(0, 640, 360, 0.6f); }});
  s.push_back({40, [] {
                 SetOverlayLayerRotation(0, 640, 360, 0);
                 SetOverlayLayerScale(0, 640, 360, 1.0f);
                 SetOverlayLayerSize(0, 160, 90, 960, 540);
               }});
  s.push_back({40, [] { SetOverlayLayerDrawMode(0, 1); }});
  s.push_back({40, [] { SetOverlayLayerColor(0, 200, 110, 90); }});
  s.push_back({40, [] {
                 OpenOverlayAnimation(1, "ov_anim.ani", 4, "", 256, nullptr, 1);
                 SetOverlayLayerPos(1, 100, 500);
                 FadeOverlayLayer(0, 1, 0, 60);
               }});
  s.push_back({120, [] { ReleaseAllOverlayLayers(); }});
  return s;
}

}  // namespace

bool WantsWeatherShowcase(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--weather")) return true;
  }
  return false;
}

int RunWeatherShowcase(int argc, char** argv) {
  std::vector<Step> script = Script();
  size_t next = 0;
  int held = 0;
  StageScene scene;
  scene.option = "--weather";
  scene.title = "kv-showcase weather";
  scene.step = [&](bool endless) {
    if (next < script.size()) {
      if (++held >= script[next].frames) {
        script[next].run();
        ++next;
        held = 0;
      }
    } else if (endless && ++held > 120) {
      next = 0;  // round again
      held = 0;
    }
  };
  scene.more = [] {
    UpdateWeather();
    UpdateAnimations(60);
    UpdateOverlayLayers();
  };
  scene.end = [] {
    ClearWeather();
    ReleaseAllOverlayLayers();
  };
  return RunStageScene(argc, argv, scene);
}

}  // namespace kvtool
