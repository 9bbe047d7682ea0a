// kv-play: plays a BGM (an intro part and a loop part), a voice and a sound effect through the
// sound manager, from generated tones or from given Ogg/WAV files, out of the speakers.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include "lib/archive_writer.h"
#include "lib/native_files.h"
#include "lib/play_frontend.h"
#include "lib/sound_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "resource/archive.h"
#include "sound/sound.h"

namespace {

// Fills three temporary sound archives from given files or generated tones, opens them and drives
// the sound manager at 60 frames a second. The options are read first, since they choose what goes
// into the archives and whether a real device or stepped mixing is used. The archives have to be
// written before they are opened, and opened before a sound is asked for. At the end the sound
// manager goes before the archive manager, and both before the files. With --frontend the run is
// handed to another scene instead.
void Usage() {
  std::printf(
      "usage: kv-play [options]\n"
      "Plays BGM 1 (part _A once, then part _B looped), a voice after 1 s and a sound effect\n"
      "after 2.5 s and 5 s, through the game's sound manager.\n"
      "  --bgm-a FILE      Ogg file of the intro part (default: a generated chord)\n"
      "  --bgm-b FILE      Ogg file of the loop part (default: a generated chord)\n"
      "  --voice FILE      Ogg file of the voice (default: a generated warble)\n"
      "  --se FILE         WAV file of the effect (default: a generated beep)\n"
      "  --seconds S       how long to play (10)\n"
      "  --capture OUT     also write the mixed output to OUT as a WAV file\n"
      "  --stepped         no audio device: the mixer is stepped by the program (fast, silent)\n"
      "  --driver NAME     the SDL audio driver to use (for example pulseaudio, alsa, dummy)\n"
      "  --frontend        instead: the game's sound front end (a BGM cross-fade, an SE slot\n"
      "                    fading in and out, a voice ducking another), about nine seconds\n");
}

std::vector<uint8_t> Load(const std::string& path) {
  std::vector<uint8_t> data;
  if (!kvtool::ReadWholeFile(path, &data)) {
    std::fprintf(stderr, "kv-play: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  return data;
}

// A chord whose tones all complete whole periods in the length, so that the loop has no click.
std::vector<uint8_t> Chord(double seconds, double root) {
  const uint32_t frames = static_cast<uint32_t>(seconds * 48000);
  std::vector<int16_t> sum(static_cast<size_t>(frames) * 2, 0);
  for (double ratio : {1.0, 1.25, 1.5}) {
    std::vector<int16_t> t = kvtool::MakeTone(root * ratio, frames, 48000, 2, 0.12);
    for (size_t i = 0; i < sum.size(); ++i) sum[i] = static_cast<int16_t>(sum[i] + t[i]);
  }
  return kvtool::EncodeOggVorbis(sum, 2, 48000, 0.5f);
}

std::vector<uint8_t> Warble() {
  std::vector<int16_t> s;
  for (uint32_t i = 0; i < 48000 * 3 / 2; ++i) {
    double f = 500 + 120 * std::sin(2 * M_PI * 5 * i / 48000.0);
    // The factor fades the last 4800 of the 72000 samples, a tenth of a second, so that the voice
    // ends without a click: at i = 69600 it is 2400 / 4800 = 0.5. Before that min holds it at 1.
    int16_t v = static_cast<int16_t>(std::sin(2 * M_PI * f * i / 48000.0) * 9000 *
                                     std::min(1.0, (48000 * 1.5 - i) / 4800.0));
    s.push_back(v);
  }
  return kvtool::EncodeOggVorbis(s, 1, 48000, 0.5f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string bgmA, bgmB, voice, se, capture;
  double seconds = 10;
  bool stepped = false, frontend = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value by moving the loop's own i forward, so the loop does not read the
    // value as an option.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kv-play: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else if (a == "--bgm-a") bgmA = next();
    else if (a == "--bgm-b") bgmB = next();
    else if (a == "--voice") voice = next();
    else if (a == "--se") se = next();
    else if (a == "--seconds") seconds = std::atof(next().c_str());
    else if (a == "--capture") capture = next();
    else if (a == "--stepped") stepped = true;
    else if (a == "--frontend") frontend = true;
    else if (a == "--driver") setenv("SDL_AUDIODRIVER", next().c_str(), 1);
    else {
      std::fprintf(stderr, "kv-play: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  // Returns before the temporary folder exists, so there is nothing to remove. The mode and the
  // capture name are passed on, while --driver acts through the environment.
  if (frontend) return kvtool::PlayFrontEndScene({stepped, capture});
  // mkdtemp overwrites the X characters in place, which needs a writable array rather than a
  // pointer to a literal.
  char folder[] = "/tmp/kv-play-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("kv-play");
    return 1;
  }
  const std::string dir = folder;
  // The entries are stored uncompressed (false), as streamed sounds need. The names must match
  // what is played below: BGM 1 has the parts BGM_001_A and BGM_001_B.
  kvtool::WriteArchive(dir + "/BGM.PAK", {{"BGM_001_A.ogg", bgmA.empty() ? Chord(2.0, 220) : Load(bgmA), false},
                                          {"BGM_001_B.ogg", bgmB.empty() ? Chord(4.0, 293.66) : Load(bgmB), false}});
  kvtool::WriteArchive(dir + "/Se.PAK",
                       {{"SE_0001.wav", se.empty() ? kvtool::PcmWav(kvtool::MakeTone(880, 14400, 48000, 2, 0.3), 2, 48000)
                                                   : Load(se), false}});
  kvtool::WriteArchive(dir + "/Voice.PAK", {{"0001_0001_01.ogg", voice.empty() ? Warble() : Load(voice), false}});

  plat::SetAudioMode(stepped ? plat::AudioMode::kStepped : plat::AudioMode::kDevice);
  if (stepped) plat::EnableDrivenClock(1);
  gArchiveManager = CreateArchiveManager();
  // The names are passed without the .PAK ending that the files carry.
  for (const char* name : {"BGM", "Se", "Voice"}) gArchiveManager->OpenArchive((dir + "/" + name).c_str());
  gSoundManager = NewSoundManager();
  CreateSoundManager(gSoundManager, nullptr, gArchiveManager, 0, 1, 2, 3, 4, 5, 10, 10, 10, 0);
  if (!gSoundManager->ready) {
    std::fprintf(stderr, "kv-play: no sound device (try --driver or --stepped)\n");
    return 1;
  }
  for (const std::string& name : plat::EnumerateSoundDevices()) std::printf("device: %s\n", name.c_str());
  if (!capture.empty()) plat::StartAudioCapture();

  // -1 marks a sound not yet loaded; the calls below receive the address to fill in the id.
  int32_t bgm = -1, voiceId = -1, seId = -1;
  PlayBgmFile(gSoundManager, &bgm, 1, 0, 0, 0, 0, 200);
  std::printf("BGM 1: intro part, then the loop part\n");
  // The default 10 s gives 600 frames. A short run leaves sounds out: 2 s gives 120 frames, which
  // reaches the voice at frame 60 but not the effect at 150.
  const int frames = static_cast<int>(seconds * 60);
  auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < frames; ++frame) {
    if (frame == 60) {
      std::printf("voice 0001_0001_01: %d\n", PlayVoiceFile(gSoundManager, &voiceId, 2, "0001_0001_01", 0, 255));
    }
    if (frame == 150 || frame == 300) {
      // The effect is loaded at frame 150 and its id is used again at frame 300, so the second
      // play needs no new load.
      if (seId < 0) LoadSound(gSoundManager, &seId, 1, 0, 0, 0, 0);
      SetSoundVolume(gSoundManager, seId, 230, gSoundManager->masterSe);
      std::printf("effect SE_0001: %d\n", PlaySound(gSoundManager, seId, 1));
    }
    UpdateSound();
    if (stepped) {
      // 800 frames are one sixtieth of a second at 48000 Hz, in step with the 60 frames a second
      // of the loop. The clock moves by whole milliseconds, hence 16.
      plat::StepAudio(800);
      plat::AdvanceDrivenClock(16);
      WaitForSoundThreads(gSoundManager);
    } else {
      // The wake-up time is counted from the start, not from the last frame, so delays do not add
      // up: after a late frame the next sleep is shorter.
      std::this_thread::sleep_until(start + std::chrono::microseconds(16667LL * (frame + 1)));
    }
  }
  std::printf("BGM playing: %d, voice playing: %d\n", IsSoundPlaying(gSoundManager, bgm),
              IsSoundPlaying(gSoundManager, voiceId));
  // The state is printed and the capture is taken while the sound manager still exists.
  std::vector<int16_t> out = capture.empty() ? std::vector<int16_t>{} : plat::TakeAudioCapture();
  DeleteSoundManager(gSoundManager);
  gSoundManager = nullptr;
  DestroyArchiveManager(gArchiveManager);
  gArchiveManager = nullptr;
  for (const char* name : {"BGM.PAK", "Se.PAK", "Voice.PAK"}) std::remove((dir + "/" + name).c_str());
  // rmdir removes an empty folder only, so the three archives have to go first.
  rmdir(folder);
  if (!capture.empty()) {
    if (!plat::WriteWavFile(capture, out, plat::kMixRate, 2)) {
      std::fprintf(stderr, "kv-play: cannot write %s\n", capture.c_str());
      return 1;
    }
    std::printf("captured %zu frames to %s\n", out.size() / 2, capture.c_str());
  }
  return 0;
}
