// The four voice channels: starting a voice by speaker, line and character, mutes, ducking of a
// second voice of the same character, frame-counted fades, and the levels for lip movement.
#include <cstdio>
#include "core/globals.h"
#include "core/report.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "sound/frontend.h"
#include "sound/frontend_internal.h"
#include "sound/scene_calls.h"
#include "sound/sound_object.h"

// Plays voices on channels whose id is -1 while they hold no sound. PlayVoice turns speaker, line
// number and character into a file name, stops what the channel held, fills its record and starts
// the sound. Fades and ducking only write targets into the record; each call of
// UpdateVoiceChannels moves a fade on by one frame, sends the volume to the sound manager, reads
// the levels and ends voices that have run out.
VoiceChannel gVoiceChannels[kVoiceChannelCount];
int32_t gVoiceNumberOffset = 0;
int32_t gVoiceDefaultSpeaker = 0;
int32_t gVoiceScriptOverride = -1;
uint32_t gVoiceStartTime = 0;
int32_t gVoiceSwitchCharacters[10] = {0, 2, 1, 10, 11, 99, 98, -1, -1, -1};

namespace {

VoiceChannel* ChannelAt(int32_t channel) {
  if (channel >= 0 && channel < kVoiceChannelCount) return &gVoiceChannels[channel];
  DebugLog(SJIS("ボイスチャンネルの番号が範囲外です[%d]\n"), channel);
  return nullptr;
}

int32_t VoiceSent(int32_t volume) { return sndfe::SentVolume(volume, gSettings.voiceVolume); }

// Plays name on the channel from the archive slot; true when a sound now plays there.
bool PlayOn(VoiceChannel& c, int32_t slot, const char* name) {
  // The caller fills c.loop and c.volume first, since both go into the start. A failed start that
  // still left an id is freed here, so the channel keeps no sound that counts as not playing.
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr) return false;
  const int32_t r = PlayVoiceFile(m, &c.id, slot, name, c.loop, VoiceSent(c.volume));
  if (r == kSoundOk && c.id != -1) return true;
  if (c.id != -1) FreeSound(m, c.id);
  c.id = -1;
  return false;
}

// After a start on channel: skipping keeps channel 1 ducked, else channel 0 notes the time.
void AfterStart(int32_t channel, int32_t noRecord) {
  VoiceChannel& c = gVoiceChannels[channel];
  if (IsSkipping() && channel == 1) {
    if (c.restoreVolume == 0) c.restoreVolume = c.volume;
    FadeVoiceChannel(1, 0, 1);
  } else if (channel == 0 && !noRecord) {
    gVoiceStartTime = plat::TimeGetTime();
  }
}

// A voice that just started on channel ducks the next channel when it speaks the same character,
// and brings it back when it speaks another.
void DuckNext(int32_t channel, int32_t character) {
  // Channel 3 is the last, so channel + 1 would run past the array.
  if (channel > 2) return;
  VoiceChannel& n = gVoiceChannels[channel + 1];
  if (n.id == -1) return;
  if (n.character == character) {
    // FadeVoiceChannel records only targets of 2 and up, so the duck leaves this level alone: a
    // voice at 200 drops to 1 and keeps 200 to come back to.
    if (n.restoreVolume == 0) n.restoreVolume = n.volume;
    FadeVoiceChannel(channel + 1, 0, 1);
  } else if (n.restoreVolume != 0) {
    FadeVoiceChannel(channel + 1, 0, n.restoreVolume);
    // Cleared after the fade, because the fade stores its target here again.
    n.restoreVolume = 0;
  }
}

}  // namespace

int32_t MapVoiceCharacter(int32_t character) {
  switch (character) {
    case 12: case 13: case 15: case 17: case 18: case 20: case 21: case 27: case 28: case 30:
    case 31: case 32: case 36: case 37: case 99:
      return 99;
    case 14: case 16: case 19: case 22: case 23: case 24: case 25: case 26: case 29: case 33:
    case 34: case 35: case 98:
      return 98;
    default:
      return character;
  }
}

int32_t IsCharacterVoiceMuted(int32_t character) {
  const int32_t mapped = MapVoiceCharacter(character);
  // -1 leaves early, as it would match the filler entries of the table. Character 12, for example,
  // maps to 99, which is entry 5, so gCharVoiceSwitches[5] decides for it.
  if (mapped == -1) return 0;
  for (int32_t k = 0; k < 10; ++k) {
    if (gVoiceSwitchCharacters[k] == mapped && gCharVoiceSwitches[k] == 0) return 1;
  }
  return 0;
}

