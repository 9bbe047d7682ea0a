// Private records of the software mixer, shared by its files (mixing, device, 3-D values).
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>
#include "platform/audio.h"

namespace plat {

struct SoundBuffer {
  SoundDevice* device = nullptr;
  bool primary = false;
  WaveFormat format;
  std::vector<uint8_t> data;
  uint32_t frames = 0;      // data size in whole frames
  bool playing = false;
  bool looping = false;
  uint64_t position = 0;    // play position in frames, 32.32 fixed point
  uint64_t step = 0;        // source frames per output frame, 32.32
  int32_t volume = 0;
  int32_t gain = 65536;     // linear gain, 16.16
  std::vector<NotifyPosition> notifications;
  uint32_t notifyCount = 0;
  SoundNotify* notify = nullptr;
  Sound3DBuffer* buffer3d = nullptr;
  SoundListener* listener = nullptr;
};

struct SoundNotify {
  SoundBuffer* buffer = nullptr;
};

struct SoundListener {
  SoundBuffer* primary = nullptr;
  Stored3D values{};
};

struct Sound3DBuffer {
  SoundBuffer* buffer = nullptr;
  Stored3D values{};
};

struct SoundDevice {
  std::vector<SoundBuffer*> buffers;
  uint32_t cooperativeLevel = 0;
  uint32_t sdlDevice = 0;   // 0 in stepped mode
  std::vector<int32_t> mixAccumulator;  // one period's sums, kept between periods
  std::vector<int16_t> stepOutput;      // a stepped period's output
};

// The one lock of the mixer: buffer records, the device's list, capture.
std::mutex& MixLock();
// Mixes frames into out (interleaved stereo); the caller holds MixLock.
void MixLocked(SoundDevice* device, int16_t* out, uint32_t frames);
// The device that DirectSoundCreate made last (null when none).
SoundDevice*& CurrentDevice();
void DetachDeviceBuffers(SoundDevice* device);

// Device back end (SDL2): opening and closing the output; the capture file at release.
int32_t OpenOutputDevice(SoundDevice* device);
void CloseOutputDevice(SoundDevice* device);
void AppendCaptureLocked(const int16_t* samples, uint32_t frames);
void FinishCaptureFile();

}  // namespace plat
