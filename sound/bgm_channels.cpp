// BGM channels: the cross-fade between channels 0 and 1, volume fades, the "bgm" switch, and the
// frame pass that steps the fades and sends the volumes.
//
// A channel whose track is missing keeps its number and runs its fade and states without a sound
// (levels 0). A track that plays once and ends leaves its channel idle, as a finished fade-out
// does, so a script waiting for the BGM to stop sees the end.
#include <cstdio>
#include "core/report.h"
#include "platform/text.h"
#include "sound/frontend.h"
#include "sound/frontend_internal.h"
#include "sound/scene_calls.h"
#include "sound/sound_object.h"

// Plays the music on a pair of channels, so that the old track can fade out on one while the new
// one rises on the other. Requests load the sound and set a channel's state, fade range and frame
// count; UpdateBgmChannels then advances the fade once a frame, sends the volume and ends channels
// that are done. The track last asked for, with its volume and loop flag, is kept in globals apart
// from the channel records, so music that was switched off can be started again.
BgmChannel gBgmChannels[kBgmChannelCount];
// The first track starts on channel 0: every change moves to the other of the two.
int32_t gCurrentBgmChannel = 1;
int32_t gCurrentBgm = -1;
int32_t gCurrentBgmVolume = 255;
int32_t gCurrentBgmLoop = 1;
int32_t gPendingBgm = -1;

namespace {

BgmChannel* ChannelAt(int32_t channel) {
  if (channel >= 0 && channel < kBgmChannelCount) return &gBgmChannels[channel];
  DebugLog(SJIS("BGMチャンネルの番号が範囲外です[%d]\n"), channel);
  return nullptr;
}

BgmChannel& Current() { return gBgmChannels[gCurrentBgmChannel & 1]; }

// The channel ends: idle, no number, its sound freed.
void EndChannel(BgmChannel& c) {
  c.volume = 0;
  c.state = kBgmIdle;
  c.number = -1;
  StopAndFreeSound(c.id);
  c.id = -1;
}

}  // namespace

int32_t BgmSentVolume(int32_t volume) { return sndfe::SentVolume(volume, gSettings.bgmVolume); }

int32_t PlayBgm(int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume, int32_t force, int32_t secondPart) {
  // Tracks 0 to 199 map to system variables 100 to 299; any other number is a request to stop.
  if (number >= 0 && number <= 199) {
    SetSystemVariableSaved(100 + number, 1);  // heard: the music room shows it
    CrossfadeToBgm(number, fadeFrames, loop, volume, force, 0, secondPart);
  } else {
    StopBgm(fadeFrames);
  }
  return 1;
}

void CrossfadeToBgm(int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume, int32_t force,
                    int32_t evenWhenOff, int32_t secondPart) {
  if (number < 0) {
    StopBgm(fadeFrames);
    return;
  }
  // The track is already the one asked for: it plays on and only its volume glides to the new
  // value.
  if (!force && gCurrentBgm == number) {
    gCurrentBgmVolume = volume;
    FadeBgmChannelVolume(gCurrentBgmChannel, volume, fadeFrames);
    return;
  }
  // Recorded before the switch is tested, so that SetBgmEnabled knows what to start when the music
  // was off at the time of the request.
  gCurrentBgm = number;
  gCurrentBgmVolume = volume;
  gCurrentBgmLoop = loop;
  if (!((gSettings.bgm != 0 && gSettings.allSound != 0) || evenWhenOff)) return;
  const int32_t old = gCurrentBgmChannel & 1;
  gCurrentBgmChannel = old ^ 1;
  // -2 is a special fade: the new track starts at full volume at once while the old one fades over
  // 15 frames.
  if (fadeFrames == -2) {
    StartBgmChannel(gCurrentBgmChannel, number, 0, loop, volume, 0, secondPart);
    FadeOutBgmChannel(old, 15);
  } else {
    StartBgmChannel(gCurrentBgmChannel, number, fadeFrames, loop, volume, 0, secondPart);
    FadeOutBgmChannel(old, fadeFrames);
  }
}

