// The game commands of the stage: backgrounds and pictures, the view's tweens and settings, quake,
// colour tone, characters, weather, the calendar and the overlay layers.
#include <cstring>

#include "graphics/device.h"
#include "scene/calendar.h"
#include "scene/characters.h"
#include "scene/commands.h"
#include "scene/game_content.h"
#include "scene/overlay_layers.h"
#include "scene/quake_tone.h"
#include "scene/stage.h"
#include "scene/weather.h"
#include "script/globals.h"

// Turns script calls into stage work: backgrounds, pictures, characters, quakes, tones, weather,
// the calendar and overlay layers. Effects that can hold the script start on the first call,
// guarded by firstDone, and later calls only test whether they are still busy. Backgrounds and
// pictures go through Background or BackgroundEx, and characters are placed through CharaFrom.
// Picture numbers also depend on the script global GameTitle, which is compared with the title
// from the game content.
const char* GetGameTitleWord() { return GetGameContentValue("title", 0); }

// Joins two script numbers into one picture number. When the global title matches the content
// title, 12 and 3 give 1203; otherwise they give 123.
int32_t PictureNumber(int32_t a, int32_t b) {
  const GlobalVar* title = FindGlobal("GameTitle");
  const char* text = title && title->type == kGlobalString && title->valueStr ? title->valueStr : "";
  // The null test keeps a missing global on the x 10 rule, whatever the text comparison would say.
  const bool ours = title != nullptr && std::strcmp(text, GetGameTitleWord()) == 0;
  return ours ? a * 100 + b : a * 10 + b;
}

// Stops a quake only if it is reported as a running timed one; StopQuakeCmd stops without asking.
void StopTimedQuake() {
  if (IsTimedQuakeRunning()) StopQuake();
}