void PlayVoice(int32_t channel, int32_t character, int32_t speaker, int32_t number, int32_t volume, int32_t loop,
               int32_t noRecord) {
  VoiceChannel* c = ChannelAt(channel);
  if (c == nullptr) return;
  // The number kept in the record includes the offset: speaker 120, number 7, offset 100 and
  // character 3 give 0120_0107_03.
  number += gVoiceNumberOffset;
  if (character == -1) character = GetSpeakerId();
  if (speaker == -1) speaker = gVoiceScriptOverride != -1 ? gVoiceScriptOverride : gVoiceDefaultSpeaker;
  volume = sndfe::ClampByte(volume);
  char name[64], file[80];
  std::snprintf(name, sizeof name, "%04d_%04d_%02d", speaker, number, character);
  std::snprintf(file, sizeof file, "%s.ogg", name);
  sndfe::CopyLooseToBuf("voice", file);
  // Comes before the mute checks, so a voice that will not sound is still remembered.
  if (!noRecord) {
    RememberLastVoice(speaker, number, character, volume);
    if (channel == 0) gVoiceStartTime = plat::TimeGetTime();
  }
  // While skipping, only one-shot voices on channel 0 are held back; AfterStart lowers channel 1
  // instead.
  const bool sounds = !IsCharacterVoiceMuted(character) && gSettings.voice != 0 && gSettings.allSound != 0 &&
                      (channel != 0 || !IsSkipping() || loop != 0);
  SoundManager* m = sndfe::ReadyManager();
  if (sounds) {
    // Leaves before StopVoice, so a voice already on the channel plays on with its record
    // unchanged.
    if (gSettings.eroVoice != 0 && GetWindowAutoHide() != 0 && character == 0) return;
    StopVoice(channel, 0);
    // StopVoice has just wiped the record and PlayOn reads volume and loop from it, so the fields
    // are filled between the two.
    c->volume = c->fadeStart = c->fadeTarget = c->restoreVolume = volume;
    c->character = character;
    c->speaker = speaker;
    c->number = number;
    c->loop = loop;
    if (m != nullptr && PlayOn(*c, m->slotVoice, name)) {
      DuckNext(channel, character);
      AfterStart(channel, noRecord);
      DebugLogPrintf("[%s] PLAY_VS", name);
    } else if (!gEditionFlag) {
      DebugLogPrintf("[%s] ERR_NO_FILE_VS", name);
    } else if (m != nullptr && PlayOn(*c, m->slotVoice2, name)) {
      AfterStart(channel, noRecord);
      DebugLogPrintf("[%s] PLAY_AM", name);
    } else {
      DebugLogPrintf("[%s] ERR_NO_FILE_AM", name);
    }
    return;
  }
  // Not to sound: a sound still on the channel ends first, so its id is never lost.
  if (IsSkipping() || c->id != -1) StopVoice(channel, 0);
  if (m != nullptr && OggEntryExists(m, m->slotVoice, name) == kSoundOk) {
    DebugLogPrintf("[%s] FIND_FILE_VS", name);
  } else if (gEditionFlag) {
    const bool found = m != nullptr && OggEntryExists(m, m->slotVoice2, name) == kSoundOk;
    DebugLogPrintf(found ? "[%s] FIND_FILE_AM" : "[%s] ERR_NO_FILE_AM", name);
  } else {
    DebugLogPrintf("[%s] ERR_NO_FILE_VS", name);
  }
  // Filled even without a sound: SaveSoundSnapshot goes by loop and not by id, so a muted loop is
  // still saved, and PlayVoice checks the mutes anew on restore.
  c->speaker = speaker;
  c->volume = c->fadeTarget = c->fadeStart = c->restoreVolume = volume;
  c->character = character;
  c->number = number;
  c->loop = loop;
  if (channel == 0 && !noRecord) gVoiceStartTime = plat::TimeGetTime();
}

void StopVoice(int32_t channel, int32_t fadeFrames) {
  VoiceChannel* c = ChannelAt(channel);
  if (c == nullptr) return;
  if (fadeFrames != 0) {
    FadeVoiceChannel(channel, fadeFrames, 0);
    // Set after the fade call, because FadeVoiceChannel turns away a channel that has this flag.
    // From here on no other fade can replace the one to 0, and UpdateVoiceChannels stops the
    // channel at its end.
    c->stopAfterFade = 1;
    return;
  }
  // Must run before the record is wiped, as it compares the character: a second voice ducked under
  // this one rises again over 30 frames.
  if (channel == 0) {
    const VoiceChannel& second = gVoiceChannels[1];
    if (second.id != -1 && second.character == c->character && !IsSkipping() && second.restoreVolume >= 2) {
      FadeVoiceChannel(1, 30, second.restoreVolume);
    }
  }
  if (c->id != -1 && gSoundManager != nullptr) {
    StopSound(gSoundManager, c->id);
    plat::SleepMs(10);
    FreeSound(gSoundManager, c->id);
  }
  *c = VoiceChannel{};
}

void FadeVoiceChannel(int32_t channel, int32_t frames, int32_t target) {
  VoiceChannel* c = ChannelAt(channel);
  if (c == nullptr || c->stopAfterFade) return;
  target = sndfe::ClampByte(target);
  // 0 and 1 are the silent and the ducked level, so they do not replace the level to return to.
  if (target >= 2) c->restoreVolume = target;
  c->fadeStart = c->volume;
  c->fadeTarget = target;
  c->counter = 0;
  c->fadeFrames = frames;
}

// Sets no stopAfterFade, so the sounds run on at volume 0 and keep their channels.
void FadeOutAllVoices(int32_t frames) {
  for (int32_t c = 0; c < kVoiceChannelCount; ++c) {
    if (gVoiceChannels[c].id != -1) FadeVoiceChannel(c, frames, 0);
  }
}

