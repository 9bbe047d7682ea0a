// The game commands of voices, BGM and sound effects.
#include "scene/commands.h"
#include "sound/frontend.h"

namespace game_commands {

// Hands voice, BGM and sound-effect calls to the sound front end, often putting the script's
// arguments into a different order. Starting and waiting are separate commands, so firstDone is
// not used: a wait command only asks the front end for its state and sets the again flag from the
// answer.
int32_t SetVoiceSpeakerCmd(ScriptCallBlock* b) {
  SetVoiceSpeaker(I(b, 1));
  return 0;
}
int32_t PlayVoiceCmd(ScriptCallBlock* b) {
  // The third value is fixed at -1 here, while PlayVoiceEx takes it from argument 2. The two
  // commands number their other arguments differently, so a change to one order does not carry
  // over to the other.
  PlayVoice(I(b, 3), I(b, 0), -1, I(b, 4), I(b, 1), I(b, 2), 0);
  return 0;
}
int32_t PlayVoiceEx(ScriptCallBlock* b) {
  PlayVoice(I(b, 5), I(b, 0), I(b, 2), I(b, 1), I(b, 3), I(b, 4), 0);
  return 0;
}
int32_t WaitVoice(ScriptCallBlock* b) {
  b->again = IsVoiceDone(I(b, 0), I(b, 1), 0) == 0 ? 1u : 0u;
  return 1;
}
int32_t StopVoiceCmd(ScriptCallBlock* b) {
  // The script gives these two in the opposite order to StopVoice.
  StopVoice(I(b, 1), I(b, 0));
  return 0;
}
int32_t AddVoiceOffset(ScriptCallBlock* b) {
  AddVoiceNumberOffset(I(b, 0));
  return 0;
}
int32_t FadeVoice(ScriptCallBlock* b) {
  // a0 frames, a1 target volume, a2 channel, into (channel, frames, target).
  FadeVoiceChannel(I(b, 2), I(b, 0), I(b, 1));
  return 0;
}
int32_t WaitVoiceTime(ScriptCallBlock* b) {
  b->again = HasVoiceTimeElapsed(I(b, 0)) == 0 ? 1u : 0u;
  return 1;
}
int32_t PlayBgmCmd(ScriptCallBlock* b) {
  // The fifth value is fixed at 0, so script argument 4 lands in sixth place.
  PlayBgm(I(b, 0), I(b, 1), I(b, 2), I(b, 3), 0, I(b, 4));
  return 0;
}
int32_t StopBgmCmd(ScriptCallBlock* b) {
  StopBgm(I(b, 0));
  return 0;
}
int32_t FadeBgmVolumeCmd(ScriptCallBlock* b) {
  FadeBgmVolume(I(b, 0), I(b, 1));
  return 0;
}
int32_t WaitBgmSteady(ScriptCallBlock* b) {
  b->again = IsBgmSteady() == 0 ? 1u : 0u;
  return 1;
}
int32_t WaitBgmStopped(ScriptCallBlock* b) {
  b->again = IsBgmStopped() == 0 ? 1u : 0u;
  return 1;
}
int32_t PlaySeCmd(ScriptCallBlock* b) {
  PlaySe(I(b, 0), I(b, 1));
  return 0;
}
int32_t PlaySe2(ScriptCallBlock* b) {
  StartSeSlot(I(b, 0), I(b, 1), I(b, 2), I(b, 3), I(b, 4), I(b, 5));
  return 0;
}
int32_t StopSe2(ScriptCallBlock* b) {
  StopSeSlot(I(b, 0), I(b, 1));
  return 0;
}
int32_t FadeSe2(ScriptCallBlock* b) {
  FadeSeSlot(I(b, 0), I(b, 1), I(b, 2));
  return 0;
}
int32_t WaitSe2(ScriptCallBlock* b) {
  // Repeats while the slot plays; WaitSe2Fade below tests for completion instead, hence its
  // opposite comparison.
  b->again = IsSeSlotPlaying(I(b, 0), I(b, 1)) != 0 ? 1u : 0u;
  return 1;
}
int32_t WaitSe2Fade(ScriptCallBlock* b) {
  b->again = IsSeSlotFadeDone(I(b, 0)) == 0 ? 1u : 0u;
  return 1;
}

}  // namespace game_commands
