// The sound device: DirectSound-shaped primary and secondary buffers mixed in software.
//
// One device (DirectSoundCreate8) mixes every playing secondary buffer into 48 kHz stereo 16-bit
// output. A secondary buffer holds PCM of its own format (8 or 16 bit, 1 or 2 channels, any rate,
// resampled while mixed); the program locks a byte range (one or two regions when it wraps),
// writes, unlocks, and plays once or looping from the current position. Stop keeps the position.
// Volumes are hundredths of a decibel, 0 full, -10000 silent. Notification positions signal
// events when the play cursor passes them; the stop position fires when a playing buffer stops
// (by StopBuffer or at the end of a play-once pass). The 3-D calls are accepted and only store.
//
// Output modes (SetAudioMode before DirectSoundCreate): kDevice opens the SDL2 audio device
// (SDL's dummy driver in headless runs); kStepped has no device and the test steps the mixer in
// blocks of frames with StepAudio, so cursors and notifications are deterministic; kNone makes
// DirectSoundCreate fail as on a machine without sound. The environment variable KV_AUDIO
// ("device", "stepped", "none") sets the mode at the first DirectSoundCreate when no call did.
// The mixed output can be captured to memory (every mode) or to a WAV file (KV_AUDIO_CAPTURE).
//
// Threads: every call may be made from any thread; one internal lock guards the buffer records,
// and events are signalled while it is held (so a released notify never sees a late signal). The bytes of a locked region belong to the locker until
// Unlock; the mixer reads the bytes around the play cursor, which the program never locks.
// Results: 0 (DS_OK) or a negative error code. The creator of a buffer or the device releases it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/thread.h"

namespace plat {

constexpr int32_t DS_OK = 0;
constexpr int32_t DSERR_GENERIC = -1;
constexpr int32_t DSERR_INVALIDPARAM = -2;
constexpr int32_t DSERR_NODRIVER = -3;
constexpr int32_t DSERR_BADFORMAT = -4;
constexpr int32_t DSERR_OUTOFMEMORY = -5;
constexpr int32_t DSERR_INVALIDCALL = -6;

constexpr int32_t kVolumeMax = 0;       // DSBVOLUME_MAX
constexpr int32_t kVolumeMin = -10000;  // DSBVOLUME_MIN: silence

constexpr uint16_t kWaveFormatPcm = 1;  // WAVE_FORMAT_PCM

// WAVEFORMATEX with room for a compressed format's extra bytes.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
  std::array<uint8_t, 256> extra{};
};
// A PCM format for the buffers: 8 or 16 bits, 1 or 2 channels, rate above 0, block align
// channels x bits / 8 and bytes per second rate x block align.
bool IsUsablePcmFormat(const WaveFormat& f);
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// DSBCAPS flags the program passes; only primary and the control bits matter to the mixer.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x0001, DSBCAPS_STATIC = 0x0002,
                   DSBCAPS_LOCSOFTWARE = 0x0008, DSBCAPS_CTRL3D = 0x0010,
                   DSBCAPS_CTRLVOLUME = 0x0080, DSBCAPS_CTRLPOSITIONNOTIFY = 0x0100,
                   DSBCAPS_GLOBALFOCUS = 0x8000, DSBCAPS_MUTE3DATMAXDISTANCE = 0x20000;
struct BufferDesc {
  uint32_t flags = 0;
  uint32_t bytes = 0;       // secondary buffers: the size; 0 for the primary buffer
  WaveFormat format;        // secondary buffers: the PCM format of the data
};

constexpr uint32_t DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3;
constexpr uint32_t DSBPLAY_LOOPING = 1;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 2;
constexpr uint32_t DSBSTATUS_PLAYING = 1, DSBSTATUS_LOOPING = 4;
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

struct SoundDevice;  // IDirectSound8
struct SoundBuffer;  // IDirectSoundBuffer8 (primary or secondary)
struct SoundNotify;  // IDirectSoundNotify of one buffer

enum class AudioMode { kDevice, kStepped, kNone };
void SetAudioMode(AudioMode mode);
AudioMode GetAudioMode();

int32_t DirectSoundCreate(SoundDevice** out);
void ReleaseSoundDevice(SoundDevice* device);
int32_t SetCooperativeLevel(SoundDevice* device, void* window, uint32_t level);
int32_t CreateSoundBuffer(SoundDevice* device, const BufferDesc& desc, SoundBuffer** out);
void ReleaseSoundBuffer(SoundBuffer* buffer);