void StartBgmChannel(int32_t channel, int32_t number, int32_t fadeFrames, int32_t loop, int32_t volume,
                     int32_t force, int32_t secondPart) {
  BgmChannel* p = ChannelAt(channel);
  if (p == nullptr) return;
  BgmChannel& c = *p;
  // A channel that is fading out does not count as playing the track, so asking for it again
  // starts it afresh.
  if (!force && c.state != kBgmIdle && c.state != kBgmFadingOut && c.number == number) return;
  c.number = number;
  c.state = kBgmFadingIn;
  c.counter = 0;
  c.loop = loop;
  c.fadeTarget = sndfe::ClampByte(volume);
  int32_t start = c.fadeTarget;
  if (fadeFrames >= 1) {
    c.fadeFrames = fadeFrames;
    start = 0;
  } else {
    // Without a fade the channel starts at its target volume, yet still passes through the
    // fading-in state until the frame pass marks it playing.
    c.fadeFrames = 1;
  }
  c.volume = c.fadeStart = start;
  // The channel may still be fading out an earlier track; its sound is freed before the id is
  // overwritten.
  StopAndFreeSound(c.id);
  c.id = -1;
  for (const char* form : {"BGM_%03d.ogg", "BGM_%03d_a.ogg", "BGM_%03d_b.ogg"}) {
    char name[40];
    std::snprintf(name, sizeof name, form, number);
    sndfe::CopyLooseToBuf("bgm", name);
  }
  SoundManager* m = sndfe::ReadyManager();
  if (m == nullptr) return;  // no device: the channel runs silently, without a box
  const int32_t r = PlayBgmFile(m, &c.id, number, 0, loop ? 0 : 1, 0, secondPart, BgmSentVolume(c.volume));
  if (r != kSoundOk || c.id == -1) {
    // A failed start can still have left an id, which is freed so that the channel ends up with
    // none.
    if (c.id != -1) FreeSound(m, c.id);
    c.id = -1;
    WarningBox(nullptr, SJIS("BGMのデータがありません[bgm_%03d.ogg]"), number);
  }
}

int32_t StopBgm(int32_t fadeFrames) {
  // Forgetting the number lets the same track be asked for again as a new one, and keeps
  // SetBgmEnabled from reviving it.
  gCurrentBgm = -1;
  FadeOutBgmChannel(gCurrentBgmChannel, fadeFrames);
  return 1;
}

void FadeOutBgmChannel(int32_t channel, int32_t frames) {
  BgmChannel* c = ChannelAt(channel);
  if (c == nullptr || c->number == -1) return;
  c->state = kBgmFadingOut;
  c->counter = 0;
  // At least one frame, so a stop with 0 frames is still carried out by the frame pass, which
  // frees the sound.
  c->fadeFrames = std::max(frames, 1);
  // Starts from the volume reached so far, so a fade that interrupts another makes no jump.
  c->fadeStart = c->volume;
  c->fadeTarget = 0;
}

void FadeBgmChannelVolume(int32_t channel, int32_t volume, int32_t frames) {
  // Kept even when the channel is empty, since a later restart takes its volume from here.
  gCurrentBgmVolume = volume;
  BgmChannel* c = ChannelAt(channel);
  if (c == nullptr || c->number == -1) return;
  // Replaces whatever state the channel had, so a fade-out in progress is called off and the track
  // stays.
  c->state = kBgmVolumeFade;
  c->counter = 0;
  c->fadeFrames = std::max(frames, 1);
  c->fadeStart = c->volume;
  c->fadeTarget = sndfe::ClampByte(volume);
}

void FadeBgmVolume(int32_t volume, int32_t frames) { FadeBgmChannelVolume(gCurrentBgmChannel, volume, frames); }

void PauseBgmChannel(int32_t channel, int32_t pause) {
  BgmChannel* c = ChannelAt(channel);
  if (c == nullptr || c->number == -1) return;
  c->state = pause ? kBgmPaused : kBgmPlaying;
  WarningBox(nullptr, "%s", SJIS("BGM-PAUSE命令は未実装です"));
}

int32_t PauseBgm(int32_t pause) {
  PauseBgmChannel(gCurrentBgmChannel, pause);
  return 1;
}