namespace game_commands {
namespace {

// kind 0 background (number a1 x 10 + a2), 1 and 2 the pictures (the picture-number rule).
int32_t BgNumber(const ScriptCallBlock* b, int32_t kind) {
  return kind == 0 ? I(b, 1) * 10 + I(b, 2) : PictureNumber(I(b, 1), I(b, 2));
}

int32_t Background(ScriptCallBlock* b, int32_t keep, int32_t kind) {
  if (b->firstDone == 0) {
    // Arguments 7 and 8 are scaled from a 1280 x 720 area to fractions: 640 and 360 both become
    // 0.5. BackgroundEx passes its floats unscaled and takes a third one from argument 9.
    ShowBackground(BgNumber(b, kind), I(b, 0), keep, kind, I(b, 3), I(b, 4), I(b, 5), I(b, 6), F(b, 7) / 1280.0f,
                   F(b, 8) / 720.0f, 0.0f, 0);
  }
  return WaitWhile(b, IsBgTransitionBusy() != 0);
}

int32_t BackgroundEx(ScriptCallBlock* b, int32_t keep, int32_t kind) {
  if (b->firstDone == 0) {
    ShowBackground(BgNumber(b, kind), I(b, 0), keep, kind, I(b, 3), I(b, 4), I(b, 5), I(b, 6), F(b, 7), F(b, 8),
                   F(b, 9), 0);
    // A zero argument 10 starts the transition and lets the script go on without waiting for it.
    if (I(b, 10) == 0) return 0;
  }
  return WaitWhile(b, IsBgTransitionBusy() != 0);
}

// The x argument of the character commands: a preset number, or an offset in a float's bits.
void CharaX(const ScriptCallBlock* b, int k, uint32_t* x, int32_t* isFloat) {
  if (IsFloatArg(b, k)) {
    const float f = b->arg[k].f;
    // Copies the bits, not the value: 1.0f becomes 0x3F800000. SetChara needs the isFloat mark to
    // tell this from a preset number.
    std::memcpy(x, &f, sizeof f);
    *isFloat = 1;
  } else {
    *x = static_cast<uint32_t>(I(b, k));
    *isFloat = 0;
  }
}

// SetChara with the argument order id, pose, x, priority, kind, grey x 3, alpha, frames.
void CharaFrom(const ScriptCallBlock* b, int32_t kind, int32_t grey, int32_t alpha, int32_t frames) {
  uint32_t x = 0;
  int32_t isFloat = 0;
  CharaX(b, 2, &x, &isFloat);
  SetChara(I(b, 0), static_cast<uint32_t>(I(b, 1)), x, isFloat, I(b, 3), kind, grey, grey, grey, alpha, frames);
}

// The first-call marks of AVG_ShowChara, kept in the call block (saved with the machine's image,
// so a slot loaded while it waits resumes the same path).
constexpr uint32_t kCharaPathFade = 1;
// Both marks must stay nonzero and distinct: they are stored in firstDone, where zero means that
// the first call has not run yet.
constexpr uint32_t kCharaPathCrossFade = 2;

}  // namespace

// The plain and Ex commands below differ in their keep flag and kind. Kind 0 numbers a background;
// kinds 1 and 2 go through PictureNumber.
int32_t ShowBackgroundCmd(ScriptCallBlock* b) { return Background(b, 0, 0); }
int32_t ShowBackgroundKeep(ScriptCallBlock* b) { return Background(b, 1, 0); }
int32_t ShowPictureV(ScriptCallBlock* b) { return Background(b, 0, 1); }
int32_t ShowPictureH(ScriptCallBlock* b) { return Background(b, 0, 2); }
int32_t ShowBackgroundEx(ScriptCallBlock* b) { return BackgroundEx(b, 0, 0); }
int32_t ShowBackgroundKeepEx(ScriptCallBlock* b) { return BackgroundEx(b, 1, 0); }
int32_t ShowPictureVEx(ScriptCallBlock* b) { return BackgroundEx(b, 0, 1); }
int32_t ShowPictureHEx(ScriptCallBlock* b) { return BackgroundEx(b, 0, 2); }

int32_t SetTimeOfDay(ScriptCallBlock* b) {
  SetBgTimeOfDay(I(b, 0));
  return 0;
}
int32_t SetFilterLevel(ScriptCallBlock* b) {
  SetStageFilterLevel(I(b, 0), I(b, 1));
  return 0;
}
int32_t SetToneCurve(ScriptCallBlock* b) {
  SetStageToneCurve(S(b, 0), I(b, 1));
  return 0;
}
int32_t PanBg(ScriptCallBlock* b) {
  StartBgPan(I(b, 0), I(b, 1), I(b, 2), I(b, 3));
  return 0;
}
int32_t ZoomBg(ScriptCallBlock* b) {
  // The script puts arguments 2 and 3 before 4 and 5, but StartBgZoom takes the later pair first.
  // RotateBg swaps its two pairs in the same way.
  StartBgZoom(F(b, 0), F(b, 1), I(b, 4), I(b, 5), I(b, 2), I(b, 3));
  return 0;
}
int32_t RotateBg(ScriptCallBlock* b) {
  StartBgRotate(F(b, 0), I(b, 3), I(b, 4), I(b, 1), I(b, 2));
  return 0;
}
int32_t WaitBgTween(ScriptCallBlock* b) {
  b->again = IsBgTweenActive() != 0 ? 1u : 0u;
  return 1;
}
int32_t PauseBgTweensCmd(ScriptCallBlock* b) {
  PauseBgTweens(I(b, 0), I(b, 1));
  return 0;
}

int32_t StopTimedQuakeCmd(ScriptCallBlock*) {
  StopTimedQuake();
  return 0;
}
int32_t Quake(ScriptCallBlock* b) {
  if (b->firstDone == 0) StartQuake(I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4));
  return WaitWhile(b, IsTimedQuakeRunning() != 0);
}
int32_t QuakeEx(ScriptCallBlock* b) {
  if (b->firstDone == 0) {
    StartQuake(I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4));
    // With argument 5 at zero the quake runs on while the script continues; Quake always goes on
    // to the wait.
    if (I(b, 5) == 0) return 0;
  }
  return WaitWhile(b, IsTimedQuakeRunning() != 0);
}
int32_t StopQuakeCmd(ScriptCallBlock*) {
  StopQuake();
  return 0;
}
int32_t StartColorToneEx(ScriptCallBlock* b) {
  if (b->firstDone == 0) StartColorTone(1, I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4));
  return WaitWhile(b, IsColorToneActive() != 0);
}
int32_t StartColorToneCmd(ScriptCallBlock* b) {
  // The third value is fixed at 0 here, so script arguments 1 to 3 fill the places that
  // StartColorToneEx fills from 2 to 4.
  if (b->firstDone == 0) StartColorTone(0, I(b, 0), 0, I(b, 1), I(b, 2), I(b, 3));
  return WaitWhile(b, IsColorToneActive() != 0);
}

