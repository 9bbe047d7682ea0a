// The sound front end's frame: UpdateSound with every BGM channel, SE slot, SE handle and voice
// channel busy (fades running, levels read, volumes sent), against the same update with every
// record empty. Both sides run in the same process over the same manager, in rounds that
// alternate which side goes first; the figure is the CPU time per frame from the medians.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "core/settings.h"
#include "lib/archive_writer.h"
#include "lib/sound_writer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "scene/system_save.h"
#include "sound/sound.h"

namespace {

// A copy of the four global record tables. Swapping it in and out lets one sound manager serve
// both the busy and the empty side.
struct Records {
  BgmChannel bgm[kBgmChannelCount];
  SeSlot slots[kSeSlotCount];
  int32_t handles[kSeHandleCount];
  VoiceChannel voices[kVoiceChannelCount];
};

// The sizes come from the globals, so the arrays in Records must keep the same lengths and element
// types. Only the bytes of the records are copied, not anything they refer to.
void Save(Records* r) {
  std::memcpy(r->bgm, gBgmChannels, sizeof gBgmChannels);
  std::memcpy(r->slots, gSeSlots, sizeof gSeSlots);
  std::memcpy(r->handles, gSeHandles, sizeof gSeHandles);
  std::memcpy(r->voices, gVoiceChannels, sizeof gVoiceChannels);
}

void Load(const Records& r) {
  std::memcpy(gBgmChannels, r.bgm, sizeof gBgmChannels);
  std::memcpy(gSeSlots, r.slots, sizeof gSeSlots);
  std::memcpy(gSeHandles, r.handles, sizeof gSeHandles);
  std::memcpy(gVoiceChannels, r.voices, sizeof gVoiceChannels);
}

// One second of stereo at 48 kHz, encoded as Ogg Vorbis.
std::vector<uint8_t> Tone(double freq) {
  return kvtool::EncodeOggVorbis(kvtool::MakeTone(freq, 48000, 48000, 2, 0.2), 2, 48000, 0.3f);
}

// Every record busy; fades are restarted so that each frame interpolates.
void MakeBusy() {
  PlayBgm(1, 0, 1, 200, 0, 0);
  PlayBgm(2, 0, 1, 200, 0, 0);  // channel 0 and 1
  StartBgmChannel(2, 3, 0, 1, 180, 1, 0);
  StartBgmChannel(3, 4, 0, 1, 180, 1, 0);
  // 1 + s % 4 stays within 1 to 4, the numbers of the four SE files that main writes; slot 5, for
  // example, gets 2.
  for (int s = 0; s < kSeSlotCount; ++s) StartSeSlot(s, 1 + s % 4, 0, 1, 200, 0);
  for (int h = 0; h < kSeHandleCount; ++h) LoadAndPlaySe(&gSeHandles[h], 1 + h % 4, 200, 1, 0);
  // The numbers match the voice file names: c = 2 gives 12, 2001 and 3, the parts of
  // 2001_0003_12.ogg.
  for (int c = 0; c < kVoiceChannelCount; ++c) PlayVoice(c, 10 + c, 2001, c + 1, 220, 1, 1);
}

void RestartFades() {
  // The target is chosen so that it differs from the present volume: 200 goes to 100, and anything
  // else, such as 180, goes to 200. A fade to the volume already reached would leave nothing to
  // interpolate.
  for (int c = 0; c < kBgmChannelCount; ++c) FadeBgmChannelVolume(c, gBgmChannels[c].volume == 200 ? 100 : 200, 6000);
  for (int s = 0; s < kSeSlotCount; ++s) FadeSeSlot(s, gSeSlots[s].volume == 200 ? 100 : 200, 6000);
  for (int c = 0; c < kVoiceChannelCount; ++c) FadeVoiceChannel(c, 6000, gVoiceChannels[c].volume == 220 ? 120 : 220);
}

// Takes its own copy, so the sort leaves the caller's order alone. The list must not be empty;
// with 31 rounds the result is element 15 of the sorted times.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Microseconds of CPU time per UpdateSound over frames calls.
double TimeFrames(int frames) {
  // The process clock counts the CPU time of all threads, sound threads included, and leaves out
  // time spent sleeping.
  timespec a{}, b{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
  for (int i = 0; i < frames; ++i) UpdateSound();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
  // A negative nanosecond difference is made good by the seconds: from 1.9 s to 2.1 s is 1e9 - 8e8
  // = 2e8 ns, which over 600 frames is about 333.3 us each.
  return ((b.tv_sec - a.tv_sec) * 1e9 + (b.tv_nsec - a.tv_nsec)) / 1e3 / frames;
}

}  // namespace

int main() {
  char folder[] = "/tmp/kv-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  const std::string dir = folder;
  kvtool::WriteArchive(dir + "/BGM.PAK", {{"BGM_001.ogg", Tone(220), false}, {"BGM_002.ogg", Tone(247), false},
                                          {"BGM_003.ogg", Tone(262), false}, {"BGM_004.ogg", Tone(294), false}});
  std::vector<kvtool::ArchiveInput> se;
  for (int n = 1; n <= 4; ++n) se.push_back({"SE_000" + std::to_string(n) + ".ogg", Tone(600 + 50 * n), false});
  kvtool::WriteArchive(dir + "/Se.PAK", se);
  std::vector<kvtool::ArchiveInput> voices;
  for (int c = 0; c < 4; ++c) {
    voices.push_back({"2001_000" + std::to_string(c + 1) + "_" + std::to_string(10 + c) + ".ogg", Tone(330 + 30 * c), false});
  }
  kvtool::WriteArchive(dir + "/Voice.PAK", voices);
  // The archives are found from the current directory, and the cleanup at the end also uses bare
  // names, so the process stays in this folder until then.
  if (chdir(folder) != 0) return 1;
  SetSysSavePath(folder);
  // Stepped audio and the driven clock are both chosen before InitSound opens the device.
  plat::SetAudioMode(plat::AudioMode::kStepped);
  plat::EnableDrivenClock(1);
  InitSound();
  if (gSoundManager == nullptr || !gSoundManager->ready) {
    std::fprintf(stderr, "sound_frontend_bench: no stepped sound device\n");
    return 1;
  }
  Records idle, busy;
  // Taken before anything plays, so this is the state with every record empty.
  Save(&idle);
  MakeBusy();
  plat::StepAudio(4800);  // the streams are filled and running
  WaitForSoundThreads(gSoundManager);
  // An id or handle of -1 marks an empty record, so this counts the sounds that really started;
  // with all of them it is 4 + 16 + 8 + 4 = 32.
  int sounding = 0;
  for (const BgmChannel& c : gBgmChannels) sounding += c.id != -1;
  for (const SeSlot& s : gSeSlots) sounding += s.id != -1;
  for (int32_t h : gSeHandles) sounding += h != -1;
  for (const VoiceChannel& c : gVoiceChannels) sounding += c.id != -1;
  Save(&busy);

  constexpr int kRounds = 31, kFrames = 600;
  std::vector<double> busyTimes, idleTimes;
  for (int round = 0; round < kRounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      // In even rounds the busy side goes first, in odd rounds the empty side, so drift over the
      // run does not favour one of them.
      const bool runBusy = (side == 0) == (round % 2 == 0);
      Load(runBusy ? busy : idle);
      // Done before TimeFrames, so the cost of starting the fades is not in the figure.
      if (runBusy) RestartFades();
      (runBusy ? busyTimes : idleTimes).push_back(TimeFrames(kFrames));
      // The busy side goes on from where its last frames left it; the empty side starts from the
      // same snapshot each time.
      if (runBusy) Save(&busy);
    }
  }
  const double b = Median(busyTimes), i = Median(idleTimes);
  std::printf("sound update per frame, %d sounds busy (4 BGM, 16 SE slots, 8 SE handles, 4 voices): %.2f us; "
              "every record empty: %.2f us; busy / empty = %.1f\n",
              sounding, b, i, b / i);
  // The last round is number 30, an even one, so the empty side ran last. The busy records go back
  // in so that ShutdownSound sees the sounds that are playing.
  Load(busy);
  ShutdownSound();
  for (const char* name : {"BGM.PAK", "Se.PAK", "Voice.PAK", "Sys.sav"}) std::remove(name);
  // The process leaves the folder before rmdir, which removes it only if it is empty.
  if (chdir("/") == 0) rmdir(folder);
  return 0;
}
