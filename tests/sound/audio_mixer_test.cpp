// The stepped software mixer: locks, cursors, play once and looped, volume, notifications, capture.
#include <gtest/gtest.h>
#include <cstring>
#include "platform/audio.h"
#include "platform/thread.h"

namespace {

// Drives the mixer by hand and checks what comes out. SetUp picks the stepped mode before it
// creates the device, because creation depends on the mode, and then starts the capture. A test
// fills a buffer between LockBuffer and UnlockBuffer, plays it and moves time on with StepAudio,
// which counts output frames at 48 kHz. TakeAudioCapture then returns interleaved 16-bit stereo,
// two samples for each frame. The last test stays outside the fixture because it needs device
// creation to fail.
class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetAudioMode(plat::AudioMode::kStepped);
    ASSERT_EQ(plat::DirectSoundCreate(&device_), plat::DS_OK);
    plat::StartAudioCapture();
  }
  void TearDown() override {
    plat::StopAudioCapture();
    plat::ReleaseSoundDevice(device_);
  }
  plat::SoundBuffer* Make(uint32_t bytes, plat::WaveFormat f) {
    plat::BufferDesc d;
    d.flags = 0x818A;
    d.bytes = bytes;
    d.format = f;
    plat::SoundBuffer* b = nullptr;
    // EXPECT, because the ASSERT macros compile only in functions returning void and this one
    // hands back the buffer.
    EXPECT_EQ(plat::CreateSoundBuffer(device_, d, &b), plat::DS_OK);
    return b;
  }
  static void Fill16(plat::SoundBuffer* b, const std::vector<int16_t>& s) {
    void *p1, *p2;
    uint32_t n1, n2;
    // The length is in bytes, two for each sample. A lock from byte 0 that fits the buffer comes
    // back as one region, so only p1 is filled.
    ASSERT_EQ(plat::LockBuffer(b, 0, static_cast<uint32_t>(s.size() * 2), &p1, &n1, &p2, &n2, 0), plat::DS_OK);
    std::memcpy(p1, s.data(), n1);
    plat::UnlockBuffer(b, p1, n1, p2, n2);
  }
  plat::SoundDevice* device_ = nullptr;
};

TEST_F(Mixer, FormatRules) {
  EXPECT_TRUE(plat::IsUsablePcmFormat(plat::MakePcmFormat(1, 22050, 8)));
  EXPECT_TRUE(plat::IsUsablePcmFormat(plat::MakePcmFormat(2, 44100, 16)));
  plat::WaveFormat f = plat::MakePcmFormat(2, 44100, 16);
  // Two channels of 16 bits make 4 bytes a frame, so an alignment of 3 contradicts the other
  // fields. The formats after it each break one rule: three channels, a rate of zero, 24 bits.
  f.blockAlign = 3;
  EXPECT_FALSE(plat::IsUsablePcmFormat(f));
  EXPECT_FALSE(plat::IsUsablePcmFormat(plat::MakePcmFormat(3, 44100, 16)));
  EXPECT_FALSE(plat::IsUsablePcmFormat(plat::MakePcmFormat(2, 0, 16)));
  EXPECT_FALSE(plat::IsUsablePcmFormat(plat::MakePcmFormat(2, 44100, 24)));
  plat::BufferDesc d;
  d.bytes = 100;
  d.format = plat::MakePcmFormat(2, 44100, 24);
  plat::SoundBuffer* b = nullptr;
  EXPECT_EQ(plat::CreateSoundBuffer(device_, d, &b), plat::DSERR_BADFORMAT);
  EXPECT_EQ(b, nullptr);
}

TEST_F(Mixer, LockWrapsIntoTwoRegions) {
  plat::SoundBuffer* b = Make(1000, plat::MakePcmFormat(2, 48000, 16));
  void *p1, *p2;
  uint32_t n1, n2;
  // Bytes 800 to 1200 run 200 past the end of a 1000-byte buffer: the first region is the last 200
  // bytes, the second the 200 from the start.
  ASSERT_EQ(plat::LockBuffer(b, 800, 400, &p1, &n1, &p2, &n2, 0), plat::DS_OK);
  EXPECT_EQ(n1, 200u);
  EXPECT_EQ(n2, 200u);
  EXPECT_NE(p2, nullptr);
  plat::UnlockBuffer(b, p1, n1, p2, n2);
  // With this flag the length of 0 is not used: the whole buffer is locked, and the unused second
  // region is reported as null and 0.
  ASSERT_EQ(plat::LockBuffer(b, 0, 0, &p1, &n1, &p2, &n2, plat::DSBLOCK_ENTIREBUFFER), plat::DS_OK);
  EXPECT_EQ(n1, 1000u);
  EXPECT_EQ(n2, 0u);
  EXPECT_EQ(p2, nullptr);
  // An offset equal to the size is already out of range, and a length may not exceed the size even
  // though locks can wrap.
  EXPECT_NE(plat::LockBuffer(b, 1000, 4, &p1, &n1, &p2, &n2, 0), plat::DS_OK);
  EXPECT_NE(plat::LockBuffer(b, 0, 1001, &p1, &n1, &p2, &n2, 0), plat::DS_OK);
  plat::ReleaseSoundBuffer(b);
}

