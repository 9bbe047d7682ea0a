// The software mixer: secondary buffers, their cursors and notifications, and the mix itself.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "platform/audio_internal.h"

namespace plat {

// Built on first use, so callers in other files need no initialisation order. A std::mutex is not
// recursive: the public calls below take it once, and the helpers they reach, such as MixLocked,
// FireCrossed and FireStop, rely on that hold. Taking it again on the same thread would be
// undefined behaviour, typically a deadlock.
std::mutex& MixLock() {
  static std::mutex lock;
  return lock;
}

// Returned by reference so that other files can set or clear the pointer as well as read it.
// StepAudio reads it under MixLock.
SoundDevice*& CurrentDevice() {
  static SoundDevice* device = nullptr;
  return device;
}

// The mixer's sample reader handles exactly these layouts. A zero rate must be refused because it
// would give a step of 0, by which MixBuffer divides. blockAlign must agree with the other fields,
// e.g. 2 channels * 16 bits / 8 = 4, since cursors are turned into bytes with it.
bool IsUsablePcmFormat(const WaveFormat& f) {
  if (f.formatTag != kWaveFormatPcm) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.samplesPerSec == 0 || f.samplesPerSec > 384000) return false;
  return f.blockAlign == f.channels * f.bitsPerSample / 8;
}