// Shows a character by one of two paths: a fade of the character alone, or a cross-fade of the
// whole scene when an existing character is replaced in full render mode with kind 0. The first
// call picks the path and later calls wait on the matching test.
int32_t ShowChara(ScriptCallBlock* b) {
  const int32_t id = I(b, 0), kind = I(b, 4), frames = I(b, 5);
  if (b->firstDone == 0) {
    if (CharaExists(id) && IsFullRenderMode() && kind == 0) {
      // The new image replaces the old one at once; the scene cross-fades as a whole.
      CharaFrom(b, 3, I(b, 7), I(b, 6), 0);
      // The requested frames go to the background transition, since CharaFrom was given 0.
      ShowBackground(-20, 1, 1, 0, frames, 0, 10000, 10000, 10000.0f, 10000.0f, 10000.0f, 0);
      // Stored because a later call could not choose again: placing the character can change what
      // CharaExists answers.
      b->firstDone = kCharaPathCrossFade;
    } else {
      CharaFrom(b, kind, I(b, 7), I(b, 6), frames);
      // Kind 3 returns without a wait, as it does in HideCharaCmd.
      if (kind == 3) return 0;
      b->firstDone = kCharaPathFade;
    }
  }
  // The stored mark decides what to wait for; testing the character's fade on the cross-fade path
  // would miss the scene transition.
  const bool busy = b->firstDone == kCharaPathCrossFade ? IsBgTransitionBusy() != 0 : IsCharaFading(id);
  b->again = busy ? 1u : 0u;
  return 1;
}
int32_t ShowCharaNoWait(ScriptCallBlock* b) {
  // There are no kind or frames arguments here, so alpha and grey are arguments 4 and 5 instead of
  // 6 and 7.
  CharaFrom(b, 3, I(b, 5), I(b, 4), 0);
  return 0;
}
int32_t HideCharaCmd(ScriptCallBlock* b) {
  if (b->firstDone == 0) {
    HideChara(I(b, 0), I(b, 1), I(b, 2));
    if (I(b, 1) == 3) return 0;
  }
  return WaitWhile(b, IsCharaFading(I(b, 0)));
}
int32_t HideCharaNow(ScriptCallBlock* b) {
  HideChara(I(b, 0), 3, 0);
  return 0;
}
int32_t SetCharaCmd(ScriptCallBlock* b) {
  // Takes the same arguments as ShowChara but neither cross-fades the scene nor waits.
  CharaFrom(b, I(b, 4), I(b, 7), I(b, 6), I(b, 5));
  return 0;
}
int32_t SetCharaXCmd(ScriptCallBlock* b) {
  SetCharaPosX(I(b, 0), F(b, 1));
  return 0;
}
int32_t SetCharaFade(ScriptCallBlock* b) {
  // Makes the same call as HideCharaCmd, but the script does not wait for the fade.
  HideChara(I(b, 0), I(b, 1), I(b, 2));
  return 0;
}

int32_t StartWeatherCmd(ScriptCallBlock* b) {
  // The fourth value is fixed at 0; StartWeatherEx takes it from argument 6, after the others, so
  // the shared arguments keep their numbers.
  StartWeather(I(b, 0), I(b, 1), I(b, 2), 0, I(b, 3), I(b, 4), I(b, 5));
  return 0;
}
int32_t StartWeatherEx(ScriptCallBlock* b) {
  StartWeather(I(b, 0), I(b, 1), I(b, 2), I(b, 6), I(b, 3), I(b, 4), I(b, 5));
  return 0;
}
int32_t SetWeather(ScriptCallBlock* b) {
  SetWeatherSpeedX(I(b, 0));
  SetWeatherSpeedY(I(b, 1));
  // Spread is reset to 0 on each call, so a value set earlier by SetWeatherEx does not survive
  // this command.
  SetWeatherSpread(0);
  SetWeatherCount(I(b, 2));
  SetWeatherPriority(I(b, 3));
  SetWeatherLayer(I(b, 4));
  return 0;
}
int32_t SetWeatherEx(ScriptCallBlock* b) {
  SetWeatherSpeedX(I(b, 0));
  SetWeatherSpeedY(I(b, 1));
  SetWeatherSpread(I(b, 5));
  SetWeatherCount(I(b, 2));
  SetWeatherPriority(I(b, 3));
  SetWeatherLayer(I(b, 4));
  return 0;
}
int32_t StopWeatherCmd(ScriptCallBlock* b) {
  if (b->firstDone == 0) StopWeather(0);
  // The test is for completion, so zero means that the weather is still ending and the script
  // waits.
  return WaitWhile(b, IsWeatherFinished() == 0);
}
int32_t ShowCalendarCmd(ScriptCallBlock* b) {
  if (b->firstDone == 0) ShowCalendar(I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4));
  return WaitWhile(b, IsCalendarActive() != 0);
}