int32_t IsBgmStopped() { return Current().state == kBgmIdle ? 1 : 0; }

int32_t IsBgmSteady() {
  const int32_t s = Current().state;
  return s == kBgmIdle || s == kBgmPlaying ? 1 : 0;
}

int32_t GetBgmLevel(int32_t side) { return side == 0 ? Current().levelLeft : Current().levelRight; }

// Takes the volume as an argument, not from the settings. UpdateBgmChannels sends the stored
// setting again on its next pass, so the value lasts only if the setting is changed too.
void ApplyBgmVolume(int32_t bgmVolume) {
  if (gSoundManager == nullptr) return;
  for (const BgmChannel& c : gBgmChannels) {
    if (c.state != kBgmIdle && c.id != -1) {
      SetSoundVolume(gSoundManager, c.id, sndfe::SentVolume(c.volume, bgmVolume), sndfe::kFrontEndMaster);
    }
  }
}

void SetBgmEnabled(int32_t on, int32_t temporary) {
  if (!temporary) gSettings.bgm = on;
  if (on && (!temporary || gSettings.bgm != 0)) {
    // With the sound already freed the start is forced, since gCurrentBgm still holds the number
    // and CrossfadeToBgm would only fade the volume. A track still fading out is simply brought
    // back up.
    PlayBgm(gCurrentBgm, 60, gCurrentBgmLoop, gCurrentBgmVolume, Current().id == -1 ? 1 : 0, 0);
  } else {
    FadeOutBgmChannel(gCurrentBgmChannel, 60);
  }
}

int32_t GetCurrentBgm() { return gCurrentBgm; }

void SetPendingBgm(int32_t number) { gPendingBgm = number; }

void PlayPendingBgm() {
  if (gPendingBgm == -1) return;
  // Forced and without a fade-in, so it restarts even when the same track is playing.
  PlayBgm(gPendingBgm, 0, 1, 255, 1, 0);
  gPendingBgm = -1;
}

void UpdateBgmChannels() {
  SoundManager* m = gSoundManager;
  if (m == nullptr) return;
  for (BgmChannel& c : gBgmChannels) {
    // The scaled length is worked out anew on each pass, while counter holds the steps done so
    // far.
    const int32_t frames = WaitFramesScaled(c.fadeFrames), k = c.counter;
    int32_t left = 0, right = 0;
    if (c.id != -1) {
      GetSoundLevel(m, c.id, &left, &right);
      if (c.state != kBgmIdle && !IsSoundPlaying(m, c.id)) EndChannel(c);  // played once and ended
    }
    if (c.state == kBgmFadingIn || c.state == kBgmVolumeFade) {
      // Steps run from k = 0, which gives the start volume itself, to frames - 1; the next pass
      // sets the exact target. From 0 to 255 over 60 frames, k = 30 gives 255 x 30 / 60 = 127.
      if (frames <= 0 || k >= frames) {
        c.volume = c.fadeTarget;
        c.state = kBgmPlaying;
      } else {
        c.volume = sndfe::FadeStep(c.fadeStart, c.fadeTarget, k, frames);
        c.counter = k + 1;
      }
    } else if (c.state == kBgmFadingOut) {
      if (k < frames) {
        c.volume = sndfe::FadeStep(c.fadeStart, c.fadeTarget, k, frames);
        c.counter = k + 1;
      } else {
        // Reaching the end of a fade-out frees the sound and makes the channel idle, which is what
        // IsBgmStopped reports.
        EndChannel(c);
      }
    }
    // Tested after the fades, because EndChannel may have cleared the id in this same pass.
    if (c.state == kBgmIdle || c.id == -1) {
      c.levelLeft = c.levelRight = 0;
    } else {
      c.levelLeft = sndfe::ScaleLevel(left, c.volume, gSettings.bgmVolume);
      c.levelRight = sndfe::ScaleLevel(right, c.volume, gSettings.bgmVolume);
      SetSoundVolume(m, c.id, BgmSentVolume(c.volume), sndfe::kFrontEndMaster);
    }
  }
}