// Derives the dependent fields without checking the arguments: 2 channels, 44100 Hz and 16 bits
// give blockAlign 4 and 176400 bytes per second.
WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.formatTag = kWaveFormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = static_cast<uint16_t>(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

namespace {

// Volume is in hundredths of a decibel, so a factor of ten in amplitude is 2000 units: -2000 gives
// 0.1 * 65536, rounded to 6554. The minimum maps to exactly 0, which lets MixRun skip the sample
// work, and 0 or more gives unity because gain only attenuates.
int32_t GainFromVolume(int32_t volume) {
  if (volume <= kVolumeMin) return 0;
  if (volume >= 0) return 65536;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

// The fraction is dropped, so the result lies on a frame boundary: position 10.5 with a blockAlign
// of 4 gives byte 40.
uint32_t PlayByte(const SoundBuffer* b) {
  return static_cast<uint32_t>(b->position >> 32) * b->format.blockAlign;
}

// Fires the notifications whose offsets the cursor passed going from byte from to byte to (with
// wraps counting whole passes); the caller holds the lock.
void FireCrossed(SoundBuffer* b, uint32_t from, uint32_t to, uint32_t wraps) {
  for (const NotifyPosition& n : b->notifications) {
    if (n.offset == DSBPN_OFFSETSTOP || n.event == nullptr) continue;
    // Without a wrap, from is excluded and to is included: going from 100 to 200 fires offset 200
    // but not 100. With one wrap in a 1000-byte buffer, going from 900 to 100 fires 950 and 50 but
    // not 500. Two or more wraps contain a full pass, so every offset fires, though just once per
    // call.
    bool crossed = wraps == 0 ? (n.offset > from && n.offset <= to)
                              : (n.offset > from || n.offset <= to || wraps > 1);
    if (crossed) {
      SetEvent(n.event);
      ++b->notifyCount;
    }
  }
}

// Fires the entries registered for stopping, which FireCrossed passes over. The caller holds the
// lock and calls this when playing has just gone from true to false.
void FireStop(SoundBuffer* b) {
  for (const NotifyPosition& n : b->notifications)
    if (n.offset == DSBPN_OFFSETSTOP && n.event != nullptr) {
      SetEvent(n.event);
      ++b->notifyCount;
    }
}

// One format's samples: Channels 1 or 2, Bits 8 (unsigned) or 16 (signed little-endian), scaled
// to 16 bits; a mono buffer gives its sample for both output channels.
template <int Channels, int Bits>
struct Samples {
  static constexpr uint32_t kFrameBytes = Channels * Bits / 8;
  static int32_t At(const uint8_t* data, uint32_t frame, int channel) {
    const uint8_t* p = data + static_cast<size_t>(frame) * kFrameBytes;
    const int c = Channels == 2 ? channel : 0;
    if constexpr (Bits == 8) {
      // Unsigned 8-bit audio has its zero line at 128: byte 128 gives 0, 0 gives -32768 and 255
      // gives 32512.
      return (static_cast<int32_t>(p[c]) - 128) * 256;
    } else {
      // The two bytes are joined low byte first, whatever the host's byte order, and the cast to
      // int16_t restores the sign: FF FF becomes -1.
      return static_cast<int16_t>(static_cast<uint16_t>(p[2 * c] | (p[2 * c + 1] << 8)));
    }
  }
};

// Applies a 16.16 gain: 65536 returns the sample unchanged, and 1000 at gain 32768 gives 500.
inline int32_t Scaled(int32_t s, int32_t gain) {
  return static_cast<int32_t>((static_cast<int64_t>(s) * gain) >> 16);
}

// Mixes n output frames of b into acc, all before the buffer's end (no wrap inside), and moves
// the cursor over them. Resample: the cursor may stand between frames; the sample is then
// interpolated towards the next frame (the first again when looping, silence otherwise).
template <int Channels, int Bits, bool Resample>
void MixRun(SoundBuffer* b, int32_t* acc, uint32_t n) {
  using S = Samples<Channels, Bits>;
  const uint8_t* data = b->data.data();
  const int32_t gain = b->gain;
  if constexpr (!Resample) {
    const uint32_t first = static_cast<uint32_t>(b->position >> 32);
    // At zero gain nothing is added, but the cursor still moves below, so a muted buffer keeps its
    // timing and its notifications.
    if (gain != 0) {
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t l = S::At(data, first + i, 0);
        acc[2 * i] += Scaled(l, gain);
        acc[2 * i + 1] += Channels == 2 ? Scaled(S::At(data, first + i, 1), gain) : Scaled(l, gain);
      }
    }
    b->position += static_cast<uint64_t>(n) << 32;
  } else {
    uint64_t position = b->position;
    const uint64_t step = b->step;
    const uint32_t frames = b->frames;
    const bool looping = b->looping;
    if (gain != 0) {
      for (uint32_t i = 0; i < n; ++i, position += step) {
        const uint32_t frame = static_cast<uint32_t>(position >> 32);
        // The low 32 bits are the distance to the next frame in units of 1/2^32; 0x80000000 is
        // halfway.
        const uint32_t frac = static_cast<uint32_t>(position);
        for (int c = 0; c < 2; ++c) {
          int32_t s = S::At(data, frame, c);
          if (frac != 0) {
            const uint32_t next = frame + 1;
            const int32_t s1 = next < frames ? S::At(data, next, c) : (looping ? S::At(data, 0, c) : 0);
            // Linear interpolation: s = 100, s1 = 200 and frac = 0x40000000 (a quarter) give 125.
            // The product needs 64 bits, as a 17-bit difference is multiplied by a 32-bit
            // fraction.
            s += static_cast<int32_t>((static_cast<int64_t>(s1 - s) * frac) >> 32);
          }
          acc[2 * i + c] += Scaled(s, gain);
        }
      }
    } else {
      // One multiplication lands on the same position as n separate additions in the loop above.
      position += step * n;
    }
    b->position = position;
  }
}

using MixRunFn = void (*)(SoundBuffer*, int32_t*, uint32_t);

// Turns the run-time choice into a template argument, so the test for resampling stays out of the
// per-sample loop.
template <int Channels, int Bits>
MixRunFn PickRun(bool resample) {
  return resample ? MixRun<Channels, Bits, true> : MixRun<Channels, Bits, false>;
}

// The inner loop for the buffer's format, chosen once per mix; the cursor stays on whole frames
// at the device rate, so such buffers need no interpolation.
MixRunFn RunFor(const SoundBuffer* b) {
  const bool resample = b->step != (uint64_t{1} << 32) || static_cast<uint32_t>(b->position) != 0;
  if (b->format.bitsPerSample == 8) return b->format.channels == 2 ? PickRun<2, 8>(resample) : PickRun<1, 8>(resample);
  return b->format.channels == 2 ? PickRun<2, 16>(resample) : PickRun<1, 16>(resample);
}

// Adds one period of a playing buffer to acc by splitting it into runs that stop at the buffer's
// end, then fires the notifications passed on the way. The buffer must have at least one frame and
// a nonzero step: with frames at 0, end would be 0 and the wrap loop would not finish. The caller
// holds MixLock.
void MixBuffer(SoundBuffer* b, int32_t* acc, uint32_t frames) {
  uint32_t fromByte = PlayByte(b);
  uint32_t wraps = 0;
  const uint64_t end = static_cast<uint64_t>(b->frames) << 32;
  const MixRunFn run = RunFor(b);
  uint32_t i = 0;
  while (i < frames) {
    if (b->position >= end) {
      if (!b->looping) {
        // The data ran out inside the period. The remaining output frames get nothing from this
        // buffer, which amounts to silence.
        b->playing = false;
        b->position = end;
        break;
      }
      // A buffer shorter than one step wraps more than once.
      while (b->position >= end) {
        // Subtracting end, rather than setting 0, keeps the overshoot and so the pitch and phase
        // across the loop point.
        b->position -= end;
        ++wraps;
      }
    }
    // Output frames until the cursor reaches the end: the run needs no check of its own.
    const uint64_t untilEnd = (end - b->position + b->step - 1) / b->step;
    // untilEnd is rounded up: with 3 frames left and a step of 2.0 it is 2, reading at 0 and 2
    // frames on and leaving the cursor 1 frame past the end. It is at least 1 here because
    // position is below end, so the loop always advances.
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(frames - i, untilEnd));
    run(b, acc + 2 * static_cast<size_t>(i), n);
    i += n;
  }
  // A play-once buffer that reaches its end on the period's last output frame leaves the loop
  // before the check at its top, so its end is noticed here instead of a period later.
  if (b->playing && b->position >= end && !b->looping) b->playing = false;
  // A step above one frame can carry the cursor past the end, hence the limit to the data size.
  uint32_t toByte = std::min(PlayByte(b), static_cast<uint32_t>(b->data.size()));
  if (toByte >= b->data.size() && b->looping) toByte = 0, ++wraps;
  FireCrossed(b, fromByte, toByte, wraps);
  // Only playing buffers are passed in, so a cleared flag means the end came during this call and
  // the stop event fires once for it. It follows the position events fired above.
  if (!b->playing) {
    // A play-once pass ends at the buffer's end; DirectSound leaves the cursor there as 0.
    b->position = 0;
    FireStop(b);
  }
}

}  // namespace