void RestoreSecondVoiceVolume() {
  const VoiceChannel& second = gVoiceChannels[1];
  if (gVoiceChannels[0].id == -1 && second.id != -1 && second.restoreVolume != 0) {
    FadeVoiceChannel(1, 30, second.restoreVolume);
  }
}

// Stores nothing: the next UpdateVoiceChannels goes back to gSettings.voiceVolume.
void ApplyVoiceVolume(int32_t voiceVolume) {
  if (gSoundManager == nullptr) return;
  for (const VoiceChannel& c : gVoiceChannels) {
    if (c.id != -1) {
      SetSoundVolume(gSoundManager, c.id, sndfe::SentVolume(c.volume, voiceVolume), sndfe::kFrontEndMaster);
    }
  }
}

// Returns 1 when the caller need not wait; an unknown channel counts as done. With force only the
// sound counts. With withInput, auto mode, a decide press or skipping ends the wait while the
// voice still sounds.
int32_t IsVoiceDone(int32_t channel, int32_t withInput, int32_t force) {
  VoiceChannel* c = ChannelAt(channel);
  if (c == nullptr) return 1;
  const int32_t silent = c->id == -1 ? 1 : 0;
  if (force) return silent;
  if (!withInput) return gSettings.voice == 1 ? silent : 1;
  if (gScriptAutoMode == 0 && gSettings.voice == 1 && !IsDecidePressed() && !IsSkipping()) return silent;
  return 1;
}

int32_t HasVoiceTimeElapsed(int32_t ms) {
  const uint32_t elapsed = plat::TimeGetTime() - gVoiceStartTime;  // wraps like the clock
  if (ms <= 0 || elapsed >= static_cast<uint32_t>(ms)) return 1;
  return AutoAdvanceDue(0);
}

void SetVoiceEnabled(int32_t on, int32_t temporary) {
  if (!temporary) {
    gSettings.voice = on;
    if (!on) FadeOutAllVoices(0);
    return;
  }
  FadeOutAllVoices(on ? 255 : 1);
}

// Offsets add up until a 0 resets them: 100 and then 50 gives 150.
void AddVoiceNumberOffset(int32_t d) { gVoiceNumberOffset = d == 0 ? 0 : gVoiceNumberOffset + d; }

void SetVoiceSpeaker(int32_t speaker) {
  if (speaker == -1) return;
  gVoiceScriptOverride = speaker;
  gVoiceNumberOffset = 0;
}

void PlayVoiceSample(int32_t n, int32_t volume) {
  char name[64];
  // n = 3 gives 9500_0002_03.
  std::snprintf(name, sizeof name, "9500_000%d_%02d", n - 1, n);
  VoiceChannel& c = gVoiceChannels[0];
  c.volume = c.fadeStart = c.fadeTarget = sndfe::ClampByte(volume);
  SoundManager* m = sndfe::ReadyManager();
  bool played = false;
  if (m != nullptr) {
    const int32_t r = PlayVoiceFile(m, &c.id, m->slotVoice, name, 0, VoiceSent(c.volume));
    played = r == kSoundOk && c.id != -1;
  }
  DebugLogPrintf(played ? "[%s] PLAY" : "[%s] ERR_NO_FILE", name);
}

int32_t GetVoiceLevel(int32_t side) {
  VoiceChannel& c = gVoiceChannels[0];
  if (c.id == -1) c.levelLeft = 0;
  return side == 0 ? c.levelLeft : c.levelRight;
}

void UpdateVoiceChannels() {
  SoundManager* m = gSoundManager;
  if (m == nullptr) return;
  for (int32_t i = 0; i < kVoiceChannelCount; ++i) {
    VoiceChannel& c = gVoiceChannels[i];
    if (c.id == -1) {
      c.levelLeft = c.levelRight = 0;
      continue;
    }
    int32_t left = 0, right = 0;
    GetSoundLevel(m, c.id, &left, &right);
    // Channel 0 comes first in the loop: if its end brings back channel 1, that fade takes its
    // first step in this same pass.
    if (!IsSoundPlaying(m, c.id)) {
      StopVoice(i, 0);
      continue;
    }
    // With frames at 30, k = 0 to 29 go through FadeStep and the next call sets the exact target;
    // 0 frames sets it at once.
    const int32_t frames = WaitFramesOrZero(c.fadeFrames), k = c.counter;
    if (frames <= 0 || k >= frames) {
      c.volume = c.fadeTarget;
      if (c.volume == 0 && c.stopAfterFade) {
        StopVoice(i, 0);
        continue;
      }
    } else {
      c.counter = k + 1;
      c.volume = sndfe::FadeStep(c.fadeStart, c.fadeTarget, k, frames);
    }
    SetSoundVolume(m, c.id, VoiceSent(c.volume), sndfe::kFrontEndMaster);
    c.levelLeft = sndfe::ScaleLevel(left, c.volume, gSettings.voiceVolume);
    c.levelRight = sndfe::ScaleLevel(right, c.volume, gSettings.voiceVolume);
  }
}
