// The sound device back end: the output mode, SDL2's audio device, enumeration and capture.
#include <SDL.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/audio_internal.h"

namespace plat {

namespace {

// Chooses the output mode, opens and closes the single sound device, and collects the mixed
// samples for capture. In device mode SDL calls back from its audio thread, and that callback
// mixes under the mixer lock; this lock also guards the current device pointer and the capture
// state. Creation opens the output paused, publishes the device, then starts it, and release
// undoes this in reverse before writing the capture file. The mode is settled once, by
// SetAudioMode or else by the environment at the first create.
bool gModeSet = false;
// Atomic because GetAudioMode and DirectSoundCreate read it without the mixer lock.
std::atomic<AudioMode> gMode{AudioMode::kDevice};
bool gCapturing = false;
std::vector<int16_t> gCapture;
std::string gCaptureFile;  // KV_AUDIO_CAPTURE: written when the device is released
bool gSdlAudioUp = false;

// Called with the mixer lock held. The flag is set even when the variable is absent, so the
// environment is consulted only once; an unrecognized value selects the real device.
void ModeFromEnvironment() {
  if (gModeSet) return;
  gModeSet = true;
  const char* v = std::getenv("KV_AUDIO");
  if (v == nullptr) return;
  if (std::strcmp(v, "stepped") == 0) gMode = AudioMode::kStepped;
  else if (std::strcmp(v, "none") == 0) gMode = AudioMode::kNone;
  else gMode = AudioMode::kDevice;
}

void Callback(void*, Uint8* stream, int len) {
  std::lock_guard<std::mutex> lock(MixLock());
  // A frame is two 16-bit samples, 4 bytes, so a 4096-byte request mixes 1024 frames.
  MixLocked(CurrentDevice(), reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4);
}

}  // namespace

void SetAudioMode(AudioMode mode) {
  std::lock_guard<std::mutex> lock(MixLock());
  gModeSet = true;
  gMode = mode;
}

AudioMode GetAudioMode() {
  return gMode;
}

int32_t OpenOutputDevice(SoundDevice* device) {
  // Headless runs have no speakers: SDL's dummy driver consumes the output in real time.
  const char* headless = std::getenv("KV_HEADLESS");
  // Must come before the audio subsystem starts, since SDL picks its driver then. A driver already
  // named in the environment wins.
  if (headless != nullptr && std::strcmp(headless, "1") == 0 && std::getenv("SDL_AUDIODRIVER") == nullptr)
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!gSdlAudioUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    gSdlAudioUp = true;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kMixRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = Callback;
  SDL_AudioSpec have{};
  // Allowing no changes (the last 0) makes SDL convert to the hardware's format itself, so the
  // callback can rely on 48 kHz stereo 16-bit.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return DSERR_NODRIVER;
  device->sdlDevice = id;
  return DS_OK;
}

void CloseOutputDevice(SoundDevice* device) {
  if (device->sdlDevice != 0) {
    // Waits for a running callback to finish. The caller must not hold the mixer lock here,
    // because the callback needs it and both would wait forever.
    SDL_CloseAudioDevice(device->sdlDevice);
    device->sdlDevice = 0;
  }
}

int32_t DirectSoundCreate(SoundDevice** out) {
  if (out == nullptr) return DSERR_INVALIDPARAM;
  *out = nullptr;
  {
    std::lock_guard<std::mutex> lock(MixLock());
    ModeFromEnvironment();
    if (CurrentDevice() != nullptr) return DSERR_INVALIDCALL;  // one device per process
    if (const char* path = std::getenv("KV_AUDIO_CAPTURE"); path != nullptr && *path != 0) {
      gCaptureFile = path;
      gCapturing = true;
    }
  }
  if (gMode == AudioMode::kNone) return DSERR_NODRIVER;
  auto* device = new SoundDevice;
  if (gMode == AudioMode::kDevice) {
    int32_t r = OpenOutputDevice(device);
    if (r != DS_OK) {
      delete device;
      return r;
    }
  }
  {
    std::lock_guard<std::mutex> lock(MixLock());
    CurrentDevice() = device;
  }
  // SDL opens devices paused, so the callback starts only now that the current device is set.
  if (device->sdlDevice != 0) SDL_PauseAudioDevice(device->sdlDevice, 0);
  *out = device;
  return DS_OK;
}

void ReleaseSoundDevice(SoundDevice* device) {
  if (device == nullptr) return;
  CloseOutputDevice(device);  // the callback has returned for good after this
  {
    std::lock_guard<std::mutex> lock(MixLock());
    DetachDeviceBuffers(device);
    if (CurrentDevice() == device) CurrentDevice() = nullptr;
  }
  delete device;
  // Runs after the locked block because it takes the same lock itself.
  FinishCaptureFile();
}

int32_t SetCooperativeLevel(SoundDevice* device, void*, uint32_t level) {
  if (device == nullptr) return DSERR_INVALIDPARAM;
  if (level < DSSCL_NORMAL || level > DSSCL_EXCLUSIVE) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  device->cooperativeLevel = level;
  return DS_OK;
}

std::vector<std::string> EnumerateSoundDevices() {
  std::vector<std::string> names;
  names.push_back("Primary Sound Driver");
  if (GetAudioMode() != AudioMode::kDevice) return names;
  if (!gSdlAudioUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    gSdlAudioUp = true;
  }
  // SDL may return -1 when it cannot list devices; the loop then adds nothing and the default name
  // remains.
  int n = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < n; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 0); name != nullptr) names.emplace_back(name);
  return names;
}