// Sums the playing secondary buffers in 32 bits, clamps to 16 and passes the result to the
// capture. With no device it still writes and captures silence, so the capture covers the same
// number of frames.
void MixLocked(SoundDevice* device, int16_t* out, uint32_t frames) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  if (device == nullptr) {
    std::fill(out, out + samples, int16_t{0});
    AppendCaptureLocked(out, frames);
    return;
  }
  // The device keeps the accumulator: it grows to the longest period once, then is reused.
  std::vector<int32_t>& acc = device->mixAccumulator;
  if (acc.size() < samples) acc.resize(samples);
  // Only this period's part is cleared; the vector may be longer after an earlier, larger period.
  std::fill(acc.begin(), acc.begin() + static_cast<std::ptrdiff_t>(samples), 0);
  // Silent buffers are mixed too: their cursors move and their notifications fire.
  for (SoundBuffer* b : device->buffers)
    if (!b->primary && b->playing && b->frames > 0) MixBuffer(b, acc.data(), frames);
  // Clamping comes after all buffers are added, so loud parts may cancel first: 30000 + 30000 -
  // 40000 gives 20000, while 30000 + 30000 alone is cut to 32767.
  for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
  AppendCaptureLocked(out, frames);
}

// Drives the mix by hand in stepped mode: notifications fire and capture data is appended before
// it returns. The result is the number of frames mixed, or 0 when there is no device, an output
// device is open or another mode is set.
uint32_t StepAudio(uint32_t frames) {
  std::lock_guard<std::mutex> lock(MixLock());
  SoundDevice* device = CurrentDevice();
  if (device == nullptr || device->sdlDevice != 0 || GetAudioMode() != AudioMode::kStepped) return 0;
  std::vector<int16_t>& out = device->stepOutput;
  if (out.size() < static_cast<size_t>(frames) * 2) out.resize(static_cast<size_t>(frames) * 2);
  MixLocked(device, out.data(), frames);
  return frames;
}

