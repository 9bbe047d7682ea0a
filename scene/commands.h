// The game command table: the 116 handlers the game's scripts reach through the function ids of
// "VKScriptFuncEx.fnc" (handler k gets the file's first id + k), then a null entry that ends the
// binding. Each handler reads its arguments from the call block, calls the operation that does
// the work and tells the script machine whether to go on, to stop for this frame or to call it
// again next frame. Main thread only; handlers run inside RunScript.
#pragma once
#include <cstdint>

#include "script/vm.h"

inline constexpr int32_t kGameCommandCount = 116;
extern const ScriptFunc gGameCommandTable[kGameCommandCount + 1];

// Binds the table for every start and restore of the game script.
void BindGameCommands();

// The two-character title word of this game (game content "[title]" key 0, "" when missing).
const char* GetGameTitleWord();
// The number of a "v" or "h" picture: a x 100 + b when the script global "GameTitle" holds the
// title word, else a x 10 + b.
int32_t PictureNumber(int32_t a, int32_t b);
// Stops a quake that has a duration; an endless quake keeps running.
void StopTimedQuake();

// The handlers by group, for the table (scene/commands_*.cpp).
namespace game_commands {
// Argument readers: the integer field, the float field (an integer argument as its value), the
// string field ("" when none).
inline int32_t I(const ScriptCallBlock* b, int k) { return b->arg[k].i; }
inline float F(const ScriptCallBlock* b, int k) {
  return b->arg[k].type == kTypeInt ? static_cast<float>(b->arg[k].i) : b->arg[k].f;
}
inline const char* S(const ScriptCallBlock* b, int k) { return b->arg[k].str ? b->arg[k].str : ""; }
inline bool IsFloatArg(const ScriptCallBlock* b, int k) { return b->arg[k].type == kTypeFloat; }
inline bool IsStringArg(const ScriptCallBlock* b, int k) { return b->arg[k].type == kTypeString; }
// The Start-and-wait step after the first call's work: wait while cond.
inline int32_t WaitWhile(ScriptCallBlock* b, bool cond) {
  b->firstDone = 1;
  b->again = cond ? 1u : 0u;
  return 1;
}

// Text and window.
int32_t ShowText(ScriptCallBlock* b);
int32_t ShowTextVoiceCut(ScriptCallBlock* b);
int32_t ShowTextNoWait(ScriptCallBlock* b);
int32_t WaitPageDone(ScriptCallBlock* b);
int32_t WaitClick(ScriptCallBlock* b);
int32_t OpenWindow(ScriptCallBlock* b);
int32_t CloseWindow(ScriptCallBlock* b);
int32_t SetSpeaker(ScriptCallBlock* b);
int32_t SetSpeakerNameCmd(ScriptCallBlock* b);
int32_t SetPanelModeCmd(ScriptCallBlock* b);
int32_t SetWindowAutoHideCmd(ScriptCallBlock* b);
int32_t SetSpeakerEx(ScriptCallBlock* b);
int32_t SetSpeakerNameEx(ScriptCallBlock* b);
int32_t FadeOutWindow(ScriptCallBlock* b);
int32_t FadeInWindow(ScriptCallBlock* b);
int32_t TreatNextLinesRead(ScriptCallBlock* b);
int32_t AddChoiceCmd(ScriptCallBlock* b);
int32_t ShowChoicesCmd(ScriptCallBlock* b);
int32_t SetBacklogVoiceOffCmd(ScriptCallBlock* b);
// Auto, skip, waits, timers, game and system save, boxes.
int32_t SetScriptAutoModeCmd(ScriptCallBlock* b);
int32_t Wait(ScriptCallBlock* b);
int32_t StartTimer(ScriptCallBlock* b);
int32_t WaitTimer(ScriptCallBlock* b);
int32_t GetTimer(ScriptCallBlock* b);
int32_t IsSkippingCmd(ScriptCallBlock* b);
int32_t IsAdvanceDue(ScriptCallBlock* b);
int32_t StopSkipAuto(ScriptCallBlock* b);
int32_t IsReplayMode(ScriptCallBlock* b);
int32_t WaitEx(ScriptCallBlock* b);
int32_t IsSkipActiveCmd(ScriptCallBlock* b);
int32_t EndGame(ScriptCallBlock* b);
int32_t GetSystemVariableCmd(ScriptCallBlock* b);
int32_t SetSystemVariableCmd(ScriptCallBlock* b);
int32_t SetSeenA(ScriptCallBlock* b);
int32_t SetSeenB(ScriptCallBlock* b);
int32_t ForceRedraw(ScriptCallBlock* b);
int32_t PrintEx(ScriptCallBlock* b);
int32_t EyeCatch(ScriptCallBlock* b);
int32_t InfoAdditionalContent(ScriptCallBlock* b);
int32_t Trophy(ScriptCallBlock* b);
int32_t NoOperation(ScriptCallBlock* b);
int32_t PlayMovieCmd(ScriptCallBlock* b);
// Voices, BGM, sound effects.
int32_t SetVoiceSpeakerCmd(ScriptCallBlock* b);
int32_t PlayVoiceCmd(ScriptCallBlock* b);
int32_t PlayVoiceEx(ScriptCallBlock* b);
int32_t WaitVoice(ScriptCallBlock* b);
int32_t StopVoiceCmd(ScriptCallBlock* b);
int32_t AddVoiceOffset(ScriptCallBlock* b);
int32_t FadeVoice(ScriptCallBlock* b);
int32_t WaitVoiceTime(ScriptCallBlock* b);
int32_t PlayBgmCmd(ScriptCallBlock* b);
int32_t StopBgmCmd(ScriptCallBlock* b);
int32_t FadeBgmVolumeCmd(ScriptCallBlock* b);
int32_t WaitBgmSteady(ScriptCallBlock* b);
int32_t WaitBgmStopped(ScriptCallBlock* b);
int32_t PlaySeCmd(ScriptCallBlock* b);
int32_t PlaySe2(ScriptCallBlock* b);
int32_t StopSe2(ScriptCallBlock* b);
int32_t FadeSe2(ScriptCallBlock* b);
int32_t WaitSe2(ScriptCallBlock* b);
int32_t WaitSe2Fade(ScriptCallBlock* b);
// Backgrounds, view, quake, tone, characters, weather, calendar, overlay layers.
int32_t ShowBackgroundCmd(ScriptCallBlock* b);
int32_t ShowBackgroundKeep(ScriptCallBlock* b);
int32_t ShowPictureV(ScriptCallBlock* b);
int32_t ShowPictureH(ScriptCallBlock* b);
int32_t ShowBackgroundEx(ScriptCallBlock* b);
int32_t ShowBackgroundKeepEx(ScriptCallBlock* b);
int32_t ShowPictureVEx(ScriptCallBlock* b);
int32_t ShowPictureHEx(ScriptCallBlock* b);
int32_t SetTimeOfDay(ScriptCallBlock* b);
int32_t SetFilterLevel(ScriptCallBlock* b);
int32_t SetToneCurve(ScriptCallBlock* b);
int32_t PanBg(ScriptCallBlock* b);
int32_t ZoomBg(ScriptCallBlock* b);
int32_t RotateBg(ScriptCallBlock* b);
int32_t WaitBgTween(ScriptCallBlock* b);
int32_t PauseBgTweensCmd(ScriptCallBlock* b);
int32_t StopTimedQuakeCmd(ScriptCallBlock* b);
int32_t Quake(ScriptCallBlock* b);
int32_t StopQuakeCmd(ScriptCallBlock* b);
int32_t QuakeEx(ScriptCallBlock* b);
int32_t StartColorToneEx(ScriptCallBlock* b);
int32_t StartColorToneCmd(ScriptCallBlock* b);
int32_t ShowChara(ScriptCallBlock* b);
int32_t ShowCharaNoWait(ScriptCallBlock* b);
int32_t HideCharaCmd(ScriptCallBlock* b);
int32_t HideCharaNow(ScriptCallBlock* b);
int32_t SetCharaCmd(ScriptCallBlock* b);
int32_t SetCharaXCmd(ScriptCallBlock* b);
int32_t SetCharaFade(ScriptCallBlock* b);
int32_t StartWeatherCmd(ScriptCallBlock* b);
int32_t SetWeather(ScriptCallBlock* b);
int32_t StopWeatherCmd(ScriptCallBlock* b);
int32_t StartWeatherEx(ScriptCallBlock* b);
int32_t SetWeatherEx(ScriptCallBlock* b);
int32_t ShowCalendarCmd(ScriptCallBlock* b);
int32_t OpenImageLayer(ScriptCallBlock* b);
int32_t OpenAnimationLayer(ScriptCallBlock* b);
int32_t OpenAviLayer(ScriptCallBlock* b);
int32_t TickOverlayLayer(ScriptCallBlock* b);
int32_t ReleaseOverlayLayerCmd(ScriptCallBlock* b);
int32_t CheckOverlayLayerSprite(ScriptCallBlock* b);
int32_t PlayOverlayLayerAnimation(ScriptCallBlock* b);
int32_t SetOverlayLayerVisibleCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerPriorityCmd(ScriptCallBlock* b);
int32_t FadeOverlayLayerCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerModeCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerColorCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerPosCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerRectCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerSizeCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerScaleCmd(ScriptCallBlock* b);
int32_t SetOverlayLayerRotationCmd(ScriptCallBlock* b);
}  // namespace game_commands