// The primary buffer's format (the device output stays 48 kHz stereo 16-bit).
int32_t SetBufferFormat(SoundBuffer* buffer, const WaveFormat& format);
int32_t GetBufferFormat(SoundBuffer* buffer, WaveFormat* format);
uint32_t GetBufferBytes(SoundBuffer* buffer);

// Lock: offset and length within the buffer (DSBLOCK_ENTIREBUFFER: all of it); the range wraps
// past the end into a second region. Unlock hands the regions back.
int32_t LockBuffer(SoundBuffer* buffer, uint32_t offset, uint32_t bytes, void** region1,
                   uint32_t* bytes1, void** region2, uint32_t* bytes2, uint32_t flags);
int32_t UnlockBuffer(SoundBuffer* buffer, void* region1, uint32_t bytes1, void* region2,
                     uint32_t bytes2);

// Play from the current position, looping with DSBPLAY_LOOPING; on a playing buffer only the
// looping changes.
int32_t PlayBuffer(SoundBuffer* buffer, uint32_t flags);
int32_t StopBuffer(SoundBuffer* buffer);
// The play cursor, and the write cursor (where writing is safe: a little ahead of the play cursor).
int32_t GetCurrentPosition(SoundBuffer* buffer, uint32_t* play, uint32_t* write);
int32_t SetCurrentPosition(SoundBuffer* buffer, uint32_t play);
int32_t SetVolume(SoundBuffer* buffer, int32_t hundredthsDb);
int32_t GetVolume(SoundBuffer* buffer, int32_t* hundredthsDb);
int32_t GetStatus(SoundBuffer* buffer, uint32_t* status);

// Notifications (QueryInterface for IDirectSoundNotify). Releasing the notify handle removes its
// positions from the buffer, so that the events may be closed afterwards.
struct NotifyPosition {
  uint32_t offset;  // a byte offset, or DSBPN_OFFSETSTOP
  Event* event;
};
SoundNotify* GetBufferNotify(SoundBuffer* buffer);
// How many notification signals the buffer has given so far (every position and the stop);
// tests compare it with what a waiting thread has handled.
uint32_t GetNotifyCount(SoundBuffer* buffer);
int32_t SetNotificationPositions(SoundNotify* notify, uint32_t count, const NotifyPosition* positions);
void ReleaseSoundNotify(SoundNotify* notify);

// 3-D listener and buffer parameters: stored, not heard.
struct SoundListener;
struct Sound3DBuffer;
SoundListener* GetListener(SoundBuffer* primary);
void ReleaseListener(SoundListener* listener);
int32_t SetListenerDistanceFactor(SoundListener* l, float factor);
int32_t SetListenerRolloffFactor(SoundListener* l, float factor);
int32_t SetListenerPosition(SoundListener* l, float x, float y, float z);
int32_t SetListenerVelocity(SoundListener* l, float x, float y, float z);
int32_t SetListenerOrientation(SoundListener* l, float fx, float fy, float fz, float tx, float ty, float tz);
Sound3DBuffer* Get3DBuffer(SoundBuffer* buffer);
void Release3DBuffer(Sound3DBuffer* b);
int32_t Set3DPosition(Sound3DBuffer* b, float x, float y, float z);
int32_t Set3DVelocity(Sound3DBuffer* b, float x, float y, float z);
int32_t Set3DMinDistance(Sound3DBuffer* b, float d);
int32_t Set3DMaxDistance(Sound3DBuffer* b, float d);
int32_t Set3DMode(Sound3DBuffer* b, uint32_t mode);
struct Stored3D {
  float position[3], velocity[3], orientation[6];
  float distanceFactor, rolloffFactor, minDistance, maxDistance;
  uint32_t mode;
};
Stored3D GetListenerValues(SoundListener* l);
Stored3D Get3DBufferValues(Sound3DBuffer* b);

// DirectSoundEnumerate: the output devices' names (the first is the default device).
std::vector<std::string> EnumerateSoundDevices();

// Stepped mode: mixes frames at 48 kHz and advances every playing buffer; notifications fire
// on the calling thread. Returns the frames mixed (0 without a stepped device).
uint32_t StepAudio(uint32_t frames);

// Output capture: the mixed 48 kHz stereo samples, interleaved. Any mode.
void StartAudioCapture();
std::vector<int16_t> TakeAudioCapture();  // what was captured so far, and clears it
void StopAudioCapture();
bool WriteWavFile(const std::string& nativePath, const std::vector<int16_t>& samples,
                  uint32_t rate, uint16_t channels);

constexpr uint32_t kMixRate = 48000;

}  // namespace plat