// The caller holds the mixer lock. 480 frames append 960 interleaved samples.
void AppendCaptureLocked(const int16_t* samples, uint32_t frames) {
  if (gCapturing) gCapture.insert(gCapture.end(), samples, samples + static_cast<size_t>(frames) * 2);
}

void StartAudioCapture() {
  std::lock_guard<std::mutex> lock(MixLock());
  gCapturing = true;
  gCapture.clear();
}

std::vector<int16_t> TakeAudioCapture() {
  std::lock_guard<std::mutex> lock(MixLock());
  std::vector<int16_t> out;
  // Swapping empties the store without copying under the lock, and capturing goes on.
  out.swap(gCapture);
  return out;
}

void StopAudioCapture() {
  std::lock_guard<std::mutex> lock(MixLock());
  gCapturing = false;
  gCapture.clear();
}

void FinishCaptureFile() {
  std::vector<int16_t> samples;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(MixLock());
    if (gCaptureFile.empty()) return;
    // Taking the path out means a later release writes nothing unless a new create sets it again.
    // The samples leave with it, so the slow file write happens outside the lock and does not
    // stall the mixer.
    path.swap(gCaptureFile);
    samples.swap(gCapture);
    gCapturing = false;
  }
  WriteWavFile(path, samples, kMixRate, 2);
}

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate,
                  uint16_t channels) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> head(44);
  // Bytes are placed low first by shifting, as WAV requires, whatever the host's byte order.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    head[at] = static_cast<uint8_t>(v);
    head[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(&head[0], "RIFF", 4);
  // The RIFF size leaves out its own 8-byte prefix: 44 - 8 = 36 plus the data. One second of 48
  // kHz stereo is 96000 samples, 192000 data bytes, so 192036 is stored.
  put32(4, 36 + dataBytes);
  std::memcpy(&head[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, kWaveFormatPcm);
  put16(22, channels);
  put32(24, rate);
  put32(28, rate * channels * 2);
  put16(32, static_cast<uint16_t>(channels * 2));
  put16(34, 16);
  std::memcpy(&head[36], "data", 4);
  put32(40, dataBytes);
  std::vector<uint8_t> body(dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) {
    body[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]));
    body[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(samples[i]) >> 8);
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
            std::fwrite(body.data(), 1, body.size(), f) == body.size();
  // fclose comes first so that the file is closed even after a failed write, and an error while
  // flushing also gives false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace plat