TEST_F(Mixer, PlayOnceGivesTheSamplesThenStopsAtZero) {
  // Eight samples are 16 bytes, or four stereo frames. The buffer runs at the mixer's own rate, so
  // they should come out unchanged.
  std::vector<int16_t> s = {100, -100, 200, -200, 300, -300, 400, -400};
  plat::SoundBuffer* b = Make(16, plat::MakePcmFormat(2, 48000, 16));
  Fill16(b, s);
  ASSERT_EQ(plat::PlayBuffer(b, 0), plat::DS_OK);
  uint32_t status = 0;
  plat::GetStatus(b, &status);
  EXPECT_EQ(status, plat::DSBSTATUS_PLAYING);
  // Six frames are asked of a four-frame buffer. The step still mixes all six, and the last two
  // are silence, hence the padding of the expected samples to 12.
  EXPECT_EQ(plat::StepAudio(6), 6u);
  std::vector<int16_t> out = plat::TakeAudioCapture();
  std::vector<int16_t> expected = s;
  expected.resize(12, 0);
  EXPECT_EQ(out, expected);
  plat::GetStatus(b, &status);
  EXPECT_EQ(status, 0u);
  // Starting from 9 shows that the zero is written by the call and not left over.
  uint32_t play = 9, write = 9;
  plat::GetCurrentPosition(b, &play, &write);
  EXPECT_EQ(play, 0u);
  plat::ReleaseSoundBuffer(b);
}

TEST_F(Mixer, LoopingMono8BitAndVolume) {
  plat::SoundBuffer* b = Make(2, plat::MakePcmFormat(1, 48000, 8));
  void *p1, *p2;
  uint32_t n1, n2;
  plat::LockBuffer(b, 0, 2, &p1, &n1, &p2, &n2, 0);
  // 8-bit PCM is unsigned with silence at 0x80. An offset of 0x10 is 16, which becomes 16 * 256 =
  // 4096 in the 16-bit output.
  static_cast<uint8_t*>(p1)[0] = 0x80 + 0x10;
  static_cast<uint8_t*>(p1)[1] = 0x80 - 0x10;
  plat::UnlockBuffer(b, p1, n1, p2, n2);
  plat::PlayBuffer(b, plat::DSBPLAY_LOOPING);
  plat::StepAudio(4);
  std::vector<int16_t> out = plat::TakeAudioCapture();
  // Each mono sample goes to both left and right, and four output frames run through the two-frame
  // loop twice.
  EXPECT_EQ(out, (std::vector<int16_t>{4096, 4096, -4096, -4096, 4096, 4096, -4096, -4096}));
  plat::SetVolume(b, -600);  // about half
  // After four frames the loop is back at its first sample, so the positive 4096 is the one being
  // scaled. Volume is in hundredths of a decibel: -6 dB is a factor of 10^(-6/20), about 0.501.
  plat::StepAudio(1);
  out = plat::TakeAudioCapture();
  EXPECT_NEAR(out[0], 4096 * 0.501, 2);
  // The lowest volume gives exact zeros, not just very quiet samples.
  plat::SetVolume(b, -10000);
  plat::StepAudio(2);
  out = plat::TakeAudioCapture();
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0}));
  // Volumes above 0 are refused, and the refused call leaves the earlier value in place.
  EXPECT_NE(plat::SetVolume(b, 1), plat::DS_OK);
  int32_t v = 0;
  plat::GetVolume(b, &v);
  EXPECT_EQ(v, -10000);
  plat::ReleaseSoundBuffer(b);
}

TEST_F(Mixer, StopKeepsThePositionAndResamples) {
  // At 4 bytes a frame this holds 12000 frames, so the cursor cannot wrap in this test. The
  // contents do not matter, only the position.
  plat::SoundBuffer* b = Make(48000, plat::MakePcmFormat(2, 24000, 16));
  plat::PlayBuffer(b, plat::DSBPLAY_LOOPING);
  plat::StepAudio(480);  // 10 ms at 48 kHz = 240 source frames
  plat::StopBuffer(b);
  uint32_t play = 0, write = 0;
  plat::GetCurrentPosition(b, &play, &write);
  EXPECT_EQ(play, 240u * 4);
  // Time passing while the buffer is stopped must not move the cursor.
  plat::StepAudio(480);
  plat::GetCurrentPosition(b, &play, &write);
  EXPECT_EQ(play, 240u * 4);
  plat::SetCurrentPosition(b, 0);
  plat::GetCurrentPosition(b, &play, &write);
  EXPECT_EQ(play, 0u);
  plat::ReleaseSoundBuffer(b);
}

