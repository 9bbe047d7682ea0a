// kv-play's front-end scene: what a script asks of the sound front end, over nine seconds.
#include "lib/play_frontend.h"
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>
#include "core/settings.h"
#include "lib/archive_writer.h"
#include "lib/sound_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "scene/system_save.h"
#include "sound/sound.h"

namespace kvtool {

namespace {

std::vector<uint8_t> Tone(double freq, double seconds, double amplitude) {
  // Whole periods, so that a looped tone has no click at its seam.
  const uint32_t period = static_cast<uint32_t>(48000 / freq);
  // The period is cut to whole samples, then the length to whole periods: 220 Hz gives 218 samples
  // (about 220.2 Hz), and 4 seconds become 880 periods, or 191840 frames.
  const uint32_t frames = static_cast<uint32_t>(seconds * 48000 / period) * period;
  return EncodeOggVorbis(MakeTone(48000.0 / period, frames, 48000, 2, amplitude), 2, 48000, 0.5f);
}

// A volume of -1 marks an SE slot or voice channel that is not in use.
void PrintState(int frame) {
  const BgmChannel& b0 = gBgmChannels[0];
  const BgmChannel& b1 = gBgmChannels[1];
  std::printf("frame %3d  bgm0 %3d/%d bgm1 %3d/%d  se0 %3d  voice0 %3d voice1 %3d\n", frame, b0.volume, b0.state,
              b1.volume, b1.state, gSeSlots[0].inUse ? gSeSlots[0].volume : -1,
              gVoiceChannels[0].id != -1 ? gVoiceChannels[0].volume : -1,
              gVoiceChannels[1].id != -1 ? gVoiceChannels[1].volume : -1);
}

}  // namespace

// Changes state of the whole process: the current folder, the volumes in gSettings, the audio mode
// and, when stepped, the clock. Only the current folder is put back at the end.
int PlayFrontEndScene(const FrontEndSceneOptions& options) {
  // mkdtemp writes the final name into this array, so it cannot be a string constant.
  char folder[] = "/tmp/kv-play-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("kv-play");
    return 1;
  }
  const std::string dir = folder;
  WriteArchive(dir + "/BGM.PAK", {{"BGM_001.ogg", Tone(220, 4.0, 0.25), false},
                                  {"BGM_003.ogg", Tone(330, 4.0, 0.25), false}});
  WriteArchive(dir + "/Se.PAK", {{"SE_0001.ogg", Tone(880, 2.0, 0.2), false}});
  // The second voice lasts 5 seconds: started at frame 120, it runs to about frame 420. The first,
  // from frame 180 to about 270, therefore falls wholly inside it, and the printed volumes can
  // show the ducking begin and end.
  WriteArchive(dir + "/Voice.PAK", {{"2001_0001_01.ogg", Tone(440, 1.5, 0.3), false},
                                    {"2001_0003_01.ogg", Tone(587, 5.0, 0.3), false}});
  char previous[4096];
  // The archives are written by now, and InitSound is to run with their folder as the current one.
  // The previous folder is kept for the return below.
  if (getcwd(previous, sizeof previous) == nullptr || chdir(folder) != 0) {
    std::perror("kv-play");
    return 1;
  }
  SetSysSavePath(folder);  // the heard marks of the BGM go to a system save of the scene's own
  plat::SetAudioMode(options.stepped ? plat::AudioMode::kStepped : plat::AudioMode::kDevice);
  if (options.stepped) plat::EnableDrivenClock(1);
  gSettings.allVolume = 256;
  gSettings.bgmVolume = gSettings.seVolume = gSettings.voiceVolume = 256;
  InitSound();
  int code = 0;
  if (gSoundManager == nullptr || !gSoundManager->ready) {
    std::fprintf(stderr, "kv-play: no sound device (try --driver or --stepped)\n");
    code = 1;
  } else {
    if (!options.capture.empty()) plat::StartAudioCapture();
    const auto start = std::chrono::steady_clock::now();
    // 540 frames at 60 a second are the nine seconds of the scene.
    for (int frame = 0; frame < 540; ++frame) {
      switch (frame) {
        case 0: std::printf("BGM 1 fades in over 30 frames\n"); PlayBgm(1, 30, 1, 200, 0, 0); break;
        case 60: std::printf("SE slot 0: SE 1 looped, fading in over 60 frames\n"); StartSeSlot(0, 1, 60, 1, 255, 0); break;
        case 120: std::printf("voice 2001_0003_01 on channel 1\n"); PlayVoice(1, 1, 2001, 3, 230, 0, 0); break;
        case 180: std::printf("voice 2001_0001_01 on channel 0 ducks channel 1 (same character)\n");
                  PlayVoice(0, 1, 2001, 1, 255, 0, 0); break;
        case 300: std::printf("SE slot 0 fades out over 60 frames and is cleared\n"); StopSeSlot(0, 60); break;
        case 360: std::printf("cross-fade to BGM 3 over 90 frames\n"); PlayBgm(3, 90, 1, 200, 0, 0); break;
        default: break;
      }
      // Runs after the switch, so a request made in this frame has had one update before its state
      // is printed.
      UpdateSound();
      if (frame % 30 == 0) PrintState(frame);
      if (options.stepped) {
        // 800 sample frames are one 60th of a second at 48000 Hz.
        plat::StepAudio(800);
        plat::AdvanceDrivenClock(16);
        WaitForSoundThreads(gSoundManager);
      } else {
        // Each deadline is counted from the start, so time spent in one frame does not delay all
        // later ones: frame 59 ends at about 1.00002 seconds.
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * (frame + 1)));
      }
    }
  }
  // Taken before the sound is shut down, and written only after the return to the previous folder,
  // so that a relative capture path means the caller's folder.
  std::vector<int16_t> out = options.capture.empty() ? std::vector<int16_t>{} : plat::TakeAudioCapture();
  ShutdownSound();
  // rmdir removes only an empty folder, so the scene's files go first. The system save may not
  // exist; a failed remove is ignored.
  for (const char* name : {"BGM.PAK", "Se.PAK", "Voice.PAK", "Sys.sav"}) std::remove(name);
  if (chdir(previous) != 0) std::perror("kv-play");
  rmdir(folder);
  if (code == 0 && !options.capture.empty()) {
    if (!plat::WriteWavFile(options.capture, out, plat::kMixRate, 2)) {
      std::fprintf(stderr, "kv-play: cannot write %s\n", options.capture.c_str());
      return 1;
    }
    // The samples are interleaved stereo, two to a frame.
    std::printf("captured %zu frames to %s\n", out.size() / 2, options.capture.c_str());
  }
  return code;
}

}  // namespace kvtool