// Builds the whole record before taking the lock, so the mixer sees it only once complete. The
// caller gets the pointer and ends it with ReleaseSoundBuffer; the device's list merely refers to
// it. On failure *out stays null.
int32_t CreateSoundBuffer(SoundDevice* device, const BufferDesc& desc, SoundBuffer** out) {
  if (out == nullptr) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (device == nullptr) return DSERR_INVALIDCALL;
  auto* b = new SoundBuffer;
  b->device = device;
  if (desc.flags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer has no data, frames or step; MixLocked passes over it.
    b->primary = true;
    b->format = MakePcmFormat(2, kMixRate, 16);
  } else {
    if (!IsUsablePcmFormat(desc.format)) {
      delete b;
      return DSERR_BADFORMAT;
    }
    // At least one whole frame is required, which MixBuffer and the write cursor calculation
    // depend on.
    if (desc.bytes < desc.format.blockAlign || desc.bytes > 0x0FFFFFFFu) {
      delete b;
      return DSERR_INVALIDPARAM;
    }
    b->format = desc.format;
    b->format.avgBytesPerSec = b->format.samplesPerSec * b->format.blockAlign;
    b->format.extraSize = 0;
    b->frames = desc.bytes / b->format.blockAlign;
    // Fresh data is silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
    b->data.assign(desc.bytes, b->format.bitsPerSample == 8 ? 0x80 : 0);
    // A rate of half kMixRate gives 0x80000000, half a source frame per output frame. Widening
    // before the shift keeps the upper bits.
    b->step = (static_cast<uint64_t>(b->format.samplesPerSec) << 32) / kMixRate;
  }
  std::lock_guard<std::mutex> lock(MixLock());
  device->buffers.push_back(b);
  *out = b;
  return DS_OK;
}

// Leaves the device's list under the lock, so no mix can be using the record when it is deleted.
void ReleaseSoundBuffer(SoundBuffer* b) {
  if (b == nullptr) return;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->device != nullptr) {
    auto& list = b->device->buffers;
    list.erase(std::remove(list.begin(), list.end(), b), list.end());
  }
  // The notify, 3-D and listener objects outlive the buffer and are released separately; clearing
  // their back pointers lets later calls on them see that it is gone.
  if (b->notify != nullptr) b->notify->buffer = nullptr;
  if (b->buffer3d != nullptr) b->buffer3d->buffer = nullptr;
  if (b->listener != nullptr) b->listener->primary = nullptr;
  delete b;
}

// The buffers are not deleted: their holders still release them, and the null device tells
// ReleaseSoundBuffer to skip the list. Playing ends without stop events. The lock is not taken
// here.
void DetachDeviceBuffers(SoundDevice* device) {
  for (SoundBuffer* b : device->buffers) {
    b->device = nullptr;
    b->playing = false;
  }
  device->buffers.clear();
}

// Applies to primary buffers only, because a secondary buffer's step and frame count were derived
// from its format at creation. MixLocked does not consult the value stored here.
int32_t SetBufferFormat(SoundBuffer* b, const WaveFormat& format) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (!b->primary) return DSERR_INVALIDCALL;
  if (!IsUsablePcmFormat(format)) return DSERR_BADFORMAT;
  std::lock_guard<std::mutex> lock(MixLock());
  b->format = format;
  return DS_OK;
}

int32_t GetBufferFormat(SoundBuffer* b, WaveFormat* format) {
  if (b == nullptr || format == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  *format = b->format;
  return DS_OK;
}

uint32_t GetBufferBytes(SoundBuffer* b) {
  if (b == nullptr) return 0;
  return static_cast<uint32_t>(b->data.size());
}

// Gives direct pointers into the data, in two parts when the range wraps: in a 1000-byte buffer,
// offset 900 with 300 bytes gives 100 bytes at 900 and 200 bytes at the start.
int32_t LockBuffer(SoundBuffer* b, uint32_t offset, uint32_t bytes, void** region1,
                   uint32_t* bytes1, void** region2, uint32_t* bytes2, uint32_t flags) {
  if (b == nullptr || b->primary || region1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
  const uint32_t size = static_cast<uint32_t>(b->data.size());
  if (flags & DSBLOCK_ENTIREBUFFER) offset = 0, bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // offset is below size by now, so the subtraction cannot wrap below zero.
  uint32_t first = std::min(bytes, size - offset);
  *region1 = b->data.data() + offset;
  *bytes1 = first;
  if (region2 != nullptr) *region2 = first < bytes ? b->data.data() : nullptr;
  if (bytes2 != nullptr) *bytes2 = bytes - first;
  if (first < bytes && (region2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
  return DS_OK;
}

// The region arguments are ignored: the locker wrote straight into the data, so there is nothing
// to copy back.
int32_t UnlockBuffer(SoundBuffer* b, void*, uint32_t, void*, uint32_t) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  // The lock orders the locker's writes before the mixer's next reads.
  std::lock_guard<std::mutex> lock(MixLock());
  return DS_OK;
}

// The position is left alone, so play resumes where StopBuffer left it. On a buffer already
// playing, just the looping flag changes.
int32_t PlayBuffer(SoundBuffer* b, uint32_t flags) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->primary) return DS_OK;
  b->looping = (flags & DSBPLAY_LOOPING) != 0;
  b->playing = true;
  return DS_OK;
}

int32_t StopBuffer(SoundBuffer* b) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->primary) return DS_OK;
  // Stopping an idle buffer fires no stop event.
  if (b->playing) {
    b->playing = false;
    FireStop(b);
  }
  return DS_OK;
}

