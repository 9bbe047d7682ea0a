// Two threads streaming from one archive slot while the main thread reads whole entries and opens
// and closes streams of the same slot (run under ThreadSanitizer in the sanitizer build).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "lib/archive_writer.h"
#include "platform/thread.h"
#include "resource/archive.h"
#include "resource_fixture.h"
#include "support/testsupport.h"

namespace {

std::vector<uint8_t> Pattern(size_t n, uint8_t salt) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 31 + salt) ^ (i >> 9));
  return v;
}

class ArchiveThreads : public restest::Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    cwd_ = std::make_unique<kvtest::ScopedCurrentDir>(dir_.path());
  }
  kvtest::TempDir dir_;
  std::unique_ptr<kvtest::ScopedCurrentDir> cwd_;
};

// Streams the entry to its end in refill-sized pieces, going back once in a while as a looping
// sound does; false on the first byte that differs.
bool StreamAndCompare(ArchiveManager& m, int32_t slot, int32_t index, const std::vector<uint8_t>& expected,
                      int rounds) {
  uint32_t size = 0;
  const int32_t stream = m.OpenArchiveEntryStream(slot, index, &size);
  if (stream < 0 || size != expected.size()) return false;
  std::vector<uint8_t> piece(4096);
  for (int round = 0; round < rounds; ++round) {
    if (m.SeekArchiveStream(slot, stream, 0, 0) != kArchiveOk) return false;
    size_t at = 0;
    for (;;) {
      const uint32_t got = m.ReadArchiveStream(slot, stream, piece.data(), static_cast<uint32_t>(piece.size()));
      if (got == 0) break;
      if (at + got > expected.size() || std::memcmp(piece.data(), expected.data() + at, got) != 0) return false;
      at += got;
    }
    if (at != expected.size()) return false;
  }
  return m.CloseArchiveStream(slot, stream) == kArchiveOk;
}

TEST_F(ArchiveThreads, TwoStreamsAndAWholeReadOnOneSlot) {
  const auto bgm = Pattern(300000, 1);
  const auto voice = Pattern(200000, 2);
  const auto se = Pattern(150000, 3);
  std::string error;
  ASSERT_TRUE(kvtool::WriteArchive(dir_ / "BGM.PAK",
                                   {{"BGM_001.ogg", bgm}, {"0001_0001_01.ogg", voice}, {"SE_0001.wav", se, true}},
                                   &error))
      << error;
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("BGM"), 0);
  const int32_t bgmIndex = m.FindArchiveEntry(0, "BGM_001.ogg", 0);
  const int32_t voiceIndex = m.FindArchiveEntry(0, "0001_0001_01.ogg", 0);
  const int32_t seIndex = m.FindArchiveEntry(0, "SE_0001.wav", 0);
  ASSERT_GE(bgmIndex, 0);
  ASSERT_GE(voiceIndex, 0);
  ASSERT_GE(seIndex, 0);

  std::atomic<int> failures{0};
  plat::Thread* a = plat::CreateThread([&]() -> uint32_t {
    if (!StreamAndCompare(m, 0, bgmIndex, bgm, 6)) ++failures;
    return 0;
  }, plat::kPriorityHighest);
  plat::Thread* b = plat::CreateThread([&]() -> uint32_t {
    for (int i = 0; i < 4; ++i) {
      if (!StreamAndCompare(m, 0, voiceIndex, voice, 2)) ++failures;  // opens and closes repeatedly
    }
    return 0;
  }, plat::kPriorityHighest);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // Meanwhile the main thread reads a whole compressed entry again and again and opens streams of
  // its own, so the stream table grows and shrinks under the two readers.
  for (int i = 0; i < 20; ++i) {
    restest::Loaded whole;
    whole.size = m.ReadArchiveEntry(0, seIndex, &whole.data);
    EXPECT_EQ(whole.Bytes(), se);
    uint32_t size = 0;
    const int32_t extra = m.OpenArchiveEntryStream(0, voiceIndex, &size);
    EXPECT_GE(extra, 0);
    uint8_t head[16];
    EXPECT_EQ(m.ReadArchiveStream(0, extra, head, sizeof head), sizeof head);
    EXPECT_EQ(std::memcmp(head, voice.data(), sizeof head), 0);
    EXPECT_EQ(m.CloseArchiveStream(0, extra), kArchiveOk);
  }
  plat::CloseThread(a);
  plat::CloseThread(b);
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(ArchiveThreads, AMissOnAWorkerThreadShowsNoBox) {
  std::string error;
  ASSERT_TRUE(kvtool::WriteArchive(dir_ / "Voice.PAK", {{"0001_0001_01.ogg", {1, 2, 3}}}, &error));
  ArchiveManager m;
  ASSERT_EQ(m.OpenArchive("Voice"), 0);
  std::atomic<int32_t> found{0};
  plat::Thread* t = plat::CreateThread([&]() -> uint32_t {
    found = m.FindArchiveEntry(0, "9999_0001_01.ogg", 1);
    return 0;
  });
  plat::CloseThread(t);
  EXPECT_EQ(found.load(), -1);
  EXPECT_EQ(BoxCount(), 0u);
}

}  // namespace