int32_t OpenImageLayer(ScriptCallBlock* b) {
  // The fourth value is fixed at 2, which moves script arguments 3 to 7 one place along.
  OpenOverlayImage(I(b, 0), S(b, 1), I(b, 2), 2, I(b, 3), S(b, 4), I(b, 5), S(b, 6), I(b, 7));
  return 0;
}
int32_t OpenAnimationLayer(ScriptCallBlock* b) {
  OpenOverlayAnimation(I(b, 0), S(b, 1), I(b, 2), S(b, 3), I(b, 4), S(b, 5), I(b, 6));
  return 0;
}
int32_t OpenAviLayer(ScriptCallBlock* b) {
  OpenOverlayMovie(I(b, 0), S(b, 1), I(b, 2));
  return 0;
}
// Leaves the layers and the call block alone; only the return value matters.
int32_t TickOverlayLayer(ScriptCallBlock*) { return 1; }
int32_t ReleaseOverlayLayerCmd(ScriptCallBlock* b) {
  ReleaseOverlayLayer(I(b, 0));
  return 0;
}
int32_t CheckOverlayLayerSprite(ScriptCallBlock*) { return 0; }
int32_t PlayOverlayLayerAnimation(ScriptCallBlock* b) {
  PlayOverlayLayerAnim(I(b, 0), I(b, 1), I(b, 2), I(b, 3));
  return 0;
}
int32_t SetOverlayLayerVisibleCmd(ScriptCallBlock* b) {
  SetOverlayLayerVisible(I(b, 0), I(b, 1));
  return 0;
}
int32_t SetOverlayLayerPriorityCmd(ScriptCallBlock* b) {
  SetOverlayLayerPriority(I(b, 0), I(b, 1));
  return 0;
}
int32_t FadeOverlayLayerCmd(ScriptCallBlock* b) {
  FadeOverlayLayer(I(b, 0), I(b, 1), I(b, 2), I(b, 3));
  return 0;
}
int32_t SetOverlayLayerModeCmd(ScriptCallBlock* b) {
  SetOverlayLayerDrawMode(I(b, 0), I(b, 1));
  return 0;
}
int32_t SetOverlayLayerColorCmd(ScriptCallBlock* b) {
  SetOverlayLayerColor(I(b, 0), I(b, 1), I(b, 2), I(b, 3));
  return 0;
}
int32_t SetOverlayLayerPosCmd(ScriptCallBlock* b) {
  SetOverlayLayerPos(I(b, 0), I(b, 1), I(b, 2));
  return 0;
}
int32_t SetOverlayLayerRectCmd(ScriptCallBlock* b) {
  SetOverlayLayerRect(I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4), I(b, 5), I(b, 6));
  return 0;
}
int32_t SetOverlayLayerSizeCmd(ScriptCallBlock* b) {
  SetOverlayLayerSize(I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4));
  return 0;
}
int32_t SetOverlayLayerScaleCmd(ScriptCallBlock* b) {
  // The scale is read as a float, unlike the rotation command's arguments, which are all integers.
  SetOverlayLayerScale(I(b, 0), I(b, 1), I(b, 2), F(b, 3));
  return 0;
}
int32_t SetOverlayLayerRotationCmd(ScriptCallBlock* b) {
  SetOverlayLayerRotation(I(b, 0), I(b, 1), I(b, 2), I(b, 3));
  return 0;
}

}  // namespace game_commands