int32_t GetCurrentPosition(SoundBuffer* b, uint32_t* play, uint32_t* write) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  uint32_t p = b->primary ? 0 : PlayByte(b);
  uint32_t size = static_cast<uint32_t>(b->data.size());
  if (play != nullptr) *play = p;
  if (write != nullptr) {
    // Writing is safe about 10 ms ahead of what is being heard.
    uint32_t lead = b->primary ? 0 : (b->format.samplesPerSec / 100) * b->format.blockAlign;
    uint32_t w = p;
    // For 22050 Hz 16-bit mono the lead is 220 * 2 = 440 bytes. Limiting it to one frame less than
    // the buffer keeps a short buffer's write cursor from coming round to the play cursor. When
    // stopped, both are equal.
    if (b->playing && size > 0) w = (p + std::min(lead, size - b->format.blockAlign)) % size;
    *write = w;
  }
  return DS_OK;
}

int32_t SetCurrentPosition(SoundBuffer* b, uint32_t play) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->primary) return DS_OK;
  if (play >= b->data.size()) return DSERR_INVALIDPARAM;
  // Rounds down to a whole frame, so byte 7 with a blockAlign of 4 becomes frame 1. The cleared
  // fraction lets a buffer at the device rate keep the path without interpolation. Offsets jumped
  // over do not fire.
  b->position = static_cast<uint64_t>(play / b->format.blockAlign) << 32;
  return DS_OK;
}

int32_t SetVolume(SoundBuffer* b, int32_t volume) {
  if (b == nullptr) return DSERR_INVALIDPARAM;
  if (volume > kVolumeMax || volume < kVolumeMin) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  b->volume = volume;
  // The gain is worked out once here, so the mix needs no power function. Values out of range are
  // refused above, not clamped.
  b->gain = GainFromVolume(volume);
  return DS_OK;
}

int32_t GetVolume(SoundBuffer* b, int32_t* volume) {
  if (b == nullptr || volume == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  *volume = b->volume;
  return DS_OK;
}

int32_t GetStatus(SoundBuffer* b, uint32_t* status) {
  if (b == nullptr || status == nullptr) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  *status = 0;
  if (b->primary) return DS_OK;
  if (b->playing) *status = DSBSTATUS_PLAYING | (b->looping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

// Creates the object on first request and returns the same one afterwards. There is no reference
// count, so one ReleaseSoundNotify ends it for every holder.
SoundNotify* GetBufferNotify(SoundBuffer* b) {
  if (b == nullptr || b->primary) return nullptr;
  std::lock_guard<std::mutex> lock(MixLock());
  if (b->notify == nullptr) {
    b->notify = new SoundNotify;
    b->notify->buffer = b;
  }
  return b->notify;
}

// Counts events set, both for positions and for stops; SetNotificationPositions does not reset it.
uint32_t GetNotifyCount(SoundBuffer* b) {
  if (b == nullptr) return 0;
  std::lock_guard<std::mutex> lock(MixLock());
  return b->notifyCount;
}

int32_t SetNotificationPositions(SoundNotify* n, uint32_t count, const NotifyPosition* positions) {
  if (n == nullptr || (count > 0 && positions == nullptr)) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(MixLock());
  SoundBuffer* b = n->buffer;
  if (b == nullptr) return DSERR_INVALIDCALL;
  // The list can be replaced only while the buffer is stopped. All offsets are checked before the
  // assignment, so a refused call leaves the old list intact, and a count of 0 clears it.
  if (b->playing) return DSERR_INVALIDCALL;
  for (uint32_t i = 0; i < count; ++i)
    if (positions[i].offset != DSBPN_OFFSETSTOP && positions[i].offset >= b->data.size())
      return DSERR_INVALIDPARAM;
  b->notifications.assign(positions, positions + count);
  return DS_OK;
}

void ReleaseSoundNotify(SoundNotify* n) {
  if (n == nullptr) return;
  std::lock_guard<std::mutex> lock(MixLock());
  // The buffer may have been released first, in which case its pointer here is already null.
  // Otherwise its notifications end with this object, and GetBufferNotify can make a new one.
  if (n->buffer != nullptr) {
    n->buffer->notifications.clear();
    n->buffer->notify = nullptr;
  }
  delete n;
}

}  // namespace plat