TEST_F(Mixer, NotificationsFireAsTheCursorPasses) {
  plat::SoundBuffer* b = Make(4000, plat::MakePcmFormat(1, 48000, 16));  // 2000 frames
  // A wait with timeout 0 only polls, and a successful one also clears the event. That lets the
  // later waits tell a new signal from an old one.
  plat::Event* e[3] = {plat::CreateEvent(false, false), plat::CreateEvent(false, false),
                       plat::CreateEvent(false, false)};
  plat::SoundNotify* n = plat::GetBufferNotify(b);
  // Offsets are bytes, two for each mono frame: 200 is frame 100 and 2200 is frame 1100. The third
  // entry is no offset but asks for a signal when the buffer stops.
  plat::NotifyPosition pos[3] = {{200, e[0]}, {2200, e[1]}, {plat::DSBPN_OFFSETSTOP, e[2]}};
  ASSERT_EQ(plat::SetNotificationPositions(n, 3, pos), plat::DS_OK);
  plat::PlayBuffer(b, plat::DSBPLAY_LOOPING);
  plat::StepAudio(99);  // byte 198: not yet
  EXPECT_EQ(plat::WaitForEvent(e[0], 0), plat::kWaitTimeout);
  plat::StepAudio(1);   // byte 200
  EXPECT_EQ(plat::WaitForEvent(e[0], 0), plat::kWaitObject0);
  // From frame 100 to frame 1100, exactly byte 2200.
  plat::StepAudio(1000);
  EXPECT_EQ(plat::WaitForEvent(e[1], 0), plat::kWaitObject0);
  plat::StepAudio(1000);  // wraps past 0 and byte 200 again
  EXPECT_EQ(plat::WaitForEvent(e[0], 0), plat::kWaitObject0);
  // Wrapping round in a loop does not count as a stop.
  EXPECT_EQ(plat::WaitForEvent(e[2], 0), plat::kWaitTimeout);
  plat::StopBuffer(b);
  EXPECT_EQ(plat::WaitForEvent(e[2], 0), plat::kWaitObject0);
  plat::StopBuffer(b);  // already stopped: no second stop signal
  EXPECT_EQ(plat::WaitForEvent(e[2], 0), plat::kWaitTimeout);
  // A play-once pass signals the stop position at its end.
  plat::PlayBuffer(b, 0);
  // More than the 2000 frames of the buffer, so the pass ends within this step wherever it began.
  plat::StepAudio(5000);
  EXPECT_EQ(plat::WaitForEvent(e[2], 0), plat::kWaitObject0);
  plat::ReleaseSoundNotify(n);  // removes the positions: the events may go
  // One more pass with no positions set. The events are closed only after it.
  plat::PlayBuffer(b, 0);
  plat::StepAudio(5000);
  for (plat::Event* ev : e) plat::CloseEvent(ev);
  plat::ReleaseSoundBuffer(b);
}

TEST_F(Mixer, PrimaryBufferAnd3DValuesAreStored) {
  plat::BufferDesc d;
  // No size or format is given for the primary buffer; its format is set by a separate call.
  d.flags = plat::DSBCAPS_PRIMARYBUFFER | plat::DSBCAPS_CTRLVOLUME;
  plat::SoundBuffer* primary = nullptr;
  ASSERT_EQ(plat::CreateSoundBuffer(device_, d, &primary), plat::DS_OK);
  EXPECT_EQ(plat::SetBufferFormat(primary, plat::MakePcmFormat(2, 48000, 16)), plat::DS_OK);
  plat::SoundListener* l = plat::GetListener(primary);
  ASSERT_NE(l, nullptr);
  plat::SetListenerRolloffFactor(l, 5.0f);
  plat::SetListenerPosition(l, 1, 2, 3);
  EXPECT_EQ(plat::GetListenerValues(l).rolloffFactor, 5.0f);
  EXPECT_EQ(plat::GetListenerValues(l).position[2], 3.0f);
  plat::SoundBuffer* b = Make(400, plat::MakePcmFormat(1, 48000, 16));
  plat::Sound3DBuffer* b3 = plat::Get3DBuffer(b);
  plat::Set3DMaxDistance(b3, 250.0f);
  EXPECT_EQ(plat::Get3DBufferValues(b3).maxDistance, 250.0f);
  // The 3D and listener interfaces are released before the buffers they were taken from.
  plat::Release3DBuffer(b3);
  plat::ReleaseListener(l);
  plat::ReleaseSoundBuffer(b);
  plat::ReleaseSoundBuffer(primary);
  EXPECT_FALSE(plat::EnumerateSoundDevices().empty());
}

TEST(MixerModes, NoDeviceFailsCreation) {
  // The mode stays set after this test, so any fixture that needs the stepped mixer has to select
  // it again in its own SetUp.
  plat::SetAudioMode(plat::AudioMode::kNone);
  plat::SoundDevice* d = nullptr;
  EXPECT_EQ(plat::DirectSoundCreate(&d), plat::DSERR_NODRIVER);
  EXPECT_EQ(d, nullptr);
  // Without a device nothing is mixed and the step reports 0 frames, not the 10 asked for.
  EXPECT_EQ(plat::StepAudio(10), 0u);
}

}  // namespace
